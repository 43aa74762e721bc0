#include "ContentView.h"

#include "BrandSidebar.h"
#include "BriefingPane.h"
#include "CentredColumn.h"
#include "EditorSheet.h"
#include "EmptyState.h"
#include "FileChooser.h"
#include "NoticeBanner.h"
#include "PlanWelcome.h"
#include "ProjectPane.h"
#include "app/AppModel.h"
#include "app/Detached.h"
#include "ui/theme/Focus.h"
#include "ui/theme/Theme.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QScopeGuard>
#include <QSplitter>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace corvane {

namespace {

// A year of earlier data takes seconds to read and write while the window goes on: the pointer
// shows that something is under way until it has ended, however it ends.
QCoro::Task<> busyWhile(QCoro::Task<> work)
{
    QGuiApplication::setOverrideCursor(Qt::BusyCursor);
    const auto restore = qScopeGuard([] { QGuiApplication::restoreOverrideCursor(); });
    co_await std::move(work);
}

} // namespace

ContentView::ContentView(AppModel &model, QWidget *parent) : QWidget(parent), m_model(model)
{
    setObjectName(QStringLiteral("contentView"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_splitter = new QSplitter(Qt::Horizontal, this);
    m_splitter->setChildrenCollapsible(false);
    m_splitter->setHandleWidth(1);
    layout->addWidget(m_splitter);

    m_sidebar = new BrandSidebar(model, m_splitter);
    connect(m_sidebar, &BrandSidebar::newProjectRequested, this,
            [this] { openEditor(ProjectEditor::Target::newProject()); });
    connect(m_sidebar, &BrandSidebar::editRequested, this,
            [this](const QUuid &id) { openEditor(ProjectEditor::Target::edit(id)); });

    QWidget *detail = newDetail(model);
    // Over the briefing and the empty state the banner stands alone in its band: dismissed from
    // the keyboard, it leaves the keyboard on the brands, not on the page's first action.

    m_splitter->addWidget(m_sidebar);
    m_splitter->addWidget(detail);
    m_splitter->setStretchFactor(0, 0);
    m_splitter->setStretchFactor(1, 1);
    m_splitter->setSizes({BrandSidebar::idealWidth, 10000});

    followModel(model);
    refreshNow();
}

QWidget *ContentView::newDetail(AppModel &model)
{
    auto *detail = new QWidget(m_splitter);
    detail->setObjectName(QStringLiteral("detail"));
    auto *detailStack = new QVBoxLayout(detail);
    detailStack->setContentsMargins(0, 0, 0, 0);
    detailStack->setSpacing(0);
    // The notice is seen wherever the user is: a project shows it in its header, the briefing and
    // the empty state here, above their content.
    m_banner = new NoticeBanner(model);
    m_bannerFrame = new CentredColumn(m_banner, QMargins(28, 18, 28, 0), false, detail);
    m_bannerFrame->setObjectName(QStringLiteral("detailBannerFrame"));
    detailStack->addWidget(m_bannerFrame);
    m_pages = new QStackedWidget(detail);
    detailStack->addWidget(m_pages, 1);

    m_empty = new EmptyState(m_pages);
    connect(m_empty, &EmptyState::startRequested, this, [this] { openEditor(ProjectEditor::Target::newProject()); });
    connect(m_empty, &EmptyState::importRequested, this, &ContentView::importEarlierData);
    m_briefing = new BriefingPane(model, m_pages);
    m_project = new ProjectPane(
        model, [this](const QUuid &id) { openEditor(ProjectEditor::Target::edit(id)); },
        [this] { Q_EMIT settingsRequested(); }, m_pages);
    // While the projects load, a quiet word where they will show.
    auto *loading = new QLabel(QStringLiteral("Loading\u2026"), m_pages);
    loading->setObjectName(QStringLiteral("loadingProjects"));
    loading->setTextFormat(Qt::PlainText);
    loading->setFont(Theme::textFont(TextStyle::title3));
    loading->setForegroundRole(QPalette::PlaceholderText);
    loading->setAlignment(Qt::AlignCenter);
    m_loading = loading;
    m_nothing = new QWidget(m_pages);
    m_pages->addWidget(m_loading);
    m_pages->addWidget(m_empty);
    m_pages->addWidget(m_briefing);
    m_pages->addWidget(m_project);
    m_pages->addWidget(m_nothing);
    // Where the keyboard waits when the page it was on goes.
    Focus::addQuietPlace(m_pages);
    return detail;
}

void ContentView::followModel(AppModel &model)
{
    connect(&model.projectList(), &ProjectList::revisionChanged, this, &ContentView::scheduleListRefresh);
    connect(&model.projectList(), &ProjectList::projectsChanged, this, &ContentView::scheduleListRefresh);
    connect(&model, &AppModel::sidebarChanged, this, &ContentView::scheduleRefresh);
    connect(&model, &AppModel::selectedProjectIDChanged, this, &ContentView::scheduleRefresh);
    connect(&model, &AppModel::filterChanged, this, &ContentView::scheduleRefresh);
    connect(&model, &AppModel::tabChanged, this, &ContentView::scheduleRefresh);
    // What was built in the background for the page on show.
    connect(&model.reports(), &ReportCache::reportsChanged, this, [this](const QUuid &project) {
        if (page() == Page::briefing || project == m_model.selectedProjectID())
            scheduleRefresh();
    });
    connect(&model.reports(), &ReportCache::briefingChanged, this, [this] {
        if (page() == Page::briefing)
            scheduleRefresh();
    });
    connect(&model, &AppModel::noticeChanged, this, [this] {
        m_bannerFrame->setVisible(m_pages->currentWidget() != m_project && m_model.notice().has_value());
    });

    connect(&model, &AppModel::planAvailableChanged, this, &ContentView::followPlanAvailability);
    const auto hooksMayRun = [this] {
        if (m_hooksWaiting && !m_model.loadingSecrets() && !m_model.loadingProjects()) {
            m_hooksWaiting = false;
            runAppearanceHooks();
        }
    };
    connect(&model, &AppModel::loadingSecretsChanged, this, hooksMayRun);
    connect(&model, &AppModel::loadingProjectsChanged, this, hooksMayRun);
    connect(&model, &AppModel::loadingProjectsChanged, this, &ContentView::scheduleRefresh);
    connect(&model, &AppModel::selectedProjectIDChanged, this, &ContentView::readSelectedAnswers);
    connect(qApp, &QGuiApplication::applicationStateChanged, this, &ContentView::syncOnActivation);
}

ContentView::Page ContentView::page() const
{
    const QWidget *current = m_pages->currentWidget();
    if (current == m_empty)
        return Page::empty;
    if (current == m_briefing)
        return Page::briefing;
    if (current == m_project)
        return Page::project;
    if (current == m_loading)
        return Page::loading;
    return Page::nothing;
}

void ContentView::scheduleRefresh()
{
    m_refreshWhole = true;
    scheduleListRefresh();
}

void ContentView::scheduleListRefresh()
{
    // The signals of one change make one refresh.
    if (m_refreshScheduled)
        return;
    m_refreshScheduled = true;
    QTimer::singleShot(0, this, [this] {
        if (m_refreshScheduled)
            refresh(m_refreshWhole);
    });
}

void ContentView::refreshNow()
{
    refresh(true);
}

void ContentView::refresh(bool whole)
{
    m_refreshScheduled = false;
    m_refreshWhole = false;
    const auto &sidebar = m_model.sidebar();
    QWidget *page = m_nothing;
    if (m_model.loadingProjects()) {
        page = m_loading;
    } else if (!sidebar || (sidebar->kind == AppModel::SidebarItem::Kind::briefing && m_model.projectList().projects().isEmpty())) {
        // Without brands there is no Briefing row to stand on: the way to a first brand shows.
        page = m_empty;
    } else if (sidebar->kind == AppModel::SidebarItem::Kind::briefing) {
        m_briefing->refresh();
        page = m_briefing;
    } else if (const std::optional<Project> project = m_model.projectList().project(m_model.selectedProjectID())) {
        const std::pair shown(project->id, m_model.projectList().revisionOf(project->id));
        if (!whole && m_pages->currentWidget() == m_project && m_shownProject == shown) {
            // Another brand was added, changed or removed: the one on show stays as it is drawn.
            page = m_project;
        } else {
            // The report before a save stands until the new one is built; before the first one
            // the detail stays blank.
            const ReportCache::Latest<Report> report = m_model.reports().latestReport(project->id, m_model.filter());
            if (report.failure)
                m_model.setNotice(*report.failure);
            if (report.value) {
                m_project->show(*project, *report.value);
                m_shownProject = shown;
                page = m_project;
            }
        }
    }
    // A brand or the briefing opened from the page on show (a brand of the briefing, a change's
    // link) takes that page away with the control the user pressed: the keyboard waits in the
    // pages' quiet place, and Tab goes on into the page that comes. A filter or a tab chosen, or
    // another brand's page in place of one, keeps it where it is.
    const bool briefingSide = !sidebar || sidebar->kind == AppModel::SidebarItem::Kind::briefing;
    QWidget *opened = briefingSide ? static_cast<QWidget *>(m_briefing) : m_project;
    QWidget *focus = window()->focusWidget();
    const bool handOver = sidebar != m_shownSidebar && focus && m_pages->isAncestorOf(focus) && !opened->isAncestorOf(focus);
    m_shownSidebar = sidebar;
    m_pages->setCurrentWidget(page);
    if (handOver)
        Focus::rest(page);
    // A brand deleted (here or by a sync) leaves memory with it, also when its page stood last.
    if (page != m_project && m_shownProject && !m_model.projectList().project(m_shownProject->first)) {
        m_project->letGo();
        m_shownProject.reset();
    }
    m_bannerFrame->setVisible(page != m_project && m_model.notice().has_value());
}

void ContentView::appeared()
{
    readSelectedAnswers();
    // Until the keyring has answered, no key or account is known: the scheduler's first pass would
    // find nothing to check with, and the model list no account to load for. Until the projects
    // have loaded, the scheduler would find no brand due and the sync nothing to send.
    if (m_model.loadingSecrets() || m_model.loadingProjects()) {
        m_hooksWaiting = true;
        return;
    }
    runAppearanceHooks();
}

void ContentView::runAppearanceHooks()
{
    m_model.startScheduler();
    startForUser(m_model, m_model.refreshModels());
}

void ContentView::readSelectedAnswers()
{
    if (const std::optional<QUuid> id = m_model.selectedProjectID())
        startForUser(m_model, m_model.readStoredAnswers(*id));
}

void ContentView::syncOnActivation(Qt::ApplicationState state)
{
    if (state != Qt::ApplicationActive || m_model.loadingProjects())
        return;
    if (m_model.syncStatus().available())
        startForUser(m_model, m_model.syncStatus().syncNow());
}

void ContentView::openEditor(const ProjectEditor::Target &target)
{
    if (m_editor) {
        if (m_editor->target() == target)
            return;
        m_editor->close();
    }
    auto *sheet = new EditorSheet(m_model, target, this);
    m_editor = sheet;
    sheet->open();
}

std::optional<ProjectEditor::Target> ContentView::editing() const
{
    if (!m_editor || !m_editor->isVisible())
        return std::nullopt;
    return m_editor->target();
}

void ContentView::followPlanAvailability()
{
    // The account read from the keyring at start is where the user stands, not a change.
    if (m_model.loadingSecrets() || !m_model.planAvailable())
        return;
    Settings &settings = m_model.settings();
    if (settings.shownPlanWelcome())
        return;
    settings.setShownPlanWelcome(true);
    // With the editor up (the new-brand flow connects ChatGPT itself) the welcome is skipped for good.
    if (editing() || m_planWelcome)
        return;
    auto *welcome = new PlanWelcome(this);
    connect(welcome, &PlanWelcome::manageUsageRequested, this, [this] { m_model.openUsagePage(); });
    m_planWelcome = welcome;
    welcome->open();
}

void ContentView::importEarlierData()
{
    const QString chosen = FileChooser::openEarlierData(window());
    if (!chosen.isEmpty())
        startForUser(m_model, busyWhile(m_model.importEarlierData(chosen)));
}

void ContentView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Theme::background.color());
}

} // namespace corvane
