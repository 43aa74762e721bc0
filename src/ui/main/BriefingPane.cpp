#include "BriefingPane.h"

#include "TabPage.h"
#include "app/AppModel.h"
#include "app/Detached.h"
#include "ui/report/BriefingView.h"

#include <QVBoxLayout>

namespace corvane {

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
    ReportCache &reports = m_model.reports();
    const ReportCache::Latest<Briefing> briefing = reports.latestBriefing();
    if (briefing.failure)
        m_model.setNotice(*briefing.failure);
    // Until the first briefing is built the page stays blank rather than say nothing changed.
    const bool known = briefing.value || briefing.current;
    m_view->setVisible(known);
    if (!known)
        return;
    // Each brand's latest check as its cached report has it (the one before a save until the new
    // one is built), so the page builds no report itself.
    const QList<Project> &projects = m_model.projectList().projects();
    BriefingView::LatestVisibility latest;
    for (const Project &project : projects) {
        const ReportCache::Latest<Report> report = reports.latestReport(project.id, Report::Filter());
        if (report.value && !report.value->trend.isEmpty())
            latest.insert(project.id, report.value->trend.last().visibility);
    }
    m_view->setData(briefing.value.value_or(Briefing()), projects, latest);
}

} // namespace corvane
