#include "Store.h"

#include "base/AppError.h"
#include "Clock.h"
#include "RecordReader.h"
#include "RecordWriter.h"
#include "SetAside.h"
#include "base/Coroutines.h"
#include "base/Text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QPromise>
#include <QScopeGuard>
#include <QSaveFile>
#include <QStandardPaths>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

namespace corvane {

namespace {

// Why an existing file is not read as projects, to follow "It " or "That file
// ", or nothing. Only a regular file is opened: opening a named pipe waits for
// a writer for ever, and a device can be read without end.
std::optional<QString> refusal(const QFileInfo &info)
{
    if (info.exists() && !info.isFile())
        return QStringLiteral("isn't a regular file, so it wasn't read.");
    return std::nullopt;
}

// The same for an opened file, whose size is now that of what will be read.
std::optional<QString> refusal(const QFile &file)
{
    if (file.size() > coding::largestFile)
        return QStringLiteral("is larger than 1 GiB, more than any projects file holds, so it wasn't read.");
    return std::nullopt;
}

// Makes the rename of a save last through a power cut: the folder's entry for
// the file is written out too. Where a file system can't sync a folder, the
// save stands all the same.
void syncFolder(const QString &folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

// Writes the whole list to the file atomically and makes the rename last;
// gives the sentence of a failure. Runs on whichever thread saves.
std::optional<QString> writeProjectsFile(const QString &path, const QList<Project> &projects)
{
    // Encoded straight onto the file in pieces: a year of checks is never
    // held as a second copy in memory. Unbuffered: the writer hands over
    // large pieces itself, and a write the disk refuses part way then leaves
    // the system's reason with the file.
    QSaveFile file(path);
    bool written = file.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    if (written) {
        try {
            RecordWriter writer(file, RecordWriter::Layout::Indented);
            writer.write(projects);
            written = writer.written();
        } catch (const std::bad_alloc &) {
            file.cancelWriting();
            return QStringLiteral("Couldn't save your projects (out of memory).");
        }
    }
    if (!written || !file.commit()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return QStringLiteral("Couldn't save your projects (%1).").arg(reason);
    }
    // The rename took place where the name leads, past a link too.
    const QString target = QFileInfo(path).canonicalFilePath();
    syncFolder(QFileInfo(target.isEmpty() ? path : target).absolutePath());
    return std::nullopt;
}

// Takes back what the change from `before` to `after` did to the prompts `now`, prompt by prompt:
// a prompt it added goes, one it altered is as it was, one it removed comes back after the prompt
// it followed; a prompt set anew by a later change keeps that change. Gives whether anything changed.
bool takeBackPrompts(QList<Prompt> &now, const QList<Prompt> &before, const QList<Prompt> &after)
{
    QHash<QUuid, qsizetype> beforeAt;
    for (qsizetype i = 0; i < before.size(); ++i)
        beforeAt.insert(before.at(i).id, i);
    QHash<QUuid, qsizetype> afterAt;
    for (qsizetype i = 0; i < after.size(); ++i)
        afterAt.insert(after.at(i).id, i);
    bool changed = false;
    for (qsizetype i = now.size() - 1; i >= 0; --i) {
        const auto made = afterAt.constFind(now.at(i).id);
        if (made == afterAt.cend() || !(now.at(i) == after.at(*made)))
            continue;
        const auto was = beforeAt.constFind(now.at(i).id);
        if (was == beforeAt.cend()) {
            now.removeAt(i);
            changed = true;
        } else if (!(now.at(i) == before.at(*was))) {
            now[i] = before.at(*was);
            changed = true;
        }
    }
    // The prompts the change removed, each after the one before it that is still there (the
    // first of all when none is).
    QSet<QUuid> present;
    for (const Prompt &prompt : std::as_const(now))
        present.insert(prompt.id);
    QHash<QUuid, QList<Prompt>> backAfter;
    QUuid anchor;
    for (const Prompt &prompt : before) {
        if (present.contains(prompt.id)) {
            anchor = prompt.id;
        } else if (!afterAt.contains(prompt.id)) {
            backAfter[anchor].append(prompt);
            changed = true;
        }
    }
    if (backAfter.isEmpty())
        return changed;
    QList<Prompt> merged = backAfter.value(QUuid());
    for (const Prompt &prompt : std::as_const(now)) {
        merged.append(prompt);
        merged.append(backAfter.value(prompt.id));
    }
    now = std::move(merged);
    return changed;
}

// Takes back from `now` what the change from `before` to `after` did to one project: each field it
// set, unless a later change set it anew; the prompts one by one; the runs it recorded, while the
// others, read or recorded since, stay. Gives whether anything changed.
bool takeBackFrom(Project &now, const Project &before, const Project &after)
{
    bool changed = false;
    const auto putBack = [&](auto member) {
        if (!(before.*member == after.*member) && now.*member == after.*member) {
            now.*member = before.*member;
            changed = true;
        }
    };
    putBack(&Project::name);
    putBack(&Project::brand);
    putBack(&Project::aliases);
    putBack(&Project::competitors);
    if (!(before.prompts == after.prompts) && takeBackPrompts(now.prompts, before.prompts, after.prompts))
        changed = true;
    putBack(&Project::createdAt);
    putBack(&Project::website);
    putBack(&Project::country);
    putBack(&Project::schedule);
    putBack(&Project::samples);
    putBack(&Project::models);
    putBack(&Project::editedAt);
    if (!(before.runs == after.runs)) {
        QSet<QUuid> had;
        for (const Run &run : before.runs)
            had.insert(run.id);
        QSet<QUuid> added;
        for (const Run &run : after.runs) {
            if (!had.contains(run.id))
                added.insert(run.id);
        }
        if (now.runs.removeIf([&](const Run &run) { return added.contains(run.id); }) > 0)
            changed = true;
    }
    return changed;
}

void fail(QPromise<void> &write, const QString &sentence)
{
    write.setException(std::make_exception_ptr(AppError(sentence)));
    write.finish();
}

QSet<QUuid> idsOf(const QList<Project> &projects)
{
    QSet<QUuid> ids;
    for (const Project &p : projects)
        ids.insert(p.id);
    return ids;
}

// An earlier version's projects file, read and decoded on a worker. The
// projects of `stored` are passed over unread: decoded only to be dropped, a
// year of checks stayed resident in the allocator arena of the pool's thread
// that read it, another thread's at each import that brought nothing new.
struct ReadProjectsFile {
    QString path;
    QSet<QUuid> stored;

    QList<Project> operator()() const
    {
        if (const auto why = refusal(QFileInfo(path)))
            throw AppError(QStringLiteral("That file ") + *why);
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw AppError(QStringLiteral("Couldn't open that file (%1).").arg(file.errorString()));
        if (const auto why = refusal(file))
            throw AppError(QStringLiteral("That file ") + *why);
        try {
            const QByteArray json = file.readAll();
            if (auto fast = RecordReader::projectsExcept(json, stored))
                return std::move(*fast);
            return coding::decodeProjectsByDocument(json);
        } catch (const Error &e) {
            throw AppError(QStringLiteral("That file doesn't hold Corvane projects in a form this version can read. ")
                           + e.description());
        }
    }
};

// An import's or a deletion's turn: the next one starts once it ends, however
// its coroutine ends.
class Turn {
public:
    Turn() { m_end.start(); }
    ~Turn() { m_end.finish(); }
    Turn(const Turn &) = delete;
    Turn &operator=(const Turn &) = delete;

    QFuture<void> end() { return m_end.future(); }

private:
    QPromise<void> m_end;
};

} // namespace

// What reading the projects file found: its projects, repaired, and the ids of
// those the repair changed; or why it does not read.
struct Store::Loaded {
    QList<Project> projects;
    QSet<QUuid> repaired;
    std::optional<QString> unreadable;
};

// What one write of the file did for the saves it took in.
struct Store::Written {
    struct Save {
        QSet<QUuid> changed;
        QSet<QUuid> deleted;
        // The revision the save raised.
        qint64 revision = 0;
        // What awaiting lastWrite() gives.
        QPromise<void> write;
    };
    // In the order the saves were made.
    std::vector<Save> saves;
    // Whether any of those saves reports a failure.
    bool tell = false;
    std::optional<QString> failure;
};

// A change the user asked for, kept until its write tells its outcome.
struct Store::Asked {
    qint64 save = 0;
    QUuid project;
    Project before;
    Project after;
};

// The one thread that writes a store's file, in the order of the saves. A
// save handed over while another waits replaces it: the newer list holds
// every change of the older one, and the file is written once for both.
class Store::Writer {
public:
    explicit Writer(Store &store) : m_store(&store), m_thread([this] { run(); }) {}
    // Writes what waits before the thread ends, so a quit loses no save.
    ~Writer()
    {
        {
            const std::lock_guard lock(m_lock);
            m_stopping = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }
    Writer(const Writer &) = delete;
    Writer &operator=(const Writer &) = delete;

    void hand(QList<Project> projects, QString path, Written::Save save, bool tell)
    {
        {
            const std::lock_guard lock(m_lock);
            Written written;
            if (m_pending) {
                written = std::move(m_pending->written);
            }
            written.saves.push_back(std::move(save));
            written.tell |= tell;
            m_pending = Job{std::move(projects), std::move(path), std::move(written)};
        }
        m_wake.notify_all();
    }

    void waitUntilIdle()
    {
        std::unique_lock lock(m_lock);
        m_idle.wait(lock, [this] { return !m_pending && !m_busy; });
    }

    std::vector<Written> takeOutcomes()
    {
        const std::lock_guard lock(m_lock);
        return std::exchange(m_outcomes, {});
    }

private:
    struct Job {
        QList<Project> projects;
        QString path;
        Written written;
    };

    void run()
    {
        for (;;) {
            std::unique_lock lock(m_lock);
            m_wake.wait(lock, [this] { return m_pending || m_stopping; });
            if (!m_pending)
                return;
            Job job = std::move(*m_pending);
            m_pending.reset();
            m_busy = true;
            lock.unlock();

            job.written.failure = writeProjectsFile(job.path, job.projects);
            job.projects = {};

            lock.lock();
            m_busy = false;
            m_outcomes.push_back(std::move(job.written));
            m_idle.notify_all();
            lock.unlock();
            // The signals go out on the store's own thread.
            QMetaObject::invokeMethod(m_store, [store = m_store] { store->takeOutcomes(); }, Qt::QueuedConnection);
        }
    }

    Store *m_store;
    std::mutex m_lock;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::optional<Job> m_pending;
    bool m_busy = false;
    bool m_stopping = false;
    std::vector<Written> m_outcomes;
    std::thread m_thread; // last: started once everything above exists
};

Store::Store(QString fileURL, QObject *parent) : Store(std::move(fileURL), Loading::atOnce, {}, parent) {}

Store::Store(QString fileURL, Loading loading, QFuture<void> held, QObject *parent)
    : QObject(parent), m_fileURL(std::move(fileURL))
{
    if (loading == Loading::atOnce) {
        take(readStoreFile(m_fileURL, {}));
        return;
    }
    m_loading = true;
    startDetached(loadOnWorker(std::move(held)), *this, [this](const QString &sentence) { failLoad(sentence); });
}

Store::Store(QString fileURL, Unreadable unreadable, QObject *parent)
    : QObject(parent), m_fileURL(std::move(fileURL)), m_leaveUnreadable(unreadable == Unreadable::leaveInPlace)
{
    take(readStoreFile(m_fileURL, {}));
}

Store::~Store()
{
    // The last saves reach the file before the store goes; their signals,
    // with nobody left to hear them, do not. Whoever still awaits a write
    // learns its outcome.
    if (!m_writer)
        return;
    m_writer->waitUntilIdle();
    for (Written &written : m_writer->takeOutcomes()) {
        for (Written::Save &save : written.saves) {
            if (written.failure)
                fail(save.write, *written.failure);
            else
                save.write.finish();
        }
    }
    m_writer.reset();
}

void Store::setSavingInBackground(bool background)
{
    if (background && !m_writer) {
        m_writer = std::make_unique<Writer>(*this);
    } else if (!background && m_writer) {
        waitForSaves();
        m_writer.reset();
    }
}

void Store::waitForSaves()
{
    if (!m_writer)
        return;
    m_writer->waitUntilIdle();
    takeOutcomes();
}

void Store::takeOutcomes()
{
    if (m_writer)
        deliver(m_writer->takeOutcomes());
}

void Store::deliver(std::vector<Written> outcomes)
{
    QSet<QUuid> takenBack;
    for (Written &written : outcomes) {
        m_settled += qint64(written.saves.size());
        if (written.failure) {
            // Newest first, so each change finds what it made as it made it.
            for (auto save = written.saves.rbegin(); save != written.saves.rend(); ++save) {
                if (const std::optional<Asked> asked = takeAsked(save->revision); asked && takeBack(*asked))
                    takenBack.insert(asked->project);
            }
            if (written.tell)
                emit saveFailed(*written.failure);
            for (Written::Save &save : written.saves)
                fail(save.write, *written.failure);
            continue;
        }
        for (Written::Save &save : written.saves) {
            takeAsked(save.revision);
            emit saved(save.changed, save.deleted);
            save.write.finish();
        }
    }
    if (!takenBack.isEmpty())
        followTakingBack(takenBack);
    if (!outcomes.empty() && !isWriting())
        emit writesSettled();
}

QString Store::defaultStoreURL()
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return QDir(base).filePath(QStringLiteral("Corvane/projects.json"));
}

bool Store::isDefaultStore() const
{
    return QDir::cleanPath(QFileInfo(m_fileURL).absoluteFilePath())
        == QDir::cleanPath(QFileInfo(defaultStoreURL()).absoluteFilePath());
}

namespace {

// Decodes the projects file. Reading a file's bytes into fresh memory costs a page fault for every
// 4 KiB, most of a fresh start's time, so a process without that much memory to spare maps the
// file from the system's cache instead. Mapping, though, sets up every page anew on each load:
// on a virtual machine that costs about as much again as the decoding, so a process that already
// holds enough freed memory (one that loaded before) reads the bytes into it, at the cost of a copy.
// The pages of the mapping the reader has left behind are let go as it goes, so the file and its
// decoded copy are not held whole at once: the start's peak memory is the copy's.
struct Decoded {
    QList<Project> projects;
    // By project, as RecordReader::projects() tells it.
    std::vector<std::optional<bool>> answersRepaired;
};

Decoded decodeWhole(QFile &file)
{
    Decoded decoded;
    const qint64 size = file.size();
    if (size > 0 && mallinfo2().fordblks < size_t(size)) {
        // The file is only ever replaced whole (by rename), so the mapping stays as read.
        if (uchar *mapped = file.map(0, size, QFileDevice::MapPrivateOption)) {
            const auto unmap = qScopeGuard([&] { file.unmap(mapped); });
            // Pages of a private mapping never written to come back from the file if read
            // again (as when the reader gives up and the general one starts over).
            constexpr qsizetype letGoEvery = 8 << 20;
            const qsizetype page = qsizetype(sysconf(_SC_PAGESIZE));
            qsizetype letGo = 0;
            // The pages ahead of the reader are set up a stretch at a time, in one call each:
            // a fault for every few pages costs more, most of all on a virtual machine.
            qsizetype ready = 0;
            const auto readAhead = [&](qsizetype offset) {
                if (offset + letGoEvery / 2 < ready || ready == size)
                    return;
                const qsizetype until = std::min<qsizetype>(size, (offset / page * page) + letGoEvery);
#ifdef MADV_POPULATE_READ
                madvise(mapped + ready, size_t(until - ready), MADV_POPULATE_READ);
#endif
                ready = until;
            };
            readAhead(0);
            const auto readUpTo = [&](qsizetype offset) {
                readAhead(offset);
                const qsizetype behind = offset / page * page;
                if (behind - letGo < letGoEvery)
                    return;
                madvise(mapped + letGo, size_t(behind - letGo), MADV_DONTNEED);
                letGo = behind;
            };
            const QByteArray json = QByteArray::fromRawData(reinterpret_cast<const char *>(mapped), size);
            if (auto fast = RecordReader::projects(json, readUpTo, &decoded.answersRepaired))
                decoded.projects = std::move(*fast);
            else
                decoded.projects = coding::decodeProjectsByDocument(json);
            return decoded;
        }
    }
    const QByteArray json = file.readAll();
    if (auto fast = RecordReader::projects(json, {}, &decoded.answersRepaired))
        decoded.projects = std::move(*fast);
    else
        decoded.projects = coding::decodeProjectsByDocument(json);
    return decoded;
}

} // namespace

Store::Loaded Store::readStoreFile(const QString &path, QFuture<void> held)
{
    held.waitForFinished();
    Loaded loaded;
    const QFileInfo info(path);
    if (!info.exists())
        return loaded;
    if (const auto why = refusal(info)) {
        loaded.unreadable = QStringLiteral("It ") + *why;
        return loaded;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        loaded.unreadable = QStringLiteral("It couldn't be opened (%1).").arg(file.errorString());
        return loaded;
    }
    if (const auto why = refusal(file)) {
        loaded.unreadable = QStringLiteral("It ") + *why;
        return loaded;
    }
    Decoded decoded;
    try {
        decoded = decodeWhole(file);
    } catch (const Error &e) {
        loaded.unreadable = e.description();
        return loaded;
    }
    loaded.projects = std::move(decoded.projects);
    for (qsizetype i = 0; i < loaded.projects.size(); ++i) {
        Project &project = loaded.projects[i];
        const size_t at = size_t(i);
        const std::optional<bool> answers = at < decoded.answersRepaired.size() ? decoded.answersRepaired[at]
                                                                                 : std::nullopt;
        const bool changed = answers ? project.repairCompetitors() || *answers : project.repair();
        if (changed)
            loaded.repaired.insert(project.id);
    }
    return loaded;
}

Store::Loaded Store::ReadStoreFile::operator()() const
{
    return readStoreFile(path, held);
}

void Store::take(Loaded loaded)
{
    if (loaded.unreadable) {
        setAsideUnreadable(*loaded.unreadable);
        return;
    }
    m_projects = std::move(loaded.projects);
    if (!loaded.repaired.isEmpty())
        saveQuietly(loaded.repaired);
}

QCoro::Task<> Store::loadOnWorker(QFuture<void> held)
{
    QPointer<Store> self(this);
    const ReadStoreFile read{m_fileURL, std::move(held)};
    Loaded outcome = co_await onWorker(read);
    if (!self)
        co_return;
    m_loading = false;
    const bool repairs = !outcome.repaired.isEmpty();
    take(std::move(outcome));
    if (!m_projects.isEmpty())
        emit projectsChanged();
    // A repair's save raised the revision already.
    if (!repairs) {
        ++m_revision;
        emit revisionChanged();
    }
    emit loaded();
}

void Store::failLoad(const QString &reason)
{
    // A load that failed on its way counts as a file that did not read: the file is kept, and the
    // user hears why. Without a file there is nothing to keep, only the failure to tell.
    if (!m_loading)
        return;
    m_loading = false;
    if (QFileInfo::exists(m_fileURL))
        setAsideUnreadable(reason);
    else
        m_loadProblem = reason;
    ++m_revision;
    emit revisionChanged();
    emit loaded();
}

void Store::refuseWhileLoading() const
{
    if (m_loading)
        throw AppError(QStringLiteral("Your projects are still loading. Try again in a moment."));
}

// A file that exists but does not read would be lost by the first save, so it
// is kept under a new name beside the projects file, and the user is told
// where and why.
void Store::setAsideUnreadable(const QString &reason)
{
    m_unreadableReason = reason;
    if (m_leaveUnreadable) {
        m_guardUnreadable = true;
        m_loadProblem = QStringLiteral("Your projects file %1 couldn't be read and was left as it is. %2")
                            .arg(QDir::toNativeSeparators(QFileInfo(m_fileURL).absoluteFilePath()), reason);
        return;
    }
    if (const std::optional<QString> aside = setAside(m_fileURL)) {
        m_guardUnreadable = false;
        m_keptAs = *aside;
        m_loadProblem = QStringLiteral("Your projects file couldn't be read, so Corvane started without "
                                       "projects and kept that file as %1. %2")
                            .arg(*aside, reason);
    } else {
        m_guardUnreadable = true;
        m_loadProblem = QStringLiteral("Your projects file %1 couldn't be read, so Corvane started without "
                                       "projects and won't save over it. %2")
                            .arg(QDir::toNativeSeparators(QFileInfo(m_fileURL).absoluteFilePath()), reason);
    }
}

void Store::save(const QSet<QUuid> &changed, const QSet<QUuid> &deleted)
{
    save(changed, deleted, Failure::Throw);
}

qint64 Store::revisionOf(const QUuid &project) const
{
    return std::max(m_everyChangedAt, m_changedAt.value(project, 0));
}

void Store::save(const QSet<QUuid> &changed, const QSet<QUuid> &deleted, Failure failure,
                 const std::optional<QSet<QUuid>> &touched)
{
    refuseWhileLoading();
    Written::Save handed{changed, deleted, ++m_revision, {}};
    handed.write.start();
    m_lastWrite = handed.write.future();
    const QSet<QUuid> &ids = touched ? *touched : changed;
    if (!touched && changed.isEmpty() && deleted.isEmpty())
        m_everyChangedAt = m_revision;
    for (const QUuid &id : ids)
        m_changedAt.insert(id, m_revision);
    emit revisionChanged();

    std::optional<QString> problem;
    if (m_guardUnreadable) {
        setAsideUnreadable(m_unreadableReason);
        if (m_guardUnreadable && m_leaveUnreadable)
            problem = QStringLiteral("Your projects weren't saved, because the unreadable projects file was left in "
                                     "the way.");
        else if (m_guardUnreadable)
            problem = QStringLiteral("Your projects weren't saved, because the unreadable projects "
                                     "file couldn't be moved out of the way.");
    }
    if (!problem && !QDir().mkpath(QFileInfo(m_fileURL).absolutePath()))
        problem = QStringLiteral("Couldn't create the folder for your projects.");
    if (!problem && m_writer) {
        ++m_handed;
        m_writer->hand(m_projects, m_fileURL, std::move(handed), failure == Failure::Throw);
        return;
    }
    if (!problem)
        problem = writeProjectsFile(m_fileURL, m_projects);
    if (problem) {
        fail(handed.write, *problem);
        throw AppError(*problem);
    }
    emit saved(changed, deleted);
    handed.write.finish();
}

void Store::saveQuietly(const QSet<QUuid> &changed, const std::optional<QSet<QUuid>> &touched)
{
    try {
        save(changed, {}, Failure::Ignore, touched);
    } catch (const AppError &) {
        // The file could not be written. Repairs and cloud arrivals stay in
        // memory, and the next save of any operation writes them.
    }
}

qsizetype Store::indexOf(const QUuid &id) const
{
    for (qsizetype i = 0; i < m_projects.size(); ++i) {
        if (m_projects.at(i).id == id)
            return i;
    }
    return -1;
}

std::optional<Project> Store::project(const std::optional<QUuid> &id) const
{
    if (!id)
        return std::nullopt;
    const qsizetype i = indexOf(*id);
    if (i < 0)
        return std::nullopt;
    return m_projects.at(i);
}

Project Store::add(Project project)
{
    refuseWhileLoading();
    // Whole seconds, as the file keeps them, so the copy in memory equals the
    // one read back from the file or the cloud.
    project.createdAt = text::wholeSeconds(project.createdAt);
    project.editedAt = Clock::nowWholeSeconds();
    m_projects.append(project);
    emit projectsChanged();
    save({project.id});
    return project;
}

void Store::replace(Project project)
{
    refuseWhileLoading();
    const qsizetype i = indexOf(project.id);
    if (i < 0)
        return;
    project.createdAt = text::wholeSeconds(project.createdAt);
    project.editedAt = Clock::nowWholeSeconds();
    const Project before = m_projects.at(i);
    if (!(before == project)) {
        m_projects[i] = project;
        emit projectsChanged();
    }
    saveAsked(i, before);
}

void Store::update(const QUuid &id, const std::function<void(Project &)> &edit, bool touch, Refused refused)
{
    refuseWhileLoading();
    const qsizetype i = indexOf(id);
    if (i < 0)
        return;
    const Project before = m_projects.at(i);
    edit(m_projects[i]);
    if (touch)
        m_projects[i].editedAt = Clock::nowWholeSeconds();
    if (!(m_projects.at(i) == before))
        emit projectsChanged();
    if (refused == Refused::takeBack)
        saveAsked(i, before);
    else
        save({id});
}

void Store::saveAsked(qsizetype index, const Project &before)
{
    const QUuid id = m_projects.at(index).id;
    const qint64 save = m_revision + 1;
    m_asked.push_back(Asked{save, id, before, m_projects.at(index)});
    try {
        this->save({id});
    } catch (const AppError &) {
        // Refused before the writer had it, or written before save() returned.
        if (const std::optional<Asked> asked = takeAsked(save); asked && takeBack(*asked))
            followTakingBack({id});
        throw;
    }
    // Written before save() returned: nothing is left to take back.
    if (!m_writer)
        takeAsked(save);
}

std::optional<Store::Asked> Store::takeAsked(qint64 save)
{
    const auto found = std::find_if(m_asked.begin(), m_asked.end(), [save](const Asked &a) { return a.save == save; });
    if (found == m_asked.end())
        return std::nullopt;
    Asked asked = std::move(*found);
    m_asked.erase(found);
    return asked;
}

bool Store::takeBack(const Asked &asked)
{
    // A change handed over after this one took the list with this one in it: what it would put
    // back, and what it made, are seen without this one, so its own taking back leaves this one
    // out too.
    for (Asked &later : m_asked) {
        if (later.project == asked.project && later.save > asked.save) {
            takeBackFrom(later.before, asked.before, asked.after);
            takeBackFrom(later.after, asked.before, asked.after);
        }
    }
    const qsizetype i = indexOf(asked.project);
    if (i < 0)
        return false;
    const bool changed = takeBackFrom(m_projects[i], asked.before, asked.after);
    if (changed)
        emit projectsChanged();
    return changed;
}

void Store::followTakingBack(const QSet<QUuid> &projects)
{
    // Saved, not only announced: a save handed over after the refused one holds it, and this
    // newer one replaces it while it waits, or writes over it once written.
    saveQuietly({}, projects);
}

QCoro::Task<> Store::deleteProject(QUuid id)
{
    refuseWhileLoading();
    QPointer<Store> self(this);
    Turn turn;
    const QFuture<void> before = std::exchange(m_turn, turn.end());
    co_await before;
    if (!self)
        co_return;

    // Each project with the id, with its place in the list as it was.
    QList<QPair<qsizetype, Project>> removed;
    for (qsizetype i = 0, place = 0; i < m_projects.size(); ++place) {
        if (m_projects.at(i).id == id)
            removed.append({place, m_projects.takeAt(i)});
        else
            ++i;
    }
    if (!removed.isEmpty())
        emit projectsChanged();
    // Named apart: GCC 12 mis-builds braced temporaries in a co_await's arguments.
    const QSet<QUuid> deleted{id};
    const std::optional<QString> failure = co_await saveAwaited(QSet<QUuid>(), deleted);
    if (!self)
        co_return;
    if (failure) {
        // The file still holds the projects, so the list does too: a deletion that did not save
        // would otherwise show as done and come back at the next start.
        if (!removed.isEmpty()) {
            for (const auto &[place, project] : std::as_const(removed))
                m_projects.insert(std::min(place, m_projects.size()), project);
            emit projectsChanged();
            rewriteAfterTakingBack();
        }
        throw AppError(*failure);
    }
    if (!removed.isEmpty()) {
        QList<Project> gone;
        for (auto &entry : removed)
            gone.append(std::move(entry.second));
        removed.clear();
        co_await letGo(std::move(gone));
    }
}

namespace {
// Frees the projects it holds when run, on whichever thread runs it.
struct Freeing {
    QList<Project> projects;
    bool operator()()
    {
        projects.clear();
        return true;
    }
};
} // namespace

QCoro::Task<> Store::letGo(QList<Project> projects)
{
    // Let go of them before telling, so what was kept of their texts may go too. A brand with
    // years of checks takes tens of milliseconds to free: where saves keep the GUI thread free,
    // so does this.
    QPointer<Store> self(this);
    if (m_writer) {
        Freeing freeing{std::move(projects)};
        co_await onWorker(std::move(freeing));
    } else {
        projects.clear();
    }
    if (self)
        emit projectsRemoved();
}

void Store::record(const Run &run, const QUuid &projectId)
{
    refuseWhileLoading();
    const qsizetype i = indexOf(projectId);
    if (i < 0)
        throw AppError(QStringLiteral("That project no longer exists."));
    Run stored = run;
    stored.at = text::wholeSeconds(stored.at);
    const Project before = m_projects.at(i);
    m_projects[i].runs.append(stored);
    emit projectsChanged();
    saveAsked(i, before);
}

QCoro::Task<int> Store::importProjects(QString filePath)
{
    refuseWhileLoading();
    QPointer<Store> self(this);
    Turn turn;
    const QFuture<void> before = std::exchange(m_turn, turn.end());
    co_await before;
    if (!self)
        co_return 0;
    const ReadProjectsFile read{filePath, idsOf(m_projects)};
    const QList<Project> decoded = co_await onWorker(read);
    if (!self)
        co_return 0;

    // Projects may have come (from the cloud) while the file was read.
    QSet<QUuid> known = idsOf(m_projects);
    QList<Project> kept;
    QSet<QUuid> added;
    for (const Project &p : decoded) {
        // Growing the set as the walk goes keeps a second copy of one new id out.
        if (known.contains(p.id))
            continue;
        known.insert(p.id);
        added.insert(p.id);
        kept.append(p);
    }
    if (kept.isEmpty())
        co_return 0;
    m_projects.append(kept);
    emit projectsChanged();
    const std::optional<QString> failure = co_await saveAwaited(added, QSet<QUuid>());
    if (!self)
        co_return 0;
    if (failure) {
        // A refused import is taken back whole: kept in memory
        // it would reach the next save unasked, and a retry would find nothing new.
        for (qsizetype i = m_projects.size() - 1; i >= 0; --i) {
            if (added.contains(m_projects.at(i).id))
                m_projects.removeAt(i);
        }
        emit projectsChanged();
        rewriteAfterTakingBack();
        emit projectsRemoved();
        throw AppError(*failure);
    }
    co_return int(kept.size());
}

QCoro::Task<std::optional<QString>> Store::saveAwaited(QSet<QUuid> changed, QSet<QUuid> deleted)
{
    std::optional<QString> failure;
    try {
        save(changed, deleted, Failure::Await);
        const QFuture<void> write = m_lastWrite;
        co_await write;
    } catch (const AppError &error) {
        failure = error.description();
    }
    co_return failure;
}

void Store::rewriteAfterTakingBack()
{
    // Saves made while the write was awaited took the list as it stood then, and one that
    // succeeded wrote it so; written again, the file holds the list as it is once writes work.
    // What is back is as it was, and what stays was not touched.
    saveQuietly({}, QSet<QUuid>());
}

void Store::applyRemote(const Project &project)
{
    applyRemoteChanges({project}, {});
}

void Store::applyRemoteDelete(const QUuid &id)
{
    applyRemoteChanges({}, {id});
}

void Store::applyRemoteChanges(const QList<Project> &arrivals, const QList<QUuid> &deletions, Arrivals arrivalsAre)
{
    refuseWhileLoading();
    QSet<QUuid> arrived;
    for (const Project &project : arrivals) {
        const qsizetype i = indexOf(project.id);
        if (i < 0) {
            m_projects.append(project);
        } else if (arrivalsAre == Arrivals::KnownToDiffer || !(m_projects.at(i) == project)) {
            m_projects[i] = project;
        } else {
            continue;
        }
        arrived.insert(project.id);
    }
    const bool changed = !arrived.isEmpty();
    QList<Project> gone;
    for (const QUuid &id : deletions) {
        for (qsizetype i = m_projects.size() - 1; i >= 0; --i) {
            if (m_projects.at(i).id == id)
                gone.append(m_projects.takeAt(i));
        }
    }
    if (!changed && gone.isEmpty())
        return;
    emit projectsChanged();
    // Named as changed they would be queued for upload again; the others are as they were.
    saveQuietly({}, arrived);
    if (!gone.isEmpty())
        startDetached(letGo(std::move(gone)));
}

} // namespace corvane
