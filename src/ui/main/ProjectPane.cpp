/*
 * Builds one project's detail pane: a ProjectHeader in a centred column over a divider, then a
 * stacked widget with one page per tab. show() stores the project and report, hands them to the
 * header and calls showTab(). showTab() reads the model's current tab and fetches that tab's page.
 * Each page function creates its view on the first call and gives it fresh data on later calls.
 * The matrix and answers pages read from the model's report cache and fall back to one shared
 * blank page while the cache has nothing to show.
 */
#include "ProjectPane.h"

#include "CentredColumn.h"
#include "ProjectHeader.h"
#include "TabPage.h"
#include "analysis/Catalogue.h"
#include "analysis/Insights.h"
#include "app/AppModel.h"
#include "app/Detached.h"
#include "ui/editors/StoredPromptsEditor.h"
#include "ui/report/EvidenceView.h"
#include "ui/report/MatrixView.h"
#include "ui/report/ReportView.h"
#include "ui/theme/Divider.h"
#include "ui/theme/Theme.h"

#include <QStackedWidget>
#include <QVBoxLayout>

namespace corvane {

ProjectPane::ProjectPane(AppModel &model, std::function<void(const QUuid &)> edit, std::function<void()> openSettings,
                         QWidget *parent)
    : QWidget(parent), m_model(model), m_edit(std::move(edit))
{
    setObjectName(QStringLiteral("projectPane"));
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    // The edit callback captures the pane rather than the project, so it reads m_project.id at
    // click time and opens whichever project is shown then. When no `edit` was given, the click
    // does nothing.
    m_header = new ProjectHeader(
        model, model.checks(),
        [this] {
            if (m_edit)
                m_edit(m_project.id);
        },
        std::move(openSettings));
    stack->addWidget(new CentredColumn(m_header, QMargins(28, 22, 28, 14), false, this));
    stack->addWidget(new Divider(1.0, this));
    m_tabs = new QStackedWidget(this);
    stack->addWidget(m_tabs, 1);
}

// The filter's assistant wins. Otherwise the report's host count decides: two or more give "AI
// answers", one gives that host's name, and none gives "ChatGPT". For example, hosts {A, B} with
// no filter host yield "AI answers".
QString ProjectPane::assistantLabel(const Report::Filter &filter, const Report &report)
{
    if (filter.host)
        return assistantName(*filter.host);
    if (report.hosts.size() >= 2)
        return QStringLiteral("AI answers");
    if (report.hosts.size() == 1)
        return assistantName(report.hosts.first());
    return QStringLiteral("ChatGPT");
}

void ProjectPane::show(const Project &project, const Report &report)
{
    // Nothing happens here when the id is unchanged or no editor exists yet. Clearing the pointer
    // is what makes promptsPage() build a fresh editor for the new id.
    if (project.id != m_project.id && m_promptsEditor) {
        // Another project: its prompts get an editor of their own. The edit under way in this
        // one's goes to its own project first, also when the window is in the background (a
        // brand opened from the tray or a link).
        m_promptsEditor->handOnEdit();
        m_promptsPage->setScreen(nullptr);
        m_promptsEditor = nullptr;
    }
    // These are stored before the header and showTab run, because every page function reads
    // m_project and m_report.
    m_project = project;
    m_report = report;
    m_header->setProject(project, report);
    showTab();
}

void ProjectPane::letGo()
{
    // A default Project with only the id copied keeps m_project.id, so a later show() of the same
    // id does not hand off the prompts editor. The header and an existing evidence view are given
    // the emptied copies so that they drop their own.
    Project gone;
    gone.id = m_project.id;
    m_project = gone;
    m_report = Report();
    m_header->setProject(m_project, m_report);
    if (m_evidenceView)
        m_evidenceView->setData(m_project, m_report, m_model.filter().host);
}

QWidget *ProjectPane::currentTabPage() const
{
    return m_tabs->currentWidget();
}

void ProjectPane::showTab()
{
    QWidget *page = nullptr;
    switch (m_model.tab()) {
    case AppModel::ProjectTab::forecast:
        page = forecastPage();
        break;
    case AppModel::ProjectTab::matrix:
        page = matrixPage();
        break;
    case AppModel::ProjectTab::answers:
        page = answersPage();
        break;
    case AppModel::ProjectTab::prompts:
        page = promptsPage();
        break;
    }
    // A page joins the stack only the first time it is returned. The waiting page can come back
    // from both the matrix and the answers tabs, and indexOf keeps it from being added twice.
    if (m_tabs->indexOf(page) < 0)
        m_tabs->addWidget(page);
    m_tabs->setCurrentWidget(page);
}

QWidget *ProjectPane::forecastPage()
{
    // The label is worked out on every call, because the filter or the report may have changed
    // since the view was built.
    const QString assistant = assistantLabel(m_model.filter(), m_report);
    if (!m_reportView) {
        m_reportView = new ReportView(
            m_report, assistant, m_model.settings(), [this](const QString &name) { track(name); },
            [this](const QUuid &prompt) { openPrompt(prompt); });
        m_forecastPage = new TabPage(m_reportView, m_tabs);
        m_forecastPage->setObjectName(QStringLiteral("forecastPage"));
    } else {
        m_reportView->setReport(m_report, assistant);
    }
    return m_forecastPage;
}

QWidget *ProjectPane::matrixPage()
{
    // Kept by the cache for the project's revision; the one before a save stands until the
    // new one is built, and before the first the tab stays blank.
    const ReportCache::Latest<Insights::Matrix> latest = m_model.reports().latestMatrix(m_project.id, m_model.filter());
    // A failure is shown in the model's notice but does not stop the tab, so a value kept from
    // before still shows.
    if (latest.failure)
        m_model.setNotice(*latest.failure);
    if (!latest.value && !latest.current)
        return waitingPage();
    // When the cache marks the entry current but holds no value, an empty matrix shows instead of
    // the waiting page.
    const Insights::Matrix matrix = latest.value.value_or(Insights::Matrix());
    if (!m_matrixView) {
        m_matrixView = new MatrixView(matrix, [this](const QUuid &prompt) { openPrompt(prompt); });
        m_matrixPage = new TabPage(m_matrixView, m_tabs);
        m_matrixPage->setObjectName(QStringLiteral("matrixPage"));
    } else {
        m_matrixView->setMatrix(matrix);
    }
    return m_matrixPage;
}

QWidget *ProjectPane::answersPage()
{
    // Only the assistant is carried over from the model's filter; every other part of the filter
    // stays at its default for this tab.
    Report::Filter hostOnly;
    hostOnly.host = m_model.filter().host;
    const ReportCache::Latest<Report> latest = m_model.reports().latestReport(m_project.id, hostOnly);
    if (latest.failure)
        m_model.setNotice(*latest.failure);
    if (!latest.value && !latest.current)
        return waitingPage();
    // Without a cached value, the pane's own report stands in.
    const Report report = latest.value.value_or(m_report);
    if (!m_evidenceView) {
        m_evidenceView = new EvidenceView(
            m_project, report, hostOnly.host, m_model.evidencePromptID(), m_model.evidenceAnswer(), true,
            [this](const std::optional<QUuid> &prompt) { m_model.setEvidencePromptID(prompt); },
            [this](const std::optional<EvidenceAnswer> &answer) { m_model.setEvidenceAnswer(answer); });
        m_answersPage = new CentredColumn(m_evidenceView, QMargins(28, 28, 28, 28), true, m_tabs);
        m_answersPage->setObjectName(QStringLiteral("answersPage"));
        // These connections are made once, with the view as their context, so they keep its prompt
        // and selection in step with later model changes for as long as the view lives.
        connect(&m_model, &AppModel::evidencePromptIDChanged, m_evidenceView,
                [this] { m_evidenceView->setPromptID(m_model.evidencePromptID()); });
        connect(&m_model, &AppModel::evidenceAnswerChanged, m_evidenceView,
                [this] { m_evidenceView->setSelected(m_model.evidenceAnswer()); });
    } else {
        // On later calls the data and the model's current prompt and answer are pushed together,
        // so the view matches the model right after the switch.
        m_evidenceView->setData(m_project, report, hostOnly.host);
        m_evidenceView->setPromptID(m_model.evidencePromptID());
        m_evidenceView->setSelected(m_model.evidenceAnswer());
    }
    return m_answersPage;
}

QWidget *ProjectPane::promptsPage()
{
    if (!m_promptsPage) {
        m_promptsPage = new TabPage(nullptr, m_tabs);
        m_promptsPage->setObjectName(QStringLiteral("promptsPage"));
    }
    // Because show() clears the editor on a change of project, this builds one for the new id; for
    // the same project the existing editor is reused.
    if (!m_promptsEditor) {
        m_promptsEditor = new StoredPromptsEditor(m_model, m_project.id);
        m_promptsPage->setScreen(m_promptsEditor);
    }
    return m_promptsPage;
}

QWidget *ProjectPane::waitingPage()
{
    // A single blank widget, created once and shared by every tab that is still waiting.
    if (!m_waitingPage) {
        m_waitingPage = new QWidget(m_tabs);
        m_waitingPage->setObjectName(QStringLiteral("waitingPage"));
    }
    return m_waitingPage;
}

void ProjectPane::track(const QString &name)
{
    // The competitor goes to the model's selected project, not necessarily m_project. With no
    // selection, nothing is added.
    const std::optional<QUuid> selected = m_model.selectedProjectID();
    if (!selected)
        return;
    // A write that fails shows in the model's notice.
    startForUser(m_model, m_model.addCompetitor(*selected, name));
}

void ProjectPane::openPrompt(const QUuid &prompt)
{
    // No particular answer is chosen, only the prompt.
    m_model.openAnswers(m_project.id, prompt, std::nullopt);
}

} // namespace corvane
