#include "CloudSync.h"

#include "Clock.h"
#include "RelativeDate.h"
#include "Store.h"
#include "base/Coroutines.h"
#include "base/Text.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QScopeGuard>
#include <QSet>
#include <algorithm>
#include <cstdlib>
#include <qcoro/qcorosignal.h>
#include <qcoro/qcorotimer.h>

namespace corvane {

namespace {
const QString dataKey = QStringLiteral("data");

// The status of a folder that can't be used now: not there yet, or not answering.
QString folderUnavailable()
{
    return QStringLiteral("The sync folder isn't available right now");
}

// Each element is read on its own: one that is not text naming an id is
// dropped, and the readable ones are kept.
QSet<QUuid> readIds(const Defaults &defaults, const QString &key)
{
    const QVariant stored = defaults.object(key);
    if (stored.typeId() != QMetaType::QStringList && stored.typeId() != QMetaType::QVariantList)
        return {};
    QSet<QUuid> ids;
    for (const QVariant &element : stored.toList())
        if (element.typeId() == QMetaType::QString)
            if (const auto id = text::parseUuid(element.toString()))
                ids.insert(*id);
    return ids;
}

QStringList idStrings(const QSet<QUuid> &ids)
{
    QStringList out;
    for (const QUuid &id : ids)
        out.append(text::formatUuid(id));
    out.sort();
    return out;
}

// The projects that records' files hold, read and decoded on a worker; none
// for a file that is missing, unreadable or no project.
struct DecodeAssets {
    QStringList paths;

    QList<std::optional<Project>> operator()() const
    {
        QList<std::optional<Project>> out;
        for (const QString &path : paths) {
            QFile file(path);
            std::optional<Project> project;
            if (!path.isEmpty() && file.open(QIODevice::ReadOnly)) {
                try {
                    project = coding::decodeProject(file.readAll());
                } catch (const Error &) {
                    // Not a project: skipped without a trace.
                }
            }
            out.append(std::move(project));
        }
        return out;
    }
};

// Starts `wake` at whatever may end a wait for a pass: its status, its end,
// the switch, this object's end.
void wakeOnPassNews(QTimer &wake, CloudSync &sync)
{
    const auto now = [&wake] { wake.start(0); };
    QObject::connect(&sync, &CloudSync::stateChanged, &wake, now);
    QObject::connect(&sync, &CloudSync::passFinished, &wake, now);
    QObject::connect(&sync, &CloudSync::enabledChanged, &wake, now);
    QObject::connect(&sync, &QObject::destroyed, &wake, now);
}

} // namespace

// What one pull does to the store and the queues, worked out from the
// store's projects as they were when it started: comparing and merging whole
// projects reads every answer, which is no work for the GUI thread.
struct PullPlan {
    QList<Project> arrivals; // each differs from the store's copy, or is new
    QList<QUuid> deleted;
    QSet<QUuid> dirty;       // ids to queue for upload
    QSet<QUuid> fetched;     // ids named by the records gathered
};

// The zone's changes as one pull gathers them over every page.
struct PulledChanges {
    QList<CloudRecord> records;
    QStringList deletions; // record names
    QByteArray token;      // where the next pull starts
    bool full = false;     // read from the start, without a token
};

namespace {

struct PlanPull {
    QStringList recordNames;
    QList<std::optional<Project>> remotes;
    QStringList deletions;
    QList<Project> local;
    QSet<QUuid> deletedQueue;
    QHash<QUuid, Project> uploaded;

    PullPlan operator()() const
    {
        PullPlan plan;
        QHash<QUuid, qsizetype> localAt;
        for (qsizetype i = 0; i < local.size(); ++i)
            if (!localAt.contains(local.at(i).id))
                localAt.insert(local.at(i).id, i);
        QList<Project> arrivals;
        QList<bool> differs;
        QHash<QUuid, qsizetype> arrivalAt; // a record listed twice merges with its first arrival
        for (qsizetype i = 0; i < recordNames.size(); ++i) {
            const auto named = text::parseUuid(recordNames.at(i));
            if (named)
                plan.fetched.insert(*named);
            // A record holds the project it is named after; one holding another
            // would replace that project here and go up under its name.
            if (!remotes.at(i) || remotes.at(i)->id != named)
                continue;
            const Project &remote = *remotes.at(i);
            // A local deletion not yet uploaded wins; the push sends it.
            if (deletedQueue.contains(remote.id))
                continue;
            const auto pending = arrivalAt.constFind(remote.id);
            const bool arrived = pending != arrivalAt.cend();
            const auto stored = localAt.constFind(remote.id);
            const Project *localCopy = arrived ? &arrivals.at(*pending)
                : stored != localAt.cend()     ? &local.at(*stored)
                                               : nullptr;
            // This machine's own last upload, back through the feed: the
            // local copy is that one or edited since, so it stays as it is.
            const auto own = uploaded.constFind(remote.id);
            const bool ownUpload = localCopy && !arrived && own != uploaded.cend() && *own == remote;
            const Project result = !localCopy ? remote : ownUpload ? *localCopy : CloudSync::merge(*localCopy, remote);
            const bool storedDiffers = stored == localAt.cend() || !(local.at(*stored) == result);
            if (arrived) {
                arrivals[*pending] = result;
                differs[*pending] = storedDiffers;
            } else {
                arrivalAt.insert(remote.id, arrivals.size());
                arrivals.append(result);
                differs.append(storedDiffers);
            }
            if (!(result == remote))
                plan.dirty.insert(remote.id);
        }
        for (qsizetype i = 0; i < arrivals.size(); ++i)
            if (differs.at(i))
                plan.arrivals.append(arrivals.at(i));
        for (const QString &name : deletions)
            if (const auto id = text::parseUuid(name))
                plan.deleted.append(*id);
        return plan;
    }
};

// One run's coded form, inside a project that is the same for every run.
QByteArray codedRun(const Run &run)
{
    Project shell;
    shell.id = QUuid();
    shell.createdAt = QDateTime::fromSecsSinceEpoch(0, Qt::UTC);
    shell.runs = {run};
    return coding::encode(shell);
}

// Whether runs `a` come at or after runs `b` in the order of the coded forms
// of two projects whose settings code alike: the first run that differs
// decides by its own coded form; when one list goes on where the other ends,
// the shorter comes last, as "]" follows ",".
bool runsComeLast(const QList<Run> &a, const QList<Run> &b)
{
    const qsizetype shared = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < shared; ++i) {
        if (!(a.at(i) == b.at(i)))
            return codedRun(a.at(i)) >= codedRun(b.at(i));
    }
    return a.size() <= b.size();
}

// The files of an upload, encoded and written on a worker.
struct WriteAssets {
    QList<Project> projects;
    QStringList paths;

    bool operator()() const
    {
        for (qsizetype i = 0; i < projects.size(); ++i)
            writePrivateFile(paths.at(i), coding::encode(projects.at(i), false));
        return true;
    }
};

// Lets go of `value` on a worker: freeing the decoded copies of a year of
// answers takes the GUI thread tens of milliseconds too.
template <typename T> void letGoOnWorker(T value)
{
    (void)QtConcurrent::run([doomed = std::move(value)]() mutable { const T gone = std::move(doomed); });
}

// The files of one upload, removed however the upload ends, and the folder of
// their own they are in.
struct TemporaryFiles {
    QString folder;
    QStringList paths;
    TemporaryFiles() = default;
    TemporaryFiles(const TemporaryFiles &) = delete;
    TemporaryFiles &operator=(const TemporaryFiles &) = delete;
    ~TemporaryFiles()
    {
        for (const QString &path : std::as_const(paths))
            QFile::remove(path);
        if (!folder.isEmpty())
            QDir().rmdir(folder);
    }
};

// A new private folder (0700) under `uploads` for the files of one upload: a
// push left behind, that ends only once the next pass has written its own
// files for the same projects, removes none of them. Throws AppError.
QString uploadFolder(const QString &uploads)
{
    QByteArray path = QFile::encodeName(QDir(privateFolder(uploads)).filePath(QStringLiteral("push-XXXXXX")));
    if (!::mkdtemp(path.data()))
        throw AppError(QStringLiteral("Couldn't prepare a private folder for cloud transfers."));
    return QFile::decodeName(path);
}
} // namespace

QString CloudSync::State::text() const
{
    switch (m_kind) {
    case Kind::Idle:
        return QStringLiteral("Not synced yet");
    case Kind::Syncing:
        return QStringLiteral("Syncing\u2026");
    case Kind::Synced:
        return QStringLiteral("Synced ") + relativeDate(m_date, Clock::now())
            + (m_message.isEmpty() ? QString() : QStringLiteral(". ") + m_message);
    case Kind::Unavailable:
        return m_message;
    case Kind::Failed:
        return QStringLiteral("Couldn't sync: ") + m_message;
    }
    return {};
}

CloudSync::CloudSync(Store &store, std::shared_ptr<CloudDatabase> database, Defaults &defaults, QObject *parent)
    : QObject(parent), m_store(&store), m_database(std::move(database)), m_defaults(defaults),
      m_temporaryFolder(QDir(cloudWorkFolder()).filePath(QStringLiteral("upload")))
{
    m_enabled = m_defaults.boolValue(enabledKey, true);
    m_dirty = readIds(m_defaults, dirtyKey);
    m_deleted = readIds(m_defaults, deletedKey);
    m_debounce.setSingleShot(true);
    m_debounce.setTimerType(Qt::PreciseTimer);
    m_debounce.setInterval(defaultDebounce);
    connect(&m_debounce, &QTimer::timeout, this, [this] {
        startDetached(sync(), *this, [this](const QString &sentence) { setState(State::failed(sentence)); });
    });
    m_unanswered.setSingleShot(true);
    m_unanswered.setInterval(defaultUnansweredAfter);
    connect(&m_unanswered, &QTimer::timeout, this, [this] { setState(State::unavailable(folderUnavailable())); });
    connect(&store, &Store::saved, this, &CloudSync::storeChanged);
}

CloudSync::~CloudSync() = default;

void CloudSync::setState(State state)
{
    if (state == m_state)
        return;
    m_state = std::move(state);
    emit stateChanged();
}

void CloudSync::setEnabled(bool enabled)
{
    const bool changed = enabled != m_enabled;
    m_enabled = enabled;
    if (!enabled)
        leavePass();
    if (changed)
        emit enabledChanged();
    if (enabled)
        schedule();
    writeSettings([this, enabled](Defaults::Save save) { m_defaults.setBool(enabledKey, enabled, save); });
}

void CloudSync::setDebounce(std::chrono::milliseconds delay)
{
    m_debounce.setInterval(delay);
}

void CloudSync::databaseMoved()
{
    m_zoneReady = false;
    leavePass();
}

void CloudSync::leavePass()
{
    // The request it waits on may never be answered (a stalled mount): it ends
    // by itself, if ever, and the next pass needn't wait for it. What it was
    // asked for, the next pass does.
    m_running = false;
    m_again = false;
    m_unanswered.stop();
}

void CloudSync::requestSent()
{
    m_unanswered.start();
}

void CloudSync::requestAnswered()
{
    m_unanswered.stop();
    // Within a pass, only a request that went unanswered shows the folder as unavailable.
    if (m_state.kind() == State::Kind::Unavailable)
        setState(State::syncing());
}

void CloudSync::storeChanged(const QSet<QUuid> &changed, const QSet<QUuid> &deleted)
{
    if (changed.isEmpty() && deleted.isEmpty())
        return;
    // A project changed after its deletion was queued (brought back from a
    // backup, say) is no longer to be deleted anywhere.
    m_deleted.subtract(changed);
    m_deleted.unite(deleted);
    m_dirty.unite(changed);
    m_dirty.subtract(deleted);
    try {
        persistSets();
    } catch (const Error &e) {
        // The queues stay in memory and the scheduled pass writes them again.
        setState(State::failed(e.description()));
    }
    schedule();
}

void CloudSync::schedule()
{
    // Restarting the timer drops the pending pass: changes closer together
    // than the debounce lead to one pass after the last of them.
    m_debounce.start();
}

void CloudSync::persistSets()
{
    writeSettings([this](Defaults::Save save) {
        m_defaults.setStringList(dirtyKey, idStrings(m_dirty), save);
        m_defaults.setStringList(deletedKey, idStrings(m_deleted), save);
    });
}

void CloudSync::writeSettings(const std::function<void(Defaults::Save)> &change)
{
    if (!m_stagedWrite) {
        change(Defaults::Save::now);
        return;
    }
    const quint64 before = m_defaults.generation();
    change(Defaults::Save::later);
    if (m_defaults.generation() != before)
        m_stagedWrite();
}

std::optional<QByteArray> CloudSync::loadToken() const
{
    const auto token = m_defaults.data(tokenKey);
    if (!token || token->isEmpty())
        return std::nullopt;
    return token;
}

void CloudSync::saveToken(const QByteArray &token)
{
    writeSettings([this, &token](Defaults::Save save) {
        if (token.isEmpty())
            m_defaults.remove(tokenKey, save);
        else
            m_defaults.setData(tokenKey, token, save);
    });
}

QCoro::Task<void> CloudSync::sync()
{
    // A list still loading has nothing to upload and no place for what arrives.
    if (!m_enabled || (m_store && m_store->isLoading()))
        co_return;
    if (m_running) {
        m_again = true;
        co_return;
    }
    // The pass may outlive this object, or be left behind: after every wait
    // it checks `self` before touching a member, and it keeps the database
    // alive itself.
    m_running = true;
    const Pass self(this, ++m_pass);
    // However the pass ends, by an exception nobody expected too, it leaves
    // the way free for the next one.
    const auto endRunning = qScopeGuard([self] {
        if (self) {
            self->m_running = false;
            self->m_unanswered.stop();
        }
    });
    setState(State::syncing());
    const std::shared_ptr<CloudDatabase> db = m_database;
    std::optional<State> end;
    try {
        requestSent();
        const CloudAccountStatus status = co_await db->accountStatus();
        if (!self)
            co_return;
        requestAnswered();
        switch (status) {
        case CloudAccountStatus::Available:
            break;
        case CloudAccountStatus::Restricted:
            end = State::unavailable(
                QStringLiteral("Corvane can't write to the sync folder: choose one it can write to"));
            break;
        case CloudAccountStatus::NoAccount:
            end = State::unavailable(QStringLiteral("Choose a sync folder in Settings to sync"));
            break;
        case CloudAccountStatus::CouldNotDetermine:
        case CloudAccountStatus::TemporarilyUnavailable:
            end = State::unavailable(folderUnavailable());
            break;
        }
        if (!end) {
            if (!m_zoneReady) {
                requestSent();
                co_await db->saveZone(zoneName);
                if (!self)
                    co_return;
                requestAnswered();
                m_zoneReady = true;
            }
            const std::optional<QString> settingsProblem = co_await pull(db, self);
            if (!self)
                co_return;
            co_await push(db, self);
            if (!self)
                co_return;
            end = settingsProblem ? State::failed(*settingsProblem) : State::synced(Clock::now(), skippedNote());
        }
    } catch (const Error &e) {
        end = State::failed(e.description());
    } catch (const std::exception &e) {
        end = State::failed(QString::fromLocal8Bit(e.what()));
    }
    if (!self)
        co_return;
    m_unanswered.stop();
    setState(*end);
    m_running = false;
    if (m_again) {
        m_again = false;
        schedule();
    }
    emit passFinished();
}

QCoro::Task<void> CloudSync::syncUntilUnanswered()
{
    QCoro::Task<void> pass = sync();
    if (pass.isReady())
        co_return;
    const Pass self(this, m_pass);
    startDetached(std::move(pass));
    QTimer wake;
    wake.setSingleShot(true);
    wakeOnPassNews(wake, *this);
    while (self && m_state.kind() != State::Kind::Unavailable)
        co_await qCoro(&wake, &QTimer::timeout);
}

QCoro::Task<std::optional<QString>> CloudSync::pull(std::shared_ptr<CloudDatabase> db, Pass self)
{
    std::optional<PulledChanges> changes = co_await fetchChanges(db, self);
    if (!self || !changes)
        co_return std::nullopt;
    const bool merged = co_await mergePulled(*changes, self);
    if (!self || !merged)
        co_return std::nullopt;
    co_return storePulled(changes->token);
}

QCoro::Task<std::optional<PulledChanges>> CloudSync::fetchChanges(std::shared_ptr<CloudDatabase> db, Pass self)
{
    std::optional<QByteArray> token = loadToken();
    PulledChanges pulled;
    pulled.full = !token;
    m_skipped.clear();
    for (;;) {
        CloudChanges changes;
        bool expired = false;
        requestSent();
        try {
            changes = co_await db->recordZoneChanges(zoneName, token);
        } catch (const CloudError &e) {
            // An expired token means reading everything again; without a
            // token there is nothing to start over from.
            if (e.code() != CloudError::Code::ChangeTokenExpired || !token)
                throw;
            expired = true;
        }
        if (!self)
            co_return std::nullopt;
        requestAnswered();
        if (expired) {
            pulled.records.clear();
            pulled.deletions.clear();
            m_skipped.clear();
            pulled.full = true;
            token.reset();
            continue;
        }
        for (const CloudFetched &f : std::as_const(changes.modified)) {
            if (f.record)
                pulled.records.append(*f.record);
            else if (f.error)
                m_skipped.append(f.error->description());
        }
        pulled.deletions += changes.deleted;
        if (!changes.moreComing) {
            pulled.token = changes.changeToken;
            co_return pulled;
        }
        token = changes.changeToken;
    }
}

QCoro::Task<bool> CloudSync::mergePulled(PulledChanges changes, Pass self)
{
    // The projects are read from their files, decoded, compared and merged
    // on a worker. The plan rests on the store and the queues as they were
    // when it was made: every save handed over before it has told its
    // outcome (so the queues hold its ids), and none came since.
    QStringList assets;
    PlanPull planning;
    for (const CloudRecord &record : std::as_const(changes.records)) {
        const auto asset = record.asset(dataKey);
        assets.append(asset ? asset->fileURL : QString());
        planning.recordNames.append(record.recordName);
    }
    planning.deletions = changes.deletions;
    const DecodeAssets decode{assets};
    planning.remotes = co_await onWorker(decode);
    if (!self)
        co_return false;
    std::optional<PullPlan> plan;
    for (int attempt = 0; !plan; ++attempt) {
        while (m_store && m_store->isWriting()) {
            co_await QCoro::sleepFor(std::chrono::milliseconds(5));
            if (!self)
                co_return false;
        }
        if (!m_store)
            co_return false;
        planning.local = m_store->projects();
        planning.deletedQueue = m_deleted;
        planning.uploaded = m_uploaded;
        const qint64 revision = m_store->revision();
        // Saves that never stop coming: the plan is made here, where nothing can change under it.
        if (attempt >= 8) {
            plan = planning();
            break;
        }
        PullPlan made = co_await onWorker(planning);
        if (!self || !m_store)
            co_return false;
        if (m_store->revision() == revision && !m_store->isWriting())
            plan = std::move(made);
    }
    applyPulled(*plan, changes.full);
    letGoOnWorker(std::move(planning));
    co_return true;
}

std::optional<QString> CloudSync::storePulled(const QByteArray &token)
{
    try {
        saveToken(token);
        persistSets();
    } catch (const AppError &e) {
        return e.description();
    }
    return std::nullopt;
}

QString CloudSync::skippedNote() const
{
    if (m_skipped.isEmpty())
        return {};
    const qsizetype more = m_skipped.size() - 1;
    if (more == 0)
        return m_skipped.first();
    return m_skipped.first()
        + (more == 1 ? QStringLiteral(" 1 more record wasn't read either.")
                     : QStringLiteral(" %1 more records weren't read either.").arg(more));
}

void CloudSync::applyPulled(const PullPlan &plan, bool full)
{
    // Nothing is applied before the last page has arrived, and the store
    // writes its file once for the whole pull.
    if (!m_store)
        return;
    Store &store = *m_store;
    m_dirty.unite(plan.dirty);
    // A deletion on another machine wins over unsent local changes.
    for (const QUuid &id : plan.deleted) {
        m_dirty.remove(id);
        m_uploaded.remove(id);
    }
    store.applyRemoteChanges(plan.arrivals, plan.deleted, Store::Arrivals::KnownToDiffer);
    // After a full read, whatever the cloud lacks goes up.
    if (full)
        for (const Project &p : store.projects())
            if (!plan.fetched.contains(p.id) && !m_deleted.contains(p.id))
                m_dirty.insert(p.id);
}

QCoro::Task<void> CloudSync::push(std::shared_ptr<CloudDatabase> db, Pass self)
{
    if (!m_store)
        co_return;
    QList<Project> saving;
    for (const Project &p : m_store->projects())
        if (m_dirty.contains(p.id))
            saving.append(p);
    const QStringList deleting = idStrings(m_deleted);
    if (saving.isEmpty() && deleting.isEmpty())
        co_return;

    TemporaryFiles files;
    QList<CloudRecord> records;
    if (!saving.isEmpty()) {
        files.folder = uploadFolder(m_temporaryFolder);
        const QString folder = files.folder;
        QStringList paths;
        for (const Project &p : std::as_const(saving))
            paths.append(QDir(folder).filePath(QStringLiteral("corvane-") + text::formatUuid(p.id) + QStringLiteral(".json")));
        // Encoded and written on a worker; the files are removed however the push ends.
        files.paths = paths;
        const WriteAssets write{saving, paths};
        co_await onWorker(write);
        if (!self)
            co_return;
        for (qsizetype i = 0; i < saving.size(); ++i) {
            const Project &p = saving.at(i);
            records.append({recordType, text::formatUuid(p.id),
                            {{dataKey, CloudAsset{paths.at(i)}},
                             {QStringLiteral("brand"), p.brand},
                             {QStringLiteral("editedAt"), p.editedAt.value_or(p.createdAt)}}});
        }
    }

    requestSent();
    const CloudModifyResults results = co_await db->modifyRecords(zoneName, records, deleting);
    if (!self)
        co_return;
    requestAnswered();
    QHash<QUuid, qsizetype> savingAt;
    for (qsizetype i = 0; i < saving.size(); ++i)
        savingAt.insert(saving.at(i).id, i);
    for (const CloudResult &r : results.saved)
        if (!r.error)
            if (const auto id = text::parseUuid(r.recordName)) {
                m_dirty.remove(*id);
                if (const auto at = savingAt.constFind(*id); at != savingAt.cend())
                    m_uploaded.insert(*id, saving.at(*at));
            }
    for (const CloudResult &r : results.deleted)
        if (!r.error || r.error->code() == CloudError::Code::UnknownItem)
            if (const auto id = text::parseUuid(r.recordName)) {
                m_deleted.remove(*id);
                m_uploaded.remove(*id);
            }
    persistSets();
}

int CloudSync::readCount(const Run &run)
{
    return int(std::count_if(run.answers.cbegin(), run.answers.cend(),
                             [](const Answer &a) { return a.sentiment || a.brandsNamed; }));
}

Project CloudSync::merge(const Project &local, const Project &remote)
{
    const auto editTime = [](const Project &p) { return p.editedAt.value_or(p.createdAt); };
    const QDateTime localTime = editTime(local);
    const QDateTime remoteTime = editTime(remote);
    bool localNewer = localTime > remoteTime;
    if (localTime == remoteTime && local == remote) {
        // Equal copies: either is the newer one, and no coded form is needed.
        localNewer = true;
    } else if (localTime == remoteTime) {
        // Equal edit times (edits within one second, or two machines that
        // read the same check's answers without editing): if each machine
        // kept its own copy as the newer one, the two would upload to each
        // other on every pass and never agree. So the winner does not depend
        // on which copy is local: the one whose coded form (keys sorted) comes
        // last, by its settings first and then by its runs, so that a shared
        // run read to equal counts also comes from the same copy on both. Only
        // the first run that differs is coded: a year of answers is not.
        const auto settings = [](Project p) {
            p.runs.clear();
            return coding::encode(p);
        };
        const int bySettings = text::compare(QString::fromUtf8(settings(local)), QString::fromUtf8(settings(remote)));
        localNewer = bySettings != 0 ? bySettings > 0 : runsComeLast(local.runs, remote.runs);
    }
    const Project &newer = localNewer ? local : remote;
    const Project &older = localNewer ? remote : local;
    Project result = newer;

    // One run per id; a later copy of a run replaces the kept one unless it
    // has fewer read answers.
    QList<Run> runs;
    QHash<QUuid, qsizetype> index;
    for (const QList<Run> *list : {&older.runs, &newer.runs}) {
        for (const Run &run : *list) {
            const auto it = index.constFind(run.id);
            if (it == index.cend()) {
                index.insert(run.id, runs.size());
                runs.append(run);
            } else if (readCount(run) >= readCount(runs[*it])) {
                runs[*it] = run;
            }
        }
    }
    // Date, then id: two machines merging the same copies get the same order,
    // so neither uploads a project again over ordering alone.
    std::sort(runs.begin(), runs.end(), [](const Run &a, const Run &b) {
        if (a.at != b.at)
            return a.at < b.at;
        return text::formatUuid(a.id) < text::formatUuid(b.id);
    });
    result.runs = runs;

    // The older copy's prompts that kept answers still refer to come back, archived.
    QSet<QUuid> referenced;
    for (const Run &run : std::as_const(result.runs))
        for (const Answer &a : run.answers)
            referenced.insert(a.promptID);
    QSet<QUuid> present;
    for (const Prompt &p : std::as_const(result.prompts))
        present.insert(p.id);
    for (const Prompt &p : older.prompts) {
        if (present.contains(p.id) || !referenced.contains(p.id))
            continue;
        Prompt archived = p;
        archived.archived = true;
        result.prompts.append(archived);
        present.insert(p.id);
    }
    return result;
}

} // namespace corvane
