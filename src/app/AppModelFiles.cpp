// The two file operations: importing the projects file of an earlier version,
// and exporting a project's stored answers as CSV for a spreadsheet. The
// screens own the open and save panels and hand the chosen path in.

#include "AppModel.h"

#include "analysis/AnswersCSV.h"
#include "matching/Detector.h"
#include "base/AppError.h"
#include "base/Coroutines.h"
#include "model/Store.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QScopeGuard>
#include <QSet>

namespace corvane {

QCoro::Task<> AppModel::importEarlierData(QString path)
{
    QPointer<AppModel> self(this);
    ++m_importsUnderway;
    const auto ended = qScopeGuard([self] {
        if (self) {
            --self->m_importsUnderway;
            Q_EMIT self->importEnded();
        }
    });
    QString file = path;
    if (QFileInfo(path).isDir())
        file = QDir(path).filePath(QStringLiteral("projects.json"));

    int added = 0;
    QSet<QUuid> before;
    for (const Project &project : m_store.projects())
        before.insert(project.id);
    std::optional<QString> failure;
    try {
        added = co_await m_store.importProjects(file);
    } catch (const AppError &error) {
        failure = error.description();
    }
    if (!self)
        co_return;
    if (failure) {
        holdFailure(QStringLiteral("Couldn't import that file: ") + *failure);
        co_return;
    }
    const QList<Project> &projects = m_store.projects();
    if (added == 0) {
        setNotice(QStringLiteral("Nothing new to import."));
    } else {
        QList<QUuid> imported;
        for (const Project &project : projects)
            if (!before.contains(project.id))
                imported.append(project.id);
        setNotice(QStringLiteral("Imported %1 brand%2.").arg(added).arg(added == 1 ? QString() : QStringLiteral("s")),
                  imported);
    }

    if (!projects.isEmpty() && !m_selectedProjectID) {
        // Opens the first project on its forecast tab, as a link to it does.
        setSidebar(SidebarItem::project(projects.first().id));
        setTab(ProjectTab::forecast);
    }
}

QString AppModel::answersFileName(const Project &project)
{
    return AnswersCSV::fileName(project);
}

namespace {

// The export's work, made outside the coroutine that awaits it. The project is
// a copy, which shares its lists with the store's until either changes.
struct WriteAnswersCSV {
    Project project;
    QString path;

    bool operator()() const
    {
        AnswersCSV::write(project, path);
        return true;
    }
};

} // namespace

QCoro::Task<bool> AppModel::exportAnswersCSV(QUuid projectID, QString path)
{
    QPointer<AppModel> self(this);
    const std::optional<Project> project = m_store.project(projectID);
    if (!project)
        co_return false;
    const WriteAnswersCSV write{*project, path};
    std::optional<QString> failure;
    try {
        co_await onWorker(write);
    } catch (const AppError &error) {
        failure = error.description();
    }
    if (failure && self)
        setNotice(*failure);
    co_return !failure;
}

QString AppModel::answersCSV(const Project &project)
{
    return AnswersCSV::text(project);
}

} // namespace corvane
