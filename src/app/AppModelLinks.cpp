#include "AppModel.h"

namespace corvane {

namespace {
// A brand brought into view while the check sheet is up comes from outside the window the sheet
// covers (a widget's link, the tray): it is the user's newer choice. The sheet goes as its own
// close would, so its button cannot take the user back to the checked brand; a running check
// goes on in the background.
void putCheckSheetAway(CheckSession &checks)
{
    if (checks.showCheck())
        checks.runInBackground();
}
} // namespace

void AppModel::openProject(const QUuid &project, ProjectTab tab)
{
    putCheckSheetAway(*m_checks);
    setSidebar(SidebarItem::project(project));
    setTab(tab);
}

void AppModel::openAnswers(const QUuid &project, const std::optional<QUuid> &prompt, const std::optional<QString> &host)
{
    putCheckSheetAway(*m_checks);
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
