// The data layer over a year of daily checks of one project, on one core:
// loading and saving its projects file through the Store (as ratios to reading
// and writing the file's bytes in the same run), the full and a filtered
// report, the briefing and the widget snapshot refresh that follows a save.
// Prints every figure next to its bound and fails when one is missed.

#include "Figures.h"
#include "YearOfChecks.h"

#include "analysis/Insights.h"
#include "analysis/Report.h"
#include "analysis/WidgetHost.h"
#include "analysis/WidgetSnapshot.h"
#include "matching/Detector.h"
#include "model/Clock.h"
#include "model/Store.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <malloc.h>
#include <optional>

using namespace corvane;
using namespace corvane::bench;

namespace {

constexpr int rounds = 5;

// The bounds: load and save against the bare file transfer, the rest in milliseconds.
constexpr double loadPerRead = 10;
constexpr double savePerWrite = 10;
constexpr double fullReportMs = 100;
constexpr double filteredReportMs = 10;
constexpr double briefingMs = 20;
constexpr double snapshotMs = 20;

QByteArray readBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// Memory the process frees stays with it, so every round after the first
// reads and decodes into memory it has already touched. Left to itself the
// allocator gives a block as large as the file back to the system when it is
// freed, and each read then pays a page fault for every page of the file: on
// a virtual machine that costs tens of times the transfer, varies from run to
// run and would make any bound against it meaningless. The reference and the
// load both meet warm memory, so their ratio compares the work alone.
void keepFreedMemory()
{
    constexpr int never = std::numeric_limits<int>::max();
    mallopt(M_MMAP_THRESHOLD, never);
    mallopt(M_TRIM_THRESHOLD, never);
}

bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

} // namespace

int main(int argc, char **argv)
{
    // The widget snapshot goes to the scratch folder, never to the user's own.
    QTemporaryDir dir;
    qputenv("XDG_DATA_HOME", dir.filePath(QStringLiteral("share")).toLocal8Bit());
    QCoreApplication app(argc, argv);
    pinToOneCore();
    keepFreedMemory();

    MockClock clock(benchNow());
    Clock::setInstance(&clock);

    const Project project = yearOfChecks();
    const qint64 answers = answerCount(project);
    const QString path = dir.filePath(QStringLiteral("projects.json"));
    {
        Store writer(path);
        writer.add(project);
    }
    const double megabytes = QFileInfo(path).size() / 1e6;

    Report::Filter month;
    month.host = QStringLiteral("chatgpt");
    month.days = 30;

    Best read, load, write, save, filtered, briefing, fullFirst, fullAfterSave, snapshotFirst, snapshotAfterSave;
    std::optional<Report> report;
    int monthAnswers = 0;
    bool loadedAsWritten = true;
    Stopwatch timer;
    for (int round = 0; round < rounds; ++round) {
        // Each round starts from a fresh load, so every figure marked "first"
        // is the first computation over data just read.
        report.reset();
        // The bytes are let go before the load, whose own read then meets
        // the same memory, as the load's decoding meets the memory of the
        // project the round before let go.
        timer.start();
        const bool readAll = !readBytes(path).isEmpty();
        read.add(timer);

        timer.start();
        Store store(path);
        load.add(timer);
        // What the reports remember of the texts goes with the round's store, as in the app.
        QObject::connect(&store, &QObject::destroyed, &Metrics::Detector::forgetTextsLetGo);
        loadedAsWritten &= store.projects().size() == 1 && store.revision() == 0 && store.loadProblem().isEmpty();
        const QList<Project> &projects = store.projects();
        const Project &loaded = projects.first();

        timer.start();
        const Report monthly(loaded, month);
        filtered.add(timer);
        monthAnswers = monthly.totals.answers;

        timer.start();
        const Briefing brief = Insights::briefing(projects);
        briefing.add(timer);

        timer.start();
        WidgetHost::refresh(projects);
        snapshotFirst.add(timer);

        timer.start();
        report.emplace(loaded);
        fullFirst.add(timer);

        const QByteArray bytes = readBytes(path);
        timer.start();
        const bool wrote = writeBytes(dir.filePath(QStringLiteral("bytes.json")), bytes);
        write.add(timer);
        if (!wrote || !readAll) {
            std::printf("FAIL: the scratch folder could not be read or written\n");
            return 1;
        }

        timer.start();
        store.save();
        save.add(timer);

        timer.start();
        WidgetHost::refresh(projects);
        snapshotAfterSave.add(timer);

        timer.start();
        report.emplace(loaded);
        fullAfterSave.add(timer);
    }

    std::printf("data layer: %lld answers (%d prompts x %d samples x 2 assistants x %d days), file %.1f MB, "
                "best of %d on one core, time on the thread\n",
                qlonglong(answers), promptCount, samples, days, megabytes, rounds);
    Figures figures;
    figures.show("read the file's bytes into memory in use", read);
    figures.ratio("load (read, decode, repair)", load, read, "read", loadPerRead);
    figures.show("write the file's bytes atomically", write);
    figures.ratio("save (encode, atomic write)", save, write, "write", savePerWrite);
    figures.atMost("full report, first after a load", fullFirst, fullReportMs);
    figures.atMost("full report after a save", fullAfterSave, fullReportMs);
    figures.atMost("report of ChatGPT's last 30 days", filtered, filteredReportMs);
    figures.atMost("briefing", briefing, briefingMs);
    figures.show("widget snapshot refresh, first after a load", snapshotFirst);
    figures.atMost("widget snapshot refresh after a save", snapshotAfterSave, snapshotMs);
    std::printf("  visibility %d%%, %lld prompt rows, %lld cited sites, %lld discovered; %d answers in 30 days\n",
                report->totals.visibility, qlonglong(report->prompts.size()),
                qlonglong(report->sources.domains.size()), qlonglong(report->discovered.size()), monthAnswers);

    if (!loadedAsWritten)
        figures.fail("the file did not load as written");
    if (report->totals.answers != answers)
        figures.fail("the report does not count every answer");
    if (!WidgetSnapshot::read())
        figures.fail("the widget snapshot was not written");
    Clock::setInstance(nullptr);
    return figures.exitCode();
}
