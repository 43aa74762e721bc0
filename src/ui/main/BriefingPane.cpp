#include "BriefingPane.h"

#include "TabPage.h"
#include "app/AppModel.h"
#include "app/Detached.h"
#include "base/AppError.h"
#include "ui/report/BriefingView.h"

#include <QVBoxLayout>

namespace corvane {

namespace {

QList<Project> activeProjects(const ProjectList &store)
{
    QList<Project> projects;
    for (const Project &project : store.projects())
        projects.append(project.activeOnly());
    return projects;
}

} // namespace

BriefingPane::BriefingPane(AppModel &model, QWidget *parent) : QWidget(parent), m_model(model)
{
    setObjectName(QStringLiteral("briefingPane"));
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    const auto onOpen = [this](const Change &change) {
        if (!change.promptID)
            m_model.openProject(change.projectID, AppModel::ProjectTab::forecast);
        else
            m_model.openAnswers(change.projectID, change.promptID, change.host);
    };
    const auto onTrack = [this](const Change &change) {
        m_model.openProject(change.projectID, AppModel::ProjectTab::forecast);
        const std::optional<QUuid> selected = m_model.selectedProjectID();
        if (!change.newBrand || !selected)
            return;
        // A write that fails shows in the model's notice.
        startForUser(m_model, m_model.addCompetitor(*selected, *change.newBrand));
    };
    const auto onOpenProject = [this](const QUuid &id) { m_model.openProject(id, AppModel::ProjectTab::forecast); };
    m_view = new BriefingView(Briefing(), {}, onOpen, onTrack, onOpenProject);
    m_page = new TabPage(m_view, this);
    stack->addWidget(m_page);
    refresh();
}

void BriefingPane::refresh()
{
    Briefing briefing;
    try {
        briefing = m_model.reports().briefing();
    } catch (const AppError &error) {
        m_model.setNotice(error.description());
    }
    m_view->setData(briefing, activeProjects(m_model.projectList()));
}

} // namespace corvane
