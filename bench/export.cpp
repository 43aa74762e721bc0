// The memory a CSV export of a project's answers takes, as the app pays it: a
// fresh process per data size (a year and five years of daily checks) makes
// the store on the default projects file, reads every answer once as the
// reports do, then writes the brand's answers as CSV on a worker thread, as
// the app does. The figures are the peak of the process's resident memory
// during the export over its size before it (`VmHWM`, reset just before), and
// what it still holds once the export has ended. Median of the rounds; the
// sizes take turns. Prints every figure next to its bound and fails when one
// is missed.

#include "Children.h"
#include "Figures.h"
#include "YearOfChecks.h"

#include "analysis/AnswersCSV.h"
#include "matching/Detector.h"
#include "model/Store.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>
#include <thread>

using namespace corvane;
using namespace corvane::bench;

namespace {

constexpr int rounds = 3;
// The export writes its rows as it goes: its peak stays within a few tens of megabytes over the
// app's size at any history, and nothing stays held after it. Made whole in memory first, a
// year's text took some 250 MB over it and five years' 1.4 GB.
constexpr double peakOverSizeMB = 64;
constexpr double heldAfterMB = 32;

// A line of /proc/self/status in megabytes ("VmRSS", "VmHWM"); -1 when unread.
double statusMB(const char *field)
{
    const double kilobytes = processStatusKB(field);
    return kilobytes < 0 ? -1 : kilobytes / 1024;
}

// From here on VmHWM is the peak since now.
bool resetPeak()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    return refs.open(QIODevice::WriteOnly) && refs.write("5") == 1;
}

// The child: the store as the app holds it, one export, one line of figures.
int child(const QString &csvPath)
{
    const Store store(Store::defaultStoreURL());
    if (store.projects().size() != 1)
        return 3;
    const Project project = store.projects().first();
    {
        // Every answer read once, as the reports have by the time the user exports.
        const Metrics::Detector detector(project.nameSet());
        for (const Run &run : project.runs) {
            for (const Answer &answer : run.answers)
                detector.mentions(answer.text);
        }
    }
    const double before = statusMB("VmRSS");
    if (!resetPeak())
        return 4;
    std::thread worker([&] { AnswersCSV::write(project, csvPath); });
    worker.join();
    const double peak = statusMB("VmHWM");
    const double after = statusMB("VmRSS");
    if (!QFile::exists(csvPath) || before <= 0 || peak <= 0 || after <= 0)
        return 5;
    std::printf("%f %f %f %f\n", before, peak - before, after - before, QFileInfo(csvPath).size() / 1e6);
    return 0;
}

struct Size {
    Size(const char *n, int y) : name(n), years(y) {}
    const char *name;
    int years;
    QTemporaryDir home;
    double fileMB = 0;
    QList<double> size, peak, held, csv;
};

} // namespace

int main(int argc, char **argv)
{
    if (argc == 3 && QByteArray(argv[1]) == "--export") {
        QCoreApplication app(argc, argv);
        return child(QString::fromLocal8Bit(argv[2]));
    }
    QCoreApplication app(argc, argv);

    Size sizes[] = {{"one year", 1}, {"five years", 5}};
    for (Size &size : sizes)
        size.fileMB = writeDefaultStore(size.home.path(), yearsOfChecks(size.years));

    // The children take turns, so a busy spell of the machine falls on both sizes alike.
    for (int round = 0; round < rounds; ++round) {
        for (Size &size : sizes) {
            const QString csv = size.home.filePath(QStringLiteral("answers.csv"));
            const QList<double> f = childFigures(size.home.path(), {QStringLiteral("--export"), csv}, 4, 300000);
            QFile::remove(csv);
            if (f.isEmpty())
                return 1;
            size.size.append(f[0]);
            size.peak.append(f[1]);
            size.held.append(f[2]);
            size.csv.append(f[3]);
        }
    }

    std::printf("CSV export of the brand's answers in a fresh process, default allocator; median of %d "
                "interleaved rounds, resident memory\n",
                rounds);
    Figures figures;
    for (const Size &size : sizes) {
        std::printf(" %s: projects file %.0f MB, CSV %.0f MB, the app's size before the export %.0f MB\n", size.name,
                    size.fileMB, median(size.csv), median(size.size));
        const double peak = median(size.peak);
        const double held = median(size.held);
        const bool peakOk = peak <= peakOverSizeMB;
        const bool heldOk = held <= heldAfterMB;
        std::printf("  %-46s %8.1f MB  bound %3.0f MB  %s\n", "peak during the export over the app's size", peak,
                    peakOverSizeMB, peakOk ? "ok" : "MISSED");
        std::printf("  %-46s %8.1f MB  bound %3.0f MB  %s\n", "held after the export", held, heldAfterMB,
                    heldOk ? "ok" : "MISSED");
        if (!peakOk || !heldOk)
            figures.fail("the export held more memory than a few rows");
    }
    return figures.exitCode();
}
