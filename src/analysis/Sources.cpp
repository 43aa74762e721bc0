/*
 * Classifies the web sources cited in answers and turns them, together with a finished report,
 * into short written suggestions. summary folds each cited URL to a site with domain(), counts for
 * each site how many answers cite it and whether those answers name the brand or only competitors,
 * labels each site with kind(), and totals the answers for each kind. gapRows picks the sites that
 * answers naming only competitors cite. recommendations writes advice from those rows, from the
 * project's own site, from the first gap prompt and from the top discovered name. The site lists
 * are shared by domain(), which folds subdomains of listed sites, and kind(), which sorts sites
 * into categories.
 */
#include "Sources.h"

#include "Bidi.h"
#include "Counting.h"
#include "Report.h"
#include "base/Text.h"

#include <QHash>
#include <QUrl>
#include <algorithm>
#include <cmath>

namespace corvane::Sources {

namespace {

// The suggested actions look at the first few gap sites and write about fewer.
constexpr qsizetype gapSitesRead = 6;
// At most this many site texts are written, drawn from the first gapSitesRead gap rows.
constexpr qsizetype siteTextsWritten = 3;
// Caps all suggestions together, with site texts first.
constexpr qsizetype recommendationsShown = 5;

// Lower-cased with only letters and digits kept; diacritics stay. Only as much of the name is read
// as gives more than `most` characters of key: a longer key is found in no text of `most`
// characters, and a name of any length then costs no more than such a text.
QString sourceKey(const QString &name, qsizetype most)
{
    QString out;
    // Lower case is found character by character, so the name is read in pieces; a piece ends
    // between two characters.
    const qsizetype piece = std::max<qsizetype>(64, std::min(most, name.size()) + 1);
    for (qsizetype start = 0; start < name.size() && out.size() <= most;) {
        qsizetype end = std::min(name.size(), start + piece);
        // Takes one more character so that a surrogate pair is never split across two pieces.
        if (end < name.size() && name.at(end - 1).isHighSurrogate())
            ++end;
        const QString lower = name.mid(start, end - start).toLower();
        start = end;
        for (qsizetype i = 0; i < lower.size(); ++i) {
            const QChar c = lower.at(i);
            // A pair is decoded so that letters outside the basic plane are kept as both halves; a
            // lone surrogate is not a letter and is dropped.
            if (c.isHighSurrogate() && i + 1 < lower.size() && lower.at(i + 1).isLowSurrogate()) {
                const char32_t cp = QChar::surrogateToUcs4(c, lower.at(i + 1));
                if (QChar::isLetterOrNumber(cp))
                    out.append(c).append(lower.at(i + 1));
                ++i;
            } else if (c.isLetterOrNumber()) {
                out.append(c);
            }
        }
    }
    return out;
}

// A domain's labels without the last one, run together.
QString stem(const QString &domain)
{
    // For example, "shop.example.com" gives "shopexample"; empty labels are ignored.
    QStringList labels = domain.split(u'.', Qt::SkipEmptyParts);
    if (!labels.isEmpty())
        labels.removeLast();
    return labels.join(QString());
}

bool isKnownSite(const QString &domain)
{
    return communitySites().contains(domain) || reviewSites().contains(domain)
        || referenceSites().contains(domain);
}

} // namespace

const QList<Kind> &allKinds()
{
    // This order sets the order of Summary.kinds and of the lookup in kindFromRawValue.
    static const QList<Kind> kinds{Kind::owned,     Kind::competitor,    Kind::reviews,
                                   Kind::community, Kind::reference,     Kind::institutional,
                                   Kind::editorial};
    return kinds;
}

QString rawValue(Kind kind)
{
    switch (kind) {
    case Kind::owned:
        return QStringLiteral("You");
    case Kind::competitor:
        return QStringLiteral("Competitor");
    case Kind::reviews:
        return QStringLiteral("Reviews");
    case Kind::community:
        return QStringLiteral("Community");
    case Kind::reference:
        return QStringLiteral("Reference");
    case Kind::institutional:
        return QStringLiteral("Institutional");
    case Kind::editorial:
        return QStringLiteral("Editorial & other");
    }
    return QString();
}

// The inverse of rawValue; text that matches no kind gives none.
std::optional<Kind> kindFromRawValue(const QString &raw)
{
    for (Kind k : allKinds()) {
        if (rawValue(k) == raw)
            return k;
    }
    return std::nullopt;
}

const QSet<QString> &communitySites()
{
    // Forums, question-and-answer sites, video and social networks, developer
    // communities, a product-launch site and a newsletter platform. The one
    // three-label host is a news aggregator's discussion site.
    static const QSet<QString> sites{
        QStringLiteral("reddit.com"),        QStringLiteral("quora.com"),
        QStringLiteral("news.ycombinator.com"), QStringLiteral("stackoverflow.com"),
        QStringLiteral("stackexchange.com"), QStringLiteral("youtube.com"),
        QStringLiteral("vimeo.com"),         QStringLiteral("tiktok.com"),
        QStringLiteral("linkedin.com"),      QStringLiteral("facebook.com"),
        QStringLiteral("instagram.com"),     QStringLiteral("x.com"),
        QStringLiteral("twitter.com"),       QStringLiteral("github.com"),
        QStringLiteral("dev.to"),            QStringLiteral("producthunt.com"),
        QStringLiteral("substack.com"),
    };
    return sites;
}

const QSet<QString> &reviewSites()
{
    // Software directories, consumer review sites and product-testing publications.
    static const QSet<QString> sites{
        QStringLiteral("g2.com"),           QStringLiteral("capterra.com"),
        QStringLiteral("trustradius.com"),  QStringLiteral("getapp.com"),
        QStringLiteral("softwareadvice.com"), QStringLiteral("trustpilot.com"),
        QStringLiteral("yelp.com"),         QStringLiteral("tripadvisor.com"),
        QStringLiteral("sitejabber.com"),   QStringLiteral("consumerreports.org"),
        QStringLiteral("rtings.com"),       QStringLiteral("pcmag.com"),
    };
    return sites;
}

const QSet<QString> &referenceSites()
{
    static const QSet<QString> sites{
        QStringLiteral("wikipedia.org"),
        QStringLiteral("britannica.com"),
        QStringLiteral("investopedia.com"),
        QStringLiteral("merriam-webster.com"),
    };
    return sites;
}

std::optional<QString> domain(const QString &urlOrHost)
{
    // A bare host gets a scheme so that QUrl parses it as a host rather than as a path.
    const QString text = urlOrHost.contains(QStringLiteral("://"))
        ? urlOrHost
        : QStringLiteral("https://") + urlOrHost;
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    QString host = url.host().toLower();
    // Hosts without a dot are rejected.
    if (host.isEmpty() || !host.contains(u'.'))
        return std::nullopt;
    for (const QLatin1String prefix : {QLatin1String("www."), QLatin1String("m."), QLatin1String("en.")}) {
        if (host.startsWith(prefix))
            host.remove(0, prefix.size());
    }
    const QStringList labels = host.split(u'.', Qt::SkipEmptyParts);
    // "www." alone, or "www.com", leaves no site to name.
    if (labels.size() < 2)
        return std::nullopt;
    // A subdomain of a listed site folds to that site. Any other host, including the one
    // three-label entry of the community list, whose last two labels are not listed, is kept
    // whole.
    if (labels.size() > 2) {
        const QString site = labels.at(labels.size() - 2) + u'.' + labels.last();
        if (isKnownSite(site))
            return site;
    }
    return host;
}

Kind kind(const QString &domainText, const Project &project)
{
    const std::optional<QString> own = project.website ? domain(*project.website) : std::nullopt;
    if (own) {
        // Matches the site itself or any subdomain; the leading dot keeps a host that merely ends
        // in the same letters from matching.
        if (domainText == *own || domainText.endsWith(u'.' + *own))
            return Kind::owned;
    }
    const QString domainStem = stem(domainText);
    // Only without a website: the brand then counts as owned when its key appears inside the
    // domain's stem.
    if (!own) {
        // A key longer than the stem cannot be contained in it, so sourceKey reads no more of the
        // name than the stem's length allows.
        const QString brandKey = sourceKey(project.brand, domainStem.size());
        if (!brandKey.isEmpty() && domainStem.contains(brandKey))
            return Kind::owned;
    }
    // Competitors are tried in list order, and the first whose key appears in the stem wins.
    for (const QString &competitor : project.competitors) {
        const QString key = sourceKey(competitor, domainStem.size());
        if (!key.isEmpty() && domainStem.contains(key))
            return Kind::competitor;
    }
    if (reviewSites().contains(domainText))
        return Kind::reviews;
    if (communitySites().contains(domainText))
        return Kind::community;
    if (referenceSites().contains(domainText))
        return Kind::reference;
    // A suffix or infix test; anything still unmatched falls to editorial.
    if (domainText.endsWith(QStringLiteral(".gov")) || domainText.endsWith(QStringLiteral(".edu"))
        || domainText.contains(QStringLiteral(".gov.")) || domainText.contains(QStringLiteral(".ac.")))
        return Kind::institutional;
    return Kind::editorial;
}

Summary summary(const QList<CitingAnswer> &answers, const Project &project)
{
    Summary result;
    QList<DomainRow> rows;
    QHash<QString, qsizetype> rowOf;
    // A year of checks cites the same pages again and again; fold each address
    // once, and find a repeat by its text's storage where the repeats share it.
    QList<std::optional<QString>> sites;
    QHash<QString, qsizetype> siteOfURL;
    QHash<std::pair<const void *, qsizetype>, qsizetype> siteAt;
    QList<qsizetype> seenInAnswer;

    const auto sourcesOf = [](const CitingAnswer &later) -> const auto & { return later.answer->sources; };
    for (qsizetype i = 0; i < answers.size(); ++i) {
        __builtin_prefetch(listAhead(answers, i, sourcesOf));
        const CitingAnswer &cited = answers.at(i);
        const auto &sources = cited.answer->sources;
        if (!sources || sources->isEmpty())
            continue;
        ++result.answersWithSources;
        // Holds the row indexes already counted for this answer, so a site cited through several
        // URLs counts once per answer.
        seenInAnswer.clear();
        for (const Source &source : *sources) {
            const std::pair<const void *, qsizetype> at{source.url.constData(), source.url.size()};
            qsizetype known = siteAt.value(at, -1);
            if (known < 0) {
                known = siteOfURL.value(source.url, -1);
                if (known < 0) {
                    known = sites.size();
                    sites.append(domain(source.url));
                    siteOfURL.insert(source.url, known);
                }
                siteAt.insert(at, known);
            }
            const std::optional<QString> &site = sites.at(known);
            if (!site)
                continue;
            qsizetype index = rowOf.value(*site, -1);
            if (index < 0) {
                index = rows.size();
                rowOf.insert(*site, index);
                DomainRow row;
                row.domain = *site;
                // The first URL and title seen for a site become its sample.
                row.sampleURL = source.url;
                row.sampleTitle = source.title;
                rows.append(row);
            } else if (seenInAnswer.contains(index)) {
                continue;
            }
            seenInAnswer.append(index);
            DomainRow &row = rows[index];
            ++row.answers;
            // An answer naming the brand counts as withBrand even if it also names competitors. An
            // answer naming neither counts only in answers.
            if (cited.namesBrand)
                ++row.withBrand;
            else if (cited.namesCompetitor)
                ++row.withoutBrand;
        }
    }

    // All given answers form the denominator, including those without sources; the floor of 1
    // avoids dividing by zero. For example, 3 of 8 answers gives 37.5, which rounds to 38.
    const double total = std::max<qsizetype>(answers.size(), 1);
    for (DomainRow &row : rows) {
        row.kind = kind(row.domain, project);
        row.share = int(std::round(row.answers / total * 100.0));
    }
    std::stable_sort(rows.begin(), rows.end(), [](const DomainRow &a, const DomainRow &b) {
        if (a.answers != b.answers)
            return a.answers > b.answers;
        return text::less(a.domain, b.domain);
    });
    // Sums answers per row, so an answer citing two sites of the same kind adds two to that kind.
    for (Kind k : allKinds()) {
        int sum = 0;
        for (const DomainRow &row : rows) {
            if (row.kind == k)
                sum += row.answers;
        }
        if (sum > 0)
            result.kinds.append(KindCount{k, sum});
    }
    result.domains = std::move(rows);
    return result;
}

QList<DomainRow> gapRows(const QList<DomainRow> &rows)
{
    QList<DomainRow> gaps;
    for (const DomainRow &row : rows) {
        // Kept only when no citing answer names the brand and at least one names a competitor.
        // Owned rows pass this test, but recommendations writes nothing for them.
        if (row.withBrand == 0 && row.withoutBrand > 0 && row.kind != Kind::competitor)
            gaps.append(row);
    }
    return gaps;
}

QString cleanCitedURL(const QString &url)
{
    const QUrl parsed(url, QUrl::StrictMode);
    // Invalid addresses and addresses without a query come back unchanged.
    if (!parsed.isValid() || !parsed.hasQuery())
        return url;
    // Cut the query out of the text itself so the rest of the address stays
    // exactly as received.
    const qsizetype fragment = url.indexOf(u'#');
    const qsizetype question = url.indexOf(u'?');
    // A '#' before the '?' means the '?' belongs to the fragment, so there is no query to clean.
    if (question < 0 || (fragment >= 0 && fragment < question))
        return url;
    const qsizetype queryEnd = fragment >= 0 ? fragment : url.size();
    const QStringList items = url.mid(question + 1, queryEnd - question - 1).split(u'&');
    QStringList kept;
    for (const QString &item : items) {
        const QString name = item.section(u'=', 0, 0);
        // Names are compared after percent-decoding, so an encoded spelling of the parameter is
        // removed too.
        if (QUrl::fromPercentEncoding(name.toUtf8()) != QLatin1String("utm_source"))
            kept.append(item);
    }
    if (kept.size() == items.size())
        return url;
    QString cleaned = url.left(question);
    // When every item is removed, the '?' goes as well. For example, "a?utm_source=x&id=2#f"
    // becomes "a?id=2#f".
    if (!kept.isEmpty())
        cleaned += u'?' + kept.join(u'&');
    cleaned += url.mid(queryEnd);
    return cleaned;
}

QStringList recommendations(const Report &report, const Project &project)
{
    // A name or a prompt no longer than a tooltip shows (300 characters, then "…"): each advice
    // is then read to its end, and laid out no longer than its words.
    const auto shown = [](const QString &name) { return text::truncated(name, 300); };
    const QString brand = shown(project.brand);
    QStringList texts;

    const QList<DomainRow> gaps = gapRows(report.sources.domains);
    // Owned and competitor rows use up one of the rows read but write nothing, so fewer than three
    // site texts can result.
    for (qsizetype i = 0; i < gaps.size() && i < gapSitesRead && texts.size() < siteTextsWritten; ++i) {
        const DomainRow &row = gaps.at(i);
        const QString w = QString::number(row.withoutBrand);
        switch (row.kind) {
        case Kind::reviews:
            texts.append(QStringLiteral("Get listed and reviewed on ") + isolated(row.domain) + QStringLiteral(". It's cited in ")
                         + w + QStringLiteral(" answers that name competitors but not ") + isolated(brand) + u'.');
            break;
        case Kind::community:
            texts.append(QStringLiteral("Show up in discussions on ") + isolated(row.domain)
                         + QStringLiteral(". Answers that skip ") + isolated(brand) + QStringLiteral(" cite it ") + w
                         + QStringLiteral(" times."));
            break;
        case Kind::reference:
        case Kind::institutional:
        case Kind::editorial:
            texts.append(QStringLiteral("Earn a mention on ") + isolated(row.domain) + QStringLiteral(". It's cited in ") + w
                         + QStringLiteral(" answers that name competitors but not ") + isolated(brand) + u'.');
            break;
        case Kind::owned:
        case Kind::competitor:
            break;
        }
    }

    const bool ownCited = std::any_of(report.sources.domains.cbegin(), report.sources.domains.cend(),
                                      [](const DomainRow &row) { return row.kind == Kind::owned; });
    // Suggested only when at least one answer cited sources and none of them is the project's own
    // site.
    if (report.sources.answersWithSources >= 1 && !ownCited) {
        const std::optional<QString> own = project.website ? domain(*project.website) : std::nullopt;
        texts.append(QStringLiteral("No answer cites ") + (own ? isolated(*own) : QStringLiteral("your own site"))
                     + QStringLiteral(". Publish pages that answer your gap prompts directly."));
    }

    for (const Report::PromptRow &row : report.prompts) {
        // Only the first gap prompt in report order, which puts gaps first, gets a suggestion.
        if (row.gap) {
            texts.append(QStringLiteral("Nobody names ") + isolated(brand) + QStringLiteral(" for \"")
                         + isolated(shown(row.prompt))
                         + QStringLiteral("\". Write the page that answers it, and get listed where those "
                                          "answers' sources are."));
            break;
        }
    }

    if (!report.discovered.isEmpty()) {
        // Only the top discovered name, the one in the most answers, is suggested.
        const Report::Discovered &first = report.discovered.first();
        texts.append(isolated(shown(first.name)) + QStringLiteral(" comes up in ") + QString::number(first.answers)
                     + QStringLiteral(" answers but isn't on your competitor list. Track it to compare."));
    }

    return texts.mid(0, recommendationsShown);
}

} // namespace corvane::Sources
