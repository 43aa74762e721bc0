/*
 * Exercises the project store end to end against real files in scratch folders: loading, repairing
 * and setting aside unreadable files, stamping edits, deletions, imports, cloud arrivals, and
 * writes made either at once or by a writer thread. A mock clock fixed at start makes stamps and
 * aside names predictable, and initTestCase points the data home at a scratch folder before any
 * test opens a store. The program replaces fsync so it can log which folders are synced and which
 * file they held at that moment. Run with --save-in-a-loop, the same program becomes a child that
 * saves until it is killed. Failures are forced by putting folders, links, size limits or held
 * writers where the store writes.
 */
#include "analysis/WidgetHost.h"
#include "analysis/WidgetSnapshot.h"
#include "base/AppError.h"
#include "model/Clock.h"
#include "common/HeldPool.h"
#include "model/Store.h"

#include "common/Await.h"
#include "common/Files.h"
#include "common/Fixtures.h"
#include "common/HeldWrites.h"

#include <QCoroFuture>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QPromise>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QThreadPool>
#include <climits>
#include <cstdio>
#include <csignal>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <utility>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

using namespace corvane;

using corvane::testing::HeldPool;
using corvane::testing::HeldWrites;

namespace {

// Every folder synced in this process, with the inode that its
// "projects.json" had at that moment.
struct FolderSync {
    // The folder's path as the kernel resolves it from the descriptor.
    QString folder;
    // Inode of the projects file in that folder at the moment of the sync, or 0 when no such file
    // could be stat'ed.
    quint64 fileInode = 0;
};
// Guards folderSyncs, which the writer thread appends to while test slots read and clear it.
std::mutex folderSyncsLock;
QList<FolderSync> folderSyncs;

} // namespace

// Stands in for the system's fsync in this test program, noting every folder
// synced, and then syncs as asked.
extern "C" int fsync(int fd)
{
    // Only descriptors of folders are logged; syncs of regular files pass straight through to the
    // kernel.
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        // PATH_MAX bytes, with one kept free below for the terminating zero, which readlink does
        // not write.
        char folder[PATH_MAX];
        // On Linux this link names whatever the descriptor refers to, so the folder's path is
        // found without knowing how it was opened.
        const QByteArray link = "/proc/self/fd/" + QByteArray::number(fd);
        const ssize_t n = ::readlink(link.constData(), folder, sizeof folder - 1);
        // A failed or empty readlink skips the log, but the sync itself still happens below.
        if (n > 0) {
            folder[n] = '\0';
            struct stat file {};
            // The inode is taken at sync time, so a test can tell whether the folder already named
            // the renamed file when it was synced.
            const QByteArray filePath = QByteArray(folder) + "/projects.json";
            // Held only for the append, since the writer thread and the test thread both reach
            // this list.
            const std::lock_guard lock(folderSyncsLock);
            folderSyncs.append({QFile::decodeName(folder),
                                ::stat(filePath.constData(), &file) == 0 ? quint64(file.st_ino) : 0});
        }
    }
    // Calls the kernel directly: calling fsync here would resolve to this same function and
    // recurse.
    return int(::syscall(SYS_fsync, fd));
}

namespace {

// Every test starts at this instant; its 250 ms lets the expected values show that the store keeps
// stamps in whole seconds.
const QDateTime start(QDate(2026, 10, 1), QTime(9, 0, 0, 250), Qt::UTC);

using testing::await;
using testing::blockWrites;
using testing::readAll;
using testing::saveModes;

// A fresh project for the given brand, with one competitor and one prompt; its creation time is in
// whole minutes, so it compares equal after a trip through the file.
Project sampleProject(const QString &brand = QStringLiteral("Acme"))
{
    Project p = testing::brand(brand, {QStringLiteral("Globex")});
    p.prompts = {testing::prompt(QStringLiteral("best crm"))};
    p.createdAt = QDateTime(QDate(2026, 9, 1), QTime(8, 0), Qt::UTC);
    return p;
}

// A check with one answer to the project's first prompt.
Run sampleRun(const Project &p, const QString &text = QStringLiteral("Acme leads."))
{
    // The run's time carries 900 ms, so tests can see the store drop it when the run is recorded.
    return testing::run(QDateTime(QDate(2026, 9, 30), QTime(7, 0, 0, 900), Qt::UTC),
                        {testing::answer(p.prompts.first(), text)});
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    // Makes the parent folders first; returns false if the open fails or the write is short, so
    // callers can QVERIFY the result.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Awaits a write the store handed out.
QCoro::Task<> written(QFuture<void> write)
{
    // Wrapping the future in a task lets testing::outcome treat it like the store's own tasks,
    // catching what it throws.
    co_await write;
}

QStringList asideFiles(const QString &folder)
{
    // QDir::Files alone lists regular files; a pipe or device link set aside needs QDir::System
    // too, as the test of those adds.
    return QDir(folder).entryList({QStringLiteral("projects.json.unreadable-*")}, QDir::Files);
}

// The saves that name changed or deleted projects, as cloud sync sees them.
struct HookLog {
    // Each entry is one announced save: the changed ids first, then the deleted ones.
    QList<QPair<QSet<QUuid>, QSet<QUuid>>> calls;
    // Context object for the connection, so the connection ends when this log is destroyed.
    QObject receiver;

    void follow(Store &store)
    {
        QObject::connect(&store, &Store::saved, &receiver, [this](const QSet<QUuid> &changed, const QSet<QUuid> &deleted) {
            // Saves that name no project, such as cloud arrivals, are left out, so calls holds
            // only what sync would push.
            if (!changed.isEmpty() || !deleted.isEmpty())
                calls.append({changed, deleted});
        });
    }
};

// A store on a scratch file holding one added project; its announcements are
// logged from then on.
struct ScratchStore {
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("projects.json"));
    // A path with no file yet, so the store starts empty.
    Store store{path};
    // Members start in declaration order, so the path and the store exist before this add; it runs
    // before the constructor body connects the log, so its save is not in log.calls.
    Project added = store.add(sampleProject());
    HookLog log;

    ScratchStore() { log.follow(store); }
};

} // namespace

// Each slot gets a freshly reset clock from init, while m_home and the data-home setting last for
// the whole run.
class TestStore : public QObject {
    Q_OBJECT

    QTemporaryDir m_home;
    // The mock clock stays installed for the object's lifetime; a test that needs real time swaps
    // it out and back in.
    ScopedMockClock m_clock{start};

private slots:
    void initTestCase()
    {
        // The default store and the widget's folder live under the data home;
        // point it at a scratch folder so no test reaches the user's files.
        QVERIFY(m_home.isValid());
        testing::useHome(m_home.path());
        // Fails here if useHome did not take effect, before any test could write to the user's
        // default store.
        QVERIFY(Store::defaultStoreURL().startsWith(m_home.path()));
    }
    // Tests advance the clock; resetting it here keeps each test's expected stamps counted from
    // start.
    void init() { m_clock.set(start); }

    void missingFileGivesEmptyStoreAndFirstSaveCreatesIt()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("deep/folder/projects.json"));
        // The two folders don't exist; the first save has to make them for the file to decode
        // afterwards.
        Store store(path);
        QVERIFY(store.projects().isEmpty());
        // Revision 0 means this store has not saved; each save adds one, as the 1 after save()
        // shows.
        QCOMPARE(store.revision(), 0);
        QVERIFY(store.loadProblem().isEmpty());
        QSignalSpy revisions(&store, &Store::revisionChanged);
        store.save();
        QCOMPARE(store.revision(), 1);
        QCOMPARE(revisions.size(), 1);
        // The file holds an empty list rather than nothing, since it decodes to an empty list.
        QVERIFY(coding::decodeProjects(readAll(path)).isEmpty());
    }

    void damagedFileIsKeptAsideAndNeverWrittenOver_data()
    {
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<QString>("reason"); // the reader's sentence, kept in the message
        Project p = sampleProject();
        p.runs = {sampleRun(p)};
        const QByteArray good = coding::encode(QList<Project>{p});
        QByteArray badDate = good;
        // Rewrites the run's encoded time into a form without seconds or zone; the check below
        // fails the setup if the replace found nothing to change.
        badDate.replace("2026-09-30T07:00:00Z", "2026-09-30 07:00");
        QVERIFY(badDate != good);
        QTest::newRow("malformed date deep in a run")
            << badDate << QStringLiteral("The value at projects[0].runs[0].at is not a date with a time and a zone.");
        // Half the bytes: the JSON breaks off, so the reason starts as for plain garbage, and only
        // that opening is compared because the rest carries the parser's detail.
        QTest::newRow("cut off mid-way") << good.left(good.size() / 2) << QStringLiteral("The data is not valid JSON (");
        // Valid JSON whose top level is an object, which the reader refuses.
        QTest::newRow("not a list") << QByteArray("{\"projects\": []}")
                                    << QStringLiteral("The value at the top level is not a list.");
        QTest::newRow("not JSON") << QByteArray("hello") << QStringLiteral("The data is not valid JSON (");
        // Zero bytes count as invalid JSON, not as an empty list.
        QTest::newRow("empty") << QByteArray() << QStringLiteral("The data is not valid JSON (");
    }
    void damagedFileIsKeptAsideAndNeverWrittenOver()
    {
        QFETCH(QByteArray, contents);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("projects.json"));
        QVERIFY(writeFile(path, contents));

        Store store(path);
        QVERIFY(store.projects().isEmpty());
        QCOMPARE(store.revision(), 0);
        const QStringList aside = asideFiles(dir.path());
        // One aside file, named after the mock clock's start in whole seconds and UTC, with its
        // 250 ms dropped.
        QCOMPARE(aside, QStringList{QStringLiteral("projects.json.unreadable-20261001T090000Z")});
        const QString asidePath = dir.filePath(aside.first());
        QCOMPARE(readAll(asidePath), contents);
        // The damaged file was moved, not copied: nothing is left at the path.
        QVERIFY(!QFile::exists(path));
        // The message names where the bytes went and the reader's reason, so the user can find
        // them and see what was wrong.
        QVERIFY2(store.loadProblem().contains(asidePath), qPrintable(store.loadProblem()));
        QVERIFY2(store.loadProblem().contains(reason), qPrintable(store.loadProblem()));

        store.add(sampleProject(QStringLiteral("Initech")));
        store.save();
        // Saving writes a fresh file at the path and leaves the bytes set aside untouched.
        QCOMPARE(readAll(asidePath), contents);
        QCOMPARE(coding::decodeProjects(readAll(path)).size(), 1);

        // A later start reads the new file and has nothing to report.
        Store again(path);
        QCOMPARE(again.projects().size(), 1);
        QVERIFY(again.loadProblem().isEmpty());
        // No new aside file appears: only a load that fails moves the file.
        QCOMPARE(asideFiles(dir.path()), aside);
    }

    void loadingRepairsAndSavesOnlyWhenNeeded()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("projects.json"));
        Project clean = sampleProject();
        Project messy = sampleProject(QStringLiteral("HubSpot"));
        // The same competitor twice, differing only in case and spacing, plus the brand's own
        // name, which loading is expected to strip.
        messy.competitors = {QStringLiteral("Zoho"), QStringLiteral(" zoho "), QStringLiteral("HubSpot")};
        messy.editedAt = QDateTime(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC);
        QVERIFY(writeFile(path, coding::encode(QList<Project>{clean})));
        {
            Store store(path);
            // A clean file loads without a save, so the revision stays 0.
            QCOMPARE(store.revision(), 0);
            QCOMPARE(store.projects(), QList<Project>{clean});
        }
        QVERIFY(writeFile(path, coding::encode(QList<Project>{clean, messy})));
        Store store(path);
        // The repair was saved once while loading, which brings the revision to 1.
        QCOMPARE(store.revision(), 1);
        const Project &repaired = store.projects().last();
        // Only the first spelling of the duplicated competitor is kept, and the brand's own name
        // is dropped.
        QCOMPARE(repaired.competitors, QStringList{QStringLiteral("Zoho")});
        // A repair does not stamp editedAt; the old stamp stays.
        QCOMPARE(repaired.editedAt, messy.editedAt);
        // The file now holds the repaired list.
        QCOMPARE(coding::decodeProjects(readAll(path)), store.projects());
    }

    // The app's store loads on a worker: until the load ends it holds nothing and every change is
    // refused in a sentence of its own, so nothing made meanwhile is lost or written over the file.
    void aStoreLoadingOnAWorkerRefusesEveryChangeUntilLoaded_data()
    {
        QTest::addColumn<bool>("messy"); // the file needs a repair, saved once the load ends
        QTest::newRow("clean file") << false;
        QTest::newRow("file that needs a repair") << true;
    }
    void aStoreLoadingOnAWorkerRefusesEveryChangeUntilLoaded()
    {
        QFETCH(bool, messy);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("projects.json"));
        Project stored = sampleProject();
        stored.runs = {sampleRun(stored)};
        if (messy)
            stored.competitors = {QStringLiteral("Zoho"), QStringLiteral(" zoho ")};
        const QByteArray bytes = coding::encode(QList<Project>{stored});
        QVERIFY(writeFile(path, bytes));
        const QString earlier = dir.filePath(QStringLiteral("earlier/projects.json"));
        QVERIFY(writeFile(earlier, coding::encode(QList<Project>{sampleProject(QStringLiteral("Initech"))})));

        // The unfinished promise gates the worker's load; the store cannot finish loading until
        // hold.finish() below.
        QPromise<void> hold;
        hold.start();
        Store store(path, Store::Loading::onWorker, hold.future());
        QSignalSpy loaded(&store, &Store::loaded);
        QSignalSpy revisions(&store, &Store::revisionChanged);
        QSignalSpy changes(&store, &Store::projectsChanged);
        // Lets queued events run, so a load that ended too early would already show in the checks
        // that follow.
        QCoreApplication::processEvents();
        QVERIFY(store.isLoading());
        QVERIFY(store.projects().isEmpty());

        // Every refused operation has to throw exactly this sentence.
        const QString refused = QStringLiteral("Your projects are still loading. Try again in a moment.");
        // One attempt for each way of changing the list; the coroutine ones are awaited so their
        // throw reaches the catch.
        const std::function<void()> attempts[] = {
            [&] { store.add(sampleProject(QStringLiteral("Initech"))); },
            [&] { store.replace(stored); },
            [&] { store.update(stored.id, [](Project &p) { p.name = QStringLiteral("Renamed"); }); },
            [&] { store.record(sampleRun(stored), stored.id); },
            [&] { store.save(); },
            [&] { store.applyRemote(sampleProject(QStringLiteral("Globex"))); },
            [&] { await(store.deleteProject(stored.id)); },
            [&] { await(store.importProjects(earlier)); },
        };
        for (const auto &attempt : attempts) {
            try {
                attempt();
                // Reached only if the attempt returned normally.
                QFAIL("a change was taken while the projects were loading");
            } catch (const AppError &error) {
                QCOMPARE(error.description(), refused);
            }
        }
        QVERIFY(store.projects().isEmpty());
        QCOMPARE(store.revision(), 0);
        QVERIFY(revisions.isEmpty());
        // All eight refused attempts left the file's bytes untouched.
        QCOMPARE(readAll(path), bytes);
        QVERIFY(loaded.isEmpty());

        hold.finish();
        // loaded fires once the gated load ends; wait spins the event loop until then.
        QVERIFY(loaded.wait());
        QCOMPARE(loaded.size(), 1);
        QVERIFY(!store.isLoading());
        QCOMPARE(store.projects().size(), 1);
        QCOMPARE(store.projects().first().id, stored.id);
        // The load's end counts as one change, so whatever was drawn from the empty list is drawn again.
        QCOMPARE(store.revision(), 1);
        QCOMPARE(revisions.size(), 1);
        // projectsChanged also fires once for the load's end.
        QCOMPARE(changes.size(), 1);
        if (messy) {
            QCOMPARE(store.projects().first().competitors, QStringList{QStringLiteral("Zoho")});
            // A repair found by a load on a worker is saved once the load ends.
            QCOMPARE(coding::decodeProjects(readAll(path)), store.projects());
        } else {
            // A clean file is not rewritten.
            QCOMPARE(readAll(path), bytes);
        }
        store.add(sampleProject(QStringLiteral("Initech")));
        // After loading, changes go through and reach the file.
        QCOMPARE(coding::decodeProjects(readAll(path)).size(), 2);
    }

    // A file that does not read is set aside and told once the load on a worker ends, as at start.
    void aFileThatDoesNotLoadOnAWorkerIsKeptAsideAndTold()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("projects.json"));
        // An unfinished JSON array, which cannot decode.
        QVERIFY(writeFile(path, "[{"));
        QPromise<void> hold;
        hold.start();
        Store store(path, Store::Loading::onWorker, hold.future());
        QSignalSpy loaded(&store, &Store::loaded);
        QCoreApplication::processEvents();
        // Nothing is moved or reported while the load is held.
        QVERIFY(asideFiles(dir.path()).isEmpty());
        QVERIFY(store.loadProblem().isEmpty());

        hold.finish();
        QVERIFY(loaded.wait());
        const QStringList aside = asideFiles(dir.path());
        QCOMPARE(aside.size(), 1);
        // The aside file holds the original bytes exactly.
        QCOMPARE(readAll(dir.filePath(aside.first())), QByteArray("[{"));
        QVERIFY2(store.loadProblem().startsWith(QStringLiteral("Your projects file couldn't be read")),
                 qPrintable(store.loadProblem()));
        QVERIFY(store.projects().isEmpty());
    }

    // A load that fails on its way ends all the same: a file there is kept aside and the user told
    // why; without one, the user hears the failure and the projects save as ever.
    void aLoadOnAWorkerThatFailsEndsAndTellsWhy_data()
    {
        QTest::addColumn<bool>("fileThere");
        QTest::newRow("a projects file") << true;
        QTest::newRow("no projects file yet") << false;
    }
    void aLoadOnAWorkerThatFailsEndsAndTellsWhy()
    {
        QFETCH(bool, fileThere);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("projects.json"));
        const QByteArray bytes = coding::encode(QList<Project>{sampleProject()});
        if (fileThere)
            QVERIFY(writeFile(path, bytes));
        QPromise<void> hold;
        hold.start();
        Store store(path, Store::Loading::onWorker, hold.future());
        QSignalSpy loaded(&store, &Store::loaded);

        // The load's future fails with this exception; the store turns its text into the load
        // problem.
        hold.setException(std::make_exception_ptr(std::runtime_error("the disk went away")));
        hold.finish();
        QVERIFY(loaded.wait());
        QVERIFY(!store.isLoading());
        QVERIFY(store.projects().isEmpty());
        const QStringList aside = asideFiles(dir.path());
        // With a file present, it is set aside because it could not be read, and the message ends
        // with the exception's text.
        if (fileThere) {
            QCOMPARE(aside.size(), 1);
            QCOMPARE(readAll(dir.filePath(aside.first())), bytes);
            QVERIFY2(store.loadProblem().startsWith(QStringLiteral("Your projects file couldn't be read")),
                     qPrintable(store.loadProblem()));
            QVERIFY2(store.loadProblem().endsWith(QStringLiteral("the disk went away")),
                     qPrintable(store.loadProblem()));
        } else {
            QVERIFY(aside.isEmpty());
            // With nothing to set aside, the problem is the exception's text alone.
            QCOMPARE(store.loadProblem(), QStringLiteral("the disk went away"));
        }
        store.add(sampleProject(QStringLiteral("Initech")));
        // The store still saves: one project, in a fresh file, with nothing from a file set aside
        // merged back.
        QCOMPARE(coding::decodeProjects(readAll(path)).size(), 1);
    }

    void secondDamagedFileInOneSecondGetsItsOwnName()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("projects.json"));
        QVERIFY(writeFile(path, "first"));
        // Both stores load in the same mock second, so the second aside name gains a -2 suffix
        // instead of taking the first one's name.
        Store first(path);
        QVERIFY(writeFile(path, "second"));
        Store second(path);
        const QStringList aside = asideFiles(dir.path());
        QCOMPARE(aside.size(), 2);
        QCOMPARE(readAll(dir.filePath(QStringLiteral("projects.json.unreadable-20261001T090000Z"))), QByteArray("first"));
        QCOMPARE(readAll(dir.filePath(QStringLiteral("projects.json.unreadable-20261001T090000Z-2"))), QByteArray("second"));
    }

    void aStoreThatLeavesAnUnreadableFileInPlaceNeverSavesOverIt()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("projects.json"));
        QVERIFY(writeFile(path, "hello"));

        // leaveInPlace: the unreadable file stays at its path, and this store refuses to save.
        Store store(path, Store::Unreadable::leaveInPlace);
        QVERIFY(store.projects().isEmpty());
        QVERIFY2(store.loadProblem().startsWith(
                     QStringLiteral("Your projects file %1 couldn't be read and was left as it is. The data is not valid JSON (")
                         .arg(path)),
                 qPrintable(store.loadProblem()));
        QVERIFY(asideFiles(dir.path()).isEmpty());
        HookLog log;
        log.follow(store);
        // The add throws, and nothing is announced or written; the bytes stay as they were.
        QVERIFY_THROWS_EXCEPTION(AppError, store.add(sampleProject()));
        QVERIFY(log.calls.isEmpty());
        QCOMPARE(readAll(path), QByteArray("hello"));
        QVERIFY(asideFiles(dir.path()).isEmpty());

        // The app's store sets it aside as ever.
        Store app(path);
        QCOMPARE(asideFiles(dir.path()), QStringList{QStringLiteral("projects.json.unreadable-20261001T090000Z")});
        QVERIFY2(app.loadProblem().contains(QStringLiteral("kept that file as ")), qPrintable(app.loadProblem()));
    }

    void aStoreThatLeavesAnUnreadableFileInPlaceLoadsAReadableOne()
    {
        ScratchStore scratch;
        // A second store on the same readable file loads it and saves normally, despite
        // leaveInPlace.
        Store store(scratch.path, Store::Unreadable::leaveInPlace);
        QCOMPARE(store.projects().size(), 1);
        QVERIFY(store.loadProblem().isEmpty());
        store.add(sampleProject(QStringLiteral("Initech")));
        QCOMPARE(coding::decodeProjects(readAll(scratch.path)).size(), 2);
    }

    void unreadableFileThatCannotBeMovedIsNotSavedOver()
    {
        // A file of the kernel's own: it reads, does not decode and cannot be renamed.
        const QString path = QStringLiteral("/proc/version");
        if (!QFile::exists(path))
            QSKIP("needs /proc");
        const QByteArray before = readAll(path);
        // The store cannot rename this file aside, so it keeps the file and refuses every save
        // over it.
        Store store(path);
        QVERIFY(store.projects().isEmpty());
        QVERIFY2(store.loadProblem().contains(QStringLiteral("won't save over it")), qPrintable(store.loadProblem()));
        QVERIFY2(store.loadProblem().contains(QStringLiteral("The data is not valid JSON (")), qPrintable(store.loadProblem()));
        HookLog log;
        log.follow(store);
        QVERIFY_THROWS_EXCEPTION(AppError, store.add(sampleProject()));
        // The refused add still stays in memory and counts one revision; only the write was
        // refused.
        QCOMPARE(store.projects().size(), 1);
        QCOMPARE(store.revision(), 1);
        QVERIFY(log.calls.isEmpty());
        QCOMPARE(readAll(path), before);
    }

    // A file that would hold the reader for ever, or be read without end, is
    // set aside unread, and stays aside as it was.
    void whatIsNoRegularFileOrPastTheBoundIsSetAsideUnread_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        const QString irregular = QStringLiteral("It isn't a regular file, so it wasn't read.");
        QTest::newRow("named pipe") << QStringLiteral("pipe") << irregular;
        QTest::newRow("link to an endless device") << QStringLiteral("zero") << irregular;
        QTest::newRow("past 1 GiB") << QStringLiteral("huge")
                                    << QStringLiteral("It is larger than 1 GiB, more than any projects file holds, "
                                                      "so it wasn't read.");
    }
    void whatIsNoRegularFileOrPastTheBoundIsSetAsideUnread()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("projects.json"));
        const QByteArray native = QFile::encodeName(path);
        // 1 GiB plus one byte, 1073741825: the smallest size past the bound.
        const qint64 huge = (qint64(1) << 30) + 1;
        if (kind == QLatin1String("pipe")) {
            // Makes the path a named pipe, readable only once a writer opens it.
            QCOMPARE(::mkfifo(native.constData(), 0600), 0);
        } else if (kind == QLatin1String("zero")) {
            if (!QFileInfo::exists(QStringLiteral("/dev/zero")))
                QSKIP("needs /dev/zero");
            // The path is a symlink; following it leads to a character device, not a regular file.
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
        } else {
            // Sparse: it takes no room on the disk.
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // resize sets the size without writing data, so the file passes the bound quickly.
            QVERIFY(file.resize(huge));
        }

        Store store(path);
        QVERIFY(store.projects().isEmpty());
        // QDir::System is needed to list a pipe or a link to a device.
        const QStringList aside = QDir(dir.path()).entryList({QStringLiteral("projects.json.unreadable-*")},
                                                             QDir::Files | QDir::System);
        QCOMPARE(aside.size(), 1);
        const QString asidePath = dir.filePath(aside.first());
        QVERIFY2(store.loadProblem().contains(asidePath), qPrintable(store.loadProblem()));
        // Only the end is compared, because the message opens with the aside path.
        QVERIFY2(store.loadProblem().endsWith(reason), qPrintable(store.loadProblem()));

        // The next save writes a projects file of its own and leaves the one set aside as it was.
        store.add(sampleProject());
        QCOMPARE(coding::decodeProjects(readAll(path)).size(), 1);
        const QFileInfo kept(asidePath);
        if (kind == QLatin1String("pipe")) {
            struct stat st {};
            // lstat does not follow links, so it sees the moved node itself, which is still a
            // pipe.
            QCOMPARE(::lstat(QFile::encodeName(asidePath).constData(), &st), 0);
            QVERIFY(S_ISFIFO(st.st_mode));
        } else if (kind == QLatin1String("zero")) {
            // The link was renamed, not copied: it still points at the device.
            QCOMPARE(kept.symLinkTarget(), QStringLiteral("/dev/zero"));
        } else {
            // The sparse file keeps its full size.
            QCOMPARE(kept.size(), huge);
        }
        // A fresh store on the path reads the new file; it does not look at the one set aside
        // again.
        QCOMPARE(Store(path).projects().size(), 1);
    }

    void addStampsEditedAtAndAnnounces()
    {
        QTemporaryDir dir;
        Store store(dir.filePath(QStringLiteral("projects.json")));
        HookLog log;
        log.follow(store);
        QSignalSpy changes(&store, &Store::projectsChanged);
        Project p = sampleProject();
        // 700 ms in the creation time, which the store is expected to drop.
        p.createdAt = QDateTime(QDate(2026, 9, 1), QTime(8, 0, 0, 700), Qt::UTC);
        QVERIFY(!p.editedAt);

        const Project stored = store.add(p);
        // The clock's start in whole seconds: add stamps editedAt without the 250 ms.
        const QDateTime wholeNow(QDate(2026, 10, 1), QTime(9, 0), Qt::UTC);
        QCOMPARE(stored.editedAt, std::optional<QDateTime>(wholeNow));
        QCOMPARE(stored.createdAt, QDateTime(QDate(2026, 9, 1), QTime(8, 0), Qt::UTC));
        QCOMPARE(store.projects(), QList<Project>{stored});
        QCOMPARE(store.revision(), 1);
        QCOMPARE(changes.size(), 1);
        // One announcement, naming the added id as changed and none as deleted.
        QCOMPARE(log.calls.size(), 1);
        QCOMPARE(log.calls.first().first, QSet<QUuid>{p.id});
        QVERIFY(log.calls.first().second.isEmpty());
        QCOMPARE(store.project(p.id), std::optional<Project>(stored));
        // project() takes an optional id; no id and unknown ids both give nothing.
        QVERIFY(!store.project(std::nullopt));
        QVERIFY(!store.project(QUuid::createUuid()));
    }

    void whatTheStoreSetsComparesEqualAfterTheFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("projects.json"));
        Clock::setInstance(nullptr); // the real clock, with its fractions of a second
        Store store(path);
        const Project added = store.add(sampleProject());
        Run run = sampleRun(added);
        // A time with sub-second digits; comparing after a reread shows no field keeps a precision
        // the file cannot hold.
        run.at = Clock::now();
        store.record(run, added.id);
        store.update(added.id, [](Project &p) { p.country = QStringLiteral("DE"); });
        // Back to the mock clock before the reread, so later steps and tests see mock time again.
        Clock::setInstance(&m_clock);
        Store reread(path);
        // The list in memory has to equal what a new store reads from the file.
        QCOMPARE(reread.projects(), store.projects());
    }

    void replaceAndUpdateSetEditedAtAsTold()
    {
        ScratchStore s;
        // Structured binding over std::tie gives reference names for the scratch store's members.
        auto &&[store, added, log] = std::tie(s.store, s.added, s.log);
        // One minute later, so a new stamp differs from the add's.
        m_clock.advance(60);
        const std::optional<QDateTime> later = Clock::nowWholeSeconds();

        Project edited = added;
        edited.name = QStringLiteral("Renamed");
        // A cleared editedAt does not survive replace: the store stamps the current time.
        edited.editedAt = std::nullopt;
        store.replace(edited);
        QCOMPARE(store.projects().first().name, QStringLiteral("Renamed"));
        QCOMPARE(store.projects().first().editedAt, later);

        m_clock.advance(60);
        // The third argument, false, leaves editedAt alone, as the unchanged stamp below shows.
        store.update(added.id, [](Project &p) { p.runs.append(sampleRun(p)); }, false);
        QCOMPARE(store.projects().first().runs.size(), 1);
        QCOMPARE(store.projects().first().editedAt, later);

        store.update(added.id, [](Project &p) { p.competitors.append(QStringLiteral("Initech")); });
        QCOMPARE(store.projects().first().editedAt, std::optional<QDateTime>(Clock::nowWholeSeconds()));
        // Three announcements: replace and both updates each named the project.
        QCOMPARE(log.calls.size(), 3);
        QCOMPARE(log.calls.last().first, QSet<QUuid>{added.id});

        // Unknown ids: nothing runs, nothing is saved.
        const qint64 revision = store.revision();
        bool ran = false;
        store.update(QUuid::createUuid(), [&](Project &) { ran = true; });
        Project stranger = sampleProject();
        store.replace(stranger);
        QVERIFY(!ran);
        QCOMPARE(store.revision(), revision);
        QCOMPARE(store.projects().size(), 1);
    }

    void deleteOfAnUnknownIdStillSavesAndAnnounces()
    {
        ScratchStore s;
        auto &&[store, kept, log] = std::tie(s.store, s.added, s.log);
        QSignalSpy changes(&store, &Store::projectsChanged);
        const QUuid unknown = QUuid::createUuid();
        await(store.deleteProject(unknown));
        // Revision 2: the scratch add was 1, and the deletion of an unknown id still saved.
        QCOMPARE(store.revision(), 2);
        // Nothing was removed, so projectsChanged stays silent, yet the save is announced with the
        // unknown id among the deleted.
        QCOMPARE(changes.size(), 0);
        QCOMPARE(log.calls.size(), 1);
        QVERIFY(log.calls.first().first.isEmpty());
        QCOMPARE(log.calls.first().second, QSet<QUuid>{unknown});

        await(store.deleteProject(kept.id));
        QVERIFY(store.projects().isEmpty());
        QCOMPARE(changes.size(), 1);
        QCOMPARE(log.calls.last().second, QSet<QUuid>{kept.id});
    }

    // A file can hold an id twice (an older import, a hand edit): a deletion takes every copy,
    // and one whose write fails puts them all back where they were.
    void aDeletionTakesEveryCopyOrPutsThemBackInPlace_data() { saveModes(); }
    void aDeletionTakesEveryCopyOrPutsThemBackInPlace()
    {
        QFETCH(bool, background);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("projects.json"));
        const Project acme = sampleProject();
        // Same id, different name: the file holds the project twice.
        Project twin = acme;
        twin.name = QStringLiteral("Second copy");
        const QList<Project> file{acme, sampleProject(QStringLiteral("Initech")), twin, sampleProject(QStringLiteral("Hooli"))};
        QVERIFY(writeFile(path, coding::encode(file)));
        Store store(path);
        // Loading keeps both copies as they are.
        QCOMPARE(store.projects(), file);
        store.setSavingInBackground(background);
        QSignalSpy removed(&store, &Store::projectsRemoved);

        // Writes to the path fail until the path is cleared below.
        blockWrites(path);
        try {
            await(store.deleteProject(acme.id));
            QFAIL("the deletion did not throw");
        } catch (const AppError &error) {
            QVERIFY2(error.description().startsWith(QStringLiteral("Couldn't save your projects (")),
                     qPrintable(error.description()));
        }
        // The failed deletion put both copies back at their original places, 0 and 2, and
        // announced no removal.
        QCOMPARE(store.projects(), file);
        QCOMPARE(removed.size(), 0);

        // Clearing what blockWrites left at the path lets the retry's write through.
        QVERIFY(QDir(path).removeRecursively());
        await(store.deleteProject(acme.id));
        // Both copies are gone, and the other two projects remain in order.
        QCOMPARE(store.projects(), (QList<Project>{file.at(1), file.at(3)}));
        QCOMPARE(coding::decodeProjects(readAll(path)), store.projects());
        QCOMPARE(removed.size(), 1);
    }

    // Whoever made a save can await its own write: it ends once that save is in the file, or
    // throws the store's sentence, whether the store writes at once or in the background.
    void eachSaveTellsTheOutcomeOfItsOwnWrite_data()
    {
        QTest::addColumn<bool>("background");
        QTest::addColumn<bool>("blocked");
        QTest::newRow("written before save() returns") << false << false;
        QTest::newRow("refused before save() returns") << false << true;
        QTest::newRow("written by the writer thread") << true << false;
        QTest::newRow("refused on the writer thread") << true << true;
    }
    void eachSaveTellsTheOutcomeOfItsOwnWrite()
    {
        QFETCH(bool, background);
        QFETCH(bool, blocked);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("projects.json"));
        Store store(path);
        store.setSavingInBackground(background);
        if (blocked)
            blockWrites(path);
        QList<QFuture<void>> writes;
        // Four saves; in synchronous mode a blocked write throws from add itself, so a throw is
        // allowed only in that mode.
        for (int i = 0; i < 4; ++i) {
            try {
                store.add(sampleProject(QStringLiteral("Brand %1").arg(i)));
            } catch (const AppError &) {
                QVERIFY(!background);
            }
            // lastWrite is taken even after a throw, so each save's outcome can be awaited.
            writes.append(store.lastWrite());
        }
        // Handed to the writer, none has ended before the event loop runs.
        if (background)
            QVERIFY(!writes.last().isFinished());
        for (const QFuture<void> &write : std::as_const(writes)) {
            const testing::Outcome<void> ended = testing::outcome(written(write));
            // When blocked, every save's future fails with the store's sentence; otherwise each
            // ends without an error.
            if (blocked)
                QVERIFY2(ended.description().startsWith(QStringLiteral("Couldn't save your projects (")),
                         qPrintable(ended.description()));
            else
                QCOMPARE(ended.description(), QString());
        }
        if (!blocked)
            QCOMPARE(coding::decodeProjects(readAll(path)), store.projects());
    }

    // The app's deletions and imports hand their writes to the writer and await them; the file
    // is read on a worker. Neither holds the caller's thread meanwhile.
    void aDeletionAndAnImportAwaitTheirWritesWithoutHoldingTheThread()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("projects.json"));
        Store store(path);
        const Project acme = store.add(sampleProject());
        const Project initech = store.add(sampleProject(QStringLiteral("Initech")));
        store.setSavingInBackground(true);
        HookLog log;
        log.follow(store);

        // Starting the deletion takes the project out at once and hands the write to the writer;
        // the task ends only after that write.
        QCoro::Task<> deletion = store.deleteProject(acme.id);
        QVERIFY(!deletion.isReady());
        QVERIFY(store.isWriting());
        QCOMPARE(store.projects(), QList<Project>{initech});
        await(std::move(deletion));
        // Exactly one announcement: nothing changed, and the deleted project is named.
        QCOMPARE(log.calls, (QList<QPair<QSet<QUuid>, QSet<QUuid>>>{{{}, {acme.id}}}));
        QCOMPARE(coding::decodeProjects(readAll(path)), QList<Project>{initech});

        // The file is read on the worker pool, held busy here: the import waits for it, this
        // thread does not, even with a store that writes at once.
        const QString earlier = dir.filePath(QStringLiteral("earlier/projects.json"));
        QVERIFY(writeFile(earlier, coding::encode(QList<Project>{acme})));
        // A second store that writes at once, to show that the import's read does not hold the
        // thread even there.
        Store plain(dir.filePath(QStringLiteral("plain/projects.json")));
        for (Store *importer : {&store, &plain}) {
            const QList<Project> before = importer->projects();
            // HeldPool keeps the worker pool busy, so the import's read cannot start until
            // release.
            HeldPool pool;
            QCoro::Task<int> importing = importer->importProjects(earlier);
            // The import is suspended, and the list is unchanged, while the read waits.
            QVERIFY(!importing.isReady());
            QCOMPARE(importer->projects(), before);
            pool.release();
            // One project imported, appended after what was already there.
            QCOMPARE(await(std::move(importing)), 1);
            QCOMPARE(importer->projects(), before + QList<Project>{acme});
            QCOMPARE(coding::decodeProjects(readAll(importer->fileURL())), importer->projects());
        }
    }

    // A deletion or import started while another one awaits its write waits for it to end, so
    // each takes back only what it changed, from the list as it left it.
    void importsAndDeletionsTakeTurns()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("projects.json"));
        Store store(path);
        for (const char *brand : {"Acme", "Initech", "Hooli"})
            store.add(sampleProject(QString::fromLatin1(brand)));
        const QList<Project> before = store.projects();
        const QString earlier = dir.filePath(QStringLiteral("earlier/projects.json"));
        QVERIFY(writeFile(earlier, coding::encode(QList<Project>{sampleProject(QStringLiteral("Umbrella"))})));
        store.setSavingInBackground(true);
        // All three operations below will fail to write.
        blockWrites(path);

        QCoro::Task<> first = store.deleteProject(before.at(0).id);
        QCoro::Task<int> importing = store.importProjects(earlier);
        QCoro::Task<> second = store.deleteProject(before.at(1).id);
        // Only the first has begun.
        QCOMPARE(testing::ids(store.projects()), testing::ids(before.mid(1)));
        // 27 is the length of "Couldn't save your projects", the opening every failure shares;
        // awaiting the last one in line lets the earlier ones end too.
        QCOMPARE(testing::outcome(std::move(second)).description().left(27), QStringLiteral("Couldn't save your projects"));
        QCOMPARE(testing::outcome(std::move(importing)).description().left(27), QStringLiteral("Couldn't save your projects"));
        QVERIFY(first.isReady());
        QCOMPARE(testing::outcome(std::move(first)).description().left(27), QStringLiteral("Couldn't save your projects"));
        // Every refused change was taken back, which leaves the original three projects.
        QCOMPARE(store.projects(), before);

        // With writes working again, each is written in turn.
        QVERIFY(QDir(path).removeRecursively());
        // The same three operations in the same order, now with writes succeeding.
        first = store.deleteProject(before.at(0).id);
        importing = store.importProjects(earlier);
        second = store.deleteProject(before.at(1).id);
        // Awaiting the last one in line is enough: the import queued before it has ended as well.
        await(std::move(second));
        QVERIFY(importing.isReady());
        QCOMPARE(await(std::move(importing)), 1);
        QCOMPARE(store.projects().size(), 2);
        // Of the original three, only the third remains, followed by the imported project.
        QCOMPARE(store.projects().first(), before.at(2));
        QCOMPARE(store.projects().last().brand, QStringLiteral("Umbrella"));
        QCOMPARE(coding::decodeProjects(readAll(path)), store.projects());
    }

    void recordLeavesEditedAtAndRefusesAGoneProject()
    {
        ScratchStore s;
        auto &&[store, added, log] = std::tie(s.store, s.added, s.log);
        // An hour later, so a stamp made now would show.
        m_clock.advance(3600);

        const Run run = sampleRun(added);
        store.record(run, added.id);
        const Project &p = store.projects().first();
        // Recording a run leaves editedAt as the add set it.
        QCOMPARE(p.editedAt, added.editedAt);
        QCOMPARE(p.runs.size(), 1);
        QCOMPARE(p.runs.first().id, run.id);
        // The run's 900 ms was dropped when it was recorded.
        QCOMPARE(p.runs.first().at, QDateTime(QDate(2026, 9, 30), QTime(7, 0), Qt::UTC));
        QCOMPARE(log.calls.size(), 1);
        QCOMPARE(log.calls.first().first, QSet<QUuid>{added.id});

        const qint64 revision = store.revision();
        try {
            store.record(run, QUuid::createUuid());
            QFAIL("recording into a gone project did not throw");
        } catch (const AppError &error) {
            // A missing project gives this sentence, and neither the revision nor the
            // announcements change.
            QCOMPARE(error.description(), QStringLiteral("That project no longer exists."));
        }
        QCOMPARE(store.revision(), revision);
        QCOMPARE(log.calls.size(), 1);
    }

    void failedWriteKeepsTheChangeAndAnnouncesNothing()
    {
        QTemporaryDir dir;
        // The projects file's folder cannot be made: a plain file stands in its place.
        QVERIFY(writeFile(dir.filePath(QStringLiteral("blocker")), "x"));
        // The store's folder would sit under a plain file, so it cannot be made.
        Store store(dir.filePath(QStringLiteral("blocker/projects.json")));
        HookLog log;
        log.follow(store);
        QVERIFY_THROWS_EXCEPTION(AppError, store.add(sampleProject()));
        // The add failed to write, yet the project stays in memory at revision 1, with no
        // announcement.
        QCOMPARE(store.revision(), 1);
        QCOMPARE(store.projects().size(), 1);
        QVERIFY(log.calls.isEmpty());

        // The file itself cannot be replaced: a folder took its place after loading.
        Store blocked(dir.filePath(QStringLiteral("taken/projects.json")));
        // The folder is made where the file goes after the store has loaded, so the write meets
        // it, not the load.
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("taken/projects.json")));
        log.follow(blocked);
        try {
            blocked.add(sampleProject());
            QFAIL("the write did not throw");
        } catch (const AppError &error) {
            // Only the opening shared by the store's write failures is compared.
            QVERIFY(error.description().startsWith(QStringLiteral("Couldn't ")));
        }
        QCOMPARE(blocked.projects().size(), 1);
        QVERIFY(log.calls.isEmpty());
    }

    // Changes asked for, the store's own readings, and writes refused or let through, one after
    // another: a change whose own write fails is taken back, whatever else was saved around it,
    // and no later save writes it. Steps: "block" and "unblock" the file; "settle" (every write
    // told); per brand (a, b): "country" and "samples" (edits), "run" (a check's run recorded),
    // "reading" (the store's own reading of a stored answer).
    void aRefusedChangeIsTakenBackAndNeverWrittenLater_data()
    {
        QTest::addColumn<bool>("background");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("kept"); // the changes in memory and in the file at the end
        // Each row gives a name, the steps in order and the changes expected to last; every row
        // runs in both save modes, which makes fourteen rows.
        const QList<std::tuple<const char *, QStringList, QStringList>> rows{
            {"edits of two brands refused", {"block", "country a", "samples a", "country b"}, {}},
            {"the second of two edits refused", {"country a", "settle", "block", "samples a"}, {"country a"}},
            {"an edit refused, a later reading kept", {"block", "country a", "reading a"}, {"reading a"}},
            {"an edit refused beside a run refused", {"block", "country a", "run a"}, {}},
            {"a run refused", {"block", "run a"}, {}},
            {"a run written, then an edit refused", {"run a", "settle", "block", "country a"}, {"run a"}},
            {"an edit refused, then another written",
             {"block", "country a", "settle", "unblock", "country b"},
             {"country b"}},
        };
        for (const auto &[name, steps, kept] : rows) {
            for (const bool background : {false, true}) {
                QTest::addRow("%s, %s", name, background ? "by the writer thread" : "before save() returns")
                    << background << steps << kept;
            }
        }
    }
    void aRefusedChangeIsTakenBackAndNeverWrittenLater()
    {
        QFETCH(bool, background);
        QFETCH(QStringList, steps);
        QFETCH(QStringList, kept);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("projects.json"));
        Store store(path);
        QList<Project> brands;
        // Two brands, each with one run, so a recorded run makes two.
        for (const QString &brand : {QStringLiteral("Acme"), QStringLiteral("Initech")}) {
            Project p = sampleProject(brand);
            p.runs = {sampleRun(p)};
            // In whole seconds, as the file keeps them.
            p.runs.first().at = QDateTime(QDate(2026, 9, 30), QTime(7, 0), Qt::UTC);
            brands.append(store.add(p));
        }
        store.setSavingInBackground(background);
        // The file's bytes before any step, put back when unblocking.
        const QByteArray file = readAll(path);
        // Acts only when the path is a folder: it removes it and restores the saved bytes, so an
        // unblock with nothing blocked does nothing.
        const auto unblock = [&] {
            if (QFileInfo(path).isDir()) {
                QVERIFY(QDir(path).removeRecursively());
                QVERIFY(writeFile(path, file));
            }
        };
        for (const QString &step : std::as_const(steps)) {
            // The first word names the step; a trailing b picks the second brand, and anything
            // else picks the first.
            const QString what = step.section(u' ', 0, 0);
            const QUuid id = brands.at(step.endsWith(u'b') ? 1 : 0).id;
            try {
                // The reading step updates without a stamp and with Refused::keep, so its refusal
                // leaves it in memory.
                if (what == QLatin1String("block"))
                    blockWrites(path);
                else if (what == QLatin1String("unblock"))
                    unblock();
                else if (what == QLatin1String("settle"))
                    store.waitForSaves();
                else if (what == QLatin1String("country"))
                    store.update(id, [](Project &p) { p.country = QStringLiteral("DE"); });
                else if (what == QLatin1String("samples"))
                    store.update(id, [](Project &p) { p.samples = 3; });
                else if (what == QLatin1String("run"))
                    store.record(sampleRun(brands.first(), QStringLiteral("Acme again.")), id);
                else if (what == QLatin1String("reading"))
                    store.update(
                        id, [](Project &p) { p.runs.first().answers.first().sentiment = QStringLiteral("positive"); },
                        false, Store::Refused::keep);
            } catch (const AppError &) {
                // Only synchronous saves throw, and only while the path is blocked; background
                // failures come later.
                QVERIFY(!background && QFileInfo(path).isDir());
            }
        }
        // Lets every pending write end, including any write that takes refused changes back,
        // before unblocking.
        store.waitForSaves();
        unblock();
        // A later save of anything writes the list as memory holds it.
        store.save();
        store.waitForSaves();
        const QList<Project> inFile = coding::decodeProjects(readAll(path));
        // File and memory agree, so no refused change lingers in memory either.
        QCOMPARE(inFile, store.projects());
        for (const Project &p : inFile) {
            const QString brand = p.id == brands.first().id ? QStringLiteral(" a") : QStringLiteral(" b");
            // Each change has to be present exactly when the row's kept list names it for this
            // brand.
            const auto holds = [&](const char *change, bool made) {
                QVERIFY2(made == kept.contains(QLatin1String(change) + brand),
                         qPrintable(QLatin1String(change) + brand + (made ? " is held" : " is missing")));
            };
            holds("country", p.country.has_value());
            holds("samples", p.samples.has_value());
            // Two runs mean the recorded run lasted.
            holds("run", p.runs.size() == 2);
            holds("reading", p.runs.first().answers.first().sentiment.has_value());
        }
    }

    // A slow write refused at its end, while a later change of the same brand waits: each refused
    // change is taken back alone, the later one's taking back puts back nothing the first had
    // made, and a later write that succeeds is followed by one without what was refused.
    void aChangeRefusedWhileALaterOneWaitsIsTakenBackAlone_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<bool>("secondWritten");
        QTest::addColumn<QStringList>("prompts"); // at the end, in memory and in the file
        QTest::addColumn<QString>("country");
        // The three prompts the project starts with in this test.
        const QStringList stored{"best crm", "cheap crm", "crm for two"};
        QTest::newRow("two prompts added, both refused") << "add a" << "add b" << false << stored << QString();
        // Removing and then adding, both refused, has to restore the removed prompt without the
        // added one.
        QTest::newRow("a prompt removed, then one added, both refused")
            << "remove first" << "add b" << false << stored << QString();
        QTest::newRow("a field set twice, both refused") << "country DE" << "country FR" << false << stored << QString();
        QTest::newRow("a prompt added and refused, the next written")
            << "add a" << "add b" << true << (stored + QStringList{"b"}) << QString();
        // When the second setting is written it wins, and the first value must not come back.
        QTest::newRow("a field set and refused, then set again and written")
            << "country DE" << "country FR" << true << stored << "FR";
    }
    void aChangeRefusedWhileALaterOneWaitsIsTakenBackAlone()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(bool, secondWritten);
        QFETCH(QStringList, prompts);
        QFETCH(QString, country);
        // The projects file is a link, which each write follows as it starts: pointed elsewhere
        // while the first write is under way, it lets the second through where the first fails.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("projects.json"));
        // Two folders the link can point to: refusing will be blocked, while taking stays
        // writable.
        const QString refusing = dir.filePath(QStringLiteral("refusing/projects.json"));
        const QString taking = dir.filePath(QStringLiteral("taking/projects.json"));
        QVERIFY(QDir().mkpath(QFileInfo(refusing).absolutePath()));
        QVERIFY(QDir().mkpath(QFileInfo(taking).absolutePath()));
        // The projects path is a symlink into refusing.
        QVERIFY(QFile::link(refusing, path));
        Store store(path);
        Project p = sampleProject();
        p.prompts.append({testing::prompt(QStringLiteral("cheap crm")), testing::prompt(QStringLiteral("crm for two"))});
        const Project stored = store.add(p);
        store.setSavingInBackground(true);
        const auto change = [&](const QString &what) {
            // Each change comes a minute later, so each stamps editedAt anew.
            m_clock.advance(60);
            store.update(stored.id, [what](Project &project) {
                if (what.startsWith(QLatin1String("add ")))
                    project.prompts.append(testing::prompt(what.mid(4)));
                else if (what == QLatin1String("remove first"))
                    project.prompts.removeFirst();
                else
                    project.country = what.mid(8);
            });
        };

        // Writes under this folder are held until release, so the first write can be caught while
        // it is under way.
        HeldWrites::hold(dir.path());
        // Releases held writes even if a check returns early, so later steps are not stalled.
        const auto released = qScopeGuard([] { HeldWrites::release(); });
        change(first);
        // Waits until one write is held, meaning the first change's write has started.
        QVERIFY(HeldWrites::waitForWrites(1));
        // The write under way can no longer take the file's place; the next can, or not.
        blockWrites(refusing);
        if (secondWritten) {
            // Repointing the link sends the second write to the writable folder.
            QVERIFY(QFile::remove(path));
            QVERIFY(QFile::link(taking, path));
        }
        change(second);
        HeldWrites::release();
        // Waits for both changes' writes to end.
        store.waitForSaves();
        // And what the taking back wrote.
        store.waitForSaves();

        const Project now = *store.project(stored.id);
        QStringList texts;
        for (const Prompt &prompt : now.prompts)
            texts.append(prompt.text);
        QCOMPARE(texts, prompts);
        QCOMPARE(now.country.value_or(QString()), country);
        // With both refused, the project is back exactly as added, editedAt included.
        if (!secondWritten)
            QCOMPARE(now, stored);
        // What was written after the refusal holds nothing refused.
        if (secondWritten)
            QCOMPARE(coding::decodeProjects(readAll(path)), store.projects());
        else
            QVERIFY(QDir(refusing).removeRecursively());
        // Nor does any later save.
        store.save();
        store.waitForSaves();
        // Memory and file match after a plain save with writes working.
        QCOMPARE(coding::decodeProjects(readAll(path)), store.projects());
    }

    // The disk takes part of the file and then refuses: the sentence gives the
    // system's reason, as a disk full from the start does. A limit on file
    // size cuts the write short as a filling disk would.
    void aSaveCutShortGivesTheSystemsReason()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("projects.json"));
        Store store(path);
        store.add(sampleProject());
        const QByteArray before = readAll(path);
        Project large = sampleProject(QStringLiteral("Initech"));
        // 3 << 20 = 3145728 characters, well over the limit set below.
        large.runs = {sampleRun(large, QString(3 << 20, u'x'))};

        // 3 << 19 = 1572864 bytes, so the write gets partway and then fails; only the soft limit
        // is set, and the hard limit stays unlimited.
        const rlimit limit{rlim_t(3 << 19), RLIM_INFINITY};
        rlimit earlier {};
        QCOMPARE(::getrlimit(RLIMIT_FSIZE, &earlier), 0);
        // Going past the size limit raises SIGXFSZ, which kills the process by default; with it
        // ignored, the write returns EFBIG instead.
        const auto handler = std::signal(SIGXFSZ, SIG_IGN);
        QCOMPARE(::setrlimit(RLIMIT_FSIZE, &limit), 0);
        QString message;
        try {
            store.add(large);
        } catch (const AppError &error) {
            message = error.description();
        }
        ::setrlimit(RLIMIT_FSIZE, &earlier);
        std::signal(SIGXFSZ, handler);

        // The system's text for EFBIG appears in the sentence.
        QCOMPARE(message, QStringLiteral("Couldn't save your projects (File too large)."));
        // The old file is intact, and no temporary file, hidden or not, is left behind.
        QCOMPARE(readAll(path), before);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("projects.json")});
    }

    void aSaveSyncsItsFolderAfterTheRename()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("projects.json"));
        Store store(path);
        // Drops the syncs logged by earlier tests and by opening the store.
        folderSyncs.clear();
        store.add(sampleProject());
        struct stat st {};
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &st), 0);
        const std::lock_guard lock(folderSyncsLock);
        // One folder sync for the one save.
        QCOMPARE(folderSyncs.size(), 1);
        // Compared with the canonical path, because readlink gives the path resolved.
        QCOMPARE(folderSyncs.first().folder, QFileInfo(dir.path()).canonicalFilePath());
        // The folder was synced when it already named the new file.
        QCOMPARE(folderSyncs.first().fileInode, quint64(st.st_ino));
    }

    // The app's store hands its saves to the writer thread: each operation
    // returns before the file is written, and the announcements come after,
    // on the store's own thread, in the order of the operations.
    void backgroundSavesAnnounceInOrderOnTheStoresThread()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("projects.json"));
        Store store(path);
        store.setSavingInBackground(true);
        HookLog log;
        log.follow(store);
        QList<Qt::HANDLE> threads;
        // Records the thread each announcement arrives on.
        QObject::connect(&store, &Store::saved, &log.receiver, [&] { threads.append(QThread::currentThreadId()); });

        const Project added = store.add(sampleProject());
        store.record(sampleRun(added), added.id);
        // Both changes are in memory before any write has ended.
        QCOMPARE(store.revision(), 2);
        // Nothing is told before the event loop or a wait delivers it.
        QVERIFY(log.calls.isEmpty());
        // A deletion awaits its own write, so a failure can keep the project: the saves
        // before it are told first.
        await(store.deleteProject(QUuid::createUuid()));
        // Awaiting the deletion delivered the two earlier announcements before its own.
        QCOMPARE(log.calls.size(), 3);
        QVERIFY(!store.isWriting());
        QCOMPARE(coding::decodeProjects(readAll(path)), store.projects());
        QCOMPARE(log.calls.size(), 3);
        QCOMPARE(log.calls.at(0).first, QSet<QUuid>{added.id});
        QCOMPARE(log.calls.at(1).first, QSet<QUuid>{added.id});
        QVERIFY(log.calls.at(2).first.isEmpty() && log.calls.at(2).second.size() == 1);
        // All three arrive on the test's thread, though the writer thread did the writing.
        QCOMPARE(threads, QList<Qt::HANDLE>(3, QThread::currentThreadId()));

        // Through the event loop as in the app.
        QSignalSpy settled(&store, &Store::writesSettled);
        store.update(added.id, [](Project &p) { p.country = QStringLiteral("FR"); });
        QVERIFY(store.isWriting());
        // writesSettled fires once the writer is idle; the ten seconds guard against a hang.
        QVERIFY(settled.wait(10000));
        QCOMPARE(log.calls.size(), 4);
        QCOMPARE(coding::decodeProjects(readAll(path)), store.projects());
    }

    // Saves made while the writer is busy wait; each newer one replaces the
    // one waiting, so the file is written fewer times than saved, yet every
    // save is announced and the file ends with the last list.
    void aWaitingSaveIsReplacedByTheNewest()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("projects.json"));
        Store store(path);
        const Project large = store.add(sampleProject());
        // A run of 4 << 20 = 4194304 characters makes each write slow, so later saves find the
        // writer busy.
        store.record(sampleRun(large, QString(4 << 20, u'x')), large.id);
        store.setSavingInBackground(true);
        HookLog log;
        log.follow(store);
        {
            const std::lock_guard lock(folderSyncsLock);
            folderSyncs.clear();
        }
        constexpr int saves = 20;
        QList<QFuture<void>> writes;
        for (int i = 0; i < saves; ++i) {
            // Each add queues a save; while one is being written, the newest waiting save replaces
            // any earlier one still waiting.
            store.add(sampleProject(QStringLiteral("Brand %1").arg(i)));
            writes.append(store.lastWrite());
        }
        store.waitForSaves();
        // Twenty announcements, though there were fewer writes: every save is told.
        QCOMPARE(log.calls.size(), saves);
        // A save that was replaced ends with the write that replaced it.
        for (const QFuture<void> &write : std::as_const(writes))
            QCOMPARE(testing::outcome(written(write)).description(), QString());
        for (int i = 0; i < saves; ++i)
            QCOMPARE(log.calls.at(i).first, QSet<QUuid>{store.projects().at(i + 1).id});
        QCOMPARE(coding::decodeProjects(readAll(path)), store.projects());
        const std::lock_guard lock(folderSyncsLock);
        // Each write syncs the folder once, so fewer syncs than saves shows that waiting saves
        // were merged.
        QVERIFY2(folderSyncs.size() < saves, qPrintable(QString::number(folderSyncs.size())));
    }

    // A write that fails on the writer reaches the user in the store's
    // sentence; the change stays in memory and nothing is announced. Saves
    // that ignore their failure (cloud arrivals) tell nothing.
    void aFailedBackgroundWriteIsToldInTheStoresSentence()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("taken/projects.json"));
        Store store(path);
        store.setSavingInBackground(true);
        // A folder takes the file's place after loading, so every background write fails.
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("taken/projects.json")));
        HookLog log;
        log.follow(store);
        QSignalSpy failures(&store, &Store::saveFailed);

        store.add(sampleProject());
        store.waitForSaves();
        // One saveFailed signal, whose first argument is the sentence.
        QCOMPARE(failures.size(), 1);
        QVERIFY2(failures.first().first().toString().startsWith(QStringLiteral("Couldn't save your projects (")),
                 qPrintable(failures.first().first().toString()));
        QCOMPARE(store.projects().size(), 1);
        QVERIFY(log.calls.isEmpty());

        // A cloud arrival's failed save neither signals nor throws, and the arrival stays in
        // memory.
        store.applyRemote(sampleProject(QStringLiteral("Initech")));
        store.waitForSaves();
        QCOMPARE(failures.size(), 1);
        QCOMPARE(store.projects().size(), 2);
        QVERIFY(!store.isWriting());
    }

    // A quit takes the store down: its last save is in the file first.
    void theStoreGoesOnlyAfterItsLastSave()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("projects.json"));
        QList<Project> expected;
        {
            Store store(path);
            store.setSavingInBackground(true);
            const Project large = store.add(sampleProject());
            // A run of 4194304 characters makes the last write slow, so it is likely still under
            // way when the store goes out of scope.
            store.record(sampleRun(large, QString(4 << 20, u'y')), large.id);
            store.add(sampleProject(QStringLiteral("Initech")));
            expected = store.projects();
        }
        // Destroying the store waited for its last write: the file holds every change.
        QCOMPARE(coding::decodeProjects(readAll(path)), expected);
        // An import awaits its own write, so a refusal can take it back.
        Store store(path);
        store.setSavingInBackground(true);
        QTemporaryDir other;
        const QString earlier = other.filePath(QStringLiteral("projects.json"));
        QVERIFY(writeFile(earlier, coding::encode(QList<Project>{sampleProject(QStringLiteral("Hooli"))})));
        // The import finished its own write before the await returned its count of one.
        QCOMPARE(await(store.importProjects(earlier)), 1);
        QCOMPARE(coding::decodeProjects(readAll(path)), store.projects());
    }

    // A child process saving in a loop, killed at random moments: the file
    // it leaves always loads, whole, with one of the lists it saved.
    void aSaveKilledAtAnyMomentLeavesAFileThatLoads_data() { saveModes(); }
    void aSaveKilledAtAnyMomentLeavesAFileThatLoads()
    {
        QFETCH(bool, background);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("projects.json"));
        // A fixed seed repeats the same kill moments on every run.
        QRandomGenerator random(20261214);
        for (int kill = 0; kill < 12; ++kill) {
            QProcess child;
            // Runs this same executable as the child, which main routes to saveInALoop; an empty
            // third argument means saves are written at once.
            child.start(QCoreApplication::applicationFilePath(),
                        {QStringLiteral("--save-in-a-loop"), path, background ? QStringLiteral("background") : QString()});
            // The child prints a line once its first save is in the file, so the kill comes only
            // after a file exists.
            QVERIFY(child.waitForReadyRead(20000));
            // Waits 5 to 119 ms, since the upper end of bounded is exclusive.
            QTest::qSleep(int(random.bounded(5, 120)));
            // SIGKILL: no destructor or flush runs, so only the store's way of writing keeps the
            // file whole.
            child.kill();
            QVERIFY(child.waitForFinished(20000));
            const Store loaded(path);
            QVERIFY2(loaded.loadProblem().isEmpty(), qPrintable(loaded.loadProblem()));
            // Whatever moment the kill hit, the file loads and holds the one project.
            QCOMPARE(loaded.projects().size(), 1);
            QCOMPARE(loaded.projects().first().brand, QStringLiteral("Acme"));
        }
    }

    void cloudArrivalsSaveButAnnounceNothing()
    {
        ScratchStore s;
        auto &&[store, local, log] = std::tie(s.store, s.added, s.log);
        QSignalSpy changes(&store, &Store::projectsChanged);
        QSignalSpy saves(&store, &Store::saved);

        // Applying an identical project saves nothing, so the revision stays 1.
        store.applyRemote(local);
        QCOMPARE(store.revision(), 1);
        QCOMPARE(changes.size(), 0);

        Project remote = local;
        remote.country = QStringLiteral("FR");
        store.applyRemote(remote);
        QCOMPARE(store.revision(), 2);
        QCOMPARE(store.projects(), QList<Project>{remote});
        QCOMPARE(coding::decodeProjects(readAll(s.path)), QList<Project>{remote});

        const Project arrival = sampleProject(QStringLiteral("Initech"));
        store.applyRemote(arrival);
        QCOMPARE(store.projects().size(), 2);
        // A new id is appended at the end.
        QCOMPARE(store.projects().last(), arrival);

        // The arrival brought the revision to 3; a remote deletion of an unknown id leaves it
        // there, unlike deleteProject.
        store.applyRemoteDelete(QUuid::createUuid());
        QCOMPARE(store.revision(), 3);
        store.applyRemoteDelete(arrival.id);
        QCOMPARE(store.revision(), 4);
        QCOMPARE(store.projects(), QList<Project>{remote});
        // Three changes to the list: the edit, the arrival and the arrival's deletion.
        QCOMPARE(changes.size(), 3);
        QVERIFY(log.calls.isEmpty());
        // Three saves, each naming no project, which is why the hook log stays empty.
        QCOMPARE(saves.size(), 3);
        for (const QList<QVariant> &save : std::as_const(saves))
            QVERIFY(save.at(0).value<QSet<QUuid>>().isEmpty() && save.at(1).value<QSet<QUuid>>().isEmpty());

        // One pull's arrivals and deletions: one save for all of them.
        QList<Project> arrivals;
        for (const char *brand : {"Hooli", "Umbrella", "Vandelay"})
            arrivals.append(sampleProject(QString::fromLatin1(brand)));
        Project renamed = remote;
        renamed.name = QStringLiteral("Renamed");
        arrivals.append(renamed);
        // Deletes the first arrival and an unknown id in the same call, while the renamed copy
        // replaces the existing project in its place.
        store.applyRemoteChanges(arrivals, {arrivals.first().id, QUuid::createUuid()});
        QCOMPARE(store.revision(), 5);
        QCOMPARE(saves.size(), 4);
        QCOMPARE(changes.size(), 4);
        // The renamed project comes first, then the two arrivals that were not deleted.
        QCOMPARE(store.projects(), (QList<Project>{renamed, arrivals[1], arrivals[2]}));
        QCOMPARE(coding::decodeProjects(readAll(s.path)), store.projects());
        // Nothing new: nothing written.
        store.applyRemoteChanges(arrivals.mid(1), {arrivals.first().id});
        QCOMPARE(store.revision(), 5);
        QVERIFY(log.calls.isEmpty());
    }

    // What is drawn from one project is drawn again only after a save that changed it.
    void aProjectsRevisionFollowsOnlyTheSavesThatChangedIt()
    {
        ScratchStore s;
        Store &store = s.store;
        const QUuid a = s.added.id;
        const QUuid b = store.add(sampleProject(QStringLiteral("Initech"))).id;
        const QUuid gone = store.add(sampleProject(QStringLiteral("Hooli"))).id;
        // The scratch add was save 1, this add is 2 and the third add is 3.
        QCOMPARE(store.revisionOf(a), 1);
        QCOMPARE(store.revisionOf(b), 2);

        store.update(a, [](Project &p) { p.country = QStringLiteral("DE"); });
        store.record(sampleRun(s.added), a);
        // The update and the record are saves 4 and 5, and both name a.
        QCOMPARE(store.revisionOf(a), 5);
        QCOMPARE(store.revisionOf(b), 2);

        await(store.deleteProject(gone));
        // Deleting another project moves the store to 6 but leaves a's revision alone.
        QCOMPARE(store.revision(), 6);
        QCOMPARE(store.revisionOf(a), 5);

        Project arrival = *store.project(b);
        arrival.country = QStringLiteral("FR");
        store.applyRemote(arrival);
        // The cloud arrival names b in save 7.
        QCOMPARE(store.revisionOf(b), 7);
        QCOMPARE(store.revisionOf(a), 5);

        // A save that names no project may have changed any.
        store.save();
        // Every id, even an unknown one, takes the store's revision, 8.
        QCOMPARE(store.revisionOf(a), 8);
        QCOMPARE(store.revisionOf(b), 8);
        QCOMPARE(store.revisionOf(QUuid::createUuid()), 8);
    }

    void cloudArrivalIgnoresAFailedSave()
    {
        QTemporaryDir dir;
        QVERIFY(writeFile(dir.filePath(QStringLiteral("blocker")), "x"));
        Store store(dir.filePath(QStringLiteral("blocker/projects.json")));
        // Neither call throws, though the folder cannot be made; both changes stay in memory, as
        // two revisions.
        store.applyRemote(sampleProject());
        QCOMPARE(store.projects().size(), 1);
        store.applyRemoteDelete(store.projects().first().id);
        QVERIFY(store.projects().isEmpty());
        QCOMPARE(store.revision(), 2);
    }

    void importAddsOnlyNewIdsOnce()
    {
        ScratchStore s;
        auto &&[store, present, log] = std::tie(s.store, s.added, s.log);

        Project fresh = sampleProject(QStringLiteral("Initech"));
        fresh.editedAt = QDateTime(QDate(2025, 1, 1), QTime(0, 0), Qt::UTC);
        Project twin = fresh;
        twin.name = QStringLiteral("Second copy");
        const QString file = s.dir.filePath(QStringLiteral("earlier/projects.json"));
        // The file holds a project already present, a new one, and a copy of the new one with the
        // same id.
        QVERIFY(writeFile(file, coding::encode(QList<Project>{present, fresh, twin})));

        // Only the new id counts, once; the copy is skipped.
        QCOMPARE(await(store.importProjects(file)), 1);
        QCOMPARE(store.projects().size(), 2);
        QCOMPARE(store.projects().last(), fresh); // unchanged, editedAt as in the file
        QCOMPARE(log.calls.size(), 1);
        // The announcement names only the imported id.
        QCOMPARE(log.calls.first().first, QSet<QUuid>{fresh.id});

        const qint64 revision = store.revision();
        // A second import finds no new id: it returns 0 and does not save.
        QCOMPARE(await(store.importProjects(file)), 0);
        QCOMPARE(store.revision(), revision);
        QCOMPARE(log.calls.size(), 1);
    }

    void importOfABadFileThrowsAndChangesNothing_data()
    {
        QTest::addColumn<QByteArray>("contents"); // empty = no file; "pipe", "zero", "huge": as named
        QTest::addColumn<QString>("reason");      // how the sentence begins
        QTest::newRow("missing") << QByteArray() << QStringLiteral("Couldn't open that file (");
        // JSON that decodes as a list but not as projects.
        QTest::newRow("not projects") << QByteArray("[{\"id\": 1}]")
                                      << QStringLiteral("That file doesn't hold Corvane projects");
        QTest::newRow("named pipe") << QByteArray("pipe")
                                    << QStringLiteral("That file isn't a regular file, so it wasn't read.");
        QTest::newRow("link to an endless device") << QByteArray("zero")
                                                   << QStringLiteral("That file isn't a regular file, so it wasn't read.");
        QTest::newRow("past 1 GiB") << QByteArray("huge") << QStringLiteral("That file is larger than 1 GiB");
    }
    void importOfABadFileThrowsAndChangesNothing()
    {
        QFETCH(QByteArray, contents);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        Store store(dir.filePath(QStringLiteral("projects.json")));
        const QString file = dir.filePath(QStringLiteral("other.json"));
        // Empty contents leave no file at all, which makes the missing-file row.
        if (contents == "pipe") {
            QCOMPARE(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);
        } else if (contents == "zero") {
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), file));
        } else if (contents == "huge") {
            QFile huge(file);
            QVERIFY(huge.open(QIODevice::WriteOnly));
            QVERIFY(huge.resize((qint64(1) << 30) + 1));
        } else if (!contents.isEmpty()) {
            QVERIFY(writeFile(file, contents));
        }
        try {
            await(store.importProjects(file));
            QFAIL("the import did not throw");
        } catch (const AppError &error) {
            QVERIFY2(error.description().startsWith(reason), qPrintable(error.description()));
        }
        // Every failure leaves the store empty and unsaved.
        QVERIFY(store.projects().isEmpty());
        QCOMPARE(store.revision(), 0);
    }

    void theWidgetFileFollowsOnlyTheStoreConnectedToIt()
    {
        const std::optional<QString> widgetFile = WidgetSnapshot::fileURL();
        QVERIFY(widgetFile && widgetFile->startsWith(m_home.path()));
        // Starts without a snapshot, so its appearance shows a write.
        QFile::remove(*widgetFile);

        QTemporaryDir dir;
        Store other(dir.filePath(QStringLiteral("projects.json")));
        // A store on another path is not the default one and never writes the snapshot.
        QVERIFY(!other.isDefaultStore());
        other.add(sampleProject());
        QVERIFY(!QFile::exists(*widgetFile));

        QFile::remove(Store::defaultStoreURL());
        Store app(Store::defaultStoreURL());
        QVERIFY(app.isDefaultStore());
        // Only the connected default store feeds the widget.
        WidgetHost::connectStore(app);
        QVERIFY(!QFile::exists(*widgetFile));   // nothing saved yet, nothing to show
        const Project added = app.add(sampleProject(QStringLiteral("Initech")));
        const auto snapshot = WidgetSnapshot::read();
        QVERIFY(snapshot);
        QCOMPARE(snapshot->brands.size(), 1);
        QCOMPARE(snapshot->brands.first().id, added.id);
        // The snapshot's time is the mock clock in whole seconds.
        QCOMPARE(snapshot->generatedAt, QDateTime(QDate(2026, 10, 1), QTime(9, 0), Qt::UTC));

        // A store whose loading saved a repair before it was connected: the
        // widget catches up at the connection.
        QFile::remove(*widgetFile);
        Project messy = sampleProject(QStringLiteral("Hooli"));
        messy.competitors = {QStringLiteral("Zoho"), QStringLiteral("zoho")};
        QVERIFY(writeFile(Store::defaultStoreURL(), coding::encode(QList<Project>{messy})));
        // The repair's save happened in the constructor, before connectStore.
        Store repaired(Store::defaultStoreURL());
        QCOMPARE(repaired.revision(), 1);
        // Connecting writes the snapshot from the current list at once.
        WidgetHost::connectStore(repaired);
        const auto caughtUp = WidgetSnapshot::read();
        QVERIFY(caughtUp);
        QCOMPARE(caughtUp->brands.size(), 1);
        QCOMPARE(caughtUp->brands.first().id, messy.id);
        // Cleans up so the next test starts with no default store and no snapshot.
        QFile::remove(Store::defaultStoreURL());
        QFile::remove(*widgetFile);
    }

    void theWidgetFileFollowsABackgroundSavingStoreToItsNewestSave()
    {
        const std::optional<QString> widgetFile = WidgetSnapshot::fileURL();
        QVERIFY(widgetFile);
        QFile::remove(*widgetFile);
        QFile::remove(Store::defaultStoreURL());
        Store app(Store::defaultStoreURL());
        // The connection is kept so it can be undone at the end of the test.
        const QMetaObject::Connection connection = WidgetHost::connectStore(app);
        app.setSavingInBackground(true);

        // Saves in a row: the file ends with the brands of the last, in the order they are stored.
        const Project acme = app.add(sampleProject());
        const Project initech = app.add(sampleProject(QStringLiteral("Initech")));
        app.waitForSaves();
        // The snapshot is written separately; this waits for it once the store's own writes have
        // ended.
        WidgetHost::waitForWrites();
        const auto snapshot = WidgetSnapshot::read();
        QVERIFY(snapshot);
        QCOMPARE(snapshot->brands.size(), 2);
        QCOMPARE(snapshot->brands.at(0).id, acme.id);
        // Brands appear in the order they are stored.
        QCOMPARE(snapshot->brands.at(1).id, initech.id);
        QCOMPARE(snapshot->generatedAt, QDateTime(QDate(2026, 10, 1), QTime(9, 0), Qt::UTC));

        QObject::disconnect(connection);
        QFile::remove(Store::defaultStoreURL());
        QFile::remove(*widgetFile);
    }
};

// The child of the test above: saves one project, larger each time, until killed.
int saveInALoop(const QString &path, bool background)
{
    // The child uses the same mock start as the tests.
    ScopedMockClock clock(start);
    Store store(path);
    store.setSavingInBackground(background);
    // Reuses the project an earlier killed child left in the file, or adds one the first time.
    Project p = store.projects().isEmpty() ? store.add(sampleProject()) : store.projects().first();
    // The first save has to be in the file before the parent is told.
    store.waitForSaves();
    // The parent's waitForReadyRead ends on this line.
    std::fputs("saving\n", stdout);
    std::fflush(stdout);
    for (int i = 0;; ++i) {
        // Answer text of 2000 + (i % 50) * 1000 characters: 2000 for i = 0, 51000 for i = 49, then
        // wrapping around.
        store.record(sampleRun(p, QString(2000 + i % 50 * 1000, u'z')), p.id);
        // Every eighth step waits for the writer, so in background mode the kill can land on
        // queued saves and on finished ones.
        if (i % 8 == 0)
            store.waitForSaves();
    }
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Child mode when the first argument asks for it; otherwise the tests run.
    if (argc >= 3 && QByteArray(argv[1]) == "--save-in-a-loop")
        return saveInALoop(QString::fromLocal8Bit(argv[2]), argc >= 4 && QByteArray(argv[3]) == "background");
    TestStore test;
    // Lets QTest report failures against this file's source path.
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "TestStore.moc"
