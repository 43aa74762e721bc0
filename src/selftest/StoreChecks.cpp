// Checks 16 to 37: runs asked through the stub by the real providers, saved
// and reloaded; the report and its filters; cited sources folded and typed;
// Markdown, prompt tags and the CSV export; the briefing, the matrix and
// mentions on the sample project; the sample count of a new brand.

#include "RunContext.h"
#include "analysis/Insights.h"
#include "analysis/Markdown.h"
#include "analysis/Report.h"
#include "analysis/Sources.h"
#include "app/AppModel.h"
#include "app/ProjectDraft.h"
#include "assistants/CheckRunner.h"
#include "model/Assistant.h"
#include "model/Clock.h"
#include "model/PromptLine.h"
#include "sample/SampleProject.h"

#include <QMap>
#include <QSet>
#include <algorithm>

namespace corvane::SelfTest {

namespace {

// The example brand's own site in the Markdown fixture; only the fixture and the table cell name it.
const QString exampleDomain = QStringLiteral("soundpebble.com");

// A progress callback that does nothing, so the runner can be driven without any view.
QCoro::Task<> ignoreTick(CheckRunner::Tick)
{
    co_return;
}

// Asks every active prompt of the stored project through the given provider, then records the
// resulting run in the store under that project's id.
QCoro::Task<> askAndRecord(RunContext &run, std::shared_ptr<const AnswerProvider> provider)
{
    const CheckRunner runner(std::move(provider));
    const QList<Prompt> prompts = run.storedProject.activePrompts();
    const CheckRunner::Outcome outcome =
        co_await runner.run(prompts, 1, [](const CheckRunner::Tick &tick) { return ignoreTick(tick); });
    run.store->record(outcome.run, run.storedProject.id);
}

QString citationCell()
{
    // A table cell whose citation link carries a utm_source query. It is used both in the fixture
    // and in the expected table.
    return QStringLiteral("Yes ([") + exampleDomain + QStringLiteral("](https://") + exampleDomain
           + QStringLiteral("/x?utm_source=openai))");
}

QString markdownFixture()
{
    // Six lines: a heading, a three-column table with an alignment row, one bulleted item and one
    // numbered item.
    return QStringList{
        QStringLiteral("## Top picks"),
        QStringLiteral("| App | Apple Watch | Cost |"),
        QStringLiteral("|---|:---:|---|"),
        QStringLiteral("| **Sound Pebble** | ") + citationCell() + QStringLiteral(" | Free |"),
        QStringLiteral("- **Ava**: group captions"),
        QStringLiteral("1. Live Transcribe"),
    }
        .join(u'\n');
}

// Checks 16 to 23 and 28 to 29 read the project as the second store loaded it.
struct Reloaded {
    // The project as read back from disk.
    Project project;
    // Its report with no filter, shared by several checks.
    Report base;
};

void reloadChecks(RunContext &run, const Reloaded &reloaded)
{
    const Project &project = reloaded.project;
    const Report &base = reloaded.base;

    // Run modes in saved order: plan comes first because storeChecks asks the plan provider before
    // the other one.
    QStringList modes;
    for (const Run &r : project.runs)
        modes.append(r.mode);
    // Six answers are two runs of three prompts each.
    run.check(base.totals.answers == 6 && modes == QStringList{QStringLiteral("plan"), QStringLiteral("api")},
              QStringLiteral("runs saved to disk and reloaded"));

    // Compared as a set, so the order of hosts in the report does not matter.
    const QSet<QString> hostSet(base.hosts.cbegin(), base.hosts.cend());
    run.check(base.totals.visibility == 67 && base.totals.gaps == 1
                  && hostSet == QSet<QString>{toRaw(Assistant::chatGPT), toRaw(Assistant::claude)},
              QStringLiteral("report: %1% visibility, %2 gap, hosts ").arg(base.totals.visibility).arg(base.totals.gaps)
                  + listForm(base.hosts));

    Report::Filter claude;
    claude.host = toRaw(Assistant::claude);
    // Filtering to one host leaves that run's three answers.
    run.check(Report(project, claude).totals.answers == 3, QStringLiteral("assistant filter"));

    const int cited = base.sources.answersWithSources;
    run.check(cited == 6, QStringLiteral("every answer captured its citations (%1/6)").arg(cited));

    // Only the first run, the plan one, is scanned for the tracking parameter.
    bool tracked = false;
    if (!project.runs.isEmpty())
        for (const Answer &answer : project.runs.first().answers)
            for (const Source &source : answer.sources.value_or(QList<Source>()))
                tracked = tracked || source.url.contains(QStringLiteral("utm_source"));
    run.check(!tracked, QStringLiteral("OpenAI tracking parameter stripped"));

    // Keyed by domain, so a domain that appears in several rows keeps the kind of its last row.
    // The sorted entries only feed the label.
    QMap<QString, Sources::Kind> kinds;
    for (const Sources::DomainRow &row : base.sources.domains)
        kinds.insert(row.domain, row.kind);
    QStringList entries;
    for (auto it = kinds.cbegin(); it != kinds.cend(); ++it)
        entries.append(it.key() + u'=' + Sources::rawValue(it.value()));
    std::sort(entries.begin(), entries.end());
    // The fallback kind is never reached in the check below, because each domain is first tested
    // with contains.
    const auto kindOf = [&kinds](const QString &domain) { return kinds.value(domain, Sources::Kind::editorial); };
    run.check(kinds.contains(FixtureDomain::reviews) && kindOf(FixtureDomain::reviews) == Sources::Kind::reviews
                  && kinds.contains(FixtureDomain::forum) && kindOf(FixtureDomain::forum) == Sources::Kind::community
                  && kinds.contains(FixtureDomain::encyclopedia)
                  && kindOf(FixtureDomain::encyclopedia) == Sources::Kind::reference
                  && kinds.contains(FixtureDomain::competitor)
                  && kindOf(FixtureDomain::competitor) == Sources::Kind::competitor
                  && kinds.contains(FixtureDomain::brand) && kindOf(FixtureDomain::brand) == Sources::Kind::owned,
              QStringLiteral("domains folded and typed: ") + entries.join(QStringLiteral(", ")));

    QStringList gapDomains;
    // Only the forum domain is expected to count as a source gap.
    for (const Sources::DomainRow &row : Sources::gapRows(base.sources.domains))
        gapDomains.append(row.domain);
    run.check(gapDomains == QStringList{FixtureDomain::forum}, QStringLiteral("source gap: ") + listForm(gapDomains));

    const QStringList &advice = base.recommendations;
    // True when any recommendation contains the given text. The check wants one that names the
    // forum and one that names the cheapest-CRM prompt.
    const auto mentions = [&advice](const QString &text) {
        return std::any_of(advice.cbegin(), advice.cend(), [&text](const QString &a) { return a.contains(text); });
    };
    run.check(mentions(FixtureDomain::forum) && mentions(QStringLiteral("Cheapest CRM")),
              QStringLiteral("recommendations: %1").arg(advice.size()));
}

void removedPromptCheck(RunContext &run, Project copy)
{
    // Keeps two of the three prompts. The dropped prompt must be archived rather than deleted,
    // leaving four answers (two per run) in the report and two matrix rows.
    setPromptLines(copy, {QStringLiteral("Best CRM for a 10-person agency?"), QStringLiteral("CRM for real estate teams?")});
    const Report report(copy, Report::Filter());
    const Insights::Matrix matrix = Insights::matrix(copy, Report::Filter());
    const bool archived =
        std::any_of(copy.prompts.cbegin(), copy.prompts.cend(), [](const Prompt &p) { return p.archived; });
    run.check(report.totals.answers == 4 && report.prompts.size() == 2 && archived && matrix.rows.size() == 2,
              QStringLiteral("a removed prompt's answers leave the reports but stay on disk"));
}

void exportCheck(RunContext &run, const Project &project)
{
    // Seven non-empty lines are expected: the header and one row per answer, six in all.
    const QStringList lines = AppModel::answersCSV(project).split(u'\n', Qt::SkipEmptyParts);
    const bool citesReviews = std::any_of(lines.cbegin(), lines.cend(),
                                          [](const QString &line) { return line.contains(FixtureDomain::reviews); });
    run.check(lines.size() == 7 && lines.first().startsWith(QStringLiteral("date,assistant")) && citesReviews,
              QStringLiteral("CSV export: %1 rows").arg(lines.size() - 1));
}

void textChecks(RunContext &run)
{
    const QString fixture = markdownFixture();
    const QList<Markdown::Block> blocks = Markdown::blocks(fixture);
    const Markdown::Block table = Markdown::Block::table(
        {QStringLiteral("App"), QStringLiteral("Apple Watch"), QStringLiteral("Cost")},
        {{QStringLiteral("**Sound Pebble**"), citationCell(), QStringLiteral("Free")}});
    // The heading, the table and the two list items make four blocks. The table keeps the bold
    // markers and the raw citation cell, and the alignment row is not a body row.
    run.check(blocks.size() == 4 && blocks[1] == table,
              QStringLiteral("markdown answer split into heading, table, list items"));

    const QString plain = Markdown::plainText(fixture);
    // In plain text, the bold markers and the citation link are gone and table cells join with a
    // middle dot. The header row ends in a full stop, and the list markers are dropped.
    run.check(plain == QStringLiteral("Top picks App · Apple Watch · Cost. Sound Pebble · Yes · Free Ava: group captions "
                                      "Live Transcribe"),
              QStringLiteral("snippets read as plain text: ") + plain);

    // Tags lose their hash and their capitals and are cut out of the text, which also loses its
    // trailing space.
    const ParsedPromptLine parsed = parsePromptLine(QStringLiteral("best CRM for agencies #Agency #smb"));
    run.check(parsed.text == QStringLiteral("best CRM for agencies")
                  && parsed.tags == QStringList{QStringLiteral("agency"), QStringLiteral("smb")},
              QStringLiteral("prompt #tags parsed"));
}

void filterChecks(RunContext &run, Project copy)
{
    // The project is taken by value, so tagging its first prompt leaves the reloaded project as it
    // was. One answer per run carries the tag, two in all.
    if (!copy.prompts.isEmpty())
        copy.prompts[0].tags = QStringList{QStringLiteral("agency")};
    Report::Filter tagged;
    tagged.tag = QStringLiteral("agency");
    run.check(Report(copy, tagged).totals.answers == 2, QStringLiteral("tag filter"));

    if (!copy.runs.isEmpty())
        copy.runs[0].at = Clock::now().addSecs(-3456000);
    Report::Filter recent;
    recent.days = 30;
    run.check(Report(copy, recent).totals.runs == 1, QStringLiteral("period filter"));
}

Run briefingRun(const Project &sample)
{
    // Indexes three prompts, so the sample must have at least three.
    const QList<Prompt> prompts = sample.prompts;
    const auto answer = [](const Prompt &prompt, const QString &text, const QStringList &named) {
        Answer a;
        a.promptID = prompt.id;
        a.text = text;
        a.brandsNamed = named;
        return a;
    };
    Run run;
    run.host = toRaw(Assistant::chatGPT);
    run.mode = QStringLiteral("plan");
    // brandsNamed is set apart from the text. The first answer names a brand its text never says,
    // which the briefing must report as new, and the third leaves out names its text contains.
    run.answers = {
        answer(prompts[0], QStringLiteral("Pipedrive first, then Salesforce."),
               {QStringLiteral("Pipedrive"), QStringLiteral("Salesforce"), QStringLiteral("Attio")}),
        answer(prompts[1], QStringLiteral("Zoho CRM and Pipedrive are cheapest."),
               {QStringLiteral("Zoho"), QStringLiteral("Pipedrive")}),
        answer(prompts[2], QStringLiteral("Follow Up Boss leads; Salesforce and HubSpot also work."),
               {QStringLiteral("Follow Up Boss")}),
    };
    return run;
}

void sampleChecks(RunContext &run)
{
    Project fixture = sampleProject(false);
    fixture.runs.append(briefingRun(fixture));
    // Kept on the run for the history checks that use it again.
    run.briefingFixture = fixture;

    // The first change must be a foggier one on the agency prompt.
    const Briefing briefing = Insights::briefing({fixture});
    const QList<Change> &changes = briefing.changes;
    const QString firstTitle = changes.isEmpty() ? QStringLiteral("-") : changes.first().title;
    run.check(!changes.isEmpty() && changes.first().kind == Change::Kind::foggier
                  && firstTitle.contains(QStringLiteral("10-person agency")),
              QStringLiteral("briefing leads with the foggier prompt: ") + firstTitle);
    const bool newName = std::any_of(changes.cbegin(), changes.cend(), [](const Change &c) {
        return c.newBrand == QStringLiteral("Attio");
    });
    const bool moved = std::any_of(changes.cbegin(), changes.cend(), [](const Change &c) {
        // The move check looks for a prompt whose figure moved to 33.
        return c.kind == Change::Kind::moved && c.to == 33;
    });
    run.check(newName && moved, QStringLiteral("briefing: new name and a 10-point move (%1 changes, %2 steady)")
                                    .arg(changes.size())
                                    .arg(briefing.steady));
    run.check(briefing.steady == 2, QStringLiteral("briefing counts steady prompts"));

    // Uses a fresh sample, without the added briefing run.
    const Insights::Matrix matrix = Insights::matrix(sampleProject(false), Report::Filter());
    // Takes the first total, or zero when there is none; 67 is expected.
    const int total = matrix.totals.isEmpty() ? 0 : matrix.totals.first();
    run.check(matrix.rows.size() == 3 && matrix.ledCount() == 2 && total == 67,
              QStringLiteral("matrix: owns %1 of %2, total %3%").arg(matrix.ledCount()).arg(matrix.rows.size()).arg(total));
    run.check(std::any_of(matrix.rows.cbegin(), matrix.rows.cend(),
                          [](const Insights::Matrix::Row &row) {
                              // The owner of the never-named prompt must be the competitor that
                              // comes first where counts tie.
                              return row.neverNamed && row.owner == QStringLiteral("Pipedrive");
                          }),
              QStringLiteral("matrix: gap prompt owned by a competitor, ties go left to right"));

    const QList<Insights::Mention> found =
        Insights::mentions(QStringLiteral("HubSpot CRM beats Zoho; hubspot is free"), sampleProject(false));
    // Three brand mentions and one other mention are expected in the sentence.
    const auto brandMentions = std::count_if(found.cbegin(), found.cend(), [](const auto &m) { return m.isBrand; });
    run.check(brandMentions == 3 && found.size() - brandMentions == 1, QStringLiteral("mentions found for highlighting"));
}

Project twoQuestionProject()
{
    // A two-prompt project kept on the run for the history checks.
    Project project;
    project.name = QStringLiteral("HubSpot");
    project.brand = QStringLiteral("HubSpot");
    project.competitors = QStringList{QStringLiteral("Salesforce"), QStringLiteral("Pipedrive"), QStringLiteral("Zoho")};
    project.setPrompts({QStringLiteral("Best CRM for a 10-person agency?"), QStringLiteral("Cheapest CRM?")});
    return project;
}

Reloaded reload(const RunContext &run)
{
    // A second store over the same file, so the checks see only what was written to disk. An empty
    // store leaves a default project.
    const Store second(run.store->fileURL());
    Reloaded reloaded;
    if (!second.projects().isEmpty())
        reloaded.project = second.projects().first();
    reloaded.base = Report(reloaded.project, Report::Filter());
    return reloaded;
}

} // namespace

QCoro::Task<> storeChecks(RunContext &run)
{
    // Both providers ask before the reload, so the saved file holds two runs.
    co_await askAndRecord(run, run.planProvider);
    co_await askAndRecord(run, run.anthropicProvider);

    const Reloaded reloaded = reload(run);
    reloadChecks(run, reloaded);
    removedPromptCheck(run, reloaded.project);
    textChecks(run);
    filterChecks(run, reloaded.project);
    exportCheck(run, reloaded.project);
    sampleChecks(run);

    run.twoQuestions = twoQuestionProject();
    // A new project's sample count is expected to be 5.
    run.check(run.twoQuestions.sampleCount() == 5, QStringLiteral("new brands ask each question 5 times"));
}

} // namespace corvane::SelfTest
