// The selected project's report, through the report cache.

#include "AppModel.h"

#include "model/Store.h"

namespace corvane {

std::optional<Report> AppModel::selectedReport()
{
    const std::optional<Project> project = m_store.project(m_selectedProjectID);
    if (!project)
        return std::nullopt;
    return m_reports.report(*project, m_filter);
}

} // namespace corvane
