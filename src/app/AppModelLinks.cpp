#include "AppModel.h"

namespace corvane {

void AppModel::openProject(const QUuid &project, ProjectTab tab)
{
    setSidebar(SidebarItem::project(project));
    setTab(tab);
}

void AppModel::openAnswers(const QUuid &project, const std::optional<QUuid> &prompt, const std::optional<QString> &host)
{
    // Selecting another project empties the filter first; the assistant then goes into what is left.
    setSidebar(SidebarItem::project(project));
    if (host) {
        Report::Filter narrowed = m_filter;
        narrowed.host = host;
        setFilter(narrowed);
    }
    setEvidencePromptID(prompt);
    setEvidenceAnswer(std::nullopt);
    setTab(ProjectTab::answers);
}

} // namespace corvane
