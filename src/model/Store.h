#pragma once

// The one list of projects the system knows, kept in the projects file. Every
// change goes through here: the list in memory changes first, then the whole
// file is written; each save raises the revision and announces which projects
// changed or were deleted with the signal saved().

#include "Project.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUuid>
#include <functional>
#include <optional>

namespace corvane {

class Store : public QObject {
    Q_OBJECT
    Q_PROPERTY(qint64 revision READ revision NOTIFY revisionChanged)

public:
    // Loads and repairs the file, and saves it when anything was repaired. A
    // file that exists but does not read is moved aside, never written over;
    // so is anything that is no regular file, or a file past 1 GiB.
    explicit Store(QString fileURL, QObject *parent = nullptr);
    ~Store() override;
    // ~/.local/share/Corvane/projects.json, computed afresh each call.
    static QString defaultStoreURL();

    const QList<Project> &projects() const { return m_projects; }
    qint64 revision() const { return m_revision; }
    const QString &fileURL() const { return m_fileURL; }
    bool isDefaultStore() const;
    // Why a projects file could not be loaded (the reader's own sentence,
    // which names the bad value) and where it was kept, or empty.
    QString loadProblem() const { return m_loadProblem; }

    // Writes the whole list and then emits saved(changed, deleted); throws
    // AppError when the folder or the file cannot be written, and then
    // announces nothing.
    void save(const QSet<QUuid> &changed = {}, const QSet<QUuid> &deleted = {});

    std::optional<Project> project(const std::optional<QUuid> &id) const;
    // Appends the project, marked as edited now; returns the stored copy.
    Project add(Project project);
    // Takes the edited copy over the stored one with the same id; unknown ids are ignored.
    void replace(Project project);
    // Edits the stored project in place; `touch` marks it as edited now.
    void update(const QUuid &id, const std::function<void(Project &)> &edit, bool touch = true);
    // Throws AppError when the file cannot be written, and then keeps the project in its place.
    void deleteProject(const QUuid &id);
    // Appends a check's run without counting it as an edit; throws AppError
    // "That project no longer exists." when the project is gone.
    void record(const Run &run, const QUuid &projectId);
    // Adds the projects of an earlier projects file whose ids are new; returns how many.
    // Throws AppError when the file is not read or the save fails, and then
    // holds none of them.
    int importProjects(const QString &filePath);
    // Arrivals from the cloud: saved with nothing named as changed or
    // deleted, so they are never queued for upload again. Save failures are
    // ignored: the arrivals stay in memory and the next save writes them.
    void applyRemote(const Project &project);
    void applyRemoteDelete(const QUuid &id);
    // One pull's arrivals, then its deletions, in order, saved once when
    // anything changed.
    void applyRemoteChanges(const QList<Project> &arrivals, const QList<QUuid> &deletions);

signals:
    void projectsChanged();
    void revisionChanged();
    // After every successful write of the file, before save() returns: the
    // projects changed and deleted by the operation. Both are empty for the
    // repair on loading and for arrivals from the cloud.
    void saved(const QSet<QUuid> &changed, const QSet<QUuid> &deleted);
    // After projects left the list, deleted here or from the cloud and the
    // deletion saved, or an import taken back: what was kept of them elsewhere
    // may go now. (When
    // the store itself goes, QObject::destroyed() tells, after its projects.)
    void projectsRemoved();

private:
    void load();
    void setAsideUnreadable(const QString &reason);
    qsizetype indexOf(const QUuid &id) const;
    void saveQuietly(const QSet<QUuid> &changed);

    QList<Project> m_projects;
    qint64 m_revision = 0;
    QString m_fileURL;
    QString m_loadProblem;
    // The reader's sentence about the file that did not load.
    QString m_unreadableReason;
    // A projects file that did not read and could not be moved aside: no save
    // may write over it.
    bool m_guardUnreadable = false;
};

} // namespace corvane
