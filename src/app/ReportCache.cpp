#include "ReportCache.h"

#include "analysis/Insights.h"
#include "model/Store.h"

namespace corvane {

size_t qHash(const ReportCache::Key &key, size_t seed)
{
    return qHashMulti(seed, key.project, key.filter, key.revision);
}

ReportCache::ReportCache(const Store &store) : m_store(store) {}

Report ReportCache::report(const Project &project, const Report::Filter &filter)
{
    const Key key{project.id, filter, m_store.revision()};
    if (const auto hit = m_reports.constFind(key); hit != m_reports.cend())
        return *hit;
    // The first miss after a save drops every report of the older revisions at once.
    if (!m_reports.isEmpty() && m_reports.cbegin().key().revision != key.revision)
        m_reports.clear();
    const Report built(project, filter);
    m_reports.insert(key, built);
    return built;
}

Briefing ReportCache::briefing()
{
    const qint64 revision = m_store.revision();
    if (m_briefing && m_briefing->first == revision)
        return m_briefing->second;
    Briefing built = Insights::briefing(m_store.projects());
    m_briefing.emplace(revision, built);
    return built;
}

} // namespace corvane
