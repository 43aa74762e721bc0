// The memory an import of earlier data leaves behind, as the app pays it: a
// fresh process with the default allocator opens the real main window,
// offscreen, over the app's model and the store on the empty default projects
// file of a scratch home, as the app builds them (the keyring and the
// notifications are doubles). It imports a year of daily checks from an
// earlier data folder, imports the same file four more times (each brings
// nothing new), then deletes every brand. After each step, once what it set
// off has ended and the window has redrawn (the writes, the reports, the
// widget's snapshot, the sweep of the texts let go), it takes the process's
// resident memory and the heap in use. Prints every figure next to its bound
// and fails when one is missed.

#include "AppWindow.h"
#include "Children.h"
#include "Figures.h"
#include "Screens.h"
#include "YearOfChecks.h"

#include "analysis/WidgetHost.h"
#include "app/AppModel.h"
#include "matching/Detector.h"
#include "model/Clock.h"
#include "model/Store.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>
#include <malloc.h>

using namespace corvane;
using namespace corvane::bench;

namespace {

// Imports of the same file after the first, each bringing nothing new.
constexpr int repeats = 4;
// What those repeats may add in all, resident or in use: the app's own slack. A file read whole
// each time and let go on a thread of the pool added a year's decoded copy (some 125 MB) to the
// memory of that thread's allocator arena, a new one each time.
constexpr double repeatsGrowMB = 40;
// What may stay in use once every brand is deleted, over the empty app's: a deleted year's brand
// that something still holds keeps some 130 MB.
constexpr double deletedOverStartMB = 24;
// And what may stay resident: what the brands held goes back to the system, where the arenas of
// the threads that read and freed a year's brand kept some 130 MB.
constexpr double deletedResidentOverStartMB = 40;

// The process's memory in megabytes: resident, and the heap in use (the allocator's own free
// memory left out).
struct Memory {
    double resident = 0;
    double heap = 0;
};

Memory memoryNow()
{
    const struct mallinfo2 info = mallinfo2();
    return {processStatusKB("VmRSS") / 1024, double(info.uordblks + info.hblkhd) / (1 << 20)};
}

// Until what the last step set off has ended, texts let go have been swept and the widget's
// snapshot written, and what that posted has run.
void settle(Window &w)
{
    step(w, [] {});
    Metrics::Detector::waitForSweeps();
    WidgetHost::waitForWrites();
    step(w, [] {});
}

// The child: the steps in one window, one line of figures (resident, then heap in use, at the
// start, after each import, after the deletions, and after malloc_trim).
int child(int argc, char **argv)
{
    // Not on one core: the app's thread pool has a thread for each core, and which of them reads
    // an import decides where its memory lands.
    const auto app = screenApplication(argc, argv, false);
    ScopedMockClock clock(benchNow());
    const QString home = qEnvironmentVariable("HOME");
    const QString importFile = QString::fromLocal8Bit(argv[2]);
    Window w(home, Store::Loading::onWorker);
    showWindow(w);
    settle(w);
    if (w.store->isLoading() || !w.store->projects().isEmpty())
        return 2;
    QList<Memory> steps{memoryNow()};

    for (int i = 0; i <= repeats; ++i) {
        change<void>(w, [&] { return w.model->importEarlierData(importFile); });
        settle(w);
        const QString told = i == 0 ? QStringLiteral("Imported 1 brand.") : QStringLiteral("Nothing new to import.");
        if (w.store->projects().size() != 1 || w.model->notice() != told)
            return 3;
        steps.append(memoryNow());
    }

    QList<QUuid> ids;
    for (const Project &project : w.store->projects())
        ids.append(project.id);
    for (const QUuid &id : std::as_const(ids))
        change<void>(w, [&] { return w.model->deleteProject(id); });
    settle(w);
    if (!w.store->projects().isEmpty())
        return 4;
    steps.append(memoryNow());
    // What is left once the allocator has given back every free page, for orientation.
    malloc_trim(0);
    steps.append(memoryNow());

    for (const Memory &m : std::as_const(steps))
        std::printf("%f %f ", m.resident, m.heap);
    std::printf("\n");
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 3 && QByteArray(argv[1]) == "--steps")
        return child(argc, argv);
    QCoreApplication app(argc, argv);

    QTemporaryDir scratch;
    if (!scratch.isValid()) {
        std::printf("FAIL: no scratch folder\n");
        return 1;
    }
    const QString home = scratch.filePath(QStringLiteral("home"));
    const QString importFile = scratch.filePath(QStringLiteral("earlier/projects.json"));
    QDir().mkpath(QFileInfo(importFile).absolutePath());
    {
        Store writer(importFile);
        writer.add(yearOfChecks());
    }
    const double fileMB = QFileInfo(importFile).size() / 1e6;

    // start, the first import, the repeats, after the deletions, after malloc_trim
    constexpr int stepCount = 1 + 1 + repeats + 2;
    QProcess process;
    process.setProcessEnvironment(homeEnvironment(home));
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--steps"), importFile});
    QList<double> f;
    if (process.waitForFinished(600000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0) {
        for (const QByteArray &figure : process.readAllStandardOutput().trimmed().split(' '))
            f.append(figure.toDouble());
    }
    if (f.size() != 2 * stepCount) {
        std::printf("FAIL: the child failed (%d)\n", process.exitCode());
        return 1;
    }
    const auto resident = [&](int step) { return f.at(2 * step); };
    const auto heap = [&](int step) { return f.at(2 * step + 1); };

    std::printf("the main window over the app's model in a fresh process, offscreen, default allocator: a year "
                "(%.0f MB) imported, then again %d times, then every brand deleted\n",
                fileMB, repeats);
    std::printf("  %-46s %11s %11s\n", "", "resident", "heap in use");
    QStringList labels{QStringLiteral("start, no brands"), QStringLiteral("imported a year")};
    for (int i = 1; i <= repeats; ++i)
        labels << QStringLiteral("imported it again (%1), nothing new").arg(i);
    labels << QStringLiteral("deleted every brand") << QStringLiteral("  then malloc_trim, for orientation");
    for (int step = 0; step < stepCount; ++step)
        std::printf("  %-46s %8.0f MB %8.0f MB\n", qPrintable(labels.at(step)), resident(step), heap(step));

    Figures figures;
    const auto atMost = [&](const char *label, double mb, double bound) {
        const bool ok = mb <= bound;
        std::printf("  %-46s %8.1f MB  bound %3.0f MB  %s\n", label, mb, bound, ok ? "ok" : "MISSED");
        if (!ok)
            figures.fail(label);
    };
    const int first = 1;
    const int last = 1 + repeats;
    const int deleted = last + 1;
    atMost("the repeats' growth, resident", resident(last) - resident(first), repeatsGrowMB);
    atMost("the repeats' growth, heap in use", heap(last) - heap(first), repeatsGrowMB);
    atMost("in use after deleting, over the start", heap(deleted) - heap(0), deletedOverStartMB);
    atMost("resident after deleting, over the start", resident(deleted) - resident(0), deletedResidentOverStartMB);
    return figures.exitCode();
}
