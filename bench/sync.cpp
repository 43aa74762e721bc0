// The folder sync over a year of daily checks of one project, on one core:
// how long the GUI thread is held at any one time by a pass that finds nothing
// changed, in the running app and right after a restart. Prints every figure
// next to its bound and fails when one is missed.

#include "Figures.h"
#include "YearOfChecks.h"

#include "model/Clock.h"
#include "model/CloudSync.h"
#include "model/Coroutines.h"
#include "model/Defaults.h"
#include "model/FolderCloudDatabase.h"
#include "model/Store.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <memory>

using namespace corvane;
using namespace corvane::bench;

namespace {

constexpr double sliceBoundMs = 50;

struct Pass {
    Best total;        // the whole pass: the GUI thread's work, and the time on the wall
    Best longestSlice; // the most the GUI thread worked between two beats of its event loop
    CloudSync::State::Kind ended = CloudSync::State::Kind::Idle;
};

// One pass with a heartbeat on the GUI thread: the most work between two
// beats is the longest time the thread was kept from its events.
Pass measure(CloudSync &sync)
{
    Pass pass;
    pass.longestSlice.ms = pass.longestSlice.wallMs = 0;
    QEventLoop loop;
    Stopwatch total;
    Stopwatch sinceBeat;
    const auto beat = [&] {
        pass.longestSlice.ms = std::max(pass.longestSlice.ms, sinceBeat.cpuMs());
        pass.longestSlice.wallMs = std::max(pass.longestSlice.wallMs, sinceBeat.wallMs());
        sinceBeat.start();
    };
    QTimer heartbeat;
    heartbeat.setTimerType(Qt::PreciseTimer);
    heartbeat.setInterval(1);
    QObject::connect(&heartbeat, &QTimer::timeout, beat);
    const auto done = QObject::connect(&sync, &CloudSync::passFinished, &loop, &QEventLoop::quit);
    QTimer::singleShot(0, &loop, [&] {
        total.start();
        sinceBeat.start();
        heartbeat.start();
        startDetached(sync.sync());
    });
    loop.exec();
    beat();
    pass.total.add(total);
    pass.ended = sync.state().kind();
    QObject::disconnect(done);
    return pass;
}

} // namespace

int main(int argc, char **argv)
{
    // Every file of the run (settings, caches, the shared folder) stays in the scratch folder.
    QTemporaryDir dir;
    for (const char *variable : {"XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_CONFIG_HOME"})
        qputenv(variable, dir.filePath(QString::fromLatin1(variable)).toLocal8Bit());
    QCoreApplication app(argc, argv);
    pinToOneCore();

    Store store(dir.filePath(QStringLiteral("projects.json")));
    store.add(yearOfChecks());
    Defaults defaults(dir.filePath(QStringLiteral("defaults.json")));
    const QString cloud = dir.filePath(QStringLiteral("cloud"));
    QDir().mkpath(cloud);
    defaults.setString(FolderCloudDatabase::folderKey, cloud);

    // The app's sync as it starts: a database over the shared folder and the
    // sync that drives it, both made anew after a restart.
    const auto start = [&] {
        auto database = std::make_shared<FolderCloudDatabase>(defaults, dir.filePath(QStringLiteral("work")));
        auto sync = std::make_unique<CloudSync>(store, database, defaults);
        sync->setTemporaryFolder(dir.filePath(QStringLiteral("upload")));
        return sync;
    };

    auto sync = start();
    const Pass upload = measure(*sync);
    const Pass echo = measure(*sync);
    const Pass unchanged = measure(*sync);
    sync.reset();
    sync = start();
    const Pass afterRestart = measure(*sync);

    std::printf("folder sync: one project of %lld answers, on one core, time on the GUI thread\n",
                qlonglong(answerCount(store.projects().first())));
    Figures figures;
    const auto show = [&](const char *label, const Pass &pass) {
        figures.show(label, pass.total,
                     QStringLiteral("longest GUI-thread slice %1 ms").arg(pass.longestSlice.ms, 0, 'f', 1));
    };
    show("first pass, uploading the project", upload);
    show("next pass, its own upload coming back", echo);
    show("pass with nothing changed", unchanged);
    figures.atMost("  longest GUI-thread slice of it", unchanged.longestSlice, sliceBoundMs);
    show("first pass after a restart, nothing changed", afterRestart);
    figures.atMost("  longest GUI-thread slice of it", afterRestart.longestSlice, sliceBoundMs);

    for (const Pass *pass : {&upload, &echo, &unchanged, &afterRestart}) {
        if (pass->ended != CloudSync::State::Kind::Synced)
            figures.fail("a pass did not end synced");
    }
    if (!sync->dirty().isEmpty() || store.projects().size() != 1)
        figures.fail("the passes left the project queued or changed");
    return figures.exitCode();
}
