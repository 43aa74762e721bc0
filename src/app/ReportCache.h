#pragma once

// The reports and the briefing the screens draw, each built once for one
// revision of the store: its every save, failed ones included, raises it, and
// the first request after that builds anew and lets the older ones go.

#include "analysis/Briefing.h"
#include "analysis/Report.h"

#include <QHash>
#include <QUuid>
#include <optional>
#include <utility>

namespace corvane {

class Store;

class ReportCache {
public:
    // The store must outlive the cache.
    explicit ReportCache(const Store &store);

    // The report of this project value under the filter, kept under its id.
    // Building one throws AppError as Report does, and nothing is kept then.
    Report report(const Project &project, const Report::Filter &filter);
    // The briefing of every stored project; throws as the briefing does.
    Briefing briefing();
    // How many reports are kept.
    qsizetype reportCount() const { return m_reports.size(); }

private:
    struct Key {
        QUuid project;
        Report::Filter filter;
        qint64 revision = 0;

        friend bool operator==(const Key &, const Key &) = default;
    };
    friend size_t qHash(const Key &key, size_t seed);

    const Store &m_store;
    QHash<Key, Report> m_reports;
    std::optional<std::pair<qint64, Briefing>> m_briefing;
};

} // namespace corvane
