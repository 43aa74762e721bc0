#pragma once

#include <QListWidget>
#include <QMetaType>
#include <QUuid>
#include <QWidget>

#include <optional>

class QMenu;
class QPushButton;

namespace corvane {

class AppModel;
class ProjectList;
class ReportCache;

// The main window's sidebar: the mark and name on top, the Briefing row (with the count of bad
// news) when there are brands, the "Brands" section with one row per project in store order (its
// weather and latest visibility, or "No forecast yet"), and "New Project" at the foot. The list's
// selection is AppModel::sidebar, both ways. A project row's context menu (a right click, which
// leaves the selection alone, or the Menu key) offers Edit… and Delete, which deletes at once.
class BrandSidebar : public QWidget {
    Q_OBJECT
public:
    explicit BrandSidebar(AppModel &model, QWidget *parent = nullptr);

    // One row as the list shows it.
    struct Row {
        enum class Kind { briefing, header, project };
        Kind kind = Kind::project;
        QUuid id;         // the project's
        QString title;    // the brand, "Briefing", "Brands"
        QString detail;   // "Clear · 72%", "No forecast yet"
        QString symbol;   // the condition's pictogram; "cloud" without a check
        int badge = 0;    // the Briefing row's bad news
        friend bool operator==(const Row &, const Row &) = default;
    };
    // The rows for the projects and their briefing now.
    static QList<Row> rows(const ProjectList &projects, ReportCache &reports);

    QListWidget *list() const { return m_list; }
    QPushButton *newProjectButton() const { return m_newProject; }
    // The context menu of a project's row, as it opens.
    QMenu *showMenu(const QUuid &project, const QPoint &globalPos);

    static constexpr int minimumWidth = 210;
    static constexpr int idealWidth = 240;

Q_SIGNALS:
    void newProjectRequested();
    void editRequested(const QUuid &project);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void scheduleRebuild();
    void rebuild();
    void followSelection();
    void takeSelection();

    AppModel &m_model;
    QListWidget *m_list;
    QPushButton *m_newProject;
    bool m_rebuildScheduled = false;
    bool m_following = false;
};

} // namespace corvane

Q_DECLARE_METATYPE(corvane::BrandSidebar::Row)
