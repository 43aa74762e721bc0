// The data layer over a year and over five years of daily checks of one
// project, each size timed in processes of its own, on one core:
// loading its projects file through the Store (as a ratio to Qt's own reading
// of the same file into a JSON document in the same run) and saving it (as a
// ratio to writing the file's bytes), the full and a filtered
// report, the briefing, the prompt-by-brand matrix and the widget snapshot
// refresh that follows a save; and, over thirty brands, what the reads of the
// sidebar and the briefing cost after a save of one. A year's figures have
// bounds of their own; five years' are bounded by their growth over one year's.
// Prints every figure next to its bound and fails when one is missed.

#include "Children.h"
#include "Figures.h"
#include "YearOfChecks.h"

#include "analysis/Insights.h"
#include "analysis/Report.h"
#include "analysis/WidgetHost.h"
#include "analysis/WidgetSnapshot.h"
#include "app/ReportCache.h"
#include "matching/Detector.h"
#include "model/Clock.h"
#include "model/Store.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QSaveFile>
#include <QStringList>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <limits>
#include <malloc.h>
#include <optional>

using namespace corvane;
using namespace corvane::bench;

namespace {

// Each size is timed in processes of its own: in one long-lived process where memory and the caches
// landed for one size (beside the other's data) moved its figures by a fifth, flipping a growth row
// from run to run. A process's first round meets cold memory, so each does two and keeps the best.
// A five years' process takes some 16 s (its first round twice a warm one), so three of them keep
// the whole run near a minute and a half (five took nearly two). The sizes take turns, a year's
// process first and last, and each growth row sets a five years' process against the year's
// processes either side of it: the machine here has spells of 15 s to a minute or more in which
// everything runs a third to a half slower, and two of them falling on two five years' processes
// and not on their neighbours moved the medians of the sizes, taken apart, past a bound.
constexpr int processes = 3; // of five years; a year has one more
constexpr int rounds = 2;
// The thirty brands' rounds, in this process.
constexpr int brandRounds = 7;
constexpr double growthBound = 6; // five years over one, for what grows with the data
// A year's matrix takes 2 to 3 ms, so its best moves by a fifth with the machine's spells where
// the longer rows move by a tenth; twice its work per answer at five years (10 x) still misses.
constexpr double matrixGrowthBound = 7;
constexpr double flatBound = 2;   // for what looks at the last 30 days only

// The bounds: the load against what a Qt program would do instead, reading the
// file into a JSON document (a ratio to the bare read follows how fast the
// machine copies memory more than the load's work); the save against the bare
// write; the rest in milliseconds.
constexpr double loadPerDocument = 0.25;
constexpr double savePerWrite = 10;
constexpr double fullReportMs = 100;
constexpr double filteredReportMs = 10;
constexpr double briefingMs = 20;
constexpr double snapshotMs = 20;
constexpr double matrixMs = 20;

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

// One data size: its file, and its figures over the rounds of one process (or, in the parent, the
// median over the processes).
struct Size {
    Size(const char *n, int y, const QString &file) : name(n), years(y), path(file) {}
    const char *name;
    int years;
    QString path;
    qint64 answers = 0;
    double megabytes = 0;
    Best read, document, load, write, save, filtered, briefing, matrix, fullFirst, fullAfterSave, snapshotFirst,
        snapshotAfterSave;
    QList<double> loadPerRead, loadPerDocument, savePerWrite;
    qint64 monthAnswers = 0;
    qint64 visibility = 0;
    qint64 promptRows = 0, domains = 0, discovered = 0, reportAnswers = 0, matrixRows = 0;
    bool loadedAsWritten = true;
    bool documentRead = true;
    bool ioWorked = true;
};

// What a process prints of its size, on one line in this order: each time (on the thread, then on
// the wall), the median of each ratio's rounds, what the figures were taken over, and the checks.
constexpr Best Size::*times[] = {&Size::read,          &Size::document,      &Size::load,
                                 &Size::write,         &Size::save,          &Size::filtered,
                                 &Size::briefing,      &Size::matrix,        &Size::fullFirst,
                                 &Size::fullAfterSave, &Size::snapshotFirst, &Size::snapshotAfterSave};
constexpr QList<double> Size::*ratios[] = {&Size::loadPerRead, &Size::loadPerDocument, &Size::savePerWrite};
constexpr qint64 Size::*counts[] = {&Size::monthAnswers, &Size::visibility,    &Size::promptRows, &Size::domains,
                                    &Size::discovered,   &Size::reportAnswers, &Size::matrixRows};
constexpr bool Size::*checks[] = {&Size::loadedAsWritten, &Size::documentRead, &Size::ioWorked};
constexpr qsizetype figureCount = 2 * std::size(times) + std::size(ratios) + std::size(counts) + std::size(checks);

QList<double> figuresOf(const Size &size)
{
    QList<double> figures;
    for (const auto time : times)
        figures << (size.*time).ms << (size.*time).wallMs;
    for (const auto ratio : ratios)
        figures << median(size.*ratio);
    for (const auto count : counts)
        figures << double(size.*count);
    for (const auto check : checks)
        figures << (size.*check ? 1 : 0);
    return figures;
}

// The processes' figures of `size` taken together: each time and ratio the median over them, a
// count the one they all agree on (else -1, which fails its check), a check passed by all.
void takeMedians(Size &size, const QList<QList<double>> &children)
{
    qsizetype at = 0;
    const auto column = [&] {
        QList<double> values;
        for (const QList<double> &figures : children)
            values << figures.at(at);
        ++at;
        return values;
    };
    for (const auto time : times) {
        (size.*time).ms = median(column());
        (size.*time).wallMs = median(column());
    }
    for (const auto ratio : ratios)
        size.*ratio = column();
    for (const auto count : counts) {
        const QList<double> values = column();
        const bool agreed = !values.isEmpty() && values.count(values.first()) == values.size();
        size.*count = agreed ? qint64(values.first()) : -1;
    }
    for (const auto check : checks) {
        const QList<double> values = column();
        size.*check = !values.isEmpty() && !values.contains(0);
    }
}

void oneRound(Size &size)
{
    Report::Filter month;
    month.host = QStringLiteral("chatgpt");
    month.days = 30;
    Stopwatch timer;
    // The bytes are let go before the load, whose own read then meets
    // the same memory, as the load's decoding meets the memory of the
    // project the round before let go.
    timer.start();
    const bool readAll = !readBytes(size.path).isEmpty();
    size.read.add(timer);
    const double readMs = timer.cpuMs();

    // Qt's own reading of the file, as the load reads it: its bytes, then a
    // document of them. The document is let go after the timing, as the store is.
    double documentMs = 0;
    {
        timer.start();
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(readBytes(size.path), &error);
        size.document.add(timer);
        documentMs = timer.cpuMs();
        size.documentRead &= error.error == QJsonParseError::NoError && document.isArray();
    }

    timer.start();
    Store store(size.path);
    size.load.add(timer);
    size.loadPerRead.append(timer.cpuMs() / readMs);
    size.loadPerDocument.append(timer.cpuMs() / documentMs);
    // What the reports remember of the texts goes with the round's store, as in the app.
    QObject::connect(&store, &QObject::destroyed, &Metrics::Detector::forgetTextsLetGo);
    size.loadedAsWritten &= store.projects().size() == 1 && store.revision() == 0 && store.loadProblem().isEmpty();
    const QList<Project> &projects = store.projects();
    const Project &loaded = projects.first();

    timer.start();
    const Report monthly(loaded, month);
    size.filtered.add(timer);
    size.monthAnswers = monthly.totals.answers;

    timer.start();
    const Briefing brief = Insights::briefing(projects);
    size.briefing.add(timer);

    timer.start();
    WidgetHost::refresh(projects);
    size.snapshotFirst.add(timer);

    std::optional<Report> report;
    timer.start();
    report.emplace(loaded);
    size.fullFirst.add(timer);

    // After the report, as the matrix tab opens beside it: what the answers name is known by then.
    timer.start();
    const Insights::Matrix matrix = Insights::matrix(loaded);
    size.matrix.add(timer);
    size.matrixRows = matrix.rows.size();

    const QByteArray bytes = readBytes(size.path);
    timer.start();
    const bool wrote = writeBytes(QFileInfo(size.path).dir().filePath(QStringLiteral("bytes.json")), bytes);
    size.write.add(timer);
    const double writeMs = timer.cpuMs();
    size.ioWorked &= wrote && readAll;

    // The figure of a save is its whole work: encoding and the atomic write,
    // done here on the calling thread, as the writer thread does it.
    timer.start();
    store.save();
    size.save.add(timer);
    size.savePerWrite.append(timer.cpuMs() / writeMs);

    timer.start();
    WidgetHost::refresh(projects);
    size.snapshotAfterSave.add(timer);

    timer.start();
    report.emplace(loaded);
    size.fullAfterSave.add(timer);
    size.visibility = report->totals.visibility;
    size.promptRows = report->prompts.size();
    size.domains = report->sources.domains.size();
    size.discovered = report->discovered.size();
    size.reportAnswers = report->totals.answers;
}

// Thirty brands, each with the last 30 days of the year's checks, and a prompt
// added to one of them a round: what the sidebar's and the briefing's reads cost
// after the save. Before, a save made every value stale, so the reads built all
// thirty reports and the whole briefing again; the cache now builds only the
// changed brand's report and its part of the briefing, and in the app it does
// so on a thread of its own, leaving the reading thread the lookups.
constexpr int brandCount = 30;
constexpr int brandDays = 30;
constexpr double savedBrandMs = 20;
constexpr double readsInBackgroundMs = 5;

void thirtyBrands(Figures &figures)
{
    const Project year = yearOfChecks();
    QTemporaryDir dir;
    Store store(dir.filePath(QStringLiteral("projects.json")));
    store.setSavingInBackground(true);
    QObject::connect(&store, &QObject::destroyed, &Metrics::Detector::forgetTextsLetGo);
    for (int i = 0; i < brandCount; ++i) {
        Project brand = year;
        brand.id = QUuid::createUuid();
        brand.runs = year.runs.mid(year.runs.size() - 2 * brandDays);
        store.add(brand);
    }
    ReportCache here(store);
    here.setBuildingInBackground(false);
    ReportCache background(store);
    background.setBuildingInBackground(true);
    const auto readAll = [&store](ReportCache &cache) {
        for (const Project &project : store.projects())
            cache.latestReport(project.id, Report::Filter());
        cache.latestBriefing();
    };
    readAll(here);
    readAll(background);
    background.waitForBuilds();

    Best everything, cached, reads;
    Stopwatch timer;
    for (int round = 0; round < brandRounds; ++round) {
        const QUuid changed = store.projects().at(round % brandCount).id;
        store.update(changed, [round](Project &p) {
            Prompt added;
            added.text = QStringLiteral("crm added in round %1").arg(round);
            p.prompts.append(added);
        });

        timer.start();
        for (const Project &project : store.projects())
            Report(project, Report::Filter());
        Insights::briefing(store.projects());
        everything.add(timer);

        timer.start();
        readAll(here);
        cached.add(timer);

        timer.start();
        readAll(background);
        reads.add(timer);
        background.waitForBuilds();
    }
    store.waitForSaves();

    std::printf("a prompt added to one of %d brands of %d days each, best of %d, time on the thread\n", brandCount,
                brandDays, brandRounds);
    figures.show("every report and the briefing built again", everything, QStringLiteral("(before)"));
    figures.atMost("the cache: the brand's report and briefing part", cached, savedBrandMs);
    figures.atMost("the same built in the background: the lookups", reads, readsInBackgroundMs);
}

// The child: a few rounds over one size's file, its figures on one line.
int sizeChild(int years, const QString &path)
{
    pinToOneCore();
    keepFreedMemory();
    MockClock clock(benchNow());
    Clock::setInstance(&clock);
    Size size("", years, path);
    for (int round = 0; round < rounds; ++round)
        oneRound(size);
    Clock::setInstance(nullptr);
    QStringList line;
    for (const double figure : figuresOf(size))
        line << QString::number(figure, 'g', 12);
    std::printf("%s\n", qPrintable(line.join(u' ')));
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 4 && QByteArray(argv[1]) == "--size") {
        QCoreApplication app(argc, argv);
        return sizeChild(QByteArray(argv[2]).toInt(), QString::fromLocal8Bit(argv[3]));
    }

    // The widget snapshot goes to the scratch folder, never to the user's own.
    QTemporaryDir dir;
    const QString share = dir.filePath(QStringLiteral("share"));
    qputenv("XDG_DATA_HOME", share.toLocal8Bit());
    QCoreApplication app(argc, argv);
    // The children start on this process's core and stay there: a core of a shared machine runs
    // a process up to half again slower while another takes its twin, so processes of the two
    // sizes on cores of their own would compare the cores as much as the sizes.
    pinToOneCore();
    MockClock clock(benchNow());
    Clock::setInstance(&clock);

    Size sizes[] = {{"one year", 1, dir.filePath(QStringLiteral("one/projects.json"))},
                    {"five years", 5, dir.filePath(QStringLiteral("five/projects.json"))}};
    for (Size &size : sizes) {
        QDir().mkpath(QFileInfo(size.path).path());
        const Project project = yearsOfChecks(size.years);
        size.answers = answerCount(project);
        Store writer(size.path);
        writer.add(project);
        size.megabytes = QFileInfo(size.path).size() / 1e6;
    }
    Figures figures;
    QList<QList<double>> measured[std::size(sizes)];
    for (int turn = 0; turn < 2 * processes + 1; ++turn) {
        const int i = turn % 2;
        const QList<double> f = childFigures(
            share, {QStringLiteral("--size"), QString::number(sizes[i].years), sizes[i].path}, figureCount);
        if (f.isEmpty())
            figures.fail("a process timing one size failed");
        else
            measured[i].append(f);
    }
    for (qsizetype i = 0; i < qsizetype(std::size(sizes)); ++i)
        takeMedians(sizes[i], measured[i]);
    // A time's growth, five years over one, each five years' process against its neighbours.
    const auto growthOf = [&](Best Size::*figure) {
        const qsizetype at = 2 * (std::find(std::begin(times), std::end(times), figure) - std::begin(times));
        QList<double> columns[std::size(sizes)];
        for (qsizetype i = 0; i < qsizetype(std::size(sizes)); ++i) {
            for (const QList<double> &f : measured[i])
                columns[i] << f.at(at);
        }
        return bracketedGrowth(columns[0], columns[1]);
    };

    const Size &one = sizes[0];
    for (Size &size : sizes) {
        std::printf("data layer, %s: %lld answers (%d prompts x %d samples x 2 assistants x %d days), file %.1f MB, "
                    "median of %d processes of the best of %d rounds each, on one core, time on the thread\n",
                    size.name, qlonglong(size.answers), promptCount, samples, days * size.years, size.megabytes,
                    int(measured[&size - sizes].size()), rounds);
        // A year's figure within its bound in milliseconds; a longer span's within its growth over a year's.
        const auto bounded = [&](const char *label, Best Size::*figure, double boundMs, double growth) {
            if (&size == &one)
                figures.atMost(label, size.*figure, boundMs);
            else
                figures.ratio(label, size.*figure, growthOf(figure), "one year", growth);
        };
        figures.show("read the file's bytes into memory in use", size.read);
        figures.show("read into a document (QJsonDocument::fromJson)", size.document);
        figures.show("load (read, decode, repair)", size.load);
        figures.showRatio("  load per read (median of the rounds)", median(size.loadPerRead), "read");
        figures.ratioOf("  load per document (median of the rounds)", median(size.loadPerDocument), "document",
                        loadPerDocument);
        figures.show("write the file's bytes atomically", size.write);
        figures.show("save (encode, atomic write)", size.save);
        figures.ratioOf("  save per write (median of the rounds)", median(size.savePerWrite), "write", savePerWrite);
        bounded("full report, first after a load", &Size::fullFirst, fullReportMs, growthBound);
        bounded("full report after a save", &Size::fullAfterSave, fullReportMs, growthBound);
        bounded("report of ChatGPT's last 30 days", &Size::filtered, filteredReportMs, flatBound);
        bounded("briefing", &Size::briefing, briefingMs, growthBound);
        bounded("prompt-by-brand matrix", &Size::matrix, matrixMs, matrixGrowthBound);
        figures.show("widget snapshot refresh, first after a load", size.snapshotFirst);
        bounded("widget snapshot refresh after a save", &Size::snapshotAfterSave, snapshotMs, growthBound);
        std::printf("  visibility %lld%%, %lld prompt rows, %lld cited sites, %lld discovered; %lld answers in 30 "
                    "days; %lld matrix rows\n",
                    qlonglong(size.visibility), qlonglong(size.promptRows), qlonglong(size.domains),
                    qlonglong(size.discovered), qlonglong(size.monthAnswers), qlonglong(size.matrixRows));
        if (!size.loadedAsWritten)
            figures.fail("the file did not load as written");
        if (!size.documentRead)
            figures.fail("Qt did not read the file into a document");
        if (size.reportAnswers != size.answers)
            figures.fail("the report does not count every answer");
        if (size.matrixRows != promptCount)
            figures.fail("the matrix does not have a row for every prompt");
        if (!size.ioWorked)
            figures.fail("the scratch folder could not be read or written");
    }
    const Size &five = sizes[1];
    std::printf("growth, five years over one (%.1f x the answers), each five years' process over the year's "
                "either side of it, the median of those\n",
                double(five.answers) / one.answers);
    figures.ratioOf("load", growthOf(&Size::load), "one year", growthBound);
    figures.ratioOf("save", growthOf(&Size::save), "one year", growthBound);

    keepFreedMemory();
    thirtyBrands(figures);

    if (!WidgetSnapshot::read())
        figures.fail("the widget snapshot was not written");
    Clock::setInstance(nullptr);
    return figures.exitCode();
}
