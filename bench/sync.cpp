// How long the GUI thread is held at any one time by the store and the folder
// sync, over a year and over five years of daily checks of one project, on
// one core: a save after a check, a pass that pulls another computer's check,
// the pass that brings this computer's own upload back, a pass with nothing
// changed (in the running app and after a restart). Two computers share one
// sync folder, each with its own store writing in the background. Prints every
// figure next to its bound and fails when one is missed.

#include "Figures.h"
#include "Slices.h"
#include "YearOfChecks.h"

#include "base/Coroutines.h"
#include "model/Clock.h"
#include "model/CloudSync.h"
#include "model/Defaults.h"
#include "model/FolderCloudDatabase.h"
#include "model/Store.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>
#include <memory>

using namespace corvane;
using namespace corvane::bench;

namespace {

// A frame at 60 Hz for a year of data; five years may take three.
constexpr double yearSliceMs = 16;
constexpr double fiveYearSliceMs = 50;
// Each figure is the best of this many repeats.
constexpr int repeats = 3;

// Until `done` says the step is over and the store has told the outcome of every write.
Slices measure(Store &store, const std::function<void()> &start, const std::function<bool()> &done)
{
    return measureSlices(start, [&] { return done() && !store.isWriting(); });
}

// One computer: its store, settings, and the sync over the shared folder.
struct Computer {
    QString folder;
    std::unique_ptr<Store> store;
    std::unique_ptr<Defaults> defaults;
    std::unique_ptr<CloudSync> sync;

    Computer(const QString &root, const QString &name, const QString &cloud)
        : folder(QDir(root).filePath(name))
    {
        QDir().mkpath(folder);
        store = std::make_unique<Store>(QDir(folder).filePath(QStringLiteral("projects.json")));
        store->setSavingInBackground(true);
        defaults = std::make_unique<Defaults>(QDir(folder).filePath(QStringLiteral("defaults.json")));
        defaults->setString(FolderCloudDatabase::folderKey, cloud);
        restart();
    }
    // The sync made anew, as after a restart of the app.
    void restart()
    {
        sync.reset();
        auto database = std::make_shared<FolderCloudDatabase>(*defaults, QDir(folder).filePath(QStringLiteral("work")));
        sync = std::make_unique<CloudSync>(*store, database, *defaults);
        sync->setTemporaryFolder(QDir(folder).filePath(QStringLiteral("upload")));
        // Passes run when the bench asks, not after a debounce.
        sync->setDebounce(std::chrono::hours(1));
    }
};

Slices pass(Computer &c)
{
    bool finished = false;
    const auto connection = QObject::connect(c.sync.get(), &CloudSync::passFinished, [&] { finished = true; });
    Slices s = measure(*c.store, [&] { startDetached(c.sync->sync()); }, [&] { return finished; });
    QObject::disconnect(connection);
    s.ok = c.sync->state().kind() == CloudSync::State::Kind::Synced;
    return s;
}

// A check's run recorded, until the file holds it.
Slices check(Computer &c, int day)
{
    const Project &project = c.store->projects().first();
    Run run = project.runs.last();
    run.id = QUuid::createUuid();
    run.at = benchNow().addDays(day);
    const QUuid id = project.id;
    return measure(*c.store, [&] { c.store->record(run, id); }, [] { return true; });
}

struct Steps {
    Slices save, pull, echo, unchanged, afterRestart;
};

Steps run(int years, qint64 &answers)
{
    QTemporaryDir dir;
    const QString cloud = dir.filePath(QStringLiteral("cloud"));
    QDir().mkpath(cloud);
    Computer here(dir.path(), QStringLiteral("here"), cloud);
    Computer there(dir.path(), QStringLiteral("there"), cloud);
    here.store->add(yearsOfChecks(years));
    here.store->waitForSaves();
    answers = answerCount(here.store->projects().first());
    // Both computers hold the project before anything is measured.
    pass(here);
    pass(there);
    pass(here);

    QList<Slices> save, pull, echo, unchanged, afterRestart;
    for (int r = 0; r < repeats; ++r) {
        save.append(check(here, r + 1));
        pass(here); // the upload
        pull.append(pass(there));
        echo.append(pass(here));
        unchanged.append(pass(here));
        here.restart();
        afterRestart.append(pass(here));
        pass(there);
    }
    if (here.store->projects() != there.store->projects())
        std::printf("FAIL: the two computers do not agree\n");
    Steps f{bestOf(save), bestOf(pull), bestOf(echo), bestOf(unchanged), bestOf(afterRestart)};
    if (here.store->projects() != there.store->projects())
        f.pull.ok = false;
    return f;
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
    MockClock clock(benchNow());
    Clock::setInstance(&clock);

    // Each line as it is printed, so a long run shows how far it got.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    // "--one-year" leaves the five years out, for a quick look.
    const bool oneYearOnly = argc > 1 && QByteArray(argv[1]) == "--one-year";
    Figures figures;
    for (const int years : {1, 5}) {
        if (years > 1 && oneYearOnly)
            break;
        qint64 answers = 0;
        const Steps f = run(years, answers);
        const double bound = years == 1 ? yearSliceMs : fiveYearSliceMs;
        std::printf("store and folder sync, %d year%s: %lld answers, on one core, best of %d, time on the GUI thread\n",
                    years, years == 1 ? "" : "s", qlonglong(answers), repeats);
        const auto show = [&](const char *label, const Slices &s) {
            figures.show(label, s.total, QStringLiteral("(the whole step)"));
            figures.atMost("  longest GUI-thread slice of it", s.longestSlice, bound);
            if (!s.ok)
                figures.fail("a pass did not end synced");
        };
        show("a save after a check", f.save);
        show("a pass pulling the other computer's check", f.pull);
        show("a pass with its own upload coming back", f.echo);
        show("a pass with nothing changed", f.unchanged);
        show("first pass after a restart, nothing changed", f.afterRestart);
    }
    Clock::setInstance(nullptr);
    return figures.exitCode();
}
