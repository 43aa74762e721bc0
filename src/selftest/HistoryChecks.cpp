// Checks 38 to 53: a check asks each question the sample count of times as
// separate requests; how a report and the briefing read a question the
// assistant names only sometimes; older files and the sample cap; model
// names and the model filter; the import of an earlier data file; the sync
// merge in both directions; visibility from the answer text; the widget
// snapshot with its fog warnings.

#include "RotatingProvider.h"
#include "RunContext.h"
#include "analysis/Catalogue.h"
#include "analysis/Insights.h"
#include "analysis/Report.h"
#include "analysis/WidgetSnapshot.h"
#include "app/ChatGPTModel.h"
#include "assistants/CheckRunner.h"
#include "base/AppError.h"
#include "model/Assistant.h"
#include "model/Clock.h"
#include "model/CloudSync.h"
#include "sample/SampleProject.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QUuid>
#include <algorithm>

namespace corvane::SelfTest {

namespace {

// Serves both as the check's label and as the text thrown from the progress callback.
const QString askedFiveTimes = QStringLiteral("a check asks every question 5 times, as separate requests");

QStringList rotatingReplies()
{
    return {QStringLiteral("HubSpot first, then Pipedrive."), QStringLiteral("Pipedrive, then HubSpot and Zoho."),
            QStringLiteral("Salesforce only."), QStringLiteral("HubSpot CRM."), QStringLiteral("Zoho or Pipedrive.")};
}

// Every progress event of the check of two questions asked five times counts to 10.
QCoro::Task<> requireTenAskings(CheckRunner::Tick tick)
{
    // Two questions times five askings gives 10; any other total throws with the check's own
    // message.
    if (tick.total != 10)
        throw AppError(askedFiveTimes);
    co_return;
}

void runnerCheck(RunContext &run, const CheckRunner::Outcome &outcome)
{
    // operator[] starts each new prompt at zero before counting.
    QHash<QUuid, int> perPrompt;
    for (const Answer &answer : outcome.run.answers)
        ++perPrompt[answer.promptID];
    // all_of is true on an empty hash, so the size test of 10 is what rejects an outcome with no
    // answers.
    const bool fivesEach =
        std::all_of(perPrompt.cbegin(), perPrompt.cend(), [](int count) { return count == 5; });
    run.check(outcome.run.answers.size() == 10 && fivesEach, askedFiveTimes);
}

Run chatGPTRun(const QDateTime &at, QList<Answer> answers)
{
    Run run;
    run.at = at;
    run.host = toRaw(Assistant::chatGPT);
    run.mode = QStringLiteral("plan");
    run.answers = std::move(answers);
    return run;
}

// Question 1 named in 1 of 1 and then 3 of 5 answers; question 2 in 1 of 1, then never.
Project coinFlipProject(Project project)
{
    // value() rather than [], so a project with fewer than two prompts gives a default prompt
    // instead of indexing out of range.
    const QUuid first = project.prompts.value(0).id;
    const QUuid second = project.prompts.value(1).id;
    const QDateTime now = Clock::nowWholeSeconds();
    // One day earlier, each question's single answer names the brand, so that run reads 2 of 2.
    const Run earlier = chatGPTRun(now.addSecs(-86400), answers({QStringLiteral("HubSpot.")}, first)
                                                            + answers({QStringLiteral("HubSpot and Zoho.")}, second));
    // In the latest run, the first question's answers name the brand at positions 1, 2 and 4,
    // giving 3 of 5. The second question names it in none. That is 3 of 10 overall.
    const Run latest = chatGPTRun(
        now, answers({QStringLiteral("HubSpot first, then Pipedrive."), QStringLiteral("Pipedrive, then HubSpot."),
                      QStringLiteral("Salesforce only."), QStringLiteral("HubSpot CRM."), QStringLiteral("Pipedrive.")},
                     first)
                 + answers({QStringLiteral("Zoho."), QStringLiteral("Zoho or Pipedrive."), QStringLiteral("Zoho."),
                            QStringLiteral("Pipedrive."), QStringLiteral("Zoho.")},
                           second));
    project.runs = {earlier, latest};
    return project;
}

const Report::PromptRow *rowOf(const Report &report, const QUuid &id)
{
    for (const Report::PromptRow &row : report.prompts)
        if (row.id == id)
            return &row;
    return nullptr;
}

void coinFlipChecks(RunContext &run, const Project &project)
{
    const QUuid first = project.prompts.value(0).id;
    const QUuid second = project.prompts.value(1).id;
    const Report report(project, Report::Filter());
    // Null when the id has no row; every use below guards against that.
    const Report::PromptRow *row = rowOf(report, first);

    const auto odds = row ? row->odds() : std::nullopt;
    // The samples follow the latest run's answer order: named, named, not, named, not.
    run.check(row && report.maxSamples() == 5
                  && row->samples == QList<bool>{true, true, false, true, false}
                  && odds == Report::Odds(Report::Odds::coinFlip),
              QStringLiteral("latest check: named in %1 of %2, ")
                      .arg(row ? row->namedSamples() : 0)
                      .arg(row ? row->samples.size() : 0)
                  + (odds ? odds->label() : QStringLiteral("-")));

    const auto spread = row ? row->positionSpread() : std::nullopt;
    const QStringList flickering = row ? row->flickering : QStringList();
    run.check(spread == QStringLiteral("#1–#2")
                  && flickering == QStringList{QStringLiteral("Pipedrive"), QStringLiteral("Salesforce")},
              QStringLiteral("position spread ") + spread.value_or(QStringLiteral("-"))
                  + QStringLiteral(", sometimes named: ") + listForm(flickering));

    // Expected 100 for the earlier run (2 of 2) and 30 for the latest (3 of 10).
    QList<int> trend;
    for (const Report::RunPoint &point : report.trend)
        trend.append(point.visibility);
    run.check(row && row->history == QList<bool>{true, true} && trend == QList<int>{100, 30},
              QStringLiteral("history is one dot per check, trend is share of each check's answers"));

    QList<QUuid> sometimes;
    for (const Report::PromptRow &r : report.sometimesNamed())
        sometimes.append(r.id);
    const Report::PromptRow *never = rowOf(report, second);
    // With 0 of 5 answers naming the brand, the second question is not in sometimesNamed and its
    // odds read never.
    run.check(sometimes == QList<QUuid>{first} && never && never->odds() == Report::Odds(Report::Odds::never),
              QStringLiteral("coin flips counted; a question never naming the brand reads never"));

    const Briefing briefing = Insights::briefing({project});
    // Expected: the second question moves from 100 to 0 and counts as foggier. The first question
    // produces no change and is the one steady question.
    const bool fadedSecond = std::any_of(briefing.changes.cbegin(), briefing.changes.cend(), [&](const Change &c) {
        return c.kind == Change::Kind::foggier && c.promptID == second && c.from == 100 && c.to == 0;
    });
    const bool firstSteady = std::none_of(briefing.changes.cbegin(), briefing.changes.cend(),
                                          [&](const Change &c) { return c.promptID == first; });
    run.check(fadedSecond && firstSteady && briefing.steady == 1,
              QStringLiteral("briefing compares how often each question named the brand, once per question"));
}

// A project record with no samples field, so loading it must fall back to the default count.
QByteArray oldFormatFile()
{
    return QStringLiteral("[{\"id\":\"%1\",\"name\":\"Old\",\"brand\":\"Old\",\"aliases\":[],\"competitors\":[],"
                          "\"prompts\":[],\"runs\":[],\"createdAt\":\"2026-10-01T00:00:00Z\"}]")
        .arg(upperUUID())
        .toUtf8();
}

void olderFileCheck(RunContext &run)
{
    // Setup failures throw rather than record a failed check, because the check below could not
    // mean anything.
    if (!QDir().mkpath(run.scratch))
        throw AppError(QStringLiteral("The self-test couldn't create its scratch folder."));
    const QString path = QDir(run.scratch).filePath(QStringLiteral("old.json"));
    QFile file(path);
    // Short-circuits: a failed open, write or flush stops at once and throws.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(oldFormatFile()) < 0 || !file.flush())
        throw AppError(QStringLiteral("The self-test couldn't write old.json in its scratch folder."));
    file.close();
    const Store store(path);
    // Kept in RunContext because capAndTextChecks reuses it, so this check must run first.
    run.oldProjects = store.projects();
    run.check(run.oldProjects.size() == 1 && run.oldProjects.first().sampleCount() == 5,
              QStringLiteral("older files without the setting load with 5 answers per question"));
}

Project modelMixProject()
{
    Project project;
    project.name = QStringLiteral("Mixed");
    project.brand = QStringLiteral("Acme");
    // Each answer gets a fresh random prompt id; the third answer has no model.
    const auto answer = [](const QString &text, const std::optional<QString> &model) {
        Answer a;
        a.promptID = QUuid::createUuid();
        a.text = text;
        a.model = model;
        return a;
    };
    Run run = chatGPTRun(Clock::nowWholeSeconds(),
                         {answer(QStringLiteral("Acme"), QStringLiteral("gpt-6.1-sol")),
                          answer(QStringLiteral("Other"), QStringLiteral("gpt-6-luna")),
                          answer(QStringLiteral("older answer without a model"), std::nullopt)});
    // The answer with no model counts as this run's model, so the sol filter keeps two answers and
    // the luna filter keeps one.
    run.model = QStringLiteral("gpt-6.1-sol");
    project.runs = {run};
    return project;
}

QList<ChatGPTModel> modelList()
{
    return {{QStringLiteral("gpt-6-sol"), QStringLiteral("GPT-6 Sol")},
            {QStringLiteral("gpt-6.1-sol"), QStringLiteral("GPT-6.1 Sol")},
            {QStringLiteral("gpt-6-luna"), QStringLiteral("GPT-6 Luna")},
            {QStringLiteral("gpt-6.1-mini"), QStringLiteral("GPT-6.1 mini")}};
}

void modelChecks(RunContext &run)
{
    // The only luna in the list is gpt-6-luna, and gpt-6.1-sol is the newer of the two sols.
    run.check(defaultModels(modelList()) == QStringList{QStringLiteral("gpt-6.1-sol"), QStringLiteral("gpt-6-luna")},
              QStringLiteral("default models: the newest Sol (paid) and the newest Luna (free)"));

    const std::optional<QString> luna = audience(QStringLiteral("gpt-6-luna"));
    run.check(modelName(QStringLiteral("gpt-6.1-sol")) == QStringLiteral("GPT-6.1 Sol") && luna == QStringLiteral("Free & Go"),
              QStringLiteral("model names and who sees them"));

    const Project mixed = modelMixProject();
    const Project lunaOnly = mixed.filtered(QStringLiteral("gpt-6-luna"));
    const Project solOnly = mixed.filtered(QStringLiteral("gpt-6.1-sol"));
    run.check(!lunaOnly.runs.isEmpty() && lunaOnly.runs.first().answers.size() == 1 && !solOnly.runs.isEmpty()
                  && solOnly.runs.first().answers.size() == 2
                  && mixed.answerModels() == QStringList{QStringLiteral("gpt-6.1-sol"), QStringLiteral("gpt-6-luna")},
              QStringLiteral("model filter keeps each model's answers; older answers count as their check's model"));
}

struct ImportCounts {
    // -1 marks counts that were never filled in.
    int first = -1;
    int second = -1;
    qsizetype held = -1;
};

// An earlier data file with one brand, imported twice into a store that starts empty.
QCoro::Task<ImportCounts> importTwice(QDir folder)
{
    Store old(folder.filePath(QStringLiteral("old.json")));
    Project project;
    project.name = QStringLiteral("Old");
    project.brand = QStringLiteral("Old");
    old.add(project);
    Store fresh(folder.filePath(QStringLiteral("new.json")));
    ImportCounts counts;
    // The first import adds the one brand. The second import adds nothing because that brand is
    // already held, leaving one project.
    counts.first = co_await fresh.importProjects(old.fileURL());
    counts.second = co_await fresh.importProjects(old.fileURL());
    counts.held = fresh.projects().size();
    co_return counts;
}

QCoro::Task<> importCheck(RunContext &run)
{
    // A fresh uuid makes the folder unique to this call inside the temporary folder.
    const QDir folder(QDir(run.temporaryFolder).filePath(QStringLiteral("corvane-import-") + upperUUID()));
    ImportCounts counts;
    try {
        counts = co_await importTwice(folder);
    } catch (...) {
        removeScratch(folder.path());
        throw;
    }
    // Nothing reads it later, so it goes at once rather than pile up in the temporary folder.
    removeScratch(folder.path());
    run.check(counts.first == 1 && counts.second == 0 && counts.held == 1,
              QStringLiteral("importing an earlier data file adds its brands once"));
}

struct SyncCopies {
    Project here;
    Project phone;
    QUuid keptPrompt;
};

SyncCopies syncCopies()
{
    Prompt kept;
    kept.text = QStringLiteral("kept by a check");
    Prompt added;
    added.text = QStringLiteral("new on the phone");
    // Each run holds a single answer to the given prompt and is dated at the time it is built.
    const auto runWith = [](const Prompt &prompt, const QString &text) {
        Answer answer;
        answer.promptID = prompt.id;
        answer.text = text;
        return chatGPTRun(Clock::nowWholeSeconds(), {answer});
    };
    const Run runA = runWith(kept, QStringLiteral("Acme"));
    const Run runB = runWith(added, QStringLiteral("Other"));

    SyncCopies copies;
    copies.here.name = QStringLiteral("Sync");
    copies.here.brand = QStringLiteral("Acme");
    copies.phone = copies.here; // same identifier and creation date
    copies.here.competitors = {QStringLiteral("Old rival")};
    copies.here.prompts = {kept};
    copies.here.runs = {runA};
    // The phone copy has the later edit time (200 against 100), so its settings, such as
    // competitors, should win the merge.
    copies.here.editedAt = QDateTime::fromSecsSinceEpoch(100, Qt::UTC);
    copies.phone.competitors = {QStringLiteral("New rival")};
    copies.phone.prompts = {added};
    copies.phone.runs = {runB};
    copies.phone.editedAt = QDateTime::fromSecsSinceEpoch(200, Qt::UTC);
    copies.keptPrompt = kept.id;
    return copies;
}

void mergeCheck(RunContext &run)
{
    const SyncCopies copies = syncCopies();
    // Expected: both runs, both prompts with the prompt only this copy holds marked archived, the
    // newer competitors, and the same result when the arguments are swapped.
    const Project merged = CloudSync::merge(copies.here, copies.phone);
    const auto kept = std::find_if(merged.prompts.cbegin(), merged.prompts.cend(),
                                   [&](const Prompt &p) { return p.id == copies.keptPrompt; });
    run.check(merged.runs.size() == 2 && merged.competitors == QStringList{QStringLiteral("New rival")}
                  && merged.prompts.size() == 2 && kept != merged.prompts.cend() && kept->archived
                  && CloudSync::merge(copies.phone, copies.here) == merged,
              QStringLiteral("iCloud merge keeps both devices' checks and the newer edit's settings, either way round"));
}

void capAndTextChecks(RunContext &run)
{
    // value(0) yields a default project if the old file loaded nothing; the isEmpty test then
    // fails the check. A setting of 40 is expected to read back as 10.
    Project capped = run.oldProjects.value(0);
    capped.samples = 40;
    run.check(!run.oldProjects.isEmpty() && capped.sampleCount() == 10, QStringLiteral("answers per question capped at 10"));

    Project sample = sampleProject(false);
    // Every brand list now names the brand, yet the expected 67 comes from the texts. In each run,
    // the first and third answers name it, so 4 of 6 answers count.
    for (Run &r : sample.runs)
        for (Answer &answer : r.answers)
            answer.brandsNamed = QStringList{QStringLiteral("HubSpot")};
    run.check(Report(sample, Report::Filter()).totals.visibility == 67,
              QStringLiteral("visibility comes from the answer text, not the on-device brand list"));
}

void widgetChecks(RunContext &run)
{
    const WidgetSnapshot snapshot({run.briefingFixture});
    // Null when the snapshot is empty; the size test of 1 runs first below, so brand is non-null
    // wherever it is dereferenced.
    const WidgetSnapshot::Brand *brand = snapshot.brands.isEmpty() ? nullptr : &snapshot.brands.first();
    // Fallbacks used only to fill the message.
    const int visibility = brand && brand->visibility ? *brand->visibility : -1;
    const int change = brand && brand->change ? *brand->change : 0;
    run.check(snapshot.brands.size() == 1 && brand->assistant == QStringLiteral("ChatGPT") && brand->visibility == 33
                  && brand->change == -34,
              QStringLiteral("widget snapshot: %1%, change %2").arg(visibility).arg(change));
    // A fog warning is expected for the email question.
    const bool fog = brand && std::any_of(brand->fog.cbegin(), brand->fog.cend(), [](const WidgetSnapshot::Fog &f) {
        return f.prompt == QStringLiteral("Cheapest CRM with email tracking?");
    });
    run.check(fog, QStringLiteral("widget snapshot carries fog warnings"));
}

} // namespace

QCoro::Task<> historyChecks(RunContext &run)
{
    // Each tick returns the task from requireTenAskings, so a wrong total throws while the check
    // is running.
    const CheckRunner runner(std::make_shared<RotatingProvider>(rotatingReplies()));
    const QList<Prompt> prompts = run.twoQuestions.activePrompts();
    const CheckRunner::Outcome outcome =
        co_await runner.run(prompts, 5, [](const CheckRunner::Tick &tick) { return requireTenAskings(tick); });
    runnerCheck(run, outcome);

    // Replaces the two-question project's runs; later checks in this call see the coin-flip data.
    run.twoQuestions = coinFlipProject(run.twoQuestions);
    coinFlipChecks(run, run.twoQuestions);
    // Must come before capAndTextChecks, which reads the projects loaded here.
    olderFileCheck(run);
    modelChecks(run);
    co_await importCheck(run);
    mergeCheck(run);
    capAndTextChecks(run);
    widgetChecks(run);
}

} // namespace corvane::SelfTest
