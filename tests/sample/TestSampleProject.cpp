// The demo data: its shape, its dates, its citations and how the analysis reads it.

#include "analysis/Report.h"
#include "analysis/Sources.h"
#include "model/Clock.h"
#include "sample/SampleProject.h"

#include <QTest>

using namespace corvane;

namespace {
// Fixed instant that every expected date below is measured from. Run times are compared with
// offsets of it, so it must be the same value the mock clock holds.
const QDateTime now = QDateTime::fromSecsSinceEpoch(1790812800, Qt::UTC);
} // namespace

class TestSampleProject : public QObject {
    Q_OBJECT
private:
    // Held for the whole life of the test object, so each slot sees the clock at now. The sample
    // dates its runs from that clock, which is why run.at can be compared exactly with now.addSecs
    // and now.addDays.
    ScopedMockClock m_clock{now};

private slots:
    // sampleAnswers pairs prompt ids with texts by index and stops at the shorter list. answers
    // gives every text the one id it is passed.
    void answerBuildersPairUpToTheShorterList()
    {
        const QList<QUuid> ids{QUuid::createUuid(), QUuid::createUuid(), QUuid::createUuid()};
        // Three ids against two texts: the third id is dropped, leaving ids[0] with "one" and
        // ids[1] with "two".
        const QList<Answer> paired = SelfTest::sampleAnswers(ids, {QStringLiteral("one"), QStringLiteral("two")});
        QCOMPARE(paired.size(), 2);
        QCOMPARE(paired[0].promptID, ids[0]);
        QCOMPARE(paired[1].promptID, ids[1]);
        QCOMPARE(paired[1].text, QStringLiteral("two"));
        // Both builders fill only promptID and text; sources, sentiment, brands named and model
        // stay unset.
        for (const Answer &a : paired)
            QVERIFY(!a.sources && !a.sentiment && !a.brandsNamed && !a.model);
        // An empty list on either side gives an empty result, even when the other list has
        // entries.
        QVERIFY(SelfTest::sampleAnswers({}, {}).isEmpty());
        QVERIFY(SelfTest::sampleAnswers(ids, {}).isEmpty());

        const QList<Answer> same = SelfTest::answers({QStringLiteral("a"), QStringLiteral("b")}, ids[2]);
        QCOMPARE(same.size(), 2);
        QCOMPARE(same[0].promptID, ids[2]);
        QCOMPARE(same[1].promptID, ids[2]);
        QCOMPARE(same[1].text, QStringLiteral("b"));
        QVERIFY(SelfTest::answers({}, ids[0]).isEmpty());
    }

    void withoutHistoryTwoPlainChecks()
    {
        // false builds the plain sample: two runs with no annotations on any answer.
        const Project p = SelfTest::sampleProject(false);
        QCOMPARE(p.brand, QStringLiteral("HubSpot"));
        QCOMPARE(p.competitors, (QStringList{"Salesforce", "Pipedrive", "Zoho"}));
        QCOMPARE(p.prompts.size(), 3);
        QCOMPARE(p.prompts[0].tags, QStringList{QStringLiteral("agency")});
        QVERIFY(!p.prompts[1].tags && !p.prompts[2].tags);
        QCOMPARE(p.website, SelfTest::FixtureDomain::brand);
        QCOMPARE(p.runs.size(), 2);
        // 259200 seconds is three days, so the older of the two runs is dated three days before
        // now.
        QCOMPARE(p.runs[0].at, now.addSecs(-259200));
        QCOMPARE(p.runs[0].host, QStringLiteral("chatgpt"));
        QCOMPARE(p.runs[0].mode, QStringLiteral("plan"));
        QCOMPARE(p.runs[1].host, QStringLiteral("claude"));
        QCOMPARE(p.runs[1].mode, QStringLiteral("api"));
        // Each run answers the three prompts in prompt order, so answer i belongs to prompt i.
        for (const Run &run : p.runs) {
            QCOMPARE(run.answers.size(), 3);
            for (qsizetype i = 0; i < 3; ++i) {
                const Answer &a = run.answers[i];
                QCOMPARE(a.promptID, p.prompts[i].id);
                QVERIFY(!a.sources && !a.sentiment && !a.brandsNamed && !a.model);
            }
        }
        // The brand is named for the agency and real-estate questions, never for the cheap one.
        const Report report(p);
        // Two runs of three answers make 6. The brand is named in two prompts across both runs, so
        // 4 of 6 answers, and 66.7 is reported as the whole percent 67.
        QCOMPARE(report.totals.answers, 6);
        QCOMPARE(report.totals.visibility, 67);
        QCOMPARE(report.prompts.size(), 3);
        // The first report row is the project's second prompt, the one the brand never appears in,
        // so report rows do not follow project order here.
        QCOMPARE(report.prompts[0].prompt, p.prompts[1].text);
        QVERIFY(report.prompts[0].gap);
        QVERIFY(!report.prompts[1].gap && !report.prompts[2].gap);
    }

    void withHistoryFourAnnotatedChecksOldestFirst()
    {
        // true builds the sample with history: four runs with sources, sentiment and brands on
        // their answers.
        const Project p = SelfTest::sampleProject(true);
        QCOMPARE(p.runs.size(), 4);
        // Days before now for each run, oldest first. The project keeps its runs in this order.
        const QList<qint64> daysAgo{10, 3, 2, 1};
        for (qsizetype r = 0; r < 4; ++r) {
            const Run &run = p.runs[r];
            QCOMPARE(run.at, now.addDays(-daysAgo[r]));
            QCOMPARE(run.answers.size(), 3);
            for (qsizetype i = 0; i < 3; ++i) {
                const Answer &a = run.answers[i];
                // Each annotated answer has two sources, and its first URL is the first canned
                // source for its prompt's text, so the citations follow the prompt's wording.
                QVERIFY(a.sources);
                QCOMPARE(a.sources->size(), 2);
                QCOMPARE(a.sources->at(0).url, SelfTest::cannedSources(p.prompts[i].text).at(0));
                QVERIFY(a.brandsNamed);
            }
            // The same sentiment pattern holds in every run: positive for the first prompt, unset
            // for the second, neutral for the third.
            QCOMPARE(run.answers[0].sentiment, QStringLiteral("positive"));
            QVERIFY(!run.answers[1].sentiment);
            QCOMPARE(run.answers[2].sentiment, QStringLiteral("neutral"));
            QCOMPARE(run.answers[2].brandsNamed, (QStringList{"Follow Up Boss", "Salesforce"}));
        }
        // In the newest run, the answer to the second prompt names the brand, which the plain
        // sample's answers to that prompt never do.
        QCOMPARE(p.runs[3].answers[1].text, QStringLiteral("Zoho, Pipedrive, or HubSpot's free CRM."));
    }

    // discoveredBrand is a domain that matches no competitor and not the brand, ignoring case, and
    // that no answer text contains.
    void discoveredBrandIsInNoAnswerAndTracksNobody()
    {
        const Project p = SelfTest::sampleProject(true);
        QVERIFY(SelfTest::discoveredBrand.endsWith(QStringLiteral(".com")));
        QVERIFY(!p.competitors.contains(SelfTest::discoveredBrand, Qt::CaseInsensitive));
        QVERIFY(SelfTest::discoveredBrand.compare(p.brand, Qt::CaseInsensitive) != 0);
        for (const Run &run : p.runs) {
            for (const Answer &a : run.answers)
                QVERIFY2(!a.text.contains(SelfTest::discoveredBrand, Qt::CaseInsensitive), qPrintable(a.text));
        }
    }

    // "agency" is tested before "email", so a prompt with both gets the agency pair. Matching is
    // case-sensitive, so "Agency" falls through to the default pair.
    void cannedSourcesPickByCaseSensitiveWords_data()
    {
        QTest::addColumn<QString>("prompt");
        QTest::addColumn<QStringList>("domains");
        using namespace SelfTest::FixtureDomain;
        QTest::newRow("agency") << "Best CRM for a 10-person agency?" << QStringList{brand, reviews};
        QTest::newRow("agency wins over email") << "agency email" << QStringList{brand, reviews};
        QTest::newRow("email") << "Cheapest CRM with email tracking?" << QStringList{reviews, forum};
        QTest::newRow("neither") << "CRM for real estate teams?" << QStringList{encyclopedia, competitor};
        QTest::newRow("capital Agency") << "Agency" << QStringList{encyclopedia, competitor};
    }
    void cannedSourcesPickByCaseSensitiveWords()
    {
        QFETCH(QString, prompt);
        QFETCH(QStringList, domains);
        // Each canned URL must be https, and Sources::domain must reduce it to the fixture domain
        // in the same position.
        const QStringList urls = SelfTest::cannedSources(prompt);
        QCOMPARE(urls.size(), 2);
        for (qsizetype i = 0; i < 2; ++i) {
            QVERIFY2(urls[i].startsWith(QStringLiteral("https://")), qPrintable(urls[i]));
            QCOMPARE(Sources::domain(urls[i]), domains[i]);
        }
    }

    void fixtureSitesFoldToFiveDistinctKinds()
    {
        // The kinds depend on the project, so the lookup is made against the sample with history.
        const Project p = SelfTest::sampleProject(true);
        using namespace SelfTest::FixtureDomain;
        const QList<std::pair<QString, Sources::Kind>> expected{
            {brand, Sources::Kind::owned},         {reviews, Sources::Kind::reviews},
            {forum, Sources::Kind::community},     {encyclopedia, Sources::Kind::reference},
            {competitor, Sources::Kind::competitor},
        };
        // Each of the five fixture domains maps to its own kind. Kinds are compared as raw values.
        for (const auto &[domain, kind] : expected)
            QCOMPARE(Sources::rawValue(Sources::kind(domain, p)), Sources::rawValue(kind));

        // The report over the sample counts the same five sites.
        const Report report(p);
        QCOMPARE(report.sources.domains.size(), 5);
        // 12 is four runs times three answers, every one of which carries sources.
        QCOMPARE(report.sources.answersWithSources, 12);
        for (const Sources::DomainRow &row : report.sources.domains) {
            // Every domain row in the report must be one of the five expected sites and carry the
            // same kind that the direct lookup gave.
            const auto it = std::find_if(expected.begin(), expected.end(), [&](const auto &e) { return e.first == row.domain; });
            QVERIFY2(it != expected.end(), qPrintable(row.domain));
            QCOMPARE(Sources::rawValue(row.kind), Sources::rawValue(it->second));
        }
    }
};

QTEST_GUILESS_MAIN(TestSampleProject)
#include "TestSampleProject.moc"
