#include "SitePage.h"

#include "model/Cleaning.h"
#include "base/Text.h"

#include <QHash>

// The markup is read with small hand-written scanners, each giving exactly the
// matches of one fixed pattern (a tag, an element with a lazy body up to its end
// tag, a comment, a character reference). A backtracking regular expression
// spends quadratic time on a hostile page full of unclosed elements and, at its
// match limit, would quietly report "no match"; these scanners stop at the first
// opening that can never be closed, so any page parses in linear time.

namespace corvane {

namespace {

constexpr int maxHeadings = 12;
constexpr qsizetype maxTextCharacters = 6000;

char32_t codePointAt(QStringView s, qsizetype i)
{
    const QChar c = s[i];
    if (c.isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate())
        return QChar::surrogateToUcs4(c, s[i + 1]);
    return c.unicode();
}

char32_t codePointBefore(QStringView s, qsizetype i)
{
    const QChar c = s[i - 1];
    if (c.isLowSurrogate() && i >= 2 && s[i - 2].isHighSurrogate())
        return QChar::surrogateToUcs4(s[i - 2], c);
    return c.unicode();
}

// A word character of a Unicode-aware `\b`.
bool isWordCharacter(char32_t c)
{
    return QChar::isLetterOrNumber(c) || QChar::isMark(c) || QChar::category(c) == QChar::Punctuation_Connector;
}

bool boundaryAfterWord(QStringView s, qsizetype i)
{
    return i >= s.size() || !isWordCharacter(codePointAt(s, i));
}

bool boundaryBeforeWord(QStringView s, qsizetype i)
{
    return i == 0 || !isWordCharacter(codePointBefore(s, i));
}

// Case-insensitive match of a lower-case ASCII needle at `i`, by simple case
// folding (so the long s and the Kelvin sign match "s" and "k", as in a
// Unicode-aware case-insensitive pattern).
bool matchesAt(QStringView s, qsizetype i, QLatin1StringView needle)
{
    if (i < 0 || i + needle.size() > s.size())
        return false;
    for (qsizetype k = 0; k < needle.size(); ++k) {
        const QChar c = s[i + k];
        const QChar n = needle[k];
        if (c != n && c.toCaseFolded() != n)
            return false;
    }
    return true;
}

struct Range {
    qsizetype start = 0; // the whole match
    qsizetype end = 0;
    qsizetype innerStart = 0; // the captured part
    qsizetype innerEnd = 0;
};

// Length of an opening at a "<", or 0 when none starts there.
using OpenAt = std::function<qsizetype(QStringView, qsizetype)>;

// The first match of `<open[^>]*>` from `from`; the capture is the attribute
// text. Nothing once an opening has no ">" after it: no later one can end either.
std::optional<Range> nextTag(QStringView s, qsizetype from, const OpenAt &openAt)
{
    for (qsizetype i = from; (i = s.indexOf(u'<', i)) >= 0; ++i) {
        if (const qsizetype n = openAt(s, i)) {
            const qsizetype close = s.indexOf(u'>', i + n);
            if (close < 0)
                return std::nullopt;
            return Range{i, close + 1, i + n, close};
        }
    }
    return std::nullopt;
}

// Every match of `<open[^>]*>` (at least `minAttributes` characters before the
// ">"), in order; the capture is the attribute text.
QList<Range> tags(QStringView s, const OpenAt &openAt, qsizetype minAttributes = 0)
{
    QList<Range> out;
    qsizetype i = 0;
    while (const auto tag = nextTag(s, i, openAt)) {
        if (tag->innerEnd - tag->innerStart < minAttributes) {
            i = tag->start + 1;
            continue;
        }
        out.append(*tag);
        i = tag->end;
    }
    return out;
}

// Every match of `<open[^>]*>(.*?)close`, in order; the capture is the body.
QList<Range> elements(QStringView s, const OpenAt &openAt, const OpenAt &closeAt, bool firstOnly = false)
{
    QList<Range> out;
    qsizetype i = 0;
    while (const auto open = nextTag(s, i, openAt)) {
        qsizetype k = open->end;
        qsizetype closeLength = 0;
        while ((k = s.indexOf(u'<', k)) >= 0 && (closeLength = closeAt(s, k)) == 0)
            ++k;
        // An element never closed: every later one would have to close after it too.
        if (k < 0)
            break;
        out.append({open->start, k + closeLength, open->end, k});
        if (firstOnly)
            break;
        i = k + closeLength;
    }
    return out;
}

// The captured part of a match.
QString inner(QStringView s, const Range &r)
{
    return s.mid(r.innerStart, r.innerEnd - r.innerStart).toString();
}

QString replaced(QStringView s, const QList<Range> &ranges, QStringView replacement)
{
    if (ranges.isEmpty())
        return s.toString();
    QString out;
    out.reserve(s.size());
    qsizetype at = 0;
    for (const Range &r : ranges) {
        out += s.mid(at, r.start - at);
        out += replacement;
        at = r.end;
    }
    out += s.mid(at);
    return out;
}

OpenAt openingOf(QLatin1StringView name)
{
    return [name](QStringView s, qsizetype i) -> qsizetype {
        const qsizetype n = 1 + name.size();
        return s[i] == u'<' && matchesAt(s, i + 1, name) && boundaryAfterWord(s, i + n) ? n : 0;
    };
}

OpenAt endTagOf(QLatin1StringView name)
{
    return [name](QStringView s, qsizetype i) -> qsizetype {
        const qsizetype n = 2 + name.size();
        return matchesAt(s, i, QLatin1StringView("</")) && matchesAt(s, i + 2, name) && i + n < s.size()
                       && s[i + n] == u'>'
                   ? n + 1
                   : 0;
    };
}

// `<[^>]+>`
QString withoutTags(QStringView s, QStringView replacement)
{
    return replaced(s, tags(s, [](QStringView, qsizetype) -> qsizetype { return 1; }, 1), replacement);
}

// `<!--.*?-->`
QString withoutComments(QStringView s)
{
    QList<Range> ranges;
    qsizetype i = 0;
    while ((i = s.indexOf(QLatin1StringView("<!--"), i)) >= 0) {
        const qsizetype end = s.indexOf(QLatin1StringView("-->"), i + 4);
        if (end < 0)
            break;
        ranges.append({i, end + 3, i + 4, end});
        i = end + 3;
    }
    return replaced(s, ranges, u" ");
}

// `<(br|/p|/div|/li|/h[1-6]|/section|/tr)\b[^>]*>`: a line break or the end of a block.
qsizetype blockBreakAt(QStringView s, qsizetype i)
{
    static const QLatin1StringView names[] = {QLatin1StringView("br"), QLatin1StringView("/p"),
                                              QLatin1StringView("/div"), QLatin1StringView("/li"),
                                              QLatin1StringView("/section"), QLatin1StringView("/tr")};
    for (const QLatin1StringView name : names) {
        if (matchesAt(s, i + 1, name) && boundaryAfterWord(s, i + 1 + name.size()))
            return 1 + name.size();
    }
    if (matchesAt(s, i + 1, QLatin1StringView("/h")) && i + 3 < s.size() && s[i + 3] >= u'1' && s[i + 3] <= u'6'
        && boundaryAfterWord(s, i + 4))
        return 4;
    return 0;
}

// The pieces between runs of white space, joined by single spaces.
QString foldedSpaces(QStringView s)
{
    QString out;
    qsizetype i = 0;
    const qsizetype n = s.size();
    while (i < n) {
        while (i < n && s[i].isSpace())
            ++i;
        const qsizetype start = i;
        while (i < n && !s[i].isSpace())
            ++i;
        if (i > start) {
            if (!out.isEmpty())
                out += u' ';
            out += s.mid(start, i - start);
        }
    }
    return out;
}

bool isHexDigit(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// `&#(x?)([0-9a-fA-F]+);`, case-insensitive, decoded where it names a character.
QString decodeNumeric(QStringView s)
{
    QString out;
    out.reserve(s.size());
    qsizetype at = 0;
    qsizetype i = 0;
    while ((i = s.indexOf(u'&', i)) >= 0) {
        if (i + 1 >= s.size() || s[i + 1] != u'#') {
            ++i;
            continue;
        }
        qsizetype p = i + 2;
        const bool hex = p < s.size() && (s[p] == u'x' || s[p] == u'X');
        if (hex)
            ++p;
        const qsizetype digits = p;
        while (p < s.size() && isHexDigit(s[p]))
            ++p;
        if (p == digits || p >= s.size() || s[p] != u';') {
            ++i;
            continue;
        }
        bool ok = false;
        const qulonglong value = s.mid(digits, p - digits).toULongLong(&ok, hex ? 16 : 10);
        if (ok && value <= 0x10FFFF && !(value >= 0xD800 && value <= 0xDFFF)) {
            out += s.mid(at, i - at);
            const char32_t c = char32_t(value);
            out += QStringView(QChar::fromUcs4(c));
            at = p + 1;
        }
        i = p + 1;
    }
    out += s.mid(at);
    return out;
}

} // namespace

std::optional<QString> SitePage::attribute(const QString &name, const QString &tagText)
{
    const QStringView s(tagText);
    const QString lowerName = name.toLower();
    const QByteArray latin = lowerName.toLatin1();
    const QLatin1StringView needle(latin);
    for (const QChar quote : {u'"', u'\''}) {
        for (qsizetype i = 0; i + needle.size() <= s.size(); ++i) {
            if (!matchesAt(s, i, needle) || !boundaryBeforeWord(s, i))
                continue;
            qsizetype p = i + needle.size();
            while (p < s.size() && s[p].isSpace())
                ++p;
            if (p >= s.size() || s[p] != u'=')
                continue;
            ++p;
            while (p < s.size() && s[p].isSpace())
                ++p;
            if (p >= s.size() || s[p] != quote)
                continue;
            const qsizetype end = s.indexOf(quote, p + 1);
            if (end < 0)
                break; // a later value would have to close after this one too
            return s.mid(p + 1, end - p - 1).toString();
        }
    }
    return std::nullopt;
}

QString SitePage::cleanFragment(const QString &fragment)
{
    return foldedSpaces(decodeEntities(withoutTags(fragment, u" ")));
}

QString SitePage::decodeEntities(const QString &text)
{
    if (!text.contains(u'&'))
        return text;
    QString out = decodeNumeric(text);
    // "&amp;" goes last, so a reference escaped once stays the text of that reference.
    static const std::pair<QLatin1StringView, QStringView> named[] = {
        {QLatin1StringView("&quot;"), u"\""},   {QLatin1StringView("&apos;"), u"'"},
        {QLatin1StringView("&nbsp;"), u" "},    {QLatin1StringView("&lt;"), u"<"},
        {QLatin1StringView("&gt;"), u">"},      {QLatin1StringView("&rsquo;"), u"\u2019"},
        {QLatin1StringView("&lsquo;"), u"\u2018"}, {QLatin1StringView("&ldquo;"), u"\u201C"},
        {QLatin1StringView("&rdquo;"), u"\u201D"}, {QLatin1StringView("&ndash;"), u"\u2013"},
        {QLatin1StringView("&mdash;"), u"\u2014"}, {QLatin1StringView("&hellip;"), u"\u2026"},
        {QLatin1StringView("&trade;"), u"\u2122"}, {QLatin1StringView("&reg;"), u"\u00AE"},
        {QLatin1StringView("&copy;"), u"\u00A9"},  {QLatin1StringView("&amp;"), u"&"},
    };
    for (const auto &[name, character] : named)
        out.replace(name, character.toString(), Qt::CaseInsensitive);
    return out;
}

QString SitePage::visibleText(const QString &html)
{
    QString s = html;
    // Elements whose content is never shown, whole.
    for (const char *name : {"head", "script", "style", "noscript", "svg", "template"}) {
        const QLatin1StringView n(name);
        s = replaced(s, elements(s, openingOf(n), endTagOf(n)), u" ");
    }
    s = withoutComments(s);
    s = replaced(s, tags(s, blockBreakAt), u"\n");
    s = withoutTags(s, u" ");
    s = decodeEntities(s);

    QStringList lines;
    const QStringView view(s);
    qsizetype start = 0;
    for (qsizetype i = 0; i <= view.size(); ++i) {
        if (i < view.size() && !text::isLineBreak(view[i]))
            continue;
        const QString line = foldedSpaces(view.mid(start, i - start));
        if (!line.isEmpty())
            lines.append(line);
        start = i + 1;
    }
    return lines.join(u'\n');
}

SitePage::SitePage(const QString &html, QUrl pageUrl)
    : url(std::move(pageUrl))
{
    const QStringView s(html);

    // `<title[^>]*>(.*?)</title>`: no word boundary after the name.
    const auto titleOpen = [](QStringView v, qsizetype i) -> qsizetype {
        return matchesAt(v, i, QLatin1StringView("<title")) ? 6 : 0;
    };
    const auto titles = elements(s, titleOpen, endTagOf(QLatin1StringView("title")), true);
    if (!titles.isEmpty()) {
        const QString cleaned = cleanFragment(inner(s, titles[0]));
        if (!cleaned.isEmpty())
            title = cleaned;
    }

    // The first meta tag of a key wins.
    QHash<QString, QString> meta;
    for (const Range &tag : tags(s, openingOf(QLatin1StringView("meta")))) {
        const QString attributes = inner(s, tag);
        auto key = attribute(QStringLiteral("property"), attributes);
        if (!key)
            key = attribute(QStringLiteral("name"), attributes);
        const auto content = attribute(QStringLiteral("content"), attributes);
        if (!key || !content)
            continue;
        const QString lowerKey = key->toLower();
        if (!meta.contains(lowerKey))
            meta.insert(lowerKey, cleanFragment(*content));
    }
    if (const QString name = meta.value(QStringLiteral("og:site_name")); !name.isEmpty())
        siteName = name;
    const QString chosen = meta.contains(QStringLiteral("description")) ? meta.value(QStringLiteral("description"))
                                                                         : meta.value(QStringLiteral("og:description"));
    if (!chosen.isEmpty())
        description = chosen;

    // `<h[12]\b[^>]*>(.*?)</h[12]>`
    const auto headingOpen = [](QStringView v, qsizetype i) -> qsizetype {
        return matchesAt(v, i, QLatin1StringView("<h")) && i + 2 < v.size() && (v[i + 2] == u'1' || v[i + 2] == u'2')
                       && boundaryAfterWord(v, i + 3)
                   ? 3
                   : 0;
    };
    const auto headingClose = [](QStringView v, qsizetype i) -> qsizetype {
        return matchesAt(v, i, QLatin1StringView("</h")) && i + 4 < v.size()
                       && (v[i + 3] == u'1' || v[i + 3] == u'2') && v[i + 4] == u'>'
                   ? 5
                   : 0;
    };
    QStringList found;
    for (const Range &h : elements(s, headingOpen, headingClose))
        found.append(cleanFragment(inner(s, h)));
    headings = cleanPromptTexts(found).mid(0, maxHeadings);

    text = text::graphemePrefix(visibleText(html), maxTextCharacters);
}

QString SitePage::guessedBrand() const
{
    if (siteName && !siteName->isEmpty())
        return *siteName;

    const QStringList labels = url.host().toLower().remove(QStringLiteral("www.")).split(u'.', Qt::SkipEmptyParts);
    const QString stem = labels.value(0);

    QStringList parts;
    if (title) {
        static const QString separators = QStringLiteral("|\u2013\u2014:\u00B7");
        QStringList pieces{QString()};
        for (const QChar c : *title) {
            if (separators.contains(c))
                pieces.append(QString());
            else
                pieces.last() += c;
        }
        for (const QString &piece : pieces) {
            for (const QString &part : piece.split(QStringLiteral(" - "))) {
                const QString trimmed = text::trimmedBlanks(part);
                if (!trimmed.isEmpty())
                    parts.append(trimmed);
            }
        }
    }

    // Letters only, lower case: "Sound Pebble" and "soundpebble.com" meet here.
    const auto key = [](const QString &s) {
        QString out;
        for (const char32_t c : s.toLower().toUcs4())
            if (QChar::isLetter(c))
                out += QStringView(QChar::fromUcs4(c));
        return out;
    };
    const QString stemKey = key(stem);
    for (const QString &part : parts) {
        const QString partKey = key(part);
        if (!partKey.isEmpty() && stemKey.contains(partKey))
            return part;
    }
    if (!parts.isEmpty() && parts.first().split(u' ', Qt::SkipEmptyParts).size() <= 3)
        return parts.first();
    if (stem.isEmpty())
        return stem;
    const QStringList characters = text::graphemes(stem);
    return characters.first().toUpper() + stem.mid(characters.first().size());
}

QString SitePage::digest(int limit) const
{
    QStringList lines{QStringLiteral("Website: ") + url.toString(QUrl::FullyEncoded)};
    if (title)
        lines.append(QStringLiteral("Title: ") + *title);
    if (siteName)
        lines.append(QStringLiteral("Site name: ") + *siteName);
    if (description)
        lines.append(QStringLiteral("Description: ") + *description);
    if (!headings.isEmpty())
        lines.append(QStringLiteral("Headings: ") + headings.join(QStringLiteral(" / ")));
    return text::graphemePrefix(lines.join(u'\n') + QStringLiteral("\nPage text:\n") + text, limit);
}

} // namespace corvane
