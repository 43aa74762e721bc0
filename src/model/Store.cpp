#include "Store.h"

#include "AppError.h"
#include "Clock.h"
#include "RecordWriter.h"
#include "SetAside.h"
#include "Text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSaveFile>
#include <QStandardPaths>

#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

namespace corvane {

namespace {

// The largest projects file read. A year of daily checks over many prompts
// makes a file of about 86 MB; one twelve times that is past any real use,
// while reading it still fits in an ordinary machine's memory. The bound keeps
// a wrong file (a link to an endless device, a huge unrelated file) from being
// read until memory runs out.
constexpr qint64 largestProjectsFile = qint64(1) << 30;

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
    if (file.size() > largestProjectsFile)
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

} // namespace

// What one write of the file did for the saves it took in.
struct Store::Written {
    // Each save's (changed, deleted), in the order the saves were made.
    QList<QPair<QSet<QUuid>, QSet<QUuid>>> announcements;
    // Whether any of those saves reports a failure.
    bool tell = false;
    std::optional<QString> failure;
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

    void hand(QList<Project> projects, QString path, const QSet<QUuid> &changed, const QSet<QUuid> &deleted, bool tell)
    {
        {
            const std::lock_guard lock(m_lock);
            Written written;
            if (m_pending) {
                written = std::move(m_pending->written);
            }
            written.announcements.append({changed, deleted});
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

    QList<Written> takeOutcomes()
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
            m_outcomes.append(std::move(job.written));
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
    QList<Written> m_outcomes;
    std::thread m_thread; // last: started once everything above exists
};

Store::Store(QString fileURL, QObject *parent) : QObject(parent), m_fileURL(std::move(fileURL))
{
    load();
}

Store::~Store()
{
    // The last saves reach the file before the store goes; their signals,
    // with nobody left to hear them, do not.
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

void Store::deliver(const QList<Written> &outcomes)
{
    for (const Written &written : outcomes) {
        m_settled += written.announcements.size();
        if (written.failure) {
            if (written.tell)
                emit saveFailed(*written.failure);
            continue;
        }
        for (const auto &[changed, deleted] : written.announcements)
            emit saved(changed, deleted);
    }
    if (!outcomes.isEmpty() && !isWriting())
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
QList<Project> decodeWhole(QFile &file)
{
    const qint64 size = file.size();
    if (size > 0 && mallinfo2().fordblks < size_t(size)) {
        // The file is only ever replaced whole (by rename), so the mapping stays as read.
        if (uchar *mapped = file.map(0, size, QFileDevice::MapPrivateOption)) {
            const auto unmap = qScopeGuard([&] { file.unmap(mapped); });
            return coding::decodeProjects(QByteArray::fromRawData(reinterpret_cast<const char *>(mapped), size));
        }
    }
    return coding::decodeProjects(file.readAll());
}

} // namespace

void Store::load()
{
    const QFileInfo info(m_fileURL);
    if (!info.exists())
        return;
    if (const auto why = refusal(info)) {
        setAsideUnreadable(QStringLiteral("It ") + *why);
        return;
    }
    QFile file(m_fileURL);
    if (!file.open(QIODevice::ReadOnly)) {
        setAsideUnreadable(QStringLiteral("It couldn't be opened (%1).").arg(file.errorString()));
        return;
    }
    if (const auto why = refusal(file)) {
        file.close();
        setAsideUnreadable(QStringLiteral("It ") + *why);
        return;
    }
    try {
        m_projects = decodeWhole(file);
    } catch (const Error &e) {
        file.close();
        setAsideUnreadable(e.description());
        return;
    }
    file.close();

    QSet<QUuid> repaired;
    for (Project &project : m_projects) {
        if (project.repair())
            repaired.insert(project.id);
    }
    if (!repaired.isEmpty())
        saveQuietly(repaired);
}

// A file that exists but does not read would be lost by the first save, so it
// is kept under a new name beside the projects file, and the user is told
// where and why.
void Store::setAsideUnreadable(const QString &reason)
{
    m_unreadableReason = reason;
    if (const std::optional<QString> aside = setAside(m_fileURL)) {
        m_guardUnreadable = false;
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

void Store::save(const QSet<QUuid> &changed, const QSet<QUuid> &deleted, Failure failure)
{
    ++m_revision;
    emit revisionChanged();

    if (m_guardUnreadable) {
        setAsideUnreadable(m_unreadableReason);
        if (m_guardUnreadable)
            throw AppError(QStringLiteral("Your projects weren't saved, because the unreadable projects "
                                          "file couldn't be moved out of the way."));
    }
    const QFileInfo info(m_fileURL);
    if (!QDir().mkpath(info.absolutePath()))
        throw AppError(QStringLiteral("Couldn't create the folder for your projects."));
    if (m_writer) {
        ++m_handed;
        m_writer->hand(m_projects, m_fileURL, changed, deleted, failure == Failure::Throw);
        return;
    }
    if (const std::optional<QString> problem = writeProjectsFile(m_fileURL, m_projects))
        throw AppError(*problem);
    emit saved(changed, deleted);
}

void Store::saveNow(const QSet<QUuid> &changed, const QSet<QUuid> &deleted)
{
    // Written here, after every save handed over before it.
    waitForSaves();
    std::unique_ptr<Writer> writer = std::move(m_writer);
    const auto keep = qScopeGuard([&] { m_writer = std::move(writer); });
    save(changed, deleted, Failure::Throw);
}

void Store::saveQuietly(const QSet<QUuid> &changed)
{
    try {
        save(changed, {}, Failure::Ignore);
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
    const qsizetype i = indexOf(project.id);
    if (i < 0)
        return;
    project.createdAt = text::wholeSeconds(project.createdAt);
    project.editedAt = Clock::nowWholeSeconds();
    if (!(m_projects.at(i) == project)) {
        m_projects[i] = project;
        emit projectsChanged();
    }
    save({project.id});
}

void Store::update(const QUuid &id, const std::function<void(Project &)> &edit, bool touch)
{
    const qsizetype i = indexOf(id);
    if (i < 0)
        return;
    const Project before = m_projects.at(i);
    edit(m_projects[i]);
    if (touch)
        m_projects[i].editedAt = Clock::nowWholeSeconds();
    if (!(m_projects.at(i) == before))
        emit projectsChanged();
    save({id});
}

void Store::deleteProject(const QUuid &id)
{
    const qsizetype at = indexOf(id);
    std::optional<Project> removed;
    if (at >= 0) {
        removed = m_projects.takeAt(at);
        emit projectsChanged();
    }
    try {
        saveNow({}, {id});
    } catch (const AppError &) {
        // The file still holds the project, so the list does too: a deletion that did not save
        // would otherwise show as done and come back at the next start.
        if (removed) {
            m_projects.insert(at, *removed);
            emit projectsChanged();
        }
        throw;
    }
    if (removed) {
        // Let go of it before telling, so what was kept of its texts may go too.
        removed.reset();
        emit projectsRemoved();
    }
}

void Store::record(const Run &run, const QUuid &projectId)
{
    const qsizetype i = indexOf(projectId);
    if (i < 0)
        throw AppError(QStringLiteral("That project no longer exists."));
    Run stored = run;
    stored.at = text::wholeSeconds(stored.at);
    m_projects[i].runs.append(stored);
    emit projectsChanged();
    save({projectId});
}

int Store::importProjects(const QString &filePath)
{
    if (const auto why = refusal(QFileInfo(filePath)))
        throw AppError(QStringLiteral("That file ") + *why);
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        throw AppError(QStringLiteral("Couldn't open that file (%1).").arg(file.errorString()));
    if (const auto why = refusal(file))
        throw AppError(QStringLiteral("That file ") + *why);
    QList<Project> decoded;
    try {
        decoded = coding::decodeProjects(file.readAll());
    } catch (const Error &e) {
        throw AppError(QStringLiteral("That file doesn't hold Corvane projects in a form this version can read. ")
                       + e.description());
    }

    QSet<QUuid> known;
    for (const Project &p : std::as_const(m_projects))
        known.insert(p.id);
    QList<Project> kept;
    QSet<QUuid> added;
    for (const Project &p : std::as_const(decoded)) {
        // Growing the set as the walk goes keeps a second copy of one new id out.
        if (known.contains(p.id))
            continue;
        known.insert(p.id);
        added.insert(p.id);
        kept.append(p);
    }
    if (kept.isEmpty())
        return 0;
    m_projects.append(kept);
    emit projectsChanged();
    try {
        saveNow(added);
    } catch (const AppError &) {
        // Unlike an edit, a refused import is taken back whole: kept in memory
        // it would reach the next save unasked, and a retry would find nothing new.
        m_projects.removeIf([&](const Project &p) { return added.contains(p.id); });
        emit projectsChanged();
        emit projectsRemoved();
        throw;
    }
    return int(kept.size());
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
    bool changed = false;
    for (const Project &project : arrivals) {
        const qsizetype i = indexOf(project.id);
        if (i < 0) {
            m_projects.append(project);
        } else if (arrivalsAre == Arrivals::KnownToDiffer || !(m_projects.at(i) == project)) {
            m_projects[i] = project;
        } else {
            continue;
        }
        changed = true;
    }
    bool deleted = false;
    for (const QUuid &id : deletions) {
        if (m_projects.removeIf([&](const Project &p) { return p.id == id; }) > 0)
            deleted = true;
    }
    if (!changed && !deleted)
        return;
    emit projectsChanged();
    saveQuietly({});
    if (deleted)
        emit projectsRemoved();
}

} // namespace corvane
