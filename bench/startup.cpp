// The start-up load as the app pays it: a fresh process, the default
// allocator, the store made on the default projects file. Each round starts,
// for each data size (a year and five years of daily checks), interleaved, a
// child process that makes the store and one that reads the same file into a
// JSON document with Qt's own reader, as a Qt program would instead; each
// child first reads the file's bytes into fresh memory and lets them go, and
// reports both times. The median of the rounds is taken. Prints every figure
// next to its bound and fails when one is missed.

#include "Children.h"
#include "Figures.h"
#include "YearOfChecks.h"

#include "model/Store.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <sys/resource.h>

using namespace corvane;
using namespace corvane::bench;

namespace {

constexpr int rounds = 7;
// The bounds: the load against Qt's reading of the same file into a document in
// a fresh process of its own (a ratio to the bare read follows how fast the
// machine sets up fresh memory more than the load's work), the growth from one
// year to five, and the time until the window can show one year of data. The
// document faults in twice the fresh pages the load does, so a spell of costly
// faults moves the ratio by a fifth either way (0.29-0.43 x where it is 0.32 x
// on a quiet spell); the bound keeps that room, and a load doing twice its work
// still misses it.
constexpr double loadPerDocument = 0.5;
constexpr double growthBound = 6;
constexpr double yearLoadMs = 1000;

long minorFaults()
{
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_minflt;
}

// The child: one read, then one load or one document, one line of figures.
int child(bool document)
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

    if (document) {
        // Read as a Qt program would: the file's bytes, then the document, let go after the timing.
        faults = minorFaults();
        watch.start();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return 2;
        QJsonParseError error;
        const QJsonDocument read = QJsonDocument::fromJson(file.readAll(), &error);
        const double documentMs = watch.cpuMs();
        const double documentWallMs = watch.wallMs();
        const long documentFaults = minorFaults() - faults;
        if (error.error != QJsonParseError::NoError || !read.isArray() || bytes == 0)
            return 3;
        std::printf("%f %f %ld %f %f %ld\n", readMs, readWallMs, readFaults, documentMs, documentWallMs,
                    documentFaults);
        return 0;
    }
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
    QList<double> read, readWall, load, loadWall, perRead;
    QList<double> document, documentWall, perDocument;
    QList<double> readFaults, loadFaults, documentFaults;
};

} // namespace

int main(int argc, char **argv)
{
    if (argc == 2 && (QByteArray(argv[1]) == "--load" || QByteArray(argv[1]) == "--document")) {
        QCoreApplication app(argc, argv);
        return child(QByteArray(argv[1]) == "--document");
    }
    QCoreApplication app(argc, argv);

    Size sizes[] = {{"one year", 1}, {"five years", 5}};
    for (Size &size : sizes) {
        const Project project = yearsOfChecks(size.years);
        size.answers = answerCount(project);
        size.megabytes = writeDefaultStore(size.home.path(), project);
    }

    // The children take turns, so a busy spell of the machine falls on both sizes alike. The growth
    // is the median of the rounds' own, the two loads a few seconds apart: the machine here has
    // spells of 15 s to a minute and more in which everything runs slower, and the medians of the
    // sizes, taken apart, read 4.5 to 5.6 x from one run to the next.
    QList<double> growths;
    for (int round = 0; round < rounds; ++round) {
        for (Size &size : sizes) {
            const QList<double> f = childFigures(size.home.path(), {QStringLiteral("--load")}, 6);
            const QList<double> d = childFigures(size.home.path(), {QStringLiteral("--document")}, 6);
            if (f.isEmpty() || d.isEmpty())
                return 1;
            size.read.append(f[0]);
            size.readWall.append(f[1]);
            size.readFaults.append(f[2]);
            size.load.append(f[3]);
            size.loadWall.append(f[4]);
            size.loadFaults.append(f[5]);
            size.perRead.append(f[3] / f[0]);
            size.document.append(d[3]);
            size.documentWall.append(d[4]);
            size.documentFaults.append(d[5]);
            size.perDocument.append(f[3] / d[3]);
        }
        growths.append(sizes[1].load.last() / sizes[0].load.last());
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
        const Best document = best(size.document, size.documentWall);
        const auto faults = [](const QList<double> &counts) {
            return QStringLiteral("%1 page faults").arg(median(counts), 0, 'f', 0);
        };
        figures.show("read the file's bytes into fresh memory", read, faults(size.readFaults));
        figures.show("read into a document (QJsonDocument::fromJson)", document, faults(size.documentFaults));
        figures.show("load (read, decode, repair)", load, faults(size.loadFaults));
        figures.showRatio("  load per read (median of the rounds)", median(size.perRead), "read");
        figures.ratioOf("  load per document (median of the rounds)", median(size.perDocument), "document",
                        loadPerDocument);
    }
    figures.atMost("one year's load, until the window can show it", best(sizes[0].load, sizes[0].loadWall), yearLoadMs);
    const double growth = median(growths);
    const bool linear = growth <= growthBound;
    std::printf("  %-46s %8.1f x, bound %.0f x  %s\n", "load growth, five over one (median of rounds)", growth,
                growthBound, linear ? "ok" : "MISSED");
    if (!linear)
        figures.fail("the load grew faster than the data");
    return figures.exitCode();
}
