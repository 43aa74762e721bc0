// A brand's homepage: the first line of the input is what the user typed as the
// website, the rest the bytes the site sent. The address is a bare http or https
// site that reads back as itself; the page reduces to one-line title, site
// name, description and headings, and to text of non-empty folded lines, each
// within its limits.

#include "Fuzzing.h"
#include "assistants/Homepage.h"
#include "assistants/SitePage.h"
#include "base/Text.h"

using namespace corvane;
using namespace corvane::fuzzing;

namespace {

// One line with its white space folded: single spaces between words, none at
// the ends, no other white space.
bool isFoldedLine(const QString &s)
{
    if (s.startsWith(u' ') || s.endsWith(u' ') || s.contains(QStringLiteral("  ")))
        return false;
    return std::none_of(s.cbegin(), s.cend(), [](QChar c) { return c.isSpace() && c != u' '; });
}

void checkAddress(const QString &typed)
{
    const auto url = BrandResearch::homepageURL(typed);
    if (!url)
        return;
    check(url->isValid(), "a homepage address is valid", typed);
    check(url->scheme() == QStringLiteral("http") || url->scheme() == QStringLiteral("https"),
          "a homepage address is http or https", typed);
    const QString host = url->host();
    check(host == host.toLower() && host.contains(u'.'), "a homepage host is lower-case and has a dot", typed);
    const QStringList labels = host.split(u'.', Qt::SkipEmptyParts);
    check(!labels.isEmpty() && text::graphemeCount(labels.last()) >= 2,
          "a homepage host's last label has two characters or more", typed);
    const QString written = url->toString(QUrl::FullyEncoded);
    check(url->path().isEmpty() && !url->hasQuery() && !url->hasFragment(),
          "a homepage address has no path, query or fragment", typed + QStringLiteral("\n→ ") + written);
    const auto again = BrandResearch::homepageURL(written);
    check(again == url, "a homepage address typed again is itself",
          typed + QStringLiteral("\n→ ") + written + QStringLiteral("\n→ ")
              + (again ? again->toString(QUrl::FullyEncoded) : QStringLiteral("no address")));
}

void checkPage(const SitePage &page, const QString &html)
{
    for (const auto &field : {page.title, page.siteName, page.description}) {
        if (field)
            check(!field->isEmpty() && isFoldedLine(*field), "title, site name and description are folded lines",
                  html + QStringLiteral("\n→ ") + *field);
    }
    check(page.headings.size() <= 12, "at most 12 headings", html);
    QStringList seen;
    for (const QString &heading : page.headings) {
        check(!heading.isEmpty() && isFoldedLine(heading), "a heading is a folded line", html);
        check(!seen.contains(heading.toLower()), "no heading repeats another by letter case", html);
        seen.append(heading.toLower());
    }

    const qsizetype length = text::graphemeCount(page.text);
    check(length <= 6000, "the page text has at most 6000 characters", html);
    const QStringList lines = page.text.split(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QString line = lines[i];
        // The last line of a text cut at the limit may end in a space, or be empty.
        if (i + 1 == lines.size() && length == 6000) {
            if (line.endsWith(u' '))
                line.chop(1);
            if (line.isEmpty())
                continue;
        }
        check(page.text.isEmpty() || (!line.isEmpty() && isFoldedLine(line)),
              "the page text is non-empty folded lines", html + QStringLiteral("\n→ ") + page.text);
    }

    for (const int limit : {5000, 2500, 40})
        check(text::graphemeCount(page.digest(limit)) <= limit, "the digest keeps to its limit", html);
    const QString brand = page.guessedBrand();
    if (page.siteName)
        check(brand == *page.siteName, "the site name is the guessed brand", html);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input = bytes(data, size);
    const qsizetype lineEnd = input.indexOf('\n');
    const QString typed = QString::fromUtf8(lineEnd < 0 ? input : input.left(lineEnd));
    checkAddress(typed);

    // As the fetch reads it: UTF-8 with invalid sequences replaced.
    const QString html = QString::fromUtf8(lineEnd < 0 ? QByteArray() : input.mid(lineEnd + 1));
    const QUrl url = BrandResearch::homepageURL(typed).value_or(QUrl(QStringLiteral("https://sound-pebble.test")));
    checkPage(SitePage(html, url), html);
    return 0;
}
