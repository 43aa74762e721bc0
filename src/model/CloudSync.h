#pragma once

// Mirrors the store's projects into the user's private cloud database and
// brings back what the user's other machines wrote. Every project is one
// record of the zone "Corvane" carrying the project whole as a JSON file.
//
// It works in passes: check the account, make sure the zone exists, pull the
// zone's changes since the last pass and merge them into the store, then push
// the local changes and deletions that wait in two persisted queues. Every
// save of the store queues the saved projects and starts a pass after a
// debounce of 3 seconds. Everything runs on the GUI thread's event loop; the
// database does its own waiting elsewhere, and a request it leaves unanswered
// for long is told in the status line while the pass waits on for it, unless
// another folder is chosen or sync is switched off meanwhile.

#include "CloudDatabase.h"
#include "Defaults.h"
#include "Project.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <QUuid>
#include <chrono>
#include <functional>
#include <memory>

namespace corvane {

class Store;
struct PullPlan;
struct PulledChanges;

class CloudSync : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool enabled READ enabled WRITE setEnabled NOTIFY enabledChanged)

public:
    // The status of the last or the running pass.
    class State {
    public:
        enum class Kind { Idle, Syncing, Synced, Unavailable, Failed };

        static State idle() { return State(Kind::Idle); }
        static State syncing() { return State(Kind::Syncing); }
        // `skipped` says which records the pass couldn't read; it follows the date in the status line.
        static State synced(QDateTime at, QString skipped = {})
        {
            return State(Kind::Synced, std::move(at), std::move(skipped));
        }
        static State unavailable(QString message) { return State(Kind::Unavailable, {}, std::move(message)); }
        static State failed(QString message) { return State(Kind::Failed, {}, std::move(message)); }

        Kind kind() const { return m_kind; }
        const QDateTime &date() const { return m_date; }       // when the pass ended (synced)
        const QString &message() const { return m_message; }   // why (unavailable, failed, skipped records)
        // The status line; a synced date is told relative to the clock's now.
        QString text() const;

        friend bool operator==(const State &a, const State &b)
        {
            return a.m_kind == b.m_kind && a.m_date == b.m_date && a.m_message == b.m_message;
        }

    private:
        explicit State(Kind kind, QDateTime date = {}, QString message = {})
            : m_kind(kind), m_date(std::move(date)), m_message(std::move(message)) {}
        Kind m_kind;
        QDateTime m_date;
        QString m_message;
    };

    static inline const QString zoneName = QStringLiteral("Corvane");
    static inline const QString recordType = QStringLiteral("Project");
    static inline const QString enabledKey = QStringLiteral("cloudSync");
    static inline const QString dirtyKey = QStringLiteral("cloudDirty");
    static inline const QString deletedKey = QStringLiteral("cloudDeleted");
    static inline const QString tokenKey = QStringLiteral("cloudTokenProduction");
    static constexpr std::chrono::milliseconds defaultDebounce{3000};
    // How long a request to the database may go unanswered before the status
    // line says the sync folder isn't available.
    static constexpr std::chrono::milliseconds defaultUnansweredAfter{30000};

    // Reads its settings from `defaults` and follows the store's saves (the
    // connection ends with this object). Starts no pass.
    CloudSync(Store &store, std::shared_ptr<CloudDatabase> database, Defaults &defaults = Defaults::standard(),
              QObject *parent = nullptr);
    ~CloudSync() override;

    const State &state() const { return m_state; }
    bool enabled() const { return m_enabled; }
    // Stores "cloudSync"; switching on schedules a pass. A failed write at
    // once throws AppError after the switch has taken effect.
    void setEnabled(bool enabled);

    // Hands the writing of its keys (the switch, the queues, the change token)
    // to whoever writes the settings file: each change is only staged
    // (Defaults::Save::later), and `write` is called when one changed the
    // file's values, so the file follows in that writer's next write. Without
    // it, every change saves the file at once.
    void setStagedWrite(std::function<void()> write) { m_stagedWrite = std::move(write); }

    // The database now stands somewhere else (another sync folder): a pass
    // still waiting on the old one is left behind, so the next one starts at
    // once, and it makes sure of the zone there again.
    void databaseMoved();

    // One pass. Never fails: every outcome lands in state(). Asked while a
    // pass runs, it returns at once and one more pass follows the running one.
    // A pass left behind (the folder moved, sync switched off) ends when its
    // request is answered, if ever, and changes nothing.
    QCoro::Task<void> sync();
    // The same pass, awaited only while the database answers: it ends with
    // the pass, or once a request has gone unanswered long enough for the
    // status to say so, and the pass then waits on for the answer by itself.
    // Asked while a pass runs, it returns at once.
    QCoro::Task<void> syncUntilUnanswered();

    // Follows the store's saves: queues the ids (also while sync is off),
    // persists the queues and schedules a pass. A save that names nothing
    // (a repair, an arrival from the cloud) is ignored. The store's save has
    // succeeded whatever happens here, so a failed write of the queues is
    // reported in state(), not thrown.
    void storeChanged(const QSet<QUuid> &changed, const QSet<QUuid> &deleted);

    // Ids whose current copy, or whose deletion, waits for upload.
    const QSet<QUuid> &dirty() const { return m_dirty; }
    const QSet<QUuid> &deleted() const { return m_deleted; }
    bool isRunning() const { return m_running; }

    // The wait between the last change and its pass (tests shorten it).
    std::chrono::milliseconds debounce() const { return m_debounce.intervalAsDuration(); }
    void setDebounce(std::chrono::milliseconds delay);
    // How long a request goes unanswered before the status says so (tests shorten it).
    void setUnansweredAfter(std::chrono::milliseconds wait) { m_unanswered.setInterval(wait); }
    // Whether a debounced pass is waiting to start.
    bool isScheduled() const { return m_debounce.isActive(); }
    // Where the files of an upload are written, each push's in a new folder
    // of its own there that goes with them; made private (0700) on use.
    void setTemporaryFolder(QString path) { m_temporaryFolder = std::move(path); }

    // One project of the store's copy and the cloud's copy of it: the settings
    // of the copy edited last, the runs of both.
    static Project merge(const Project &local, const Project &remote);
    // How many of the run's answers have been read (carry a sentiment or a
    // list of named brands, an empty list included).
    static int readCount(const Run &run);

signals:
    void stateChanged();
    void enabledChanged();
    // A pass has ended, whatever its outcome.
    void passFinished();

private:
    // A pass as it holds on to itself: true while it is the running one and
    // this object lives.
    class Pass {
    public:
        Pass(CloudSync *sync, quint64 number) : m_sync(sync), m_number(number) {}
        explicit operator bool() const { return m_sync && m_sync->m_running && m_sync->m_pass == number(); }
        CloudSync *operator->() const { return m_sync.data(); }
        quint64 number() const { return m_number; }

    private:
        QPointer<CloudSync> m_sync;
        quint64 m_number;
    };

    void setState(State state);
    void schedule();
    // Leaves the running pass behind, however long its request stays out.
    void leavePass();
    // Around every request to the database: while one stays out longer than
    // the wait, the status says the folder isn't available; its answer puts
    // the pass's own status back.
    void requestSent();
    void requestAnswered();
    void persistSets();
    // Makes `change` in the settings file, saved at once or staged for the staged write.
    void writeSettings(const std::function<void(Defaults::Save)> &change);
    std::optional<QByteArray> loadToken() const;
    void saveToken(const QByteArray &token);
    // Gives the sentence of a failed write of the settings (the token, the
    // queues), which does not stop the pass: they stay in memory, and the
    // upload goes ahead.
    QCoro::Task<std::optional<QString>> pull(std::shared_ptr<CloudDatabase> db, Pass self);
    // Every page of the zone's changes since the stored token; none when this object went meanwhile.
    QCoro::Task<std::optional<PulledChanges>> fetchChanges(std::shared_ptr<CloudDatabase> db, Pass self);
    // The changes merged into the store and the queues: the projects read, compared and merged on
    // a worker, then applied; false when this object or the store went meanwhile.
    QCoro::Task<bool> mergePulled(PulledChanges changes, Pass self);
    // Stores the pull's token and the queues; gives the sentence of a failed write.
    std::optional<QString> storePulled(const QByteArray &token);
    // What the pull's plan says, applied to the store and the queues.
    void applyPulled(const PullPlan &plan, bool full);
    // The status line's word on the records the last pull couldn't read; empty when it read them all.
    QString skippedNote() const;
    QCoro::Task<void> push(std::shared_ptr<CloudDatabase> db, Pass self);

    QPointer<Store> m_store;
    std::shared_ptr<CloudDatabase> m_database;
    Defaults &m_defaults;
    std::function<void()> m_stagedWrite;
    State m_state = State::idle();
    bool m_enabled = true;
    QSet<QUuid> m_dirty;
    QSet<QUuid> m_deleted;
    // The copy of each project this machine last uploaded. The feed brings it
    // back at the next pull, and there it never replaces a later local edit:
    // with edit times in whole seconds, an edit made within the second of the
    // upload could lose the tie-break to its own earlier upload.
    QHash<QUuid, Project> m_uploaded;
    // Why each record of the last pull that the cloud couldn't give was left out.
    QStringList m_skipped;
    bool m_zoneReady = false;
    bool m_running = false;
    quint64 m_pass = 0; // the number of the running or the last pass
    bool m_again = false;
    QTimer m_debounce;
    QTimer m_unanswered;
    QString m_temporaryFolder;
};

} // namespace corvane
