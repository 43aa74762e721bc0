#pragma once

#include "EditorSheet.h"
#include "PlanWelcome.h"
#include "app/AppModel.h"
#include "ui/editors/ProjectEditor.h"

#include <QPointer>
#include <QUuid>
#include <QWidget>

#include <optional>
#include <utility>

class QSplitter;
class QStackedWidget;

namespace corvane {

class AppModel;
class BrandSidebar;
class BriefingPane;
class EmptyState;
class NoticeBanner;
class ProjectPane;

// The main window's content: the brand sidebar beside the detail column, which shows by the
// sidebar's selection the empty state, the briefing or one project. It owns the editor sheet (the
// new-brand flow or the project editor) and the one-time plan welcome, and the window's hooks: the
// check scheduler and the model list each time the window appears, a sync pass whenever the app
// becomes active again, and reading the selected project's stored answers on the device.
class ContentView : public QWidget {
    Q_OBJECT
public:
    explicit ContentView(AppModel &model, QWidget *parent = nullptr);

    // What the detail column shows.
    enum class Page { empty, briefing, project, loading, nothing };
    Page page() const;

    // The window appeared: starts the scheduler (once) and loads the model list, as soon as the
    // projects, the keys and the ChatGPT account have been read.
    void appeared();

    // Opens the editor sheet for `target`; a sheet open for another target gives way to it.
    void openEditor(const ProjectEditor::Target &target);
    // The target of the open editor sheet; none while it is closed.
    std::optional<ProjectEditor::Target> editing() const;
    EditorSheet *editorSheet() const { return m_editor; }
    PlanWelcome *planWelcome() const { return m_planWelcome; }

    // Asks for an earlier Corvane's data (its folder or projects.json) and imports it; the outcome
    // is the notice.
    void importEarlierData();

    // Shows what the model holds now, without waiting for the next turn of the event loop.
    void refreshNow();

    BrandSidebar *sidebar() const { return m_sidebar; }
    EmptyState *emptyState() const { return m_empty; }
    BriefingPane *briefingPane() const { return m_briefing; }
    ProjectPane *projectPane() const { return m_project; }
    // The notice over the briefing and the empty state (a project shows it in its header).
    NoticeBanner *detailBanner() const { return m_banner; }
    QSplitter *splitter() const { return m_splitter; }

Q_SIGNALS:
    // "Continue with ChatGPT": the Settings window, where ChatGPT is connected.
    void settingsRequested();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // The column beside the sidebar: the notice over the pages (the empty state, the briefing,
    // a project, the word while the projects load).
    QWidget *newDetail(AppModel &model);
    // Draws again what the model's changes touch, runs the hooks of the window's appearance once
    // the projects and the keys are in, and syncs when the app becomes active.
    void followModel(AppModel &model);
    // A refresh of everything shown; one for a change of the projects list, which leaves the
    // brand on show as it is unless that brand changed.
    void scheduleRefresh();
    void scheduleListRefresh();
    void refresh(bool whole);
    void runAppearanceHooks();
    void followPlanAvailability();
    void readSelectedAnswers();
    void syncOnActivation(Qt::ApplicationState state);

    AppModel &m_model;
    QSplitter *m_splitter;
    BrandSidebar *m_sidebar;
    QStackedWidget *m_pages;
    QWidget *m_bannerFrame;
    NoticeBanner *m_banner;
    EmptyState *m_empty;
    BriefingPane *m_briefing;
    ProjectPane *m_project;
    QWidget *m_loading;
    QWidget *m_nothing;
    QPointer<EditorSheet> m_editor;
    QPointer<PlanWelcome> m_planWelcome;
    bool m_refreshScheduled = false;
    bool m_refreshWhole = false;
    // The brand or the briefing the pages last showed.
    std::optional<AppModel::SidebarItem> m_shownSidebar;
    // The brand the project page last showed, and its revision then.
    std::optional<std::pair<QUuid, qint64>> m_shownProject;
    // The window appeared while the projects or the keyring were still being read.
    bool m_hooksWaiting = false;
};

} // namespace corvane
