#pragma once

#include "analysis/Report.h"
#include "model/Project.h"
#include "ui/theme/Theme.h"

#include <QAbstractButton>
#include <QWidget>

#include <array>
#include <functional>

class QHBoxLayout;
class QLabel;
class QMenu;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace corvane {

class AppModel;
class CheckProgressButton;
class CheckSession;
class ElidedLine;
class FilterMenu;
class NoticeBanner;
class ProjectTabBar;

// The band at the top of a project's detail: the brand and a summary line, the check button (or
// the running check's progress) and the More menu, the line saying where ChatGPT checks are billed,
// the tab bar with the filter menus, and the notice banner. It keeps copies of the project and
// report it was last given, for the More menu and the filter menus it rebuilds later; everything
// else (the filter, the tab, the running check) it reads and writes through the model.
class ProjectHeader : public QWidget {
    Q_OBJECT
public:
    // `edit` opens the project editor for the project; `openSettings` the Settings window. The
    // check button's progress follows `checks`.
    ProjectHeader(AppModel &model, CheckSession &checks, std::function<void()> edit,
                  std::function<void()> openSettings, QWidget *parent = nullptr);

    void setProject(const Project &project, const Report &report);
    const Project &project() const { return m_project; }

    // "12 prompts · 1 check · checks weekly · vs A, B, C +2".
    static QString summaryLine(const Project &project, const Report &report);
    // "Competitors: A, B" (every one); empty without competitors.
    static QString competitorsToolTip(const Project &project);

    // Which plan line shows under the check row.
    enum class PlanLine { plan, continueWithChatGPT, none };
    static PlanLine planLine(const AppModel &model);
    // "Using ChatGPT plan · GPT-6.1 Sol ·": the chosen model's name, or its slug when the list
    // does not hold it.
    static QString planText(const AppModel &model);

    // Parts, for tests and the keyboard.
    QPushButton *checkButton() const { return m_checkButton; }
    CheckProgressButton *progressButton() const { return m_progressButton; }
    QMenu *moreMenu() const { return m_moreMenu; }
    QWidget *moreButton() const { return m_moreButton; }
    // The assistant, tag, model and time menus, in that order; hidden ones included.
    QList<FilterMenu *> filterMenus() const;
    ProjectTabBar *tabBar() const { return m_tabBar; }
    NoticeBanner *banner() const { return m_banner; }
    QWidget *planLineWidget() const { return m_planRow; }
    QWidget *continueButton() const;
    QWidget *analyzingLine() const { return m_analyzing; }
    const ElidedLine *titleLine() const { return m_title; }
    const ElidedLine *summaryLine() const { return m_summary; }

    // The actions the More menu holds now (with its separator).
    void rebuildMoreMenu();
    void exportCSV();

private:
    void addTitleRow(QVBoxLayout *stack);
    void addCheckRow(QVBoxLayout *right);
    void addPlanLine(QVBoxLayout *right);
    void addTabRow(QVBoxLayout *stack);
    void addFilterMenus(QHBoxLayout *filters);
    // A choice of a filter menu (0 to 3: assistant, tag, model, time): its title, and how it
    // changes the model's filter.
    struct FilterChoice {
        QString title;
        std::function<void(Report::Filter &)> apply;
    };
    QList<FilterChoice> filterChoices(int which) const;
    // The width of the menus' rooms shown, each as wide as its menu's widest choice, and the
    // spacing between.
    int widestFilters() const;
    void followModel();
    void followCheck();
    void followPlan();
    void followFilters();
    void startCheck(const QString &assistant);

    static constexpr int filterSpacing = 8;
    // How wide a filter menu's title grows (a tag or a model can be any length): the four menus,
    // each in the room of its widest choice, stand side by side in the narrowest window even with
    // a tag and a model both that wide.
    static constexpr int filterTitleRoom = 150;

    AppModel &m_model;
    CheckSession &m_checks;
    std::function<void()> m_edit;
    std::function<void()> m_openSettings;
    Project m_project;
    Report m_report;
    // Whether the project's answers come from two models or more: finding out reads every answer,
    // so it is done once for each new set of checks, not on every turn of a tab or filter.
    bool m_severalModels = false;

    ElidedLine *m_title;
    ElidedLine *m_summary;
    QStackedWidget *m_checkControl;
    QPushButton *m_checkButton;
    CheckProgressButton *m_progressButton;
    QAbstractButton *m_moreButton;
    QMenu *m_moreMenu;
    QWidget *m_planRow;
    QWidget *m_planProper;
    QLabel *m_planText;
    QPushButton *m_continue;
    ProjectTabBar *m_tabBar;
    QWidget *m_analyzing;
    FilterMenu *m_hostMenu;
    FilterMenu *m_tagMenu;
    FilterMenu *m_modelMenu;
    FilterMenu *m_timeMenu;
    // Each filter menu's room in the row, and its width (none until the menu shows for the brand).
    std::array<QWidget *, 4> m_filterRooms{};
    std::array<int, 4> m_filterRoomWidths{};
    NoticeBanner *m_banner;
};

} // namespace corvane
