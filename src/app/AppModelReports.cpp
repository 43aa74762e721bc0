// The report and briefing caches: each entry is good for one revision of the
// store, whose every save, failed ones included, raises it.

#include "AppModel.h"

#include "analysis/Insights.h"
#include "model/Store.h"

namespace corvane {

size_t qHash(const AppModel::ReportKey &key, size_t seed)
{
    return qHashMulti(seed, key.project, key.filter, key.revision);
}

Report AppModel::report(const Project &project, const Report::Filter &filter)
{
    const ReportKey key{project.id, filter, m_store.revision()};
    if (const auto hit = m_reportCache.constFind(key); hit != m_reportCache.cend())
        return *hit;
    // The first miss after a save drops every report of the older revisions at once.
    if (!m_reportCache.isEmpty() && m_reportCache.cbegin().key().revision != key.revision)
        m_reportCache.clear();
    const Report built(project, filter);
    m_reportCache.insert(key, built);
    return built;
}

std::optional<Report> AppModel::selectedReport()
{
    const std::optional<Project> project = m_store.project(m_selectedProjectID);
    if (!project)
        return std::nullopt;
    return report(*project, m_filter);
}

Briefing AppModel::briefing()
{
    const qint64 revision = m_store.revision();
    if (m_briefingCache && m_briefingCache->first == revision)
        return m_briefingCache->second;
    Briefing built = Insights::briefing(m_store.projects());
    m_briefingCache.emplace(revision, built);
    return built;
}

} // namespace corvane
