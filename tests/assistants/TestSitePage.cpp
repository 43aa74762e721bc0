/*
 * Tests SitePage, which reads an HTML page into a title, meta description and site name, h1/h2
 * headings and visible text, and offers entity decoding, attribute lookup, a guessed brand and a
 * digest. The reference namespace spells the same reading out with regular expressions.
 * agreesWithThePatternsOnRandomPages builds thousands of random pages from tag fragments and
 * requires SitePage to equal reference::page on each. The other slots pin exact results on
 * hand-written pages, including a page of 20000 unclosed tags far larger than the reference is run
 * on.
 */
#include "assistants/SitePage.h"

#include "model/Cleaning.h"
#include "base/Text.h"

#include <QHash>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTest>

using namespace corvane;

namespace {

// The page reading written directly with the patterns it must agree with, for
// small pages where a regular expression is quick.
namespace reference {

// Unicode classes for \s and \b, shared by every reference pattern.
constexpr auto options = QRegularExpression::UseUnicodePropertiesOption;

// Collects group 1 of each match, matched case-insensitively with dot crossing newlines. Matches
// where group 1 took no part (start < 0) are skipped.
QStringList captures(const QString &pattern, const QString &text)
{
    const QRegularExpression re(pattern, options | QRegularExpression::CaseInsensitiveOption
                                             | QRegularExpression::DotMatchesEverythingOption);
    QStringList out;
    for (auto it = re.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        if (m.capturedStart(1) >= 0)
            out.append(m.captured(1));
    }
    return out;
}

// Replaces every match using only the shared option, so any case-insensitivity comes from inline
// flags such as (?i) in the pattern.
QString replaced(QString text, const QString &pattern, const QString &with)
{
    return text.replace(QRegularExpression(pattern, options), with);
}

// Decodes numeric entities first, then named ones. "&amp;#65;" gives "&#65;", not "A", because the
// numeric pass finds no "&#" in it.
QString decodeEntities(const QString &text)
{
    if (!text.contains(u'&'))
        return text;
    QString out = text;
    // Case-insensitivity covers both "x" and "X". Hex letters are accepted even without x, so
    // "&#4a;" matches but fails to parse in base 10 and is left as is.
    const QRegularExpression numeric(QStringLiteral("&#(x?)([0-9a-fA-F]+);"),
                                     options | QRegularExpression::CaseInsensitiveOption);
    QList<QRegularExpressionMatch> matches;
    for (auto it = numeric.globalMatch(text); it.hasNext();)
        matches.append(it.next());
    // Works from the last match to the first, so replacing one entity never shifts the offsets of
    // those not yet replaced.
    for (auto m = matches.crbegin(); m != matches.crend(); ++m) {
        bool ok = false;
        // ok turns false on overflow, so "&#99999999999999999999999;" stays as written.
        const qulonglong v = m->captured(2).toULongLong(&ok, m->captured(1).isEmpty() ? 10 : 16);
        // Only code points up to 0x10FFFF and outside the surrogate range D800–DFFF are written.
        if (ok && v <= 0x10FFFF && (v < 0xD800 || v > 0xDFFF))
            out.replace(m->capturedStart(), m->capturedLength(), QString::fromUcs4(std::array{char32_t(v)}.data(), 1));
    }
    // "&amp;" comes last, so "&amp;lt;" decodes once to "&lt;" and not on to "<". &nbsp; becomes a
    // plain space.
    const QList<std::pair<QString, QString>> named{
        {"&quot;", "\""}, {"&apos;", "'"}, {"&nbsp;", " "}, {"&lt;", "<"}, {"&gt;", ">"},
        {"&rsquo;", "\u2019"}, {"&lsquo;", "\u2018"}, {"&ldquo;", "\u201C"}, {"&rdquo;", "\u201D"},
        {"&ndash;", "\u2013"}, {"&mdash;", "\u2014"}, {"&hellip;", "\u2026"}, {"&trade;", "\u2122"},
        {"&reg;", "\u00AE"}, {"&copy;", "\u00A9"}, {"&amp;", "&"}};
    for (const auto &[name, with] : named)
        out.replace(name, with, Qt::CaseInsensitive);
    return out;
}

// Splits on whitespace runs and drops empty pieces, so "  a \t b " becomes "a b".
QString joinedWords(const QString &s)
{
    return s.split(QRegularExpression(QStringLiteral("\\s+"), options), Qt::SkipEmptyParts).join(u' ');
}

// Tags turn into spaces before entities are decoded, so "&lt;b&gt;" survives as the text "<b>"
// instead of being removed as a tag.
QString cleanFragment(const QString &fragment)
{
    return joinedWords(decodeEntities(replaced(fragment, QStringLiteral("<[^>]+>"), QStringLiteral(" "))));
}

// The double-quoted form is searched over the whole tag before the single-quoted one, so "
// name='one' name=\"two\"" yields "two". The \b finds no boundary between "_" and "n", so
// "site_name" never counts as "name". Unquoted values give no value.
std::optional<QString> attribute(const QString &name, const QString &tag)
{
    for (const QString &quoted : {QStringLiteral("\\s*=\\s*\"([^\"]*)\""), QStringLiteral("\\s*=\\s*'([^']*)'")}) {
        const QStringList found = captures(QStringLiteral("\\b") + name + quoted, tag);
        if (!found.isEmpty())
            return found.first();
    }
    return std::nullopt;
}

// A hidden element goes with its content only when a matching end tag follows. The lazy .*? stops
// at the first end tag, and "head\b" does not match "<header>". The listed line-ending tags become
// line feeds, other tags become spaces, and then entities are decoded.
QString visibleText(const QString &html)
{
    QString s = html;
    for (const QString name : {"head", "script", "style", "noscript", "svg", "template"})
        s = replaced(s, QStringLiteral("(?is)<") + name + QStringLiteral("\\b[^>]*>.*?</") + name + u'>', QStringLiteral(" "));
    s = replaced(s, QStringLiteral("(?s)<!--.*?-->"), QStringLiteral(" "));
    s = replaced(s, QStringLiteral("(?i)<(br|/p|/div|/li|/h[1-6]|/section|/tr)\\b[^>]*>"), QStringLiteral("\n"));
    s = replaced(s, QStringLiteral("<[^>]+>"), QStringLiteral(" "));
    s = decodeEntities(s);
    QStringList lines;
    // Breaks on CR LF as a pair or on any single LF, VT, FF, CR, NEL, LS or PS. Each line is
    // folded, and empty lines are dropped.
    for (const QString &line : s.split(QRegularExpression(QStringLiteral("\\r\\n|[\\n\\x0B\\f\\r\\x{85}\\x{2028}\\x{2029}]"))))
        if (const QString folded = joinedWords(line); !folded.isEmpty())
            lines.append(folded);
    return lines.join(u'\n');
}

// The title is the first title element, cleaned; if nothing is left, the title stays absent.
SitePage page(const QString &html)
{
    SitePage p{QUrl(QStringLiteral("https://example.com"))};
    if (const QStringList t = captures(QStringLiteral("<title[^>]*>(.*?)</title>"), html); !t.isEmpty())
        if (const QString c = cleanFragment(t.first()); !c.isEmpty())
            p.title = c;
    QHash<QString, QString> meta;
    // property wins over name as the key. Keys are lowercased, and the first tag for a key wins,
    // so "Description" shadows a later "description".
    for (const QString &tag : captures(QStringLiteral("<meta\\b([^>]*)>"), html)) {
        auto key = attribute(QStringLiteral("property"), tag);
        if (!key)
            key = attribute(QStringLiteral("name"), tag);
        const auto content = attribute(QStringLiteral("content"), tag);
        if (key && content && !meta.contains(key->toLower()))
            meta.insert(key->toLower(), cleanFragment(*content));
    }
    if (!meta.value(QStringLiteral("og:site_name")).isEmpty())
        p.siteName = meta.value(QStringLiteral("og:site_name"));
    // The description uses the "description" key whenever it exists, even when empty, so an empty
    // one blocks the og:description fallback.
    const QString d = meta.contains(QStringLiteral("description")) ? meta.value(QStringLiteral("description"))
                                                                    : meta.value(QStringLiteral("og:description"));
    if (!d.isEmpty())
        p.description = d;
    QStringList headings;
    // h[12]\b skips "<h12>" and "<h1_". The closing level is not tied to the opening one.
    for (const QString &h : captures(QStringLiteral("<h[12]\\b[^>]*>(.*?)</h[12]>"), html))
        headings.append(cleanFragment(h));
    // In headingsKeepTwelveWithoutRepeats, repeats differing only in case and blank headings are
    // dropped before the first 12 are kept.
    p.headings = cleanPromptTexts(headings).mid(0, 12);
    // The text is cut to its first 6000 graphemes.
    p.text = text::graphemePrefix(visibleText(html), 6000);
    return p;
}

} // namespace reference

// The URL given to every parsed page.
const QUrl home(QStringLiteral("https://example.com"));

} // namespace

class TestSitePage : public QObject {
    Q_OBJECT

private slots:
    // "&#x41;&#X41;" after "A" gives "AAA". The h3 reaches the text but not the headings, script
    // and style text vanish, and <br> splits "Last" from "line".
    void readsTitleMetaHeadingsAndText()
    {
        const QString html = QStringLiteral(
            "<html><head><title> Sound Pebble &amp; Co | Captions </title>"
            "<meta name=\"Description\" content=\"Live captions &amp; notes\">"
            "<meta name=\"description\" content=\"A second description\">"
            "<meta property='og:site_name' content='Sound Pebble'>"
            "<meta property=\"og:description\" content=\"Ignored, a description exists\">"
            "<script>var hidden = 'script text';</script>"
            "<style>body { color: red }</style></head>"
            "<body><h1 class=\"hero\">Captions <b>for</b> calls</h1><h3>Third level</h3>"
            "<p>Price &#8211; free</p><p>A&#x41;&#X41;</p><!-- a comment --><div>Last<br>line</div></body></html>");
        const SitePage page(html, home);
        QCOMPARE(page.url, home);
        QCOMPARE(page.title, std::optional<QString>(QStringLiteral("Sound Pebble & Co | Captions")));
        QCOMPARE(page.description, std::optional<QString>(QStringLiteral("Live captions & notes")));
        QCOMPARE(page.siteName, std::optional<QString>(QStringLiteral("Sound Pebble")));
        QCOMPARE(page.headings, QStringList{QStringLiteral("Captions for calls")});
        QCOMPARE(page.text, QStringLiteral("Captions for calls\nThird level\nPrice \u2013 free\nAAA\nLast\nline"));
    }

    // A title of a space and an empty <b> cleans to nothing. The empty description still blocks
    // og:description, a site name of one space is absent, and a meta without content is ignored.
    void emptyOrMissingValuesAreAbsent()
    {
        const SitePage page(QStringLiteral("<title> <b></b> </title><meta name=\"description\" content=\"\">"
                                           "<meta property=\"og:description\" content=\"Not used\">"
                                           "<meta property=\"og:site_name\" content=\" \"><meta name=\"x\">"),
                            home);
        QCOMPARE(page.title, std::nullopt);
        QCOMPARE(page.description, std::nullopt);
        QCOMPARE(page.siteName, std::nullopt);
        QVERIFY(page.headings.isEmpty());
        QCOMPARE(page.text, QString());

        // With no description key at all, og:description is used.
        const SitePage fallback(QStringLiteral("<meta property=\"og:description\" content=\"From og\">"), home);
        QCOMPARE(fallback.description, std::optional<QString>(QStringLiteral("From og")));
    }

    // "Fast", "FAST" and the blank heading leave one "Fast". Adding 13 numbered headings gives 14,
    // so 12 are kept: Fast, then Heading 1 to 11.
    void headingsKeepTwelveWithoutRepeats()
    {
        QString html = QStringLiteral("<h2>Fast</h2><H1>FAST</H1><h2> </h2>");
        for (int i = 1; i <= 13; ++i)
            html += QStringLiteral("<h1>Heading %1</h1>").arg(i);
        const SitePage page(html, home);
        QCOMPARE(page.headings.size(), 12);
        QCOMPARE(page.headings.first(), QStringLiteral("Fast"));
        QCOMPARE(page.headings.last(), QStringLiteral("Heading 11"));
    }

    void decodesEntities_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("decoded");
        QTest::newRow("no ampersand") << "plain" << "plain";
        QTest::newRow("named, any case") << "&AMP; &Quot; &nbsp;x &hellip;" << "& \"  x \u2026";
        QTest::newRow("decimal") << "a&#8211;b" << "a\u2013b";
        QTest::newRow("hex small and capital x") << "&#x41;&#X41;" << "AA";
        QTest::newRow("hex letters without x") << "&#4a;" << "&#4a;";
        QTest::newRow("surrogate") << "&#xD800;" << "&#xD800;";
        QTest::newRow("beyond Unicode") << "&#x110000;&#99999999999999999999999;"
                                        << "&#x110000;&#99999999999999999999999;";
        QTest::newRow("escaped once stays escaped") << "&amp;lt;" << "&lt;";
        QTest::newRow("unknown named") << "&eacute;" << "&eacute;";
        QTest::newRow("unterminated") << "&#65 and &#x" << "&#65 and &#x";
    }

    void decodesEntities()
    {
        QFETCH(QString, text);
        QFETCH(QString, decoded);
        QCOMPARE(SitePage::decodeEntities(text), decoded);
    }

    // The value column holds "-" when no value is found.
    void attributeValues_data()
    {
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QString>("value"); // "-" for none
        QTest::newRow("double") << " name = \"a b\" content=\"c\"" << "a b";
        QTest::newRow("single") << " NAME='x'" << "x";
        QTest::newRow("unquoted") << " name=x" << "-";
        QTest::newRow("inside a longer word") << " site_name=\"x\"" << "-";
        QTest::newRow("double before single") << " name='one' name=\"two\"" << "two";
        // A double quote runs to the next double quote: " name=\"x name=\"y" yields "x name=".
        QTest::newRow("unclosed") << " name=\"x name=\"y" << "x name=";
    }

    void attributeValues()
    {
        QFETCH(QString, tag);
        QFETCH(QString, value);
        QCOMPARE(SitePage::attribute(QStringLiteral("name"), tag).value_or(QStringLiteral("-")), value);
    }

    // <header> stays because "head" must be followed by a word boundary. <li> and <tr> insert no
    // break, while </li> and </tr> do.
    void visibleTextDropsHiddenPartsAndKeepsLines()
    {
        QCOMPARE(SitePage::visibleText(QStringLiteral("<template>t</template><svg><text>s</text></svg>"
                                                      "<noscript>n</noscript><header>Shown</header>")),
                 QStringLiteral("Shown"));
        QCOMPARE(SitePage::visibleText(QStringLiteral("a\r\nb\u2028c\u000B\u000Cd  \t e<li>f</li><tr>g</tr>")),
                 QStringLiteral("a\nb\nc\nd e f\ng"));
        // An element that never closes is not hidden: only its tag goes.
        QCOMPARE(SitePage::visibleText(QStringLiteral("<script>x = 1<p>text")), QStringLiteral("x = 1 text"));
    }

    // Each "a" is one grapheme, so 7000 are cut to exactly 6000 characters.
    void textIsCutToSixThousandCharacters()
    {
        const SitePage page(QStringLiteral("<p>") + QString(7000, u'a') + QStringLiteral("</p>"), home);
        QCOMPARE(page.text.size(), 6000);
    }

    // Neither the unclosed script, the comment nor the open meta quote swallows the rest of the
    // page. No unclosed h1 becomes a heading, and the text keeps filling up to its limit.
    void unclosedElementsParseQuickly()
    {
        QString html = QStringLiteral("<title>Kept</title><h2>Closed</h2>");
        for (int i = 0; i < 20000; ++i)
            html += QStringLiteral("<h1>open <script>x <!-- <meta name=\"a");
        const SitePage page(html, home);
        QCOMPARE(page.title, std::optional<QString>(QStringLiteral("Kept")));
        QCOMPARE(page.headings, QStringList{QStringLiteral("Closed")});
        QVERIFY(page.text.startsWith(QStringLiteral("Kept Closed\nopen x open x open x")));
        QCOMPARE(page.text.size(), 6000);
    }

    // The tokens mix real tags with near misses such as "<h12>", "<titles>", "<meta-x", "</h4 x>"
    // and "<H2 a='>'>", so each boundary rule is compared.
    void agreesWithThePatternsOnRandomPages()
    {
        const QStringList tokens{
            "<", ">", "</", "<h1>", "</h1>", "<H2 a='>'>", "</h2>", "<h12>", "<h1_", "<h3>", "</h3>", "<title>",
            "</TITLE>", "<titles>", "<meta", "<meta-x", "<ſcript>", "</script>", "<style>", "</style>", "<head>",
            "</head>", "<header>", "<svg>", "</svg>", "<br/>", "</p>", "</pre>", "</div>", "</h4 x>", "<!--", "-->",
            "-", " name=", " property=", " content=", "\"", "'", "description", "og:site_name", "og:description",
            "&amp;", "&#x41;", "&#65;", "&#X4a;", "&", "#", ";", "x", " ", "\n", "\r", "\t", "a", "B", "é", "1",
            "=", "_", "|"};
        // A fixed seed makes any failing page reproducible.
        QRandomGenerator random(20240611);
        for (int round = 0; round < 3000; ++round) {
            QString html;
            // Each page has 0 to 119 tokens.
            const int length = random.bounded(120);
            for (int i = 0; i < length; ++i)
                html += tokens.at(random.bounded(int(tokens.size())));
            const SitePage page(html, home);
            const SitePage expected = reference::page(html);
            // Fields are compared one by one only on a mismatch, after the page is logged, so the
            // first differing field is reported.
            if (!(page == expected)) {
                qWarning().noquote() << "page:" << html;
                QCOMPARE(page.title, expected.title);
                QCOMPARE(page.siteName, expected.siteName);
                QCOMPARE(page.description, expected.description);
                QCOMPARE(page.headings, expected.headings);
                QCOMPARE(page.text, expected.text);
            }
        }
    }

    // The title column, like the site name column, is empty when there is no value.
    void guessedBrand_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("title"); // empty: none
        QTest::addColumn<QString>("siteName");
        QTest::addColumn<QString>("guess");
        QTest::newRow("site name wins") << "https://x.com" << "Anything | Else" << "Pebble Co" << "Pebble Co";
        QTest::newRow("title part matching the host")
            << "https://www.soundpebbleapp.com" << "Live captions for every call | Sound Pebble" << ""
            << "Sound Pebble";
        QTest::newRow("dash and colon parts") << "https://acme.io" << "Welcome - ACME: home" << "" << "ACME";
        QTest::newRow("short first part") << "https://zzz.com" << "Big Brand Name \u00B7 slogan here" << ""
                                          << "Big Brand Name";
        // A title with none of the separators falls back to the host, with www removed and the
        // first letter capitalised.
        QTest::newRow("long title falls back to the host")
            << "https://www.quietly.app" << "The best way to take notes" << "" << "Quietly";
        QTest::newRow("no title") << "https://www.www.ex.co" << "" << "" << "Ex";
        QTest::newRow("no host") << "" << "" << "" << "";
    }

    void guessedBrand()
    {
        QFETCH(QString, url);
        QFETCH(QString, title);
        QFETCH(QString, siteName);
        QFETCH(QString, guess);
        // The title and site name are set only when given, so an empty column leaves them absent.
        SitePage page{QUrl(url)};
        if (!title.isEmpty())
            page.title = title;
        if (!siteName.isEmpty())
            page.siteName = siteName;
        QCOMPARE(page.guessedBrand(), guess);
    }

    // Lines run Website, Title, Description, then Headings joined by " / ", then "Page text:" and
    // the text, with absent fields leaving no line.
    void digestListsWhatWasFoundThenTheText()
    {
        SitePage page{QUrl(QStringLiteral("https://soundpebble.com"))};
        page.title = QStringLiteral("T");
        page.description = QStringLiteral("D");
        page.headings = {QStringLiteral("H1"), QStringLiteral("H2")};
        page.text = QStringLiteral("Body text");
        QCOMPARE(page.digest(5000), QStringLiteral("Website: https://soundpebble.com\nTitle: T\nDescription: D\n"
                                                   "Headings: H1 / H2\nPage text:\nBody text"));
        QCOMPARE(page.digest(20), QStringLiteral("Website: https://sou"));
        // With only a URL, "Page text:" still appears, followed by empty text.
        QCOMPARE(SitePage(QUrl(QStringLiteral("https://a.co"))).digest(100),
                 QStringLiteral("Website: https://a.co\nPage text:\n"));
    }
};

QTEST_GUILESS_MAIN(TestSitePage)
#include "TestSitePage.moc"
