// Stored texts of any length in the real main window: a brand named with a
// million letters, and a brand whose prompt, competitor, alias and a name its
// answers read are each a million letters long. Each comes in through the sync folder from another
// computer while the window shows the Briefing; then the brand is opened and
// each of its tabs shown in turn, and the Briefing again. For each step the
// longest slice of the GUI thread, in a fresh process's window, so that the
// brand's first Forecast, Matrix and Answers are the first it builds; the same
// brand with no long text is timed alike for orientation. Prints every figure
// next to its bound and fails when one is missed.

#include "AppWindow.h"
#include "Figures.h"
#include "Screens.h"
#include "YearOfChecks.h"

#include "analysis/Insights.h"
#include "app/AppModelInternals.h"
#include "model/Clock.h"
#include "model/CloudSync.h"
#include "model/FolderCloudDatabase.h"
#include "ui/main/ContentView.h"
#include "ui/theme/FocusRingStyle.h"

#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <iterator>

using namespace corvane;
using namespace corvane::bench;

namespace {

// What a click may take, whatever the length of what is stored.
constexpr double viewMs = 100;
// Fresh processes per kind of brand, taking turns; a figure is the median of them.
constexpr int processes = 3;
// Days of the year's checks the arriving brand holds.
constexpr int arrivingDays = 30;
constexpr qsizetype million = 1'000'000;

// A million letters and no space: one word, as a name pasted or synced whole may be.
QString millionLetters(const QString &word)
{
    return word.repeated(int(million / word.size()) + 1).left(million);
}

enum class Kind { name, texts, plain };

const char *kindName(Kind kind)
{
    switch (kind) {
    case Kind::name:
        return "name";
    case Kind::texts:
        return "texts";
    case Kind::plain:
        return "plain";
    }
    return "";
}

const char *kindTitle(Kind kind)
{
    switch (kind) {
    case Kind::name:
        return "a brand named with a million letters";
    case Kind::texts:
        return "a brand with a prompt, a competitor, an alias and a new name of a million letters each";
    case Kind::plain:
        return "the same brand with no long text, for orientation";
    }
    return "";
}

// The brand another computer brings: the year's last days of checks, named with a million letters,
// or with a prompt, a competitor and an alias of a million letters each (the prompt one the
// briefing names, so its card quotes it) and a new name as long in its latest checks' readings.
Project arriving(Kind kind)
{
    Project p = recentChecks(yearOfChecks(), arrivingDays, QStringLiteral("Northwind"));
    if (kind == Kind::plain)
        return p;
    if (kind == Kind::name) {
        p.name = p.brand = millionLetters(QStringLiteral("Northwind"));
        return p;
    }
    QUuid named = p.prompts.first().id;
    for (const Change &change : Insights::briefingPart(p).changes) {
        if (change.promptID) {
            named = *change.promptID;
            break;
        }
    }
    for (Prompt &prompt : p.prompts) {
        if (prompt.id == named)
            prompt.text = millionLetters(prompt.text.remove(u' '));
    }
    p.competitors.append(millionLetters(QStringLiteral("Southwind")));
    p.aliases.append(millionLetters(QStringLiteral("Nordwind")));
    // A name of a million letters read in a few answers of each assistant's latest check: a new name
    // on the briefing's card, and one showing up on the forecast.
    const QString newcomer = millionLetters(QStringLiteral("Westwind"));
    for (qsizetype r = p.runs.size() - 2; r < p.runs.size(); ++r) {
        for (qsizetype a = 0; a < 3; ++a)
            p.runs[r].answers[a].brandsNamed =
                p.runs[r].answers[a].brandsNamed.value_or(QStringList()) + QStringList{newcomer};
    }
    return p;
}

// The prompt to pick on the Answers tab: the longest, unless it is the one shown; then another.
QUuid promptToPick(const Project &brand, const std::optional<QUuid> &shown)
{
    const Prompt *longest = &brand.prompts.first();
    for (const Prompt &prompt : brand.prompts) {
        if (prompt.text.size() > longest->text.size())
            longest = &prompt;
    }
    if (longest->id != shown)
        return longest->id;
    return brand.prompts.at(brand.prompts.first().id == shown ? 1 : 0).id;
}

// Until the window's sync has ended its pass and what it brought has been applied.
Slices pass(Window &w, CloudSync &sync)
{
    bool finished = false;
    const auto connection = QObject::connect(&sync, &CloudSync::passFinished, [&] { finished = true; });
    Slices s = measureSlices([&] { startDetached(sync.sync()); },
                             [&] { return finished && !sync.isRunning() && settled(w); }, quietBeats);
    QObject::disconnect(connection);
    s.ok = sync.state().kind() == CloudSync::State::Kind::Synced;
    return s;
}

// The other computer, over the same sync folder, adds `brand` and uploads it.
void pushFromAnotherComputer(const QString &folder, const QString &cloud, const Project &brand)
{
    QDir().mkpath(folder);
    Defaults defaults(QDir(folder).filePath(QStringLiteral("defaults.json")));
    defaults.setString(FolderCloudDatabase::folderKey, cloud);
    Store store(QDir(folder).filePath(QStringLiteral("projects.json")));
    auto database = std::make_shared<FolderCloudDatabase>(defaults, QDir(folder).filePath(QStringLiteral("work")));
    CloudSync sync(store, database, defaults);
    sync.setTemporaryFolder(QDir(folder).filePath(QStringLiteral("upload")));
    sync.setDebounce(std::chrono::hours(1));
    store.add(brand);
    bool finished = false;
    QObject::connect(&sync, &CloudSync::passFinished, [&] { finished = true; });
    measureSlices([&] { startDetached(sync.sync()); }, [&] { return finished && !store.isWriting(); });
}

// The steps a child times, by the name it prints each under.
const char *const stepNames[] = {"arrives", "open", "matrix", "answers", "pick", "prompts", "forecast", "briefing"};
const char *const stepLabels[] = {
    "the brand arrives through the sync folder",
    "open the brand (its first Forecast)",
    "its first Matrix",
    "its first Answers",
    "pick another prompt on the Answers tab",
    "Prompts tab",
    "Forecast tab",
    "open the Briefing",
};
constexpr int stepCount = int(std::size(stepNames));

// The child: a window over the year's brand beside a small one, showing the Briefing; the brand
// of `kind` arrives through the sync folder, then is opened and each of its tabs shown. Prints a
// line per step: its name, its longest slice on the thread and on the wall, and whether it did
// what it should.
int child(Kind kind)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const QString home = qEnvironmentVariable("HOME");
    const QString cloud = QDir(home).filePath(QStringLiteral("cloud"));
    Window w(home, Store::Loading::atOnce);
    showWindow(w);
    AppModel &model = *w.model;
    CloudSync *sync = AppModelInternals::sync(model);
    if (!sync)
        return 4;
    // The window's first pass (its scheduler may have started it already) uploads what it holds.
    measureSlices([] {}, [&] { return !sync->isRunning() && settled(w); }, quietBeats);
    pass(w, *sync);

    const Project brand = arriving(kind);
    pushFromAnotherComputer(QDir(home).filePath(QStringLiteral("there")), cloud, brand);

    QList<Slices> steps;
    Slices arrives = pass(w, *sync);
    arrives.ok = arrives.ok && w.store->project(brand.id).has_value()
        && w.window->content()->page() == ContentView::Page::briefing;
    steps.append(arrives);
    steps.append(step(w, [&] { model.setSidebar(std::optional(AppModel::SidebarItem::project(brand.id))); }));
    steps.append(step(w, [&] { model.setTab(AppModel::ProjectTab::matrix); }));
    steps.append(step(w, [&] { model.setTab(AppModel::ProjectTab::answers); }));
    const QUuid picked = promptToPick(brand, model.evidencePromptID());
    Slices pick = step(w, [&] { model.setEvidencePromptID(picked); });
    pick.ok = model.evidencePromptID() == picked;
    steps.append(pick);
    steps.append(step(w, [&] { model.setTab(AppModel::ProjectTab::prompts); }));
    steps.append(step(w, [&] { model.setTab(AppModel::ProjectTab::forecast); }));
    steps.append(step(w, [&] { model.setSidebar(std::optional(AppModel::SidebarItem::briefing())); }));
    for (int i = 0; i < stepCount; ++i) {
        std::printf("%s %f %f %d\n", stepNames[i], steps[i].longestSlice.ms, steps[i].longestSlice.wallMs,
                    steps[i].ok ? 1 : 0);
    }
    return 0;
}

// Starts a child over a fresh home of its own; adds its figures, one per step, to `figures`.
bool childRound(const QString &root, Kind kind, int round, QList<Slices> (&figures)[stepCount])
{
    const QString home = QDir(root).filePath(QStringLiteral("%1-%2").arg(QLatin1String(kindName(kind))).arg(round));
    useHome(home);
    {
        // The window's brands: the year's and a small one, synced through the folder.
        const Project year = yearOfChecks();
        Store writer(Store::defaultStoreURL());
        writer.applyRemoteChanges({year, recentChecks(year, arrivingDays, QStringLiteral("Pipedrive"))}, {},
                                  Store::Arrivals::KnownToDiffer);
        Defaults settings(settingsPath(home));
        settings.setBool(Settings::introDoneKey, true);
        settings.setBool(Settings::shownPlanWelcomeKey, true);
        settings.setString(FolderCloudDatabase::folderKey, QDir(home).filePath(QStringLiteral("cloud")));
        QDir().mkpath(QDir(home).filePath(QStringLiteral("cloud")));
    }
    QProcess process;
    process.setProcessEnvironment(homeEnvironment(home));
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child"), QLatin1String(kindName(kind))});
    process.waitForFinished(300000);
    QList<Slices> read;
    while (process.canReadLine()) {
        const QList<QByteArray> f = process.readLine().trimmed().split(' ');
        if (f.size() != 4 || read.size() >= stepCount || f.first() != stepNames[read.size()])
            return false;
        Slices s;
        s.longestSlice.ms = f[1].toDouble();
        s.longestSlice.wallMs = f[2].toDouble();
        s.ok = f[3] == "1";
        read.append(s);
    }
    QDir(home).removeRecursively();
    if (process.exitCode() != 0 || read.size() != stepCount)
        return false;
    for (int i = 0; i < stepCount; ++i)
        figures[i].append(read[i]);
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 3 && QByteArray(argv[1]) == "--child") {
        const auto app = screenApplication(argc, argv);
        QApplication::setStyle(new FocusRingStyle);
        ScopedMockClock clock(benchNow());
        for (const Kind kind : {Kind::name, Kind::texts, Kind::plain}) {
            if (QByteArray(argv[2]) == kindName(kind))
                return child(kind);
        }
        return 2;
    }

    const auto app = screenApplication(argc, argv);
    ScopedMockClock clock(benchNow());
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QTemporaryDir scratch;
    if (!scratch.isValid()) {
        std::printf("FAIL: no scratch folder\n");
        return 1;
    }
    Figures figures;
    constexpr Kind kinds[] = {Kind::name, Kind::texts, Kind::plain};
    QList<Slices> steps[std::size(kinds)][stepCount];
    for (int round = 0; round < processes; ++round) {
        for (const Kind kind : kinds) {
            if (!childRound(scratch.path(), kind, round, steps[int(kind)]))
                figures.fail("a child timing the window failed");
        }
    }
    for (const Kind kind : kinds) {
        std::printf("%s, beside a year of checks, offscreen, on one core; longest GUI-thread slice, median of %d "
                    "fresh processes\n",
                    kindTitle(kind), processes);
        for (int i = 0; i < stepCount; ++i) {
            const QList<Slices> &all = steps[int(kind)][i];
            if (all.isEmpty())
                continue;
            const Slices middle = medianOf(all);
            if (kind == Kind::plain)
                figures.show(stepLabels[i], middle.longestSlice);
            else
                figures.atMost(stepLabels[i], middle.longestSlice, viewMs);
            if (!middle.ok)
                figures.fail("the step did not do what it should");
        }
    }
    return figures.exitCode();
}
