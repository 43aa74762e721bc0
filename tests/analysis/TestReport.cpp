/*
 * Tests Report, which turns a project's prompts and runs into totals, per-prompt rows, share of
 * voice, a per-run trend, discovered names, a source summary and advice strings. A host, model,
 * tag or day filter can narrow it. The Fixture adds prompts and runs to a copy of the shared test
 * project and dates each run a number of days before one fixed moment. It hands back references so
 * a test can edit answers before building the report. The mock clock held by the test object
 * returns that same moment, which keeps day filters consistent with the fixture's dates.
 */
#include "analysis/Report.h"
#include "model/Clock.h"

#include "common/Fixtures.h"

#include <QTest>

using namespace corvane;

namespace {

// Run dates count back from this moment, and the mock clock reports it as now, so a 30-day window
// always includes a run from 3 days ago and excludes one from 40.
const QDateTime now(QDate(2026, 10, 1), QTime(12, 0), Qt::UTC);

// A HubSpot project with its checks written answer by answer.
struct Fixture {
    Project project = testing::hubSpot();

    // Returns the new prompt's id. An empty tag list is passed on as no tags at all, not as an
    // empty list.
    QUuid prompt(const QString &text, const QStringList &tags = {})
    {
        const Prompt p = testing::prompt(text, false, tags.isEmpty() ? std::nullopt : std::optional(tags));
        project.prompts.append(p);
        return p.id;
    }

    // Stores one answer per pair, in order, in a run dated daysAgo days before the fixed moment.
    // The returned reference points into project.runs, so edits through it must happen before the
    // next run is appended.
    Run &run(const QString &host, const QList<QPair<QUuid, QString>> &answers, int daysAgo = 1)
    {
        QList<Answer> given;
        for (const auto &[prompt, text] : answers)
            given.append(testing::answer(prompt, text));
        project.runs.append(testing::run(now.addDays(-daysAgo), given, host));
        return project.runs.last();
    }

    // One check asking one prompt with these answers.
    Run &ask(const QUuid &prompt, const QStringList &texts, int daysAgo = 1)
    {
        // All answers of the check belong to one prompt and go to the same host, so each call adds
        // one trend point.
        QList<QPair<QUuid, QString>> answers;
        for (const QString &t : texts)
            answers.append({prompt, t});
        return run(QStringLiteral("chatgpt"), answers, daysAgo);
    }

    // A default filter restricts nothing.
    Report report(const Report::Filter &filter = {}) const { return Report(project, filter); }
};

Report::Filter hostFilter(const QString &host)
{
    Report::Filter f;
    f.host = host;
    return f;
}

// Collects the visibility of each trend point in order; the tests show one point per run, oldest
// first.
QList<int> trendOf(const Report &r)
{
    QList<int> values;
    for (const auto &point : r.trend)
        values.append(point.visibility);
    return values;
}

} // namespace

// The mock clock is a member, so it stays in place for every slot while the test object lives.
class TestReport : public QObject {
    Q_OBJECT

    ScopedMockClock m_clock{now};

private slots:
    void twoChecksOnTwoAssistants()
    {
        Fixture f;
        const QUuid p1 = f.prompt(QStringLiteral("best crm"));
        const QUuid p2 = f.prompt(QStringLiteral("crm for startups"));
        const QUuid p3 = f.prompt(QStringLiteral("crm with email tracking"));
        const QUuid p4 = f.prompt(QStringLiteral("what is a crm"));
        f.run(QStringLiteral("chatgpt"), {{p1, "HubSpot is great."}, {p2, "Pipedrive, then HubSpot."},
                                          {p3, "Salesforce only."}, {p4, "A database of customers."}}, 2);
        f.run(QStringLiteral("claude"), {{p1, "HubSpot CRM first, then Zoho."}, {p2, "Zoho and hubspot."},
                                         {p3, "Nothing relevant."}, {p4, "Hubspotter is a word."}});

        const Report r = f.report();
        QCOMPARE(r.brand, QStringLiteral("HubSpot"));
        QCOMPARE(r.competitors, f.project.competitors);
        QCOMPARE(r.hosts, (QStringList{"chatgpt", "claude"}));
        QCOMPARE(r.promptCount, 4);
        QCOMPARE(r.totals.runs, 2);
        QCOMPARE(r.totals.answers, 8);
        // Four of the eight answers name the brand: a lower-case spelling counts, but a longer
        // word starting with the brand does not. That gives visibility 50 and positions 1, 2, 1,
        // 2, which average 1.5. The brand is mentioned first in the two 'best crm' answers, 2 of 8
        // = 25.
        QCOMPARE(r.totals.visibility, 50);
        QCOMPARE(r.totals.avgPosition, std::optional<double>(1.5));
        QCOMPARE(r.totals.firstMentionRate, 25);
        // Only 'crm with email tracking' names a competitor while never naming the brand; 'what is
        // a crm' names nobody.
        QCOMPARE(r.totals.gaps, 1);
        // No answer carries a sentiment label, so there is no sentiment total.
        QVERIFY(!r.totals.sentiment);

        // The gap first; the prompt naming nothing is no gap; then by consistency and text.
        QCOMPARE(r.prompts.size(), 4);
        QCOMPARE(r.prompts.at(0).prompt, QStringLiteral("crm with email tracking"));
        QVERIFY(r.prompts.at(0).gap);
        QCOMPARE(r.prompts.at(0).competitors, QStringList{"Salesforce"});
        // With no answer naming the brand, the excerpt comes from the later run's answer.
        QCOMPARE(r.prompts.at(0).snippet, QStringLiteral("Nothing relevant."));
        QCOMPARE(r.prompts.at(1).prompt, QStringLiteral("what is a crm"));
        QVERIFY(!r.prompts.at(1).gap);
        QVERIFY(r.prompts.at(1).competitors.isEmpty());
        QCOMPARE(r.prompts.at(2).prompt, QStringLiteral("best crm"));
        QCOMPARE(r.prompts.at(3).prompt, QStringLiteral("crm for startups"));
        QCOMPARE(r.prompts.at(3).consistency, 100);
        QCOMPARE(r.prompts.at(3).avgPosition, std::optional<double>(2.0));
        QCOMPARE(r.prompts.at(3).competitors, (QStringList{"Pipedrive", "Zoho"}));
        // One flag per run, oldest first: the brand was named in this prompt's answer on both
        // assistants.
        QCOMPARE(r.prompts.at(3).history, (QList<bool>{true, true}));

        QStringList voices;
        // An unset latest value prints as -1.
        for (const auto &v : r.shareOfVoice)
            voices.append(QStringLiteral("%1 %2 %3 %4").arg(v.name).arg(v.answers).arg(v.visibility).arg(v.latest.value_or(-1)));
        // The second row is named in 2 of 8 answers, giving 25, and in 2 of the 4 answers of the
        // latest run, giving 50. The two competitors named once each get 1 of 8, which is 12.5
        // rounded up to 13, and 0 in the latest run.
        QCOMPARE(voices, (QStringList{"HubSpot 4 50 50", "Zoho 2 25 50", "Salesforce 1 13 0", "Pipedrive 1 13 0"}));
        QVERIFY(r.shareOfVoice.first().isBrand);
        // Each run names the brand in 2 of its 4 answers, and the older run, on the first host,
        // comes first.
        QCOMPARE(trendOf(r), (QList<int>{50, 50}));
        QCOMPARE(r.trend.first().host, QStringLiteral("chatgpt"));
        QCOMPARE(r.trend.first().answers, 4);

        const Report chatgpt = f.report(hostFilter(QStringLiteral("chatgpt")));
        QCOMPARE(chatgpt.totals.answers, 4);
        QCOMPARE(chatgpt.totals.runs, 1);
        // Under a host filter the host list still holds both hosts, while the totals count only
        // one run.
        QCOMPARE(chatgpt.hosts, (QStringList{"chatgpt", "claude"}));
        // Under this host filter, share of voice has no latest value at all.
        QVERIFY(!chatgpt.shareOfVoice.first().latest);
    }

    void tagModelAndPeriodFilters()
    {
        Fixture f;
        const QUuid agency = f.prompt(QStringLiteral("crm for agencies"), {QStringLiteral("agency")});
        const QUuid smb = f.prompt(QStringLiteral("crm for shops"), {QStringLiteral("smb")});
        // The older run names the brand only for the agency prompt, and the newer run only for the
        // shop prompt, so each filter's effect shows in the figures.
        Run &old = f.run(QStringLiteral("chatgpt"), {{agency, "HubSpot."}, {smb, "Zoho."}}, 40);
        old.model = QStringLiteral("gpt-6-luna");
        Run &recent = f.run(QStringLiteral("chatgpt"), {{agency, "Zoho."}, {smb, "HubSpot."}}, 3);
        recent.model = QStringLiteral("gpt-6-luna");
        // This answer's own model differs from its run's model, and the model filter below selects
        // just this answer.
        recent.answers[1].model = QStringLiteral("gpt-6.1-sol");

        Report::Filter tag;
        tag.tag = QStringLiteral("agency");
        const Report tagged = f.report(tag);
        QCOMPARE(tagged.totals.answers, 2);
        QCOMPARE(tagged.prompts.size(), 1);
        QCOMPARE(tagged.prompts.first().tags, QStringList{"agency"});
        // Only the agency prompt's answers remain: named in the older run, 100, and not in the
        // newer one, 0.
        QCOMPARE(trendOf(tagged), (QList<int>{100, 0}));

        Report::Filter days;
        days.days = 30;
        const Report recentOnly = f.report(days);
        // The 40-day-old run falls outside the 30-day window.
        QCOMPARE(recentOnly.totals.runs, 1);
        QCOMPARE(recentOnly.trend.first().id, recent.id);

        Report::Filter model;
        model.model = QStringLiteral("gpt-6.1-sol");
        const Report sol = f.report(model);
        QCOMPARE(sol.totals.answers, 1);
        // The one selected answer is the shop prompt's newer answer, which names the brand.
        QCOMPARE(sol.totals.visibility, 100);
        QCOMPARE(sol.hosts, QStringList{"chatgpt"});

        // A tag no prompt carries keeps the runs but no answers.
        Report::Filter none;
        none.tag = QStringLiteral("enterprise");
        const Report empty = f.report(none);
        QCOMPARE(empty.totals.runs, 2);
        QCOMPARE(empty.totals.answers, 0);
        QVERIFY(empty.trend.isEmpty() && empty.prompts.isEmpty());
        // Here latest is set to 0, not left unset as in a project without runs.
        for (const auto &voice : empty.shareOfVoice)
            QCOMPARE(voice.latest, std::optional<int>(0));
    }

    void archivedPromptsLeaveEveryFigure()
    {
        Fixture f;
        const QUuid active = f.prompt(QStringLiteral("best crm"));
        const QUuid archived = f.prompt(QStringLiteral("old question"));
        f.project.prompts.last().archived = true;
        f.ask(active, {QStringLiteral("Zoho.")});
        f.ask(archived, {QStringLiteral("HubSpot.")});
        const Report r = f.report();
        QCOMPARE(r.promptCount, 1);
        // The run asking only the archived prompt drops out of the run count as well, and its
        // brand mention does not lift visibility.
        QCOMPARE(r.totals.runs, 1);
        QCOMPARE(r.totals.visibility, 0);
    }

    void latestCheckOfAPrompt()
    {
        Fixture f;
        const QUuid p = f.prompt(QStringLiteral("best crm"));
        f.ask(p, {QStringLiteral("HubSpot leads.")}, 2);
        f.ask(p, {QStringLiteral("HubSpot, then Pipedrive."), QStringLiteral("Pipedrive beats HubSpot."),
                  QStringLiteral("Salesforce."), QStringLiteral("HubSpot alone."), QStringLiteral("Pipedrive only.")});
        const Report r = f.report();
        const Report::PromptRow &row = r.prompts.first();
        // History is per run: the older check names the brand in 1 of 1 answers and the latest in
        // 3 of 5, and both pass.
        QCOMPARE(row.history, (QList<bool>{true, true}));
        // Samples, positions and odds all come from the latest check alone. Positions are the
        // brand's rank in each answer that names it, and 3 of 5 falls in the coin-flip band.
        QCOMPARE(row.samples, (QList<bool>{true, true, false, true, false}));
        QCOMPARE(row.positions, (QList<int>{1, 2, 1}));
        QCOMPARE(row.namedSamples(), 3);
        QCOMPARE(row.odds(), std::optional<Report::Odds>(Report::Odds::coinFlip));
        QCOMPARE(row.odds()->label(), QStringLiteral("coin flip"));
        // The spread runs from the best to the worst position, #1 to #2, joined by an en dash.
        QCOMPARE(row.positionSpread(), std::optional<QString>(QStringLiteral("#1\u2013#2")));
        // One competitor appears in 3 and another in 1 of the latest five answers, so each is
        // named in some samples but not all.
        QCOMPARE(row.flickering, (QStringList{"Pipedrive", "Salesforce"}));
        QCOMPARE(r.sometimesNamed().size(), 1);
        // Gives 5 here, the number of answers in the latest check.
        QCOMPARE(r.maxSamples(), 5);
        // The excerpt comes from the last answer naming the brand.
        QCOMPARE(row.snippet, QStringLiteral("HubSpot alone."));
    }

    void historyNeedsHalfTheAnswersOfACheck()
    {
        Fixture f;
        const QUuid p = f.prompt(QStringLiteral("best crm"));
        f.ask(p, {QStringLiteral("HubSpot."), QStringLiteral("Zoho."), QStringLiteral("Zoho.")}, 3);
        f.ask(p, {QStringLiteral("HubSpot."), QStringLiteral("Zoho.")}, 2);
        f.ask(p, {QStringLiteral("Zoho."), QStringLiteral("Zoho.")}, 1);
        const Report::PromptRow row = f.report().prompts.first();
        // Exactly half, 1 of 2, counts as named, but 1 of 3 does not, giving false, true, false.
        // The latest check's 0 of 2 sets the odds to never.
        QCOMPARE(row.history, (QList<bool>{false, true, false}));
        QCOMPARE(row.odds(), std::optional<Report::Odds>(Report::Odds::never));
        QVERIFY(f.report().sometimesNamed().isEmpty());
        QVERIFY(!row.positionSpread());
        // The competitor is in every latest sample, so it does not flicker.
        QVERIFY(row.flickering.isEmpty());
        // The excerpt is the last answer naming the brand, in whichever check.
        QCOMPARE(row.snippet, QStringLiteral("HubSpot."));
    }

    void singleAnswerCheckHasNoOddsOrFlickering()
    {
        Fixture f;
        const QUuid p = f.prompt(QStringLiteral("best crm"));
        f.ask(p, {QStringLiteral("HubSpot and Zoho."), QStringLiteral("HubSpot.")}, 2);
        f.ask(p, {QStringLiteral("HubSpot and Pipedrive.")});
        const Report::PromptRow row = f.report().prompts.first();
        // The latest check has a single answer, so no odds, flickering or spread is given even
        // though it names the brand. The earlier two-answer check is not used for them.
        QVERIFY(!row.odds());
        QVERIFY(row.flickering.isEmpty());
        QCOMPARE(row.samples, QList<bool>{true});
        QVERIFY(!row.positionSpread());
    }

    void trendHasOnePointPerCheck()
    {
        Fixture f;
        const QUuid p = f.prompt(QStringLiteral("best crm"));
        f.ask(p, {QStringLiteral("HubSpot."), QStringLiteral("HubSpot CRM.")}, 2);
        QStringList newer(7, QStringLiteral("Zoho."));
        // The hyphenated spelling counts as the brand, so the newer check names it in 3 of 10
        // answers.
        newer += QStringList(3, QStringLiteral("Hub-Spot."));
        f.ask(p, newer);
        const Report r = f.report();
        QCOMPARE(trendOf(r), (QList<int>{100, 30}));
        // The change is later minus earlier visibility: 30 - 100 = -70.
        QCOMPARE(r.visibilityChange(), std::optional<int>(-70));
        QCOMPARE(r.trend.last().answers, 10);
    }

    void odds_data()
    {
        QTest::addColumn<int>("named");
        QTest::addColumn<int>("total");
        QTest::addColumn<QString>("label");
        // The rows mark the band edges: 70 in 100 is usually, 69 is coin flip, 3 in 10 is still
        // coin flip and 1 in 5 is rarely. A share as small as 1 in 10,000 is still rarely, yet 1
        // in 100,000 counts as never, as does 0 of 0.
        QTest::newRow("nothing asked") << 0 << 0 << "never";
        QTest::newRow("all") << 5 << 5 << "always";
        QTest::newRow("seven in ten") << 7 << 10 << "usually";
        QTest::newRow("just below") << 69 << 100 << "coin flip";
        QTest::newRow("three in ten") << 3 << 10 << "coin flip";
        QTest::newRow("one in five") << 1 << 5 << "rarely";
        QTest::newRow("one in ten thousand") << 1 << 10000 << "rarely";
        QTest::newRow("one in a hundred thousand") << 1 << 100000 << "never";
    }
    void odds()
    {
        QFETCH(int, named);
        QFETCH(int, total);
        QFETCH(QString, label);
        QCOMPARE(Report::Odds(named, total).label(), label);
    }

    void discoveredNamesComeFromBrandLists()
    {
        // Builds a one-prompt project whose answers all name the brand, then gives the first
        // answers the brand lists in order. The lists must not outnumber the answers.
        auto build = [](int answers, const QList<QStringList> &lists) {
            Fixture f;
            const QUuid p = f.prompt(QStringLiteral("best crm"));
            QStringList texts(answers, QStringLiteral("HubSpot is fine."));
            Run &run = f.ask(p, texts);
            for (qsizetype i = 0; i < lists.size(); ++i)
                run.answers[i].brandsNamed = lists.at(i);
            return f.report();
        };
        // One mention is enough with 5 answers, not with 6.
        QCOMPARE(build(5, {{QStringLiteral("Acme CRM")}}).discovered,
                 (QList<Report::Discovered>{{QStringLiteral("Acme CRM"), 1}}));
        QVERIFY(build(6, {{QStringLiteral("Acme CRM")}}).discovered.isEmpty());
        // Tracked names in other spellings, one-character names and repeats within an answer.
        const Report r = build(3, {{QStringLiteral(" hub-spot "), QStringLiteral("X"), QStringLiteral("hubspot crm"),
                                    QStringLiteral("Zoho"), QStringLiteral("Monday"), QStringLiteral("monday")},
                                   {QStringLiteral("MONDAY")}});
        // The untracked name counts once for the first answer despite two spellings and once for
        // the second, 2 in all. The brand spellings, the one-letter name and the tracked
        // competitor are left out.
        QCOMPARE(r.discovered, (QList<Report::Discovered>{{QStringLiteral("Monday"), 2}}));
        // Names inside advice are wrapped in Unicode isolate marks, so their text direction stays
        // separate from the sentence around them.
        QCOMPARE(r.recommendations.last(),
                 QStringLiteral("\u2068Monday\u2069 comes up in 2 answers but isn't on your competitor list. Track it to compare."));
    }

    void discoveredKeepsTheEightMostCounted()
    {
        Fixture f;
        const QUuid p = f.prompt(QStringLiteral("best crm"));
        Run &run = f.ask(p, QStringList(10, QStringLiteral("HubSpot.")));
        // Name i is added to the first counts[i] answers, so each name's answer count is exactly
        // its entry in counts.
        const QStringList names{"Kappa", "Beta", "Alpha", "Theta", "Eta", "Zeta", "Epsilon", "Delta", "Gamma", "Iota"};
        const QList<int> counts{10, 9, 8, 7, 6, 5, 3, 3, 3, 2};
        for (qsizetype i = 0; i < names.size(); ++i) {
            for (qsizetype a = 0; a < counts.at(i); ++a) {
                // An answer without a list starts from an empty one.
                QStringList list = run.answers[a].brandsNamed.value_or(QStringList());
                list.append(names.at(i));
                run.answers[a].brandsNamed = list;
            }
        }
        QStringList shown;
        for (const auto &d : f.report().discovered)
            shown.append(QStringLiteral("%1 %2").arg(d.name).arg(d.answers));
        // Only eight names are kept, most counted first. The three names tied at 3 go by name, so
        // Delta and Epsilon stay, while Gamma and the last name, with 2, drop out.
        QCOMPARE(shown, (QStringList{"Kappa 10", "Beta 9", "Alpha 8", "Theta 7", "Eta 6", "Zeta 5", "Delta 3",
                                     "Epsilon 3"}));
    }

    void visibilityComesFromTheAnswerText()
    {
        Fixture f;
        const QUuid p = f.prompt(QStringLiteral("best crm"));
        Run &run = f.ask(p, {QStringLiteral("Zoho is best."), QStringLiteral("HubSpot.")});
        // The first answer's brand list names the brand, although its text does not.
        run.answers[0].brandsNamed = QStringList{QStringLiteral("HubSpot")};
        run.answers[0].sentiment = QStringLiteral("negative");
        run.answers[1].sentiment = QStringLiteral("positive");
        const Report r = f.report();
        // Only the text counts for visibility, 1 of 2 = 50. Only the answer whose text names the
        // brand adds sentiment, so the score is 100 rather than 50.
        QCOMPARE(r.totals.visibility, 50);
        QCOMPARE(r.totals.sentiment, std::optional<int>(100));
        QCOMPARE(r.prompts.first().sentiment, std::optional<int>(100));
    }

    void projectWithoutRuns()
    {
        Fixture f;
        f.prompt(QStringLiteral("best crm"));
        const Report r = f.report();
        // With prompts but no runs, every total stays at its default. Share of voice still lists
        // the brand and each competitor, with zero answers and no latest value.
        QCOMPARE(r.totals, Report::Totals{});
        QVERIFY(r.prompts.isEmpty() && r.trend.isEmpty() && r.discovered.isEmpty() && r.recommendations.isEmpty());
        QCOMPARE(r.shareOfVoice.size(), 4);
        for (const auto &voice : r.shareOfVoice)
            QVERIFY(voice.answers == 0 && !voice.latest);
        QCOMPARE(r.sources, Sources::Summary{});
        QVERIFY(!r.visibilityChange());
        QCOMPARE(r.maxSamples(), 0);
    }

    void visibilityChangeNeedsTwoPoints()
    {
        Report r;
        QVERIFY(!r.visibilityChange());
        // One point is not enough; 55 after 40 gives 15.
        r.trend = {Report::RunPoint{}};
        r.trend[0].visibility = 40;
        QVERIFY(!r.visibilityChange());
        r.trend.append(Report::RunPoint{});
        r.trend[1].visibility = 55;
        QCOMPARE(r.visibilityChange(), std::optional<int>(15));
    }

    void suggestedActionsFromSitesAndGaps()
    {
        Fixture f;
        f.project.website = QStringLiteral("https://www.hubspot.com");
        const QUuid gap = f.prompt(QStringLiteral("crm for agencies"));
        const QUuid fine = f.prompt(QStringLiteral("best crm"));
        // The gap prompt gets two answers that name only competitors; the other prompt's answer
        // names the brand.
        Run &run = f.run(QStringLiteral("chatgpt"), {{gap, "Salesforce."}, {gap, "Zoho."}, {fine, "HubSpot."}});
        run.answers[0].sources = QList<Source>{{QStringLiteral("https://old.reddit.com/r/crm"), std::nullopt},
                                               {QStringLiteral("https://salesforce.com"), std::nullopt}};
        run.answers[1].sources = QList<Source>{{QStringLiteral("https://reddit.com/r/x"), std::nullopt}};
        run.answers[2].sources = QList<Source>{{QStringLiteral("https://g2.com/hubspot"), std::nullopt}};
        const Report r = f.report();
        // The forum domain is cited twice by answers that skip the brand, once through a sub-host.
        // Nothing cites the website's folded domain, and the own-site advice names that domain.
        // The review domain, cited only by the answer naming the brand, and the competitor's
        // domain bring no advice.
        QCOMPARE(r.recommendations,
                 (QStringList{
                     "Show up in discussions on \u2068reddit.com\u2069. Answers that skip \u2068HubSpot\u2069 cite it 2 times.",
                     "No answer cites \u2068hubspot.com\u2069. Publish pages that answer your gap prompts directly.",
                     "Nobody names \u2068HubSpot\u2069 for \"\u2068crm for agencies\u2069\". Write the page that answers it, and get "
                     "listed where those answers' sources are.",
                 }));
        QCOMPARE(r.sources.answersWithSources, 3);
    }

    void suggestedActionsAreCapped()
    {
        Fixture f;
        const QUuid gap = f.prompt(QStringLiteral("crm for agencies"));
        QList<QPair<QUuid, QString>> answers;
        for (int i = 0; i < 6; ++i)
            answers.append({gap, QStringLiteral("Zoho.")});
        // Six answers skip the brand. The first five each cite a different site, and all six list
        // the same untracked name.
        Run &run = f.run(QStringLiteral("chatgpt"), answers);
        const QStringList sites{"g2.com", "capterra.com", "trustradius.com", "getapp.com", "wikipedia.org"};
        for (qsizetype i = 0; i < sites.size(); ++i)
            run.answers[i].sources = QList<Source>{{QStringLiteral("https://") + sites.at(i), std::nullopt}};
        for (auto &a : run.answers)
            a.brandsNamed = QStringList{QStringLiteral("Monday")};
        const Report r = f.report();
        // With five items the list is full. Three site advices lead, then the own-site advice,
        // here worded without a domain, then the gap advice; the advice about the discovered name
        // does not appear.
        QCOMPARE(r.discovered.size(), 1);
        QCOMPARE(r.recommendations.size(), 5);
        QCOMPARE(r.recommendations.at(0),
                 QStringLiteral("Get listed and reviewed on \u2068capterra.com\u2069. It's cited in 1 answers that name "
                                "competitors but not \u2068HubSpot\u2069."));
        QCOMPARE(r.recommendations.at(2),
                 QStringLiteral("Get listed and reviewed on \u2068getapp.com\u2069. It's cited in 1 answers that name "
                                "competitors but not \u2068HubSpot\u2069."));
        QCOMPARE(r.recommendations.at(3),
                 QStringLiteral("No answer cites your own site. Publish pages that answer your gap prompts directly."));
        QVERIFY(r.recommendations.at(4).startsWith(QStringLiteral("Nobody names \u2068HubSpot\u2069 for ")));
    }

    // Advice names a brand of any length as far as a tooltip shows it, and reads to its end.
    void adviceCutsALongBrand()
    {
        Fixture f;
        f.project.brand = QString(1'000'000, u'W');
        const QUuid gap = f.prompt(QStringLiteral("crm for agencies"));
        f.run(QStringLiteral("chatgpt"), {{gap, QStringLiteral("Zoho.")}});
        const Report r = f.report();
        QVERIFY(!r.recommendations.isEmpty());
        // The brand is cut to its first 300 characters plus an ellipsis inside the isolate marks,
        // and the sentence after it is kept whole.
        QCOMPARE(r.recommendations.last(),
                 QStringLiteral("Nobody names \u2068") + QString(300, u'W')
                     + QStringLiteral("\u2026\u2069 for \"\u2068crm for agencies\u2069\". Write the page that answers it, and get "
                                      "listed where those answers' sources are."));
    }

    // Advice names a prompt and a new name of any length as far as a tooltip shows them, and reads
    // to its end.
    void adviceCutsALongPromptAndName()
    {
        Fixture f;
        const QUuid gap = f.prompt(QString(1'000'000, u'P'));
        // Sets the only answer's brand list through the returned reference. In a one-answer
        // project, one mention is enough for a name to be discovered.
        f.run(QStringLiteral("chatgpt"), {{gap, QStringLiteral("Zoho.")}}).answers[0].brandsNamed =
            QStringList{QString(1'000'000, u'N')};
        const Report r = f.report();
        QCOMPARE(
            r.recommendations,
            (QStringList{QStringLiteral("Nobody names \u2068HubSpot\u2069 for \"\u2068") + QString(300, u'P')
                             + QStringLiteral("\u2026\u2069\". Write the page that answers it, and get listed where "
                                              "those answers' sources are."),
                         QStringLiteral("\u2068") + QString(300, u'N')
                             + QStringLiteral("\u2026\u2069 comes up in 1 answers but isn't on your competitor list. "
                                              "Track it to compare.")}));
    }

    void noOwnSiteTextWithoutCitations()
    {
        Fixture f;
        const QUuid fine = f.prompt(QStringLiteral("best crm"));
        f.ask(fine, {QStringLiteral("HubSpot.")});
        // No answer cites anything and no prompt is a gap, so there is no advice, not even about
        // the own site.
        QVERIFY(f.report().recommendations.isEmpty());
    }

    void filterEqualityAndHash()
    {
        Report::Filter a;
        a.host = QStringLiteral("chatgpt");
        a.days = 30;
        Report::Filter b = a;
        QCOMPARE(a, b);
        // Copies compare equal and hash equally; changing days breaks the equality.
        QCOMPARE(qHash(a), qHash(b));
        b.days = 7;
        QVERIFY(!(a == b));
        Report::Filter tagOnly;
        tagOnly.tag = QStringLiteral("chatgpt");
        Report::Filter hostOnly;
        hostOnly.host = QStringLiteral("chatgpt");
        // The same text set as a tag or as a host makes different filters.
        QVERIFY(!(tagOnly == hostOnly));
    }
};

QTEST_GUILESS_MAIN(TestReport)
#include "TestReport.moc"
