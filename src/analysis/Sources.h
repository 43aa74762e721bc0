#pragma once

// Cited web sources: each cited address is folded to a site, each site sorted
// into a kind for a project, and the sites of a report counted and split by
// whether the citing answer named the brand.

#include "model/Project.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

namespace corvane {

struct Report;

namespace Sources {

// Cases in display order; the raw value is also the title shown.
enum class Kind { owned, competitor, reviews, community, reference, institutional, editorial };

const QList<Kind> &allKinds();
QString rawValue(Kind kind);
// Accepts exactly the seven raw values.
std::optional<Kind> kindFromRawValue(const QString &raw);

struct DomainRow {
    QString domain;
    Kind kind = Kind::editorial;
    int answers = 0;      // answers citing the site at least once
    int share = 0;        // percent of all the report's answers
    int withBrand = 0;    // of those, the ones naming the brand
    int withoutBrand = 0; // of those, the ones naming a competitor but not the brand
    QString sampleURL;
    std::optional<QString> sampleTitle;

    friend bool operator==(const DomainRow &, const DomainRow &) = default;
};

struct KindCount {
    Kind kind;
    int answers;

    friend bool operator==(const KindCount &, const KindCount &) = default;
};

struct Summary {
    int answersWithSources = 0;
    QList<DomainRow> domains; // most cited first
    QList<KindCount> kinds;   // in the order of the kinds, only those above 0

    friend bool operator==(const Summary &, const Summary &) = default;
};

// One answer of a report as the summary counts it. The answer is borrowed.
struct CitingAnswer {
    const Answer *answer;
    bool namesBrand;
    bool namesCompetitor;
};

// The well-known sites, lower-case domains.
const QSet<QString> &communitySites();
const QSet<QString> &reviewSites();
const QSet<QString> &referenceSites();

// The site of a URL or bare host, or none when it has no dotted host.
std::optional<QString> domain(const QString &urlOrHost);
Kind kind(const QString &domain, const Project &project);
Summary summary(const QList<CitingAnswer> &answers, const Project &project);
// Sites that speak for competitors and never for the brand.
QList<DomainRow> gapRows(const QList<DomainRow> &rows);
// Drops the "utm_source" tracking item one assistant appends to its citations.
QString cleanCitedURL(const QString &url);

// The suggested actions of a report built from the project: what to do about
// its gap sites, its own site, its first gap prompt and its first discovered
// brand; at most five.
QStringList recommendations(const Report &report, const Project &project);

} // namespace Sources
} // namespace corvane
