// The start-up load as the app pays it: a fresh process, the default
// allocator, the store made on the default projects file. Each round starts
// one child process per data size (a year and five years of daily checks),
// interleaved; the child reads the file's bytes into fresh memory, lets them
// go, then makes the store, and reports both times. The median of the rounds
// is taken. Prints every figure next to its bound and fails when one is missed.

#include "Figures.h"
#include "YearOfChecks.h"

#include "model/Store.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <sys/resource.h>

using namespace corvane;
using namespace corvane::bench;

namespace {

constexpr int rounds = 7;
// The bounds: the load against a read of the same bytes into fresh memory in
// the same process, the growth from one year to five, and the time until the
// window can show one year of data.
constexpr double loadPerRead = 2.5;
constexpr double growthBound = 6;
constexpr double yearLoadMs = 1000;

long minorFaults()
{
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_minflt;
}

// The child: one read, one load, one line of figures.
int child()
{
    const QString path = Store::defaultStoreURL();
    Stopwatch watch;
    long faults = minorFaults();
    qint64 bytes = 0;
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return 2;
        bytes = file.readAll().size();
    }
    const double readMs = watch.cpuMs();
    const double readWallMs = watch.wallMs();
    const long readFaults = minorFaults() - faults;

    faults = minorFaults();
    watch.start();
    const Store store(path);
    const double loadMs = watch.cpuMs();
    const double loadWallMs = watch.wallMs();
    const long loadFaults = minorFaults() - faults;
    if (store.projects().size() != 1 || store.revision() != 0 || bytes == 0)
        return 3;
    std::printf("%f %f %ld %f %f %ld\n", readMs, readWallMs, readFaults, loadMs, loadWallMs, loadFaults);
    return 0;
}

struct Size {
    Size(const char *n, int y) : name(n), years(y) {}
    const char *name;
    int years;
    QTemporaryDir home;
    double megabytes = 0;
    qint64 answers = 0;
    QList<double> read, readWall, load, loadWall, ratio;
    QList<double> readFaults, loadFaults;
};

} // namespace

int main(int argc, char **argv)
{
    if (argc == 2 && QByteArray(argv[1]) == "--load") {
        QCoreApplication app(argc, argv);
        return child();
    }
    QCoreApplication app(argc, argv);

    Size sizes[] = {{"one year", 1}, {"five years", 5}};
    for (Size &size : sizes) {
        qputenv("XDG_DATA_HOME", size.home.path().toLocal8Bit());
        const QString path = Store::defaultStoreURL();
        Store writer(path);
        const Project project = yearsOfChecks(size.years);
        size.answers = answerCount(project);
        writer.add(project);
        size.megabytes = QFileInfo(path).size() / 1e6;
    }

    // The children take turns, so a busy spell of the machine falls on both sizes alike.
    for (int round = 0; round < rounds; ++round) {
        for (Size &size : sizes) {
            QProcess process;
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QStringLiteral("XDG_DATA_HOME"), size.home.path());
            process.setProcessEnvironment(environment);
            process.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--load")});
            if (!process.waitForFinished(120000) || process.exitCode() != 0) {
                std::printf("FAIL: the loading child failed (%d)\n", process.exitCode());
                return 1;
            }
            const QList<QByteArray> f = process.readAllStandardOutput().trimmed().split(' ');
            if (f.size() != 6) {
                std::printf("FAIL: the loading child said nothing readable\n");
                return 1;
            }
            size.read.append(f[0].toDouble());
            size.readWall.append(f[1].toDouble());
            size.readFaults.append(f[2].toDouble());
            size.load.append(f[3].toDouble());
            size.loadWall.append(f[4].toDouble());
            size.loadFaults.append(f[5].toDouble());
            size.ratio.append(f[3].toDouble() / f[0].toDouble());
        }
    }

    std::printf("start-up load in a fresh process, default allocator, default projects file; median of %d "
                "interleaved rounds, time on the thread\n",
                rounds);
    Figures figures;
    const auto best = [](const QList<double> &cpu, const QList<double> &wall) {
        Best b;
        b.ms = median(cpu);
        b.wallMs = median(wall);
        return b;
    };
    for (Size &size : sizes) {
        std::printf(" %s: %lld answers, file %.1f MB\n", size.name, qlonglong(size.answers), size.megabytes);
        const Best read = best(size.read, size.readWall);
        const Best load = best(size.load, size.loadWall);
        figures.show("read the file's bytes into fresh memory", read,
                     QStringLiteral("%1 page faults").arg(median(size.readFaults), 0, 'f', 0));
        figures.show("load (read, decode, repair)", load,
                     QStringLiteral("%1 page faults").arg(median(size.loadFaults), 0, 'f', 0));
        const double ratio = median(size.ratio);
        const bool ok = ratio <= loadPerRead;
        std::printf("  %-46s %8.1f x read (median of the rounds' ratios), bound %.1f x  %s\n", "  load per read",
                    ratio, loadPerRead, ok ? "ok" : "MISSED");
        if (!ok)
            figures.fail("the load took too long against the read");
    }
    figures.atMost("one year's load, until the window can show it", best(sizes[0].load, sizes[0].loadWall),
                   yearLoadMs);
    const double growth = median(sizes[1].load) / median(sizes[0].load);
    const bool linear = growth <= growthBound;
    std::printf("  %-46s %8.1f x, bound %.0f x  %s\n", "load growth, five years over one", growth, growthBound,
                linear ? "ok" : "MISSED");
    if (!linear)
        figures.fail("the load grew faster than the data");
    return figures.exitCode();
}
