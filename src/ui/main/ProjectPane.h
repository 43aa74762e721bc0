#pragma once

#include "analysis/Report.h"
#include "model/Project.h"

#include <QUuid>
#include <QWidget>

#include <functional>

class QStackedWidget;

namespace corvane {

class AppModel;
class EvidenceView;
class MatrixView;
class ProjectHeader;
class PromptsEditor;
class ReportView;
class TabPage;

// One project's detail: its header over a divider, then the screen of the selected tab: the
// forecast, the matrix (both under the model's filter), the answers (under its assistant alone)
// or the prompts editor, which stays the same widget for as long as the project is shown, so its
// state survives every save.
class ProjectPane : public QWidget {
    Q_OBJECT
public:
    // `edit` opens the project editor for a project; `openSettings` the Settings window.
    ProjectPane(AppModel &model, std::function<void(const QUuid &)> edit, std::function<void()> openSettings,
                QWidget *parent = nullptr);

    // Shows the project with its report, on the model's tab.
    void show(const Project &project, const Report &report);
    // Lets go of the project and its report, keeping only which project it was, for a page not on
    // show whose project is no longer stored: a deleted brand's checks leave memory with it.
    void letGo();

    ProjectHeader *header() const { return m_header; }
    // The screen of each tab, once it has been shown; null before.
    ReportView *reportView() const { return m_reportView; }
    MatrixView *matrixView() const { return m_matrixView; }
    EvidenceView *evidenceView() const { return m_evidenceView; }
    PromptsEditor *promptsEditor() const { return m_promptsEditor; }
    QWidget *currentTabPage() const;

    // The assistant named in the forecast's sentences: the filter's, else "AI answers" over
    // several, the one of the report, or "ChatGPT" without checks.
    static QString assistantLabel(const Report::Filter &filter, const Report &report);

private:
    void showTab();
    // Each tab's page, made the first time and brought up to date after; the matrix's and the
    // answers' are the waiting page until what they show is built.
    QWidget *forecastPage();
    QWidget *matrixPage();
    QWidget *answersPage();
    QWidget *promptsPage();
    // Blank, while what the tab shows is built.
    QWidget *waitingPage();
    void track(const QString &name);
    void openPrompt(const QUuid &prompt);

    AppModel &m_model;
    std::function<void(const QUuid &)> m_edit;
    Project m_project;
    Report m_report;
    ProjectHeader *m_header;
    QStackedWidget *m_tabs;
    TabPage *m_forecastPage = nullptr;
    TabPage *m_matrixPage = nullptr;
    QWidget *m_answersPage = nullptr;
    TabPage *m_promptsPage = nullptr;
    QWidget *m_waitingPage = nullptr;
    ReportView *m_reportView = nullptr;
    MatrixView *m_matrixView = nullptr;
    EvidenceView *m_evidenceView = nullptr;
    PromptsEditor *m_promptsEditor = nullptr;
};

} // namespace corvane
