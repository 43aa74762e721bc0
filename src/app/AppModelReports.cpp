// The reports the screens draw, through the model's report cache.

#include "AppModel.h"

#include "model/Store.h"

namespace corvane {

Report AppModel::report(const Project &project, const Report::Filter &filter)
{
    return m_reports.report(project, filter);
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
    return m_reports.briefing();
}

} // namespace corvane
