// The window over years of data: the real main window, offscreen, over the
// app model and the store on the default projects file, as the app builds
// them. For each step the longest slice of the GUI thread is taken (the most
// work between two beats of a 1 ms heartbeat on its event loop, so what the
// step does at once and every event it posts count): switching brands, each
// tab, picking a prompt on the Answers tab and opening the Briefing over a
// year and five years of daily checks, each size in processes of its own,
// which also import a year and delete a brand
// over both; a check of the big brand, its start and its end, over both;
// adding a prompt among 30 brands; the first switch to the big brand in a
// fresh process's window, until its last repaint. Fresh processes start the window
// as the app does, for the time to its first paint and the peak memory of the
// start. Prints every figure next to its bound and fails when one is missed.

#include "AppWindow.h"
#include "Children.h"
#include "Figures.h"
#include "Screens.h"
#include "Slices.h"
#include "YearOfChecks.h"

#include "app/AppModel.h"
#include "app/MemoryNotifier.h"
#include "assistants/AnswerProvider.h"
#include "assistants/ChatGPTAuth.h"
#include "assistants/MemoryCredentialStore.h"
#include "assistants/MemorySecretStore.h"
#include "base/Coroutines.h"
#include "model/Clock.h"
#include "model/Defaults.h"
#include "model/PromptLine.h"
#include "model/Store.h"
#include "ui/main/ContentView.h"
#include "ui/main/MainWindow.h"
#include "ui/theme/FocusRingStyle.h"
#include "ui/theme/Theme.h"

#include <QApplication>
#include <QCoroSignal>
#include <QCoroTimer>
#include <QDir>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ftw.h>
#include <memory>
#include <unistd.h>
#include <utility>

using namespace corvane;
using namespace corvane::bench;

namespace {

// What a click may take: a year of data within 100 ms, five years within 250.
constexpr double yearViewMs = 100;
constexpr double fiveYearViewMs = 250;
// The Answers tab and picking a prompt there cost what is on screen: five years' slice within this
// many times one year's.
constexpr double onScreenGrowth = 1.5;
// A change (an import, a deletion, a prompt added) holds the GUI thread at most this long at a time.
constexpr double changeSliceMs = 50;
// A check's start and its end hold it no longer than a frame at a time.
constexpr double checkSliceMs = 16;
// From the start of a fresh process to the first paint of its window.
constexpr double firstPaintMs = 500;
// The peak memory of a year's start.
constexpr double yearPeakMB = 300;

constexpr int repeats = 3;
// The views of each size are timed in processes of their own, a window in each: where memory and the
// caches land for a window moved its slices by a tenth or more, so two windows of one process could
// flip a growth row of the two sizes. A figure is the median over the processes of each one's best
// of its repeats, and a growth row divides the medians; the processes of the two sizes take turns
// on this process's core, a year's first and last, so a slow spell of the machine or of the core
// falls on both sizes alike. A process's slices here fall into two groups (20 against 30 ms for one
// step), changing from one process to the next as often as over a spell of several; dividing each five years' process by
// the year's either side of it (as the data layer's bench does) then read up to 1.5 x where the
// medians read 1.1 to 1.3 x, so the medians are taken apart. A five years' process takes some
// 25 s (its load, three imports and deletions), so three of them keep the run near two minutes.
constexpr int viewProcesses = 3; // of five years; a year has one more
constexpr int startRounds = 3;
// Fresh processes for the first switch to the big brand: the median of them.
constexpr int firstSwitchRounds = 5;
// How long after its window shows a fresh process opens the big brand.
constexpr qint64 firstClickAfterMs = 500;
// A brand's first showing lays its page out and draws it for the first time, the faces it draws
// in made ready while the window was idle: at most this many times a later showing of that page
// in the same process (the median of the processes' own ratios). Before the faces were made ready
// and a text's heights kept for more widths, the ratio was 3.5 to 3.9 here; since, 2.6 to 2.9.
constexpr double firstSwitchGrowth = 3.3;

// The scratch folder of the run, removed however the run ends.
char scratchPath[4096];

int removeEntry(const char *path, const struct stat *, int, struct FTW *)
{
    return ::remove(path);
}

void removeScratch()
{
    if (scratchPath[0])
        nftw(scratchPath, removeEntry, 16, FTW_DEPTH | FTW_PHYS);
}

void stopOnSignal(int signal)
{
    removeScratch();
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

// One data set: a home whose default projects file holds it.
struct DataSet {
    QString name;
    QString home;
    double megabytes = 0;
    qint64 answers = 0;
    QUuid big;   // the brand with the most checks
    QUuid small; // another one
};

DataSet writeDataSet(const QString &root, const QString &name, const QList<Project> &projects)
{
    DataSet set;
    set.name = name;
    set.home = QDir(root).filePath(name);
    useHome(set.home);
    const QString path = Store::defaultStoreURL();
    {
        // One write of the whole list.
        Store writer(path);
        writer.applyRemoteChanges(projects, {}, Store::Arrivals::KnownToDiffer);
    }
    Defaults settings(settingsPath(set.home));
    settings.setBool(Settings::introDoneKey, true);
    settings.setBool(Settings::shownPlanWelcomeKey, true);
    set.megabytes = QFileInfo(path).size() / 1e6;
    for (const Project &p : projects)
        set.answers += answerCount(p);
    set.big = projects.first().id;
    set.small = projects.last().id;
    return set;
}

// Where the held back end's answers wait: closed, every answer waits until it opens.
struct Gate {
    bool open = false;
    QTimer opened; // fires once when the gate opens
};

// A back end that answers only once the gate is open, so a check's start and its end are timed
// apart; its answers are the texts given, in turn.
class HeldProvider : public AnswerProvider {
public:
    HeldProvider(std::shared_ptr<Gate> gate, QStringList texts) : m_gate(std::move(gate)), m_texts(std::move(texts)) {}

    QString host() const override { return QStringLiteral("chatgpt"); }
    QString mode() const override { return QStringLiteral("api"); }
    QString name() const override { return QStringLiteral("OpenAI API"); }

    QCoro::Task<ProviderAnswer> answer(QString, CancelToken) const override
    {
        const std::shared_ptr<Gate> gate = m_gate;
        const QString text = m_texts.at(m_next++ % m_texts.size());
        if (!gate->open)
            co_await qCoro(&gate->opened, &QTimer::timeout);
        // Each answer arrives on its own, as a reply from the network does.
        co_await QCoro::sleepFor(std::chrono::milliseconds(1));
        co_return ProviderAnswer{text, QStringLiteral("gpt-6.1-sol"), {}, 1500};
    }

private:
    std::shared_ptr<Gate> m_gate;
    QStringList m_texts;
    mutable qsizetype m_next = 0;
};

struct ViewSteps {
    QList<Slices> switchBrand, forecast, matrix, answers, pickPrompt, prompts, briefing, import, remove;
};

// Each kind of step, by the name a child prints its figures under.
const std::pair<const char *, QList<Slices> ViewSteps::*> viewStepKinds[] = {
    {"switch", &ViewSteps::switchBrand}, {"forecast", &ViewSteps::forecast}, {"matrix", &ViewSteps::matrix},
    {"answers", &ViewSteps::answers},    {"pick", &ViewSteps::pickPrompt},   {"prompts", &ViewSteps::prompts},
    {"briefing", &ViewSteps::briefing},  {"import", &ViewSteps::import},     {"remove", &ViewSteps::remove},
};

ViewSteps runViews(const DataSet &set, const QString &importFile)
{
    useHome(set.home);
    Window w(set.home, Store::Loading::atOnce);
    showWindow(w);
    AppModel &model = *w.model;
    const Project big = *w.store->project(set.big);
    const auto brand = [](const QUuid &id) { return std::optional(AppModel::SidebarItem::project(id)); };

    ViewSteps s;
    for (int r = 0; r < repeats; ++r) {
        model.setTab(AppModel::ProjectTab::forecast);
        model.setSidebar(brand(set.small));
        step(w, [] {});
        s.switchBrand.append(step(w, [&] { model.setSidebar(brand(set.big)); }));
        s.matrix.append(step(w, [&] { model.setTab(AppModel::ProjectTab::matrix); }));
        s.answers.append(step(w, [&] { model.setTab(AppModel::ProjectTab::answers); }));
        const QUuid prompt = big.prompts.at((r + 1) % big.prompts.size()).id;
        s.pickPrompt.append(step(w, [&] { model.setEvidencePromptID(prompt); }));
        s.prompts.append(step(w, [&] { model.setTab(AppModel::ProjectTab::prompts); }));
        s.forecast.append(step(w, [&] { model.setTab(AppModel::ProjectTab::forecast); }));
        s.briefing.append(step(w, [&] { model.setSidebar(std::optional(AppModel::SidebarItem::briefing())); }));
    }

    // A year imported from an earlier data folder and the brand deleted again, the big brand's
    // forecast in view, as the File menu and the sidebar's menu do.
    model.setSidebar(brand(set.big));
    step(w, [] {});
    const QUuid imported = Store(importFile).projects().first().id;
    for (int r = 0; r < repeats; ++r) {
        Slices in = change<void>(w, [&] { return model.importEarlierData(importFile); });
        in.ok = w.store->project(imported).has_value();
        s.import.append(in);
        Slices out = change<void>(w, [&] { return model.deleteProject(imported); });
        out.ok = !w.store->project(imported).has_value();
        s.remove.append(out);
    }
    return s;
}

// The child: the views of one data set (its home the process's) in a window of its own. Prints a
// line for each kind of step: its name, its best of the repeats (the longest slice and the whole
// step, each on the thread and on the wall) and whether every repeat did what it should.
int viewsChild(int argc, char **argv)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const auto app = screenApplication(argc, argv);
    QApplication::setStyle(new FocusRingStyle);
    ScopedMockClock clock(benchNow());
    DataSet set;
    set.home = qEnvironmentVariable("HOME");
    set.big = QUuid::fromString(QLatin1String(argv[2]));
    set.small = QUuid::fromString(QLatin1String(argv[3]));
    const ViewSteps s = runViews(set, QString::fromLocal8Bit(argv[4]));
    for (const auto &[name, steps] : viewStepKinds) {
        const Slices b = bestOf(s.*steps);
        std::printf("%s %f %f %f %f %d\n", name, b.longestSlice.ms, b.longestSlice.wallMs, b.total.ms, b.total.wallMs,
                    b.ok ? 1 : 0);
    }
    return 0;
}

// Starts a views child over `set` and adds its figures, one of each kind of step, to `views`;
// false when it failed.
bool viewsRound(const DataSet &set, const QString &importFile, ViewSteps &views)
{
    QProcess process;
    process.setProcessEnvironment(homeEnvironment(set.home));
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(QCoreApplication::applicationFilePath(),
                  {QStringLiteral("--views"), set.big.toString(), set.small.toString(), importFile});
    process.waitForFinished(300000);
    ViewSteps read;
    while (process.canReadLine()) {
        const QList<QByteArray> f = process.readLine().trimmed().split(' ');
        for (const auto &[name, steps] : viewStepKinds) {
            if (f.size() != 6 || f.first() != name)
                continue;
            Slices b;
            b.longestSlice.ms = f[1].toDouble();
            b.longestSlice.wallMs = f[2].toDouble();
            b.total.ms = f[3].toDouble();
            b.total.wallMs = f[4].toDouble();
            b.ok = f[5] == "1";
            (read.*steps).append(b);
        }
    }
    if (process.exitCode() != 0)
        return false;
    for (const auto &[name, steps] : viewStepKinds) {
        if ((read.*steps).size() != 1)
            return false;
        views.*steps += read.*steps;
    }
    return true;
}

struct CheckSteps {
    QList<Slices> start, end, endInView;
};

// A check of the big brand, changed since its figures were last built, as the tray panel or the
// scheduler starts it while another brand's Forecast is in view: its start until the check sheet
// shows it asking, and its end from the answers' arrival until the run is stored and the alert's
// figures are in. Then the end of a
// check started from the brand's own header, whose Forecast is redrawn from the new report too.
CheckSteps runCheck(const DataSet &set)
{
    useHome(set.home);
    const auto gate = std::make_shared<Gate>();
    gate->opened.setSingleShot(true);
    gate->opened.setInterval(0);
    QStringList texts;
    {
        Store reader(Store::defaultStoreURL());
        for (const Answer &a : reader.project(set.big)->runs.last().answers)
            texts.append(a.text);
    }
    Window w(set.home, Store::Loading::atOnce, [gate, texts](const ProviderChoice &) {
        return std::make_shared<HeldProvider>(gate, texts);
    });
    showWindow(w);
    AppModel &model = *w.model;
    model.setOpenAIKey(QStringLiteral("sk-bench"));
    model.setTab(AppModel::ProjectTab::forecast);
    int edits = 0;
    const auto check = [&](QList<Slices> *starts, QList<Slices> &ends) {
        // Between two checks the brand changes (an edit, a sync), so its figures are built anew.
        step(w, [&] {
            w.store->update(set.big, [&](Project &p) { p.name = QStringLiteral("HubSpot %1").arg(++edits); });
        });
        gate->open = false;
        const qsizetype runs = w.store->project(set.big)->runs.size();
        bool ended = false;
        Slices start = measureSlices(
            [&] { startDetached(flagWhenDone(model.startCheck(QStringLiteral("chatgpt"), set.big), &ended)); },
            [&] { return model.checks().live().has_value() && settled(w); }, quietBeats);
        start.ok = model.checks().showCheck() && !ended;
        if (starts)
            starts->append(start);
        Slices end = measureSlices(
            [&] {
                gate->open = true;
                gate->opened.start();
            },
            [&] { return ended && settled(w); }, quietBeats);
        end.ok = w.store->project(set.big)->runs.size() == runs + 1;
        ends.append(end);
        step(w, [&] { model.checks().runInBackground(); });
    };
    CheckSteps s;
    for (const QUuid &shown : {set.small, set.big}) {
        model.setSidebar(std::optional(AppModel::SidebarItem::project(shown)));
        step(w, [] {});
        for (int r = 0; r < repeats; ++r)
            check(shown == set.small ? &s.start : nullptr, shown == set.small ? s.end : s.endInView);
    }
    return s;
}

QList<Slices> runAddPrompt(const DataSet &set)
{
    useHome(set.home);
    Window w(set.home, Store::Loading::atOnce);
    showWindow(w);
    AppModel &model = *w.model;
    model.openProject(set.big, AppModel::ProjectTab::prompts);
    step(w, [] {});
    QList<Slices> added;
    for (int r = 0; r < repeats; ++r) {
        QStringList lines;
        const Project brand = *w.store->project(set.big);
        for (const Prompt &prompt : brand.prompts)
            lines.append(promptLine(prompt));
        lines.append(QStringLiteral("crm with the best mobile app, take %1").arg(r + 1));
        const qsizetype before = lines.size();
        Slices s = change<bool>(w, [&] { return model.updatePromptLines(set.big, lines); });
        s.ok = w.store->project(set.big)->prompts.size() == before;
        added.append(s);
    }
    return added;
}

// The most memory the process has held (getrusage's figure would count what the parent held
// when it started this process).
double peakMegabytes()
{
    return std::max(0.0, processStatusKB("VmHWM")) * 1024 / 1e6;
}

// The child: the app's start over the default projects file, loading on a
// worker. Prints "painted <thread ms>" once the window's first paint is done,
// then "loaded <thread ms> <peak MB>" once the brands are shown.
int startChild(int argc, char **argv)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QApplication app(argc, argv);
    Theme::registerFonts();
    QApplication::setStyle(new FocusRingStyle);
    ScopedMockClock clock(benchNow());
    const QString home = qEnvironmentVariable("HOME");
    Window w(home, Store::Loading::onWorker);

    // The first paint: the Paint event comes first, the timer once the whole update has run.
    struct FirstPaint : QObject {
        bool seen = false;
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::Paint && !seen) {
                seen = true;
                QTimer::singleShot(0, [] { std::printf("painted %f\n", threadMs()); });
            }
            return false;
        }
    } firstPaint;
    w.window->installEventFilter(&firstPaint);
    bool loaded = !w.model->loadingProjects();
    QObject::connect(w.model.get(), &AppModel::loadingProjectsChanged, [&] { loaded = true; });
    w.window->show();
    measureSlices([] {}, [&] { return firstPaint.seen && loaded; }, quietBeats);
    const bool shown = w.window->content()->page() == ContentView::Page::briefing;
    std::printf("loaded %f %f\n", threadMs(), peakMegabytes());
    return shown ? 0 : 4;
}

// The window's repaints during a step: when the last one ended, on the GUI
// thread (its time in the event loop's wait left out, as a slice's) and on
// the wall, since the step began.
class Repaints : public QObject {
public:
    explicit Repaints(QWidget *window) : m_window(window) { qApp->installEventFilter(this); }
    ~Repaints() override { qApp->removeEventFilter(this); }

    void start()
    {
        m_started.start();
        m_waited = EventWait::waitedMs();
        last = {};
        last.ms = last.wallMs = 0;
    }
    Best last;

protected:
    bool eventFilter(QObject *target, QEvent *event) override
    {
        if (event->type() != QEvent::UpdateRequest || m_inside
            || (target != m_window && target != m_window->windowHandle()))
            return false;
        // The repaint runs here, so its end is known.
        m_inside = true;
        target->event(event);
        m_inside = false;
        last.ms = m_started.cpuMs() - (EventWait::waitedMs() - m_waited);
        last.wallMs = m_started.wallMs();
        return true;
    }

private:
    QWidget *m_window;
    Stopwatch m_started;
    double m_waited = 0;
    bool m_inside = false;
};

// The child: a fresh window over the default projects file, shown as the app
// opens it (the Briefing), then the first switch to the big brand and, after
// the Briefing again, the second. Prints "first" and "second", each with the
// time to the last repaint and the longest slice (on the thread, on the wall).
int firstSwitchChild(int argc, char **argv)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const auto app = screenApplication(argc, argv);
    QApplication::setStyle(new FocusRingStyle);
    ScopedMockClock clock(benchNow());
    const QString home = qEnvironmentVariable("HOME");
    const QUuid big = QUuid::fromString(qEnvironmentVariable("CORVANE_BENCH_BIG"));
    Window w(home, Store::Loading::atOnce);
    showWindow(w);
    // A user takes a moment to click: the window's idle time after it first shows passes first.
    QElapsedTimer shown;
    shown.start();
    measureSlices([] {}, [&] { return shown.elapsed() >= firstClickAfterMs; });
    AppModel &model = *w.model;
    Repaints repaints(w.window.get());
    for (const char *name : {"first", "second"}) {
        model.setSidebar(std::optional(AppModel::SidebarItem::briefing()));
        step(w, [] {});
        const Slices s = step(w, [&] {
            repaints.start();
            model.setSidebar(std::optional(AppModel::SidebarItem::project(big)));
        });
        if (w.window->content()->page() != ContentView::Page::project || repaints.last.ms <= 0)
            return 4;
        std::printf("%s %f %f %f %f\n", name, repaints.last.ms, repaints.last.wallMs, s.longestSlice.ms,
                    s.longestSlice.wallMs);
    }
    return 0;
}

struct FirstSwitch {
    QList<double> repaint[2], repaintWall[2], slice[2], sliceWall[2];
    bool ok = true;
};

void firstSwitchRound(const DataSet &set, FirstSwitch &f)
{
    QProcess process;
    QProcessEnvironment environment = homeEnvironment(set.home);
    environment.insert(QStringLiteral("CORVANE_BENCH_BIG"), set.big.toString());
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--first-switch")});
    process.waitForFinished(300000);
    int lines = 0;
    while (process.canReadLine()) {
        const QList<QByteArray> r = process.readLine().trimmed().split(' ');
        const int i = r.first() == "first" ? 0 : r.first() == "second" ? 1 : -1;
        if (i < 0 || r.size() != 5)
            continue;
        f.repaint[i].append(r[1].toDouble());
        f.repaintWall[i].append(r[2].toDouble());
        f.slice[i].append(r[3].toDouble());
        f.sliceWall[i].append(r[4].toDouble());
        ++lines;
    }
    if (process.exitCode() != 0 || lines != 2)
        f.ok = false;
}

struct Start {
    QList<double> paint, paintWall, load, loadWall, peak;
    bool ok = true;
};

void startRound(const DataSet &set, Start &start)
{
    QProcess process;
    process.setProcessEnvironment(homeEnvironment(set.home));
    QElapsedTimer wall;
    wall.start();
    process.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--start")});
    QByteArray out;
    while (process.state() != QProcess::NotRunning || process.bytesAvailable()) {
        if (!process.canReadLine() && !process.waitForReadyRead(120000) && !process.canReadLine())
            break;
        while (process.canReadLine()) {
            const QList<QByteArray> f = process.readLine().trimmed().split(' ');
            if (f.first() == "painted" && f.size() == 2) {
                start.paint.append(f[1].toDouble());
                start.paintWall.append(elapsedMs(wall));
            } else if (f.first() == "loaded" && f.size() == 3) {
                start.load.append(f[1].toDouble());
                start.loadWall.append(elapsedMs(wall));
                start.peak.append(f[2].toDouble());
            }
        }
    }
    process.waitForFinished(120000);
    if (process.exitCode() != 0 || start.paint.size() != start.load.size())
        start.ok = false;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 5 && QByteArray(argv[1]) == "--views")
        return viewsChild(argc, argv);
    if (argc == 2 && QByteArray(argv[1]) == "--start")
        return startChild(argc, argv);
    if (argc == 2 && QByteArray(argv[1]) == "--first-switch")
        return firstSwitchChild(argc, argv);

    const auto app = screenApplication(argc, argv);
    QApplication::setStyle(new FocusRingStyle);
    ScopedMockClock clock(benchNow());
    std::setvbuf(stdout, nullptr, _IOLBF, 0);

    QTemporaryDir scratch;
    if (!scratch.isValid()) {
        std::printf("FAIL: no scratch folder\n");
        return 1;
    }
    std::strncpy(scratchPath, QFile::encodeName(scratch.path()).constData(), sizeof(scratchPath) - 1);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP})
        std::signal(signal, stopOnSignal);

    // The data, written once: a year of daily checks of one brand beside two brands of 30 days;
    // the same over five years; 30 brands of 41 days each; and a year of another brand to import.
    Stopwatch generation;
    const Project year = yearOfChecks();
    const QList<Project> beside{recentChecks(year, 30, QStringLiteral("Pipedrive")),
                                recentChecks(year, 30, QStringLiteral("Zoho"))};
    DataSet oneYear = writeDataSet(scratch.path(), QStringLiteral("one-year"), QList<Project>{year} + beside);
    DataSet fiveYears =
        writeDataSet(scratch.path(), QStringLiteral("five-years"), QList<Project>{yearsOfChecks(5)} + beside);
    QList<Project> brands;
    for (int i = 0; i < 30; ++i)
        brands.append(recentChecks(year, 41, QStringLiteral("Brand %1").arg(i + 1)));
    DataSet thirty = writeDataSet(scratch.path(), QStringLiteral("thirty-brands"), brands);
    const QString importFile = scratch.filePath(QStringLiteral("earlier/projects.json"));
    QDir().mkpath(QFileInfo(importFile).absolutePath());
    {
        Store writer(importFile);
        writer.add(recentChecks(year, days, QStringLiteral("Close")));
    }
    std::printf("data written in %.1f s (wall): one year %.0f MB, five years %.0f MB, 30 brands %.0f MB, "
                "the year to import %.0f MB\n",
                generation.wallMs() / 1e3, oneYear.megabytes, fiveYears.megabytes, thirty.megabytes,
                QFileInfo(importFile).size() / 1e6);

    Figures figures;
    const auto showSlices = [&](const char *label, const QList<Slices> &all, double bound) {
        const Slices best = bestOf(all);
        figures.atMost(label, best.longestSlice, bound);
        if (!best.ok)
            figures.fail("the step did not do what it should");
    };
    const DataSet *sets[2] = {&oneYear, &fiveYears};
    {
        // The first switch to the big brand in a fresh window, against the second in the same one.
        FirstSwitch f;
        for (int round = 0; round < firstSwitchRounds; ++round)
            firstSwitchRound(oneYear, f);
        std::printf("the first switch to a year's brand (from the Briefing) in a fresh process's window, "
                    "offscreen, on one core; median of %d processes\n",
                    firstSwitchRounds);
        if (!f.ok || f.repaint[0].isEmpty()) {
            figures.fail("a first switch's child failed");
        } else {
            const auto figure = [](const QList<double> &ms, const QList<double> &wallMs) {
                Best b;
                b.ms = median(ms);
                b.wallMs = median(wallMs);
                return b;
            };
            figures.atMost("first switch, until its last repaint", figure(f.repaint[0], f.repaintWall[0]), yearViewMs);
            figures.show("  its longest slice", figure(f.slice[0], f.sliceWall[0]));
            figures.show("second switch, until its last repaint", figure(f.repaint[1], f.repaintWall[1]));
            figures.show("  its longest slice", figure(f.slice[1], f.sliceWall[1]));
            QList<double> firstOverSecond;
            for (qsizetype i = 0; i < std::min(f.repaint[0].size(), f.repaint[1].size()); ++i)
                firstOverSecond.append(f.repaint[0][i] / f.repaint[1][i]);
            figures.ratioOf("first switch over the second (median)", median(firstOverSecond), "second",
                            firstSwitchGrowth);
        }
    }
    ViewSteps views[2];
    // One year's processes first and last, so each five years' one has a year's on either side.
    for (int turn = 0; turn < 2 * viewProcesses + 1; ++turn) {
        if (!viewsRound(*sets[turn % 2], importFile, views[turn % 2]))
            figures.fail("a child timing the views failed");
    }
    // A view's figure: the median over the processes.
    const auto showView = [&](const char *label, const QList<Slices> &all, double bound) {
        const Slices middle = medianOf(all);
        figures.atMost(label, middle.longestSlice, bound);
        if (!middle.ok)
            figures.fail("the step did not do what it should");
    };
    const ViewSteps &yearSteps = views[0];
    for (int i = 0; i < 2; ++i) {
        const DataSet *set = sets[i];
        const ViewSteps &s = views[i];
        const double bound = set == &oneYear ? yearViewMs : fiveYearViewMs;
        std::printf("the window over %s (%lld answers, %.0f MB), offscreen, on one core; longest GUI-thread "
                    "slice, median of %d processes of the best of %d repeats each\n",
                    qPrintable(set->name), qlonglong(set->answers), set->megabytes, int(s.switchBrand.size()), repeats);
        showView("switch to the big brand (its Forecast)", s.switchBrand, bound);
        showView("Matrix tab", s.matrix, bound);
        // Five years' rows of what shows only what is on screen, against one year's.
        const auto onScreen = [&](const char *label, QList<Slices> ViewSteps::*steps) {
            showView(label, s.*steps, bound);
            if (set == &fiveYears)
                figures.ratio("  five years over one", medianOf(s.*steps).longestSlice,
                              medianOf(yearSteps.*steps).longestSlice, "one year", onScreenGrowth);
        };
        onScreen("Answers tab", &ViewSteps::answers);
        onScreen("pick another prompt on the Answers tab", &ViewSteps::pickPrompt);
        showView("Prompts tab", s.prompts, bound);
        showView("Forecast tab", s.forecast, bound);
        showView("open the Briefing", s.briefing, bound);
        showView("import a year (File menu)", s.import, changeSliceMs);
        figures.show("  the whole import, until written", medianOf(s.import).total);
        showView("delete a brand", s.remove, changeSliceMs);
        figures.show("  the whole deletion, until written", medianOf(s.remove).total);
        const CheckSteps check = runCheck(*set);
        showSlices("start a check", check.start, checkSliceMs);
        showSlices("a check ends", check.end, checkSliceMs);
        figures.show("  the whole end, until stored", bestOf(check.end).total);
        const Slices inView = bestOf(check.endInView);
        figures.show("  the end with the brand's Forecast in view", inView.longestSlice);
        if (!inView.ok)
            figures.fail("the step did not do what it should");
    }
    {
        const QList<Slices> added = runAddPrompt(thirty);
        std::printf("the window over 30 brands (%lld answers, %.0f MB); longest GUI-thread slice, best of %d\n",
                    qlonglong(thirty.answers), thirty.megabytes, repeats);
        showSlices("add a prompt on the Prompts tab", added, changeSliceMs);
        figures.show("  the whole change, until written", bestOf(added).total);
    }

    // Fresh processes, taking turns.
    Start starts[2];
    for (int round = 0; round < startRounds; ++round) {
        for (int i = 0; i < 2; ++i)
            startRound(*sets[i], starts[i]);
    }
    std::printf("the app's start in a fresh process, loading on a worker; median of %d interleaved rounds, time on "
                "the GUI thread since the process began\n",
                startRounds);
    for (int i = 0; i < 2; ++i) {
        const Start &s = starts[i];
        if (!s.ok || s.paint.isEmpty()) {
            figures.fail("a starting child failed");
            continue;
        }
        std::printf(" %s: file %.0f MB\n", qPrintable(sets[i]->name), sets[i]->megabytes);
        Best paint;
        paint.ms = median(s.paint);
        paint.wallMs = median(s.paintWall);
        figures.atMost("first window painted", paint, firstPaintMs);
        Best load;
        load.ms = median(s.load);
        load.wallMs = median(s.loadWall);
        figures.show("brands shown, once loaded", load);
        const double peak = median(s.peak);
        if (i == 0) {
            const bool ok = peak <= yearPeakMB;
            std::printf("  %-46s %8.0f MB for a file of %.0f MB, bound %.0f MB  %s\n", "peak memory of the start", peak,
                        sets[i]->megabytes, yearPeakMB, ok ? "ok" : "MISSED");
            if (!ok)
                figures.fail("a year's start took too much memory");
        } else {
            std::printf("  %-46s %8.0f MB for a file of %.0f MB (%.1f x)\n", "peak memory of the start", peak,
                        sets[i]->megabytes, peak / sets[i]->megabytes);
        }
    }
    const int code = figures.exitCode();
    scratchPath[0] = 0;
    return code;
}
