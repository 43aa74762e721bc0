#pragma once

// The one list of projects the system knows, kept in the projects file. Every
// change goes through here: the list in memory changes first, then the whole
// file is written; each save raises the revision and announces which projects
// changed or were deleted with the signal saved().
//
// The app's own store writes in the background: save() hands a copy of the
// list (implicitly shared, so the copy costs nothing) to one writer thread,
// which encodes and writes saves in order; a save still waiting is replaced by
// a newer one, which writes everything it would have. saved() and
// saveFailed() come on the store's thread once the writer is done. Other
// stores write before save() returns. Whoever waits for a write of its own
// awaits lastWrite() right after its operation, without blocking the thread.

#include "Project.h"

#include <QCoroTask>
#include <QFuture>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUuid>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace corvane {

class Store : public QObject {
    Q_OBJECT
    Q_PROPERTY(qint64 revision READ revision NOTIFY revisionChanged)

public:
    // Loads and repairs the file, and saves it when anything was repaired. A
    // file that exists but does not read is moved aside, never written over;
    // so is anything that is no regular file, or a file past 1 GiB.
    explicit Store(QString fileURL, QObject *parent = nullptr);
    // How the file is loaded: before the constructor returns, or on a worker
    // while the caller's thread goes on (the app's window paints meanwhile).
    enum class Loading { atOnce, onWorker };
    // Loading on a worker, the store holds no projects and refuses every
    // change (an AppError) until loaded(); the load's end raises the revision
    // as a save does, so whatever was drawn from the empty list is drawn again.
    // The worker waits for `held` to end before it reads (none: it does not wait).
    Store(QString fileURL, Loading loading, QFuture<void> held = {}, QObject *parent = nullptr);
    // What becomes of a file that exists but does not read: moved aside (the
    // app's store), or left where it is for the app to set aside and tell of
    // at its next start (a headless mode, which fails on it instead). A store
    // that leaves it refuses every save, so nothing writes over it.
    enum class Unreadable { setAside, leaveInPlace };
    Store(QString fileURL, Unreadable unreadable, QObject *parent = nullptr);
    ~Store() override;
    // ~/.local/share/Corvane/projects.json, computed afresh each call.
    static QString defaultStoreURL();

    const QList<Project> &projects() const { return m_projects; }
    qint64 revision() const { return m_revision; }
    // The revision of the newest save that changed this project: one that
    // named it, brought it from the cloud, or named no project at all (which
    // may have changed any). 0 while it is as loaded. What is drawn from one
    // project alone stays valid as long as this does.
    qint64 revisionOf(const QUuid &project) const;
    const QString &fileURL() const { return m_fileURL; }
    bool isDefaultStore() const;
    // Why a projects file could not be loaded (the reader's own sentence,
    // which names the bad value) and where it was kept, or empty.
    QString loadProblem() const { return m_loadProblem; }
    // Where the projects file that did not read was kept, or empty when none was moved aside.
    const QString &keptAs() const { return m_keptAs; }
    // Whether the load on a worker has not ended yet.
    bool isLoading() const { return m_loading; }

    // Writes the whole list and then emits saved(changed, deleted); throws
    // AppError when the folder or the file cannot be written, and then
    // announces nothing. Writing in the background, it throws only when the
    // folder cannot be made; a failed write is told by saveFailed() and by lastWrite().
    void save(const QSet<QUuid> &changed = {}, const QSet<QUuid> &deleted = {});

    // The write of the newest save, the one that raised the revision to
    // revision(): co_await it to learn that save's outcome. It ends once the
    // save is in the file, after its saved(), or throws the AppError of its
    // failure. A save still waiting when a newer one replaced it ends with the
    // newer one, which wrote everything it would have. A save written before
    // save() returned has ended already; so has the future when nothing was saved yet.
    QFuture<void> lastWrite() const { return m_lastWrite; }

    // Whether saves are written by the writer thread (off at creation, so the
    // repair on loading is written before the constructor returns). Switching
    // off waits for the writes handed over.
    void setSavingInBackground(bool background);
    bool savesInBackground() const { return m_writer != nullptr; }
    // Blocks until every save handed over is in the file (or has failed), and
    // emits their saved() and saveFailed() before it returns.
    void waitForSaves();
    // Whether a save handed to the writer has not yet told its outcome
    // (saved() or saveFailed()); writesSettled() follows when none is left.
    bool isWriting() const { return m_handed != m_settled; }

    std::optional<Project> project(const std::optional<QUuid> &id) const;
    // Appends the project, marked as edited now; returns the stored copy.
    Project add(Project project);
    // Takes the edited copy over the stored one with the same id; unknown ids
    // are ignored. Taken back when its write fails.
    void replace(Project project);
    // What becomes of an edit whose write fails: one the user asked for is
    // taken back; the store's own (a reading of answers) stays for the next save.
    enum class Refused { takeBack, keep };
    // Edits the stored project in place; `touch` marks it as edited now.
    void update(const QUuid &id, const std::function<void(Project &)> &edit, bool touch = true,
                Refused refused = Refused::takeBack);
    // Removes every project with the id, keeping the order of the rest, and
    // awaits the write (which announces the deletion also when no project had
    // the id). Throws AppError when the write fails, and then puts the projects
    // back in their places. An import or a deletion waits for the one before
    // it to end, so a second one never takes back what the first changed.
    QCoro::Task<> deleteProject(QUuid id);
    // Appends a check's run without counting it as an edit; throws AppError
    // "That project no longer exists." when the project is gone. The run is
    // taken back when its write fails.
    void record(const Run &run, const QUuid &projectId);
    // Adds the projects of an earlier projects file whose ids are new and
    // awaits the write; returns how many. The file is read and decoded on a
    // worker, which passes over the projects stored when it begins. Throws
    // AppError when the file is not read or the write fails, and then holds
    // none of them. Waits its turn as a deletion does.
    QCoro::Task<int> importProjects(QString filePath);
    // Arrivals from the cloud: saved with nothing named as changed or
    // deleted, so they are never queued for upload again. Save failures are
    // ignored: the arrivals stay in memory and the next save writes them.
    void applyRemote(const Project &project);
    void applyRemoteDelete(const QUuid &id);
    // One pull's arrivals, then its deletions, in order, saved once when
    // anything changed.
    // Arrivals already compared with the stored copies (by a worker, over
    // the list as it stands) skip the comparison, which reads every answer.
    enum class Arrivals { Compare, KnownToDiffer };
    void applyRemoteChanges(const QList<Project> &arrivals, const QList<QUuid> &deletions,
                            Arrivals arrivalsAre = Arrivals::Compare);

signals:
    // The load on a worker has ended: the projects, the revision and loadProblem() are in place.
    void loaded();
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
    // A save written in the background failed: the sentence says why. A
    // change the user asked for was taken back before; the store's own stay in
    // memory and the next save writes them. Saves that ignore
    // their failure (the repair, cloud arrivals) tell nothing, nor do an
    // import's and a deletion's, which their callers await.
    void saveFailed(const QString &sentence);
    // Every save handed to the writer has told its outcome.
    void writesSettled();

private:
    class Writer;
    struct Written;
    struct Asked;

    // What a failed write does: thrown by save() (and, in the background, told
    // by saveFailed()), ignored, or thrown to a caller that awaits it and tells
    // it (an import or a deletion).
    enum class Failure { Throw, Ignore, Await };

    // `touched` are the projects whose content the save carries changed; none
    // given, those named as changed, or every project when it names none.
    void save(const QSet<QUuid> &changed, const QSet<QUuid> &deleted, Failure failure,
              const std::optional<QSet<QUuid>> &touched = std::nullopt);
    void deliver(std::vector<Written> outcomes);
    void takeOutcomes();
    struct Loaded;
    static Loaded readStoreFile(const QString &path, QFuture<void> held);
    struct ReadStoreFile {
        QString path;
        QFuture<void> held;
        Loaded operator()() const;
    };
    // Throws AppError while the file is still loading.
    void refuseWhileLoading() const;
    QCoro::Task<> loadOnWorker(QFuture<void> held);
    void failLoad(const QString &reason);
    void take(Loaded loaded);
    void setAsideUnreadable(const QString &reason);
    qsizetype indexOf(const QUuid &id) const;
    void saveQuietly(const QSet<QUuid> &changed, const std::optional<QSet<QUuid>> &touched = std::nullopt);
    // An import's or a deletion's save and its write; gives the sentence of its failure.
    QCoro::Task<std::optional<QString>> saveAwaited(QSet<QUuid> changed, QSet<QUuid> deleted);
    void rewriteAfterTakingBack();
    // Frees projects that left the list, then says projectsRemoved().
    QCoro::Task<> letGo(QList<Project> projects);
    // Saves the change to the project at `index` that the user asked for,
    // over `before`; takes it back and throws when the save throws.
    void saveAsked(qsizetype index, const Project &before);
    // The change the save that raised the revision to `save` asked for, no longer awaited.
    std::optional<Asked> takeAsked(qint64 save);
    // Puts back what the change altered, unless a later change set it anew (a
    // prompt at a time), and leaves it out of the later changes still awaited;
    // gives whether anything changed.
    bool takeBack(const Asked &asked);
    // After taking back: what is drawn of those projects is drawn again, and a
    // save still waiting, which took the list as it stood, writes it as it is now.
    void followTakingBack(const QSet<QUuid> &projects);

    QList<Project> m_projects;
    qint64 m_revision = 0;
    // Per project, the revision of the newest save that changed it; and that of
    // the newest save that may have changed every project.
    QHash<QUuid, qint64> m_changedAt;
    qint64 m_everyChangedAt = 0;
    QString m_fileURL;
    QString m_loadProblem;
    QString m_keptAs;
    bool m_loading = false;
    // The reader's sentence about the file that did not load.
    QString m_unreadableReason;
    // A projects file that did not read and could not be moved aside, or
    // was left in place: no save may write over it.
    bool m_guardUnreadable = false;
    bool m_leaveUnreadable = false;
    std::unique_ptr<Writer> m_writer;
    // Saves handed to the writer, and those whose outcome was told.
    qint64 m_handed = 0;
    qint64 m_settled = 0;
    QFuture<void> m_lastWrite;
    // Ends when the latest import or deletion has ended.
    QFuture<void> m_turn;
    // The changes the user asked for whose write has not told its outcome, in save order.
    std::vector<Asked> m_asked;
};

} // namespace corvane
