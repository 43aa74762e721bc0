/*
 * Drives DailyReport::build, which turns projects and their runs into one day's report for a time
 * zone and locale. Also drives DailyReport::matchModels, which pairs two days' answers by model.
 * Projects come from acme with numbered prompts. namingAcme(prompt, n, total) gives total answers
 * of which n name the brand, as the share checks bear out. Every report is built at 21:00 Berlin
 * time on a fixed day with US English labels, so day offsets here are Berlin days and labels read
 * like Mar 18. Each test covers one part of a brand: which projects count, pooling, comparisons,
 * model matching, rivals, movers, gaps and trend.
 */
#include "analysis/DailyReport.h"
#include "analysis/Metrics.h"
#include "model/Project.h"

#include "common/Fixtures.h"

#include <QTest>

using namespace corvane;

namespace {

const QTimeZone berlin("Europe/Berlin");
const QLocale us(QLocale::English, QLocale::UnitedStates);
const QDate today(2026, 3, 20);

QDateTime on(int daysBack, QTime time = QTime(12, 0))
{
    // A negative daysBack moves forward, so on(-1) is the day after the report.
    return QDateTime(today.addDays(-daysBack), time, berlin);
}

// The report time, 21:00 Berlin on today; build takes it together with the zone to pick the report
// day.
const QDateTime reportDate = on(0, QTime(21, 0));

using testing::acme;
using testing::answer;
using testing::crm;
using testing::namingAcme;
using testing::prompt;

// The prompts "Question 1" to "Question `count`".
QStringList questions(int count)
{
    QStringList out;
    for (int i = 1; i <= count; ++i)
        out << QStringLiteral("Question %1").arg(i);
    return out;
}

// A check `daysBack` days ago at `time`, Berlin time.
Run chat(int daysBack, QList<Answer> answers, QTime time = QTime(12, 0), const QString &host = QStringLiteral("chatgpt"))
{
    // The host defaults to chatgpt, the only host whose runs the first test shows being reported.
    return testing::run(on(daysBack, time), std::move(answers), host);
}

std::optional<DailyReport::Brand> brandOf(const Project &p)
{
    // Yields the first brand, or nothing when build finds no brand checked that day.
    const auto report = DailyReport::build({p}, reportDate, berlin, us);
    if (!report)
        return std::nullopt;
    return report->brands.value(0);
}

// Answers of the given models, "model:count" each; an empty model is an unknown one.
QList<DailyReport::Seen> seenOf(const QStringList &entries)
{
    QList<DailyReport::Seen> out;
    for (const QString &entry : entries) {
        // The text before the colon is the model slug and the number after it is the count. So
        // gpt-5-sol:3 gives three entries, and :10 gives ten with an empty model.
        const QString model = entry.section(u':', 0, 0);
        for (int i = 0; i < entry.section(u':', 1, 1).toInt(); ++i)
            out << DailyReport::Seen{QUuid(), model, {}, std::nullopt};
    }
    return out;
}

} // namespace

class TestDailyReportBuilder : public QObject {
    Q_OBJECT
private slots:
    void reportHoldsBrandsCheckedOnChatGPTThatDay()
    {
        // Each excluded project has exactly one reason to drop out: another host, only archived
        // prompts, or a run on the next day.
        Project claudeOnly = acme(crm, questions(1));
        claudeOnly.brand = QStringLiteral("Claude only");
        claudeOnly.runs = {
            chat(0, namingAcme(claudeOnly.prompts.first(), 1, 1), QTime(9, 0), QStringLiteral("claude"))};
        Project archivedOnly = acme(crm, questions(1));
        archivedOnly.brand = QStringLiteral("Archived only");
        archivedOnly.prompts.first().archived = true;
        archivedOnly.runs = {chat(0, namingAcme(archivedOnly.prompts.first(), 1, 1))};
        Project later = acme(crm, questions(1));
        later.brand = QStringLiteral("Checked tomorrow");
        later.runs = {chat(-1, namingAcme(later.prompts.first(), 1, 1))};
        Project first = acme(crm, questions(1));
        first.brand = QStringLiteral("First");
        first.runs = {chat(0, namingAcme(first.prompts.first(), 1, 1))};
        Project second = acme(crm, questions(1));
        second.brand = QStringLiteral("Second");
        second.runs = {chat(0, namingAcme(second.prompts.first(), 1, 1))};

        const auto report = DailyReport::build({claudeOnly, first, archivedOnly, later, second}, reportDate, berlin, us);
        QVERIFY(report);
        QCOMPARE(report->day, QStringLiteral("2026-03-20"));
        QStringList names;
        for (const auto &b : report->brands)
            names << b.name;
        // Kept brands follow the order of the input list, with the excluded projects removed.
        QCOMPARE(names, (QStringList{"First", "Second"}));

        // Two days back none of the projects has a run, so there is no report at all, just as with
        // no projects.
        QVERIFY(!DailyReport::build({claudeOnly, first}, on(2), berlin, us));
        QVERIFY(!DailyReport::build({}, reportDate, berlin, us));
    }

    void daysFollowTheTimeZone()
    {
        Project p = acme(crm, questions(1));
        // 00:30 in Berlin on the 20th is still the 19th in UTC.
        p.runs = {chat(1, namingAcme(p.prompts.first(), 0, 1), QTime(23, 30)),
                  chat(0, namingAcme(p.prompts.first(), 1, 1), QTime(0, 30))};
        // In Berlin the report day holds only the 00:30 run, one answer naming the brand, so
        // latest is 100 and the 23:30 run of the evening before becomes yesterday.
        const auto report = DailyReport::build({p}, reportDate, berlin, us);
        QVERIFY(report);
        QCOMPARE(report->day, QStringLiteral("2026-03-20"));
        QCOMPARE(report->brands.first().latest, 100);
        QCOMPARE(report->brands.first().vsPrevious->label, QStringLiteral("yesterday"));

        const QTimeZone utc = QTimeZone::utc();
        // In UTC both runs fall on the 19th, so the 20th at 20:00 UTC has nothing to report.
        QVERIFY(!DailyReport::build({p}, reportDate, utc, us));
        // At 22:45 UTC the 23:30 UTC run is still ahead, yet it is pooled with the other run,
        // because the whole calendar day counts.
        const auto inUtc = DailyReport::build({p}, on(1, QTime(23, 45)), utc, us);
        QVERIFY(inUtc);
        QCOMPARE(inUtc->day, QStringLiteral("2026-03-19"));
        QCOMPARE(inUtc->brands.first().answers, 2);
    }

    void checksOfTheDayArePooled()
    {
        Project p = acme(crm, questions(2));
        const Prompt a = p.prompts.at(0);
        const Prompt b = p.prompts.at(1);
        // Prompt a is asked twice. The answers pool to 2 + 5 + 0 named out of 30, and 7 / 30 =
        // 23.3 rounds to 23. prompts counts the two distinct prompts.
        p.runs = {chat(0, namingAcme(a, 2, 10), QTime(8, 0)), chat(0, namingAcme(b, 5, 10), QTime(12, 0)),
                  chat(0, namingAcme(a, 0, 10), QTime(18, 0))};
        const auto brand = brandOf(p);
        QVERIFY(brand);
        QCOMPARE(brand->answers, 30);
        QCOMPARE(brand->prompts, 2);
        QCOMPARE(brand->latest, 23);
        QCOMPARE(brand->trend.size(), 1);
        // With no earlier check day there is nothing to compare against and no movers.
        QVERIFY(!brand->vsPrevious && !brand->vsWeek);
        QVERIFY(brand->movers.isEmpty());
    }

    void earlierCheckDays_data()
    {
        QTest::addColumn<QList<int>>("daysBack");
        QTest::addColumn<QString>("previousLabel");
        QTest::addColumn<int>("weekShare"); // -1: no week comparison
        // Today's share is 0, and a run k days back has a share of 10k. In these rows vsPrevious
        // uses the newest earlier day, labelled yesterday one day back and "on" plus the short day
        // otherwise. vsWeek uses the newest check 5 to 9 days back and is left out when that is
        // already the vsPrevious day, as with 6 and 8.
        QTest::newRow("yesterday") << QList<int>{1} << "yesterday" << -1;
        QTest::newRow("two days back") << QList<int>{2} << "on Mar 18" << -1;
        QTest::newRow("yesterday and a week back") << QList<int>{7, 1} << "yesterday" << 70;
        QTest::newRow("6 and 8 days back") << QList<int>{6, 8} << "on Mar 14" << -1;
        QTest::newRow("3 and 10 days back") << QList<int>{3, 10} << "on Mar 17" << -1;
        QTest::newRow("newest in range wins") << QList<int>{1, 5, 9} << "yesterday" << 50;
        QTest::newRow("9 days back is in range") << QList<int>{1, 9} << "yesterday" << 90;
        QTest::newRow("4 and 10 days back are not") << QList<int>{1, 4, 10} << "yesterday" << -1;
    }
    void earlierCheckDays()
    {
        QFETCH(QList<int>, daysBack);
        QFETCH(QString, previousLabel);
        QFETCH(int, weekShare);
        Project p = acme(crm, questions(1));
        const Prompt q = p.prompts.first();
        p.runs = {chat(0, namingAcme(q, 0, 10))};
        for (int k : daysBack)
            p.runs << chat(k, namingAcme(q, k, 10)); // a share of 10k
        const auto brand = brandOf(p);
        QVERIFY(brand && brand->vsPrevious);
        QCOMPARE(brand->vsPrevious->label, previousLabel);
        // The newest earlier day is the smallest daysBack, so its share is 10 times that.
        QCOMPARE(brand->vsPrevious->previous, 10 * *std::min_element(daysBack.cbegin(), daysBack.cend()));
        if (weekShare < 0) {
            QVERIFY(!brand->vsWeek);
        } else {
            QVERIFY(brand->vsWeek);
            QCOMPARE(brand->vsWeek->label, QStringLiteral("last week"));
            QCOMPARE(brand->vsWeek->previous, weekShare);
            // Today's share is 0, so the change is minus the earlier share.
            QCOMPARE(brand->vsWeek->points, -weekShare);
        }
    }

    void modelMatching_data()
    {
        QTest::addColumn<QStringList>("latest");
        QTest::addColumn<QStringList>("earlier");
        QTest::addColumn<int>("latestKept");
        QTest::addColumn<int>("earlierKept");
        QTest::addColumn<QString>("models"); // empty: none
        // Each entry is slug:count. When every model appears on both sides, nothing is dropped and
        // no label is set. Otherwise unshared models are dropped and the label names the shared
        // ones. Nine shared earlier answers are too few and leave both sides whole, while 5 + 5 in
        // the last row are enough. An empty slug sorts first and reads as the earlier model.
        QTest::newRow("same models") << QStringList{"gpt-5-sol:10", "gpt-5-luna:5"}
                                     << QStringList{"gpt-5-luna:3", "gpt-5-sol:10"} << 15 << 13 << QString();
        QTest::newRow("one shared model") << QStringList{"gpt-5-sol:10", "gpt-5-luna:5"} << QStringList{"gpt-5-sol:10"}
                                          << 10 << 10 << "GPT-5 Sol";
        QTest::newRow("too few shared answers") << QStringList{"gpt-5-sol:10", "gpt-5-luna:5"}
                                                << QStringList{"gpt-5-sol:9"} << 15 << 9 << QString();
        QTest::newRow("nothing shared") << QStringList{"gpt-5-sol:10"} << QStringList{":10"} << 10 << 10 << QString();
        QTest::newRow("unknown model sorts first")
            << QStringList{"gpt-5-sol:10", ":10", "o9:5"} << QStringList{":10", "gpt-5-sol:10"} << 20 << 20
            << "the earlier model, GPT-5 Sol";
        QTest::newRow("shared models in slug order")
            << QStringList{"gpt-5-sol:10", "gpt-5-luna:10"} << QStringList{"gpt-5-luna:5", "gpt-5-sol:5", "o9:1"} << 20
            << 10 << "GPT-5 Luna, GPT-5 Sol";
    }
    void modelMatching()
    {
        QFETCH(QStringList, latest);
        QFETCH(QStringList, earlier);
        QFETCH(int, latestKept);
        QFETCH(int, earlierKept);
        QFETCH(QString, models);
        const DailyReport::Matched m = DailyReport::matchModels(seenOf(latest), seenOf(earlier));
        QCOMPARE(m.latest.size(), latestKept);
        QCOMPARE(m.earlier.size(), earlierKept);
        QCOMPARE(m.models.value_or(QString()), models);
        // The label is absent exactly when the row expects an empty string.
        QCOMPARE(m.models.has_value(), !models.isEmpty());
    }

    void comparisonsUseTheSharedModels()
    {
        Project p = acme(crm, questions(1));
        const Prompt q = p.prompts.first();
        const QString sol = QStringLiteral("gpt-5-sol");
        const QString luna = QStringLiteral("gpt-5-luna");
        // Yesterday GPT-5 Sol named the brand in 0 of 10 answers. Today Sol named it in 5 of 10
        // and GPT-5 Luna in 5 of 5.
        p.runs = {chat(1, namingAcme(q, 0, 10, sol)), chat(0, namingAcme(q, 5, 10, sol) + namingAcme(q, 5, 5, luna))};
        const auto brand = brandOf(p);
        QVERIFY(brand && brand->vsPrevious);
        // The headline share pools all 15 answers: 10 / 15 = 66.7, shown as 67. The comparison
        // uses only the Sol answers, 50 against 0, and names that model.
        QCOMPARE(brand->latest, 67);
        QCOMPARE(*brand->vsPrevious, (DailyReport::Comparison{"yesterday", 0, 50, true, QStringLiteral("GPT-5 Sol")}));
        // The brand's rival change uses the same matched answers, so it is also 50.
        QCOMPARE(brand->rivals.first().change, 50);
    }

    void significance_data()
    {
        // The trailing figures match a pooled two-proportion z statistic. For 5 and 0 of 10, p =
        // 0.25, the standard error is sqrt(0.25 × 0.75 × 0.2) ≈ 0.194, and 0.5 / 0.194 ≈ 2.58. For
        // 1 and 0 of 10 it is 0.1 / 0.0975 ≈ 1.03. Equal shares, at 0 and at 100, are not marked
        // sure.
        QTest::addColumn<int>("today");
        QTest::addColumn<int>("before");
        QTest::addColumn<bool>("sure");
        QTest::newRow("5 of 10 against 0 of 10") << 5 << 0 << true;   // about 2.58
        QTest::newRow("1 of 10 against 0 of 10") << 1 << 0 << false;  // about 1.03
        QTest::newRow("0 of 10 against 5 of 10") << 0 << 5 << true;
        QTest::newRow("never named") << 0 << 0 << false;
        QTest::newRow("always named") << 10 << 10 << false;
    }
    void significance()
    {
        QFETCH(int, today);
        QFETCH(int, before);
        QFETCH(bool, sure);
        Project p = acme(crm, questions(1));
        p.runs = {chat(1, namingAcme(p.prompts.first(), before, 10)),
                  chat(0, namingAcme(p.prompts.first(), today, 10))};
        const auto brand = brandOf(p);
        QVERIFY(brand && brand->vsPrevious);
        QCOMPARE(brand->vsPrevious->points, 10 * (today - before));
        QCOMPARE(brand->vsPrevious->sure, sure);
        // Both days use the same model, so no models label is set.
        QVERIFY(!brand->vsPrevious->models);
    }

    void shareAndPosition_data()
    {
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<int>("latest");
        QTest::addColumn<double>("position"); // 0: none
        // 1 of 8 is 12.5, which rounds up to 13.
        QTest::newRow("1 of 8 rounds up") << QStringList{"Acme", "x", "x", "x", "x", "x", "x", "x"} << 13 << 1.0;
        // Position is where Acme stands among the names in an answer's text. Positions 1, 2 and 2
        // average 1.67, kept to one decimal as 1.7. Answers that do not name Acme add no position.
        QTest::newRow("positions 1, 2 and 2") << QStringList{"Acme", "Zoho, Acme", "Pipedrive, Acme"} << 100 << 1.7;
        QTest::newRow("positions 1 and 2") << QStringList{"Acme", "Zoho, Acme", "Zoho"} << 67 << 1.5;
        QTest::newRow("never named") << QStringList{"Zoho", "x"} << 0 << 0.0;
    }
    void shareAndPosition()
    {
        QFETCH(QStringList, texts);
        QFETCH(int, latest);
        QFETCH(double, position);
        Project p = acme(crm, questions(1));
        QList<Answer> answers;
        for (const QString &t : texts)
            answers << answer(p.prompts.first(), t);
        p.runs = {chat(0, answers)};
        const auto brand = brandOf(p);
        QVERIFY(brand);
        QCOMPARE(brand->latest, latest);
        QCOMPARE(brand->position, position == 0 ? std::nullopt : std::optional(position));
    }

    void sharesPerKnownModel()
    {
        Project p = acme(crm, questions(1));
        const Prompt q = p.prompts.first();
        // The run's model o9 applies to the run's one answer that has no model of its own, so O9
        // ends up with 1 named out of 3.
        Run withRunModel = chat(0, namingAcme(q, 0, 1) + namingAcme(q, 1, 2, QStringLiteral("o9")));
        withRunModel.model = QStringLiteral("o9");
        // The three model-less answers in this run have no run model, so they count toward answers
        // but toward no model row.
        p.runs = {chat(0,
                       namingAcme(q, 2, 4, QStringLiteral("gpt-5-sol")) + namingAcme(q, 0, 3)
                           + namingAcme(q, 0, 4, QStringLiteral("gpt-5-luna"))),
                  withRunModel};
        const auto brand = brandOf(p);
        QVERIFY(brand);
        // 4 + 3 + 4 + 1 + 2 = 14 answers.
        QCOMPARE(brand->answers, 14);
        // Rows come out as GPT-5 Luna, GPT-5 Sol, O9, each with its audience where one is known,
        // its share and its answer count.
        QCOMPARE(brand->models, (QList<DailyReport::Model>{{"GPT-5 Luna", QStringLiteral("Free & Go"), 0, 4},
                                                           {"GPT-5 Sol", QStringLiteral("Plus & Pro"), 50, 4},
                                                           {"O9", std::nullopt, 33, 3}}));
    }

    void rivalsNamedOrChanged()
    {
        Project p = acme(crm, questions(1));
        const Prompt q = p.prompts.first();
        // Yesterday had 10 answers: Zoho in 8, Salesforce in 2, Acme in none. Today has 10: Acme
        // in 1, Zoho in 5.
        p.runs = {chat(1,
                       namingAcme(q, 0, 8, std::nullopt, QStringLiteral("Zoho"))
                           + namingAcme(q, 0, 2, std::nullopt, QStringLiteral("Salesforce"))),
                  chat(0,
                       namingAcme(q, 1, 1) + namingAcme(q, 0, 5, std::nullopt, QStringLiteral("Zoho"))
                           + namingAcme(q, 0, 4))};
        // Rivals are listed by today's share, highest first: Zoho 50 (80 yesterday, so -30), Acme
        // 10 (+10), Salesforce 0 (20 yesterday, so -20).
        const auto brand = brandOf(p);
        QVERIFY(brand);
        // Pipedrive, never named on either day, is left out.
        QCOMPARE(brand->rivals, (QList<DailyReport::Rival>{{"Zoho", false, 50, -30},
                                                           {"Acme", true, 10, 10},
                                                           {"Salesforce", false, 0, -20}}));

        // On a first check there is nothing to change from; the brand stays even at 0.
        p.runs.removeFirst();
        // Dropping yesterday's run and today's one Acme answer leaves Zoho in 5 of 9, which is
        // 55.6 rounded to 56. Salesforce, unnamed today and with no earlier share, disappears.
        p.runs.first().answers.removeFirst();
        QCOMPARE(brandOf(p)->rivals, (QList<DailyReport::Rival>{{"Zoho", false, 56, std::nullopt},
                                                                {"Acme", true, 0, std::nullopt}}));
    }

    void rivalsStopAtSix()
    {
        Project p = acme(crm, questions(1));
        p.competitors.clear();
        for (int i = 1; i <= 7; ++i)
            p.competitors << QStringLiteral("Rival%1").arg(i);
        const Prompt q = p.prompts.first();
        const QString all = p.competitors.join(u' ');
        // Every rival is named in two of three answers (67) and Acme in one (33). Acme ranks below
        // all seven, so the six rows are the first six rivals, with ties keeping the listed order.
        p.runs = {chat(0, {answer(q, all), answer(q, all), answer(q, QStringLiteral("Acme"))})};
        QStringList kept;
        const auto brand = brandOf(p);
        QVERIFY(brand);
        for (const auto &r : brand->rivals)
            kept << r.name;
        QCOMPARE(kept, p.competitors.mid(0, 6));
    }

    void moversNeedThreeAnswersAndTenPoints_data()
    {
        QTest::addColumn<int>("todayNamed");
        QTest::addColumn<int>("todayTotal");
        QTest::addColumn<int>("beforeNamed");
        QTest::addColumn<int>("beforeTotal");
        QTest::addColumn<bool>("moved");
        // A move is the change in share points on the one prompt. 30 vs 20 and 0 vs 10 are moves
        // of 10, while 30 vs 21 is only 9. The last two rows move far more than 10 points but have
        // only two answers on one of the days.
        QTest::newRow("up 10") << 3 << 10 << 2 << 10 << true;
        QTest::newRow("down 10") << 0 << 10 << 1 << 10 << true;
        QTest::newRow("up 9") << 3 << 10 << 21 << 100 << false;
        QTest::newRow("2 answers today") << 2 << 2 << 0 << 3 << false;
        QTest::newRow("2 answers before") << 3 << 3 << 0 << 2 << false;
    }
    void moversNeedThreeAnswersAndTenPoints()
    {
        QFETCH(int, todayNamed);
        QFETCH(int, todayTotal);
        QFETCH(int, beforeNamed);
        QFETCH(int, beforeTotal);
        QFETCH(bool, moved);
        Project p = acme(crm, questions(1));
        const Prompt q = p.prompts.first();
        p.runs = {chat(1, namingAcme(q, beforeNamed, beforeTotal)), chat(0, namingAcme(q, todayNamed, todayTotal))};
        const auto brand = brandOf(p);
        QVERIFY(brand);
        if (!moved) {
            QVERIFY(brand->movers.isEmpty());
            return;
        }
        QCOMPARE(brand->movers,
                 (QList<DailyReport::Mover>{{QStringLiteral("Question 1"), Metrics::percent(todayNamed, todayTotal),
                                             Metrics::percent(beforeNamed, beforeTotal)}}));
    }

    void moversLargestFirstAtMostFive()
    {
        Project p = acme(crm, questions(6));
        const QList<int> todayNamed{2, 10, 4, 0, 6, 1}; // of 10; before, 0 of 10 except the fourth, 8 of 10
        Run before = chat(1, {});
        Run now = chat(0, {});
        // The per-prompt changes are +20, +100, +40, -80, +60 and +10. Sorted by size they give
        // the expected order, and Question 6, the smallest at 10, falls beyond the fifth place.
        for (int i = 0; i < 6; ++i) {
            before.answers << namingAcme(p.prompts.at(i), i == 3 ? 8 : 0, 10);
            now.answers << namingAcme(p.prompts.at(i), todayNamed.at(i), 10);
        }
        p.runs = {before, now};
        QStringList movers;
        const auto brand = brandOf(p);
        QVERIFY(brand);
        for (const auto &m : brand->movers)
            movers << QStringLiteral("%1 %2->%3").arg(m.prompt).arg(m.previous).arg(m.latest);
        QCOMPARE(movers, (QStringList{"Question 2 0->100", "Question 4 80->0", "Question 5 0->60", "Question 3 0->40",
                                      "Question 1 0->20"}));
    }

    void gapsWhereOnlyCompetitorsAreNamed()
    {
        Project p = acme(crm, questions(6));
        // Adding Close lets the answers below name it as a competitor.
        p.competitors << QStringLiteral("Close");
        // q(i) is the i-th prompt, counting from 1.
        const auto q = [&](int i) { return p.prompts.at(i - 1); };
        QList<Answer> answers;
        answers << answer(q(1), QStringLiteral("No idea.")); // nothing named: no gap
        answers << answer(q(2), QStringLiteral("Zoho")) << answer(q(2), QStringLiteral("Acme")); // the brand is named
        answers << answer(q(3), QStringLiteral("Close, Zoho, Pipedrive"))
                << answer(q(3), QStringLiteral("Close, Pipedrive"))
                << answer(q(3), QStringLiteral("Zoho, Close, Salesforce"));                      // weight 8
        answers << answer(q(4), QStringLiteral("Zoho"));                                         // weight 1
        answers << answer(q(5), QStringLiteral("Zoho")) << answer(q(5), QStringLiteral("Zoho")); // weight 2
        answers << answer(q(6), QStringLiteral("Zoho, Pipedrive, Salesforce"));                  // weight 3
        p.runs = {chat(0, answers)};
        const auto brand = brandOf(p);
        QVERIFY(brand);
        // Gaps are listed by weight, 8, 3 then 2, and Question 4 at weight 1 is left out. Question
        // 3 names Close three times, Zoho and Pipedrive twice and Salesforce once; only three
        // names are kept, listed as Close, Pipedrive, Zoho.
        QCOMPARE(brand->gaps, (QList<DailyReport::Gap>{
                                  {QStringLiteral("Question 3"), {"Close", "Pipedrive", "Zoho"}},
                                  {QStringLiteral("Question 6"), {"Pipedrive", "Salesforce", "Zoho"}},
                                  {QStringLiteral("Question 5"), {"Zoho"}},
                              }));
    }

    void trendOfTheLastFourteenCheckDays()
    {
        Project p = acme(crm, questions(1));
        const Prompt q = p.prompts.first();
        // Day 3 is skipped, so the newest fourteen check days (days 0 to 14 without 3) span
        // fifteen calendar days.
        for (int k = 0; k <= 20; ++k) {
            if (k != 3)
                p.runs << chat(k, namingAcme(q, k, 20)); // a share of 5k
        }
        const auto brand = brandOf(p);
        QVERIFY(brand);
        QCOMPARE(brand->trend.size(), 14);
        // The trend runs oldest first: day 14 is Mar 6 at 70, index 11 is day 2 (Mar 18 at 10),
        // and the last point is today at 0.
        QCOMPARE(brand->trend.first(), (DailyReport::Point{QStringLiteral("Mar 6"), 70}));
        QCOMPARE(brand->trend.at(11), (DailyReport::Point{QStringLiteral("Mar 18"), 10}));
        QCOMPARE(brand->trend.last(), (DailyReport::Point{QStringLiteral("Mar 20"), 0}));
    }
};

QTEST_GUILESS_MAIN(TestDailyReportBuilder)
#include "TestDailyReportBuilder.moc"
