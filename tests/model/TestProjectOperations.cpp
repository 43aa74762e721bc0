/*
 * Qt Test cases for operations on an in-memory Project. They cover the sample count derived from
 * samples, views without archived prompts, the models behind answers, filtering by model, and
 * replacing the prompt list while answered prompts stay archived. They also cover repair, which
 * prunes competitors and answer readings that the text does not bear out. Projects are assembled
 * from the shared fixtures plus the local run and texts helpers, and each case compares the result
 * both with what should change and with what should not.
 */
#include "model/Clock.h"
#include "model/Project.h"

#include "common/Fixtures.h"

#include <QTest>

using namespace corvane;

namespace {

using testing::answer;
using testing::hubSpot;
using testing::prompt;

// A check now, of `model` when one is named.
Run run(QList<Answer> answers, const std::optional<QString> &model = std::nullopt)
{
    // Stamped with the current time cut to whole seconds. The model is assigned afterwards, so it
    // stays absent unless one is given.
    Run r = testing::run(Clock::nowWholeSeconds(), std::move(answers));
    r.model = model;
    return r;
}

// Joins each text with an "(archived)" suffix, so a single list comparison checks order, text and
// archive state together.
QStringList texts(const QList<Prompt> &prompts)
{
    QStringList out;
    for (const auto &p : prompts)
        out << p.text + (p.archived ? QStringLiteral(" (archived)") : QString());
    return out;
}

} // namespace

class TestProjectOperations : public QObject {
    Q_OBJECT
private slots:
    void sampleCount_data()
    {
        // Absent samples gives 5, and present values are clamped into 1 to 10: zero and -3 become
        // 1, and 40 becomes 10.
        QTest::addColumn<std::optional<qint64>>("samples");
        QTest::addColumn<int>("count");
        QTest::newRow("absent") << std::optional<qint64>() << 5;
        QTest::newRow("zero") << std::optional<qint64>(0) << 1;
        QTest::newRow("negative") << std::optional<qint64>(-3) << 1;
        QTest::newRow("one") << std::optional<qint64>(1) << 1;
        QTest::newRow("five") << std::optional<qint64>(5) << 5;
        QTest::newRow("ten") << std::optional<qint64>(10) << 10;
        QTest::newRow("forty") << std::optional<qint64>(40) << 10;
    }
    void sampleCount()
    {
        QFETCH(std::optional<qint64>, samples);
        QFETCH(int, count);
        Project p;
        p.samples = samples;
        QCOMPARE(p.sampleCount(), count);
    }

    void activeViews()
    {
        Project p;
        const Prompt a = prompt(QStringLiteral("a"), false, QStringList{QStringLiteral("smb"), QStringLiteral("agency")});
        const Prompt b = prompt(QStringLiteral("b"), true, QStringList{QStringLiteral("zzz")});
        const Prompt c = prompt(QStringLiteral("c"), false, QStringList{QStringLiteral("agency"), QStringLiteral("Big")});
        p.prompts = {a, b, c};
        p.runs = {run({answer(a), answer(b)}), run({answer(b)}), run({answer(c)})};

        // activePrompts drops archived b. allTags unites the active prompts' tags without
        // duplicates, in code-point order where Big precedes agency, so b's zzz is missing.
        QCOMPARE(texts(p.activePrompts()), (QStringList{"a", "c"}));
        QCOMPARE(p.allTags(), (QStringList{"Big", "agency", "smb"}));

        // activeOnly strips answers to archived prompts from each run and drops runs left empty.
        // The middle run answered only b, so it vanishes.
        const Project active = p.activeOnly();
        QCOMPARE(active.prompts, p.prompts); // archived prompts stay listed
        QCOMPARE(active.runs.size(), 2);
        QCOMPARE(active.runs[0].id, p.runs[0].id);
        QCOMPARE(active.runs[0].answers, QList<Answer>{answer(a)});
        QCOMPARE(active.runs[1].id, p.runs[2].id);
        QCOMPARE(p.runs.size(), 3); // the project itself is untouched
    }

    void answerModelsNewestFirst()
    {
        Project p;
        const Prompt a = prompt(QStringLiteral("a"));
        p.prompts = {a};
        // The first run carries a model itself; the second has one answer with its own model and
        // one with none; the third has none at all. Names are expected newest run first, with an
        // answer lacking a model counted under its run's model and unnamed ones adding nothing.
        p.runs = {run({answer(a)}, QStringLiteral("gpt-6-luna")),
                  run({answer(a, QStringLiteral("x"), QStringLiteral("gpt-6.1-sol")), answer(a)}),
                  run({answer(a)})};
        QCOMPARE(p.answerModels(), (QStringList{"gpt-6.1-sol", "gpt-6-luna"}));
        // A limit keeps only that many of the newest names.
        QCOMPARE(p.answerModels(1), QStringList{"gpt-6.1-sol"});
        // The same name in another Unicode form is the same model, however often it comes.
        const QString composed = QStringLiteral("mod\u00E8le");
        const QString decomposed = QStringLiteral("mode\u0300le");
        // The newest run names the composed form and one of its answers the decomposed form. Both
        // count once, listed as the composed spelling.
        p.runs.append(run({answer(a), answer(a, QStringLiteral("y"), decomposed)}, composed));
        QCOMPARE(p.answerModels(), (QStringList{composed, "gpt-6.1-sol", "gpt-6-luna"}));
        QCOMPARE(p.answerModels(2), (QStringList{composed, "gpt-6.1-sol"}));
    }

    void filteredByModel()
    {
        Project p;
        const Prompt a = prompt(QStringLiteral("a"));
        p.prompts = {a};
        const Answer own = answer(a, QStringLiteral("own"), QStringLiteral("m2"));
        const Answer inherited = answer(a, QStringLiteral("inherited"));
        // An answer's own model overrides its run's: own is m2 inside an m1 run, while inherited
        // takes m1 from its run.
        p.runs = {run({own, inherited}, QStringLiteral("m1")), run({answer(a, QStringLiteral("none"))}),
                  run({answer(a, QStringLiteral("other"), QStringLiteral("m1"))}, QStringLiteral("m2"))};

        // Without a model the project comes back unchanged, and an unknown model leaves no runs.
        QCOMPARE(p.filtered(std::nullopt), p);
        QVERIFY(p.filtered(QStringLiteral("unknown")).runs.isEmpty());
        // m1 keeps inherited from the first run and, from the m2 run, the answer that names m1
        // itself. The run with no model drops out.
        const Project m1 = p.filtered(QStringLiteral("m1"));
        QCOMPARE(m1.runs.size(), 2);
        QCOMPARE(m1.runs[0].answers, QList<Answer>{inherited});
        QCOMPARE(m1.runs[1].answers[0].text, QStringLiteral("other"));
        // Only own matches m2. The third run's single answer overrides the run with m1, so that
        // run drops.
        const Project m2 = p.filtered(QStringLiteral("m2"));
        QCOMPARE(m2.runs.size(), 1);
        QCOMPARE(m2.runs[0].answers, QList<Answer>{own});
    }

    void setPromptsArchivesAnsweredAndRemovesTheRest()
    {
        Project p;
        const Prompt a = prompt(QStringLiteral("A")), b = prompt(QStringLiteral("B")), c = prompt(QStringLiteral("C"));
        p.prompts = {a, b, c};
        // Only B has an answer, which decides whether a prompt is archived or removed.
        p.runs = {run({answer(b)})};

        Project q = p;
        q.setPrompts({QStringLiteral("A"), QStringLiteral("C")});
        // B is archived in place with its id, keeping its position between A and C.
        QCOMPARE(texts(q.prompts), (QStringList{"A", "B (archived)", "C"}));
        QCOMPARE(q.prompts[1].id, b.id);

        q = p;
        // Texts are trimmed, so " B " reuses B. d repeats D with a different case and is dropped,
        // C is unanswered and removed, and D is new with a fresh id and absent tags.
        q.setPrompts({QStringLiteral("A"), QStringLiteral(" B "), QStringLiteral("D"), QStringLiteral("d")});
        QCOMPARE(texts(q.prompts), (QStringList{"A", "B", "D"}));
        QCOMPARE(q.prompts[0].id, a.id);
        QCOMPARE(q.prompts[1].id, b.id);
        QVERIFY(q.prompts[2].id != c.id);
        QVERIFY(!q.prompts[2].tags);

        // An archived prompt whose text comes back is active again with its history.
        q.setPrompts({QStringLiteral("D")});
        // The first call archived B and removed A. Restoring B's text reactivates it with its
        // original id, with no second entry.
        q.setPrompts({QStringLiteral("B"), QStringLiteral("D")});
        QCOMPARE(texts(q.prompts), (QStringList{"B", "D"}));
        QCOMPARE(q.prompts[0].id, b.id);

        q = p;
        // An empty list removes every unanswered prompt, but answered B stays archived.
        q.setPrompts({});
        QCOMPARE(texts(q.prompts), QStringList{"B (archived)"});

        // Matching is exact: a change of case makes a new prompt.
        q = p;
        q.setPrompts({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("C")});
        // Kept prompts hold their place and new texts follow in the given order. A is removed
        // because "a" does not match it.
        QCOMPARE(texts(q.prompts), (QStringList{"B (archived)", "C", "a", "b"}));
    }

    void repairCleansCompetitors()
    {
        Project p = hubSpot();
        // The two spellings of one competitor, differing only in case and spaces, collapse to the
        // first one, and the third entry is dropped as well. repair reports whether it changed
        // anything, so a second call returns false.
        p.competitors = {QStringLiteral("Zoho"), QStringLiteral(" zoho "), QStringLiteral("hubspot crm")};
        QVERIFY(p.repair());
        QCOMPARE(p.competitors, QStringList{QStringLiteral("Zoho")});
        QVERIFY(!p.repair());
    }

    void repairKeepsWhatTheAnswerBearsOut()
    {
        Project p = hubSpot();
        const Prompt q = prompt(QStringLiteral("q"));
        p.prompts = {q};
        Answer named = answer(q, QStringLiteral("I like hubspot."));
        // The reading lists the brand, a name absent from the text, and a spaced, hyphenated
        // variant of the brand. Only the first entry survives, since the text matches the brand
        // regardless of case.
        named.brandsNamed = QStringList{QStringLiteral("HubSpot"), QStringLiteral("Pipedrive"), QStringLiteral(" hub-spot")};
        Answer none = answer(q, QStringLiteral("Nothing here."));
        // The named competitor is not in the text, so the reading becomes a present empty list,
        // not absent.
        none.brandsNamed = QStringList{QStringLiteral("Zoho")};
        Answer lookalike = answer(q, QStringLiteral("HubSpotter is great."));
        // The text holds the brand only inside a longer word, so the sentiment about the brand is
        // cleared.
        lookalike.sentiment = QStringLiteral("positive");
        Answer byAlias = answer(q, QStringLiteral("Try Hubspot-CRM."));
        // The text names the brand through an alias spelling, so both the reading and the
        // sentiment stand.
        byAlias.sentiment = QStringLiteral("neutral");
        byAlias.brandsNamed = QStringList{QStringLiteral("HubSpot")};
        // Has no reading or sentiment, so repair leaves it alone even though its text names a
        // competitor.
        Answer unread = answer(q, QStringLiteral("Zoho"));
        p.runs = {run({named, none, lookalike, byAlias, unread})};
        const Project before = p;

        QVERIFY(p.repair());
        const auto &answers = p.runs[0].answers;
        QCOMPARE(answers[0].brandsNamed, std::optional<QStringList>(QStringList{QStringLiteral("HubSpot")}));
        QCOMPARE(answers[1].brandsNamed, std::optional<QStringList>(QStringList()));
        QCOMPARE(answers[2].sentiment, std::nullopt);
        QCOMPARE(answers[3], byAlias);
        QCOMPARE(answers[4], unread);
        QVERIFY(!p.repair());

        // Nothing else is touched.
        Project expected = before;
        expected.runs[0].answers = answers;
        QCOMPARE(p, expected);
    }

    void repairKeepsEveryNameOfALongReading()
    {
        // A reading of many names, each new to the repair: the names met
        // early must keep their spelling while later ones are prepared.
        Project p = hubSpot();
        const Prompt q = prompt(QStringLiteral("q"));
        p.prompts = {q};
        QStringList named;
        QStringList borneOut;
        QString text;
        // 200 names are read, and only the even-numbered ones are written into the text; repair
        // must keep exactly those, in order and unchanged.
        for (int i = 0; i < 200; ++i) {
            const QString name = QStringLiteral("Vendor%1").arg(i);
            named.append(name);
            if (i % 2 == 0) {
                borneOut.append(name);
                text += name + u' ';
            }
        }
        Answer a = answer(q, text);
        a.brandsNamed = named;
        p.runs = {run({a})};
        QVERIFY(p.repair());
        QCOMPARE(p.runs[0].answers[0].brandsNamed, std::optional<QStringList>(borneOut));
    }

    void repairKeepsReadingsOfTextWithALoneSurrogate()
    {
        // Answer text from outside JSON can hold a lone surrogate; the names it
        // bears out stay, and so does the reading of the brand.
        Project p = hubSpot();
        const Prompt q = prompt(QStringLiteral("q"));
        p.prompts = {q};
        // A leading lone high surrogate must not disturb matching: the reading and sentiment stay,
        // and repair reports no change.
        Answer a = answer(q, QString(QChar(0xD800)) + QStringLiteral(" Zoho beats HubSpot"));
        a.brandsNamed = QStringList{QStringLiteral("Zoho")};
        a.sentiment = QStringLiteral("negative");
        p.runs = {run({a})};
        QVERIFY(!p.repair());
        QCOMPARE(p.runs[0].answers[0], a);
    }

    void repairOfSoundProjectChangesNothing()
    {
        Project p = hubSpot();
        // The competitor is distinct, and both names in the reading appear in the text.
        p.competitors = {QStringLiteral("Zoho")};
        const Prompt q = prompt(QStringLiteral("q"));
        p.prompts = {q};
        Answer a = answer(q, QStringLiteral("HubSpot and Zoho"));
        a.brandsNamed = QStringList{QStringLiteral("HubSpot"), QStringLiteral("Zoho")};
        a.sentiment = QStringLiteral("positive");
        p.runs = {run({a})};
        const Project before = p;
        QVERIFY(!p.repair());
        QCOMPARE(p, before);
    }
};

QTEST_GUILESS_MAIN(TestProjectOperations)
#include "TestProjectOperations.moc"
