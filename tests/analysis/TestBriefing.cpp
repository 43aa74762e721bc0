/*
 * Checks Insights::briefing, which compares each project's latest check of an assistant with the
 * one before it. Per prompt, a fall to 0 is reported as a drop-out, a rise from 0 as clearer, and
 * otherwise only a move of 50 points or more counts. The overall share is reported when it moves
 * by 10 points or more. Names that aren't tracked and are new to an assistant are reported, up to
 * two per assistant. The tests also cover how changes are sorted, when the last check was, the
 * change kinds, the phrases and the share of a single run.
 */
#include "analysis/Bidi.h"
#include "analysis/Insights.h"
#include "analysis/Metrics.h"
#include "model/Project.h"

#include "common/Fixtures.h"

#include <QTest>

using namespace corvane;

namespace {

// A UTC time, so that day offsets and the times shown in the text don't depend on the local time
// zone.
const QDateTime t0(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC);

using testing::acme;
using testing::answer;
using testing::namingAcme;
using testing::prompt;
using testing::run;

// CRM software as these briefings see it: Acme is also "Acme CRM", and is asked two prompts.
const testing::Market briefed{testing::crm.competitors,
                              {QStringLiteral("Acme CRM")},
                              {QStringLiteral("Best CRM for startups"), QStringLiteral("Cheapest CRM")}};

// An answer whose reading found these brands named in it.
Answer answerNaming(const Prompt &to, const QString &text, const QStringList &brandsNamed)
{
    // brandsNamed is set by hand, so a new-name test doesn't depend on how answer text is read.
    Answer a = answer(to, text);
    a.brandsNamed = brandsNamed;
    return a;
}

// The project with a previous and a latest check of one assistant.
Project checked(const QList<Answer> &previous, const QList<Answer> &latest, Project p = acme(briefed))
{
    p.runs = {run(t0, previous), run(t0.addDays(1), latest)};
    return p;
}

// Only changes tied to a prompt: the overall moves and new names carry no prompt ID.
QList<Change> promptChanges(const Briefing &b)
{
    QList<Change> out;
    for (const Change &c : b.changes) {
        if (c.promptID)
            out << c;
    }
    return out;
}

QList<Change> ofKind(const Briefing &b, Change::Kind kind)
{
    QList<Change> out;
    for (const Change &c : b.changes) {
        if (c.kind == kind)
            out << c;
    }
    return out;
}

} // namespace

class TestBriefing : public QObject {
    Q_OBJECT
private slots:
    void droppedOutReadsWordForWord()
    {
        Project p = acme(briefed);
        const Prompt &best = p.prompts.first();
        // Before, Acme was named in 3 of 5 answers (60%); now in 0 of 5. Pipedrive is named in
        // three answers but first in only one, while Zoho is first in two, so Zoho is the one said
        // to replace Acme.
        QList<Answer> latest{answer(best, QStringLiteral("Zoho, then Pipedrive.")),
                             answer(best, QStringLiteral("Zoho, then Pipedrive.")),
                             answer(best, QStringLiteral("Pipedrive.")), answer(best, QStringLiteral("No idea.")),
                             answer(best, QStringLiteral("No idea."))};
        p = checked(namingAcme(best, 3, 5), latest, p);

        const Briefing b = Insights::briefing({p});
        const QList<Change> changes = promptChanges(b);
        QCOMPARE(changes.size(), 1);
        const Change &c = changes.first();
        QCOMPARE(c.kind, Change::Kind::foggier);
        QCOMPARE(c.title, isolated(QStringLiteral("Acme")) + QStringLiteral(" dropped out of \u201C")
                              + isolated(QStringLiteral("Best CRM for startups")) + QStringLiteral("\u201D"));
        // Only the first name of each answer counts: Pipedrive is named more often, Zoho first more often.
        QCOMPARE(c.detail, QStringLiteral("In the previous ChatGPT check named in 3 of 5 answers; now named in 0 of "
                                          "5 answers. \u2068Zoho\u2069 is named first instead."));
        // from and to are percentages: 3 of 5 gives 60 and 0 of 5 gives 0.
        QCOMPARE(c.from, 60);
        QCOMPARE(c.to, 0);
        QCOMPARE(c.promptID, best.id);
        QCOMPARE(c.projectID, p.id);
        QCOMPARE(c.brand, QStringLiteral("Acme"));
        QCOMPARE(c.host, QStringLiteral("chatgpt"));
        QCOMPARE(c.at, t0.addDays(1));
        QVERIFY(!c.newBrand);
        QVERIFY(c.isBad());
        // Only one prompt was asked in both checks, and it changed, so nothing is left steady.
        QCOMPARE(b.steady, 0);
    }

    // As the rows show, a fall to 0 reads as a drop-out and a rise from 0 as "is now named".
    // Between those ends a change counts only at 50 points or more: 60 to 10 counts, but 60 to 11
    // (1 of 9, shown as 11) doesn't. A fall is worded from the previous check and a rise from the
    // latest.
    void promptThresholds_data()
    {
        QTest::addColumn<int>("prevNamed");
        QTest::addColumn<int>("prevTotal");
        QTest::addColumn<int>("latestNamed");
        QTest::addColumn<int>("latestTotal");
        QTest::addColumn<QString>("title"); // empty: steady
        QTest::addColumn<QString>("detail");

        const QString acme = isolated(QStringLiteral("Acme"));
        const QString best = QStringLiteral("\u201C") + isolated(QStringLiteral("Best CRM for startups")) + QStringLiteral("\u201D");
        const QString dropped = acme + QStringLiteral(" dropped out of ") + best;
        const QString faded = acme + QStringLiteral(" faded on ") + best;
        const QString clearer = acme + QStringLiteral(" is now named for ") + best;
        // The answers name no other tracked brand, so the drop-out detail ends by saying so. A
        // fade gets no such tail.
        QTest::newRow("40 to 0, nothing named instead")
            << 2 << 5 << 0 << 5 << dropped
            << "In the previous ChatGPT check named in 2 of 5 answers; now named in 0 of 5 answers. No tracked "
               "brand is named now.";
        QTest::newRow("80 to 20 fades without a tail")
            << 4 << 5 << 1 << 5 << faded
            << "In the previous ChatGPT check named in 4 of 5 answers; now named in 1 of 5 answers.";
        QTest::newRow("60 to 10 is a drop of exactly 50")
            << 3 << 5 << 1 << 10 << faded
            << "In the previous ChatGPT check named in 3 of 5 answers; now named in 1 of 10 answers.";
        QTest::newRow("60 to 20 holds") << 3 << 5 << 1 << 5 << QString() << QString();
        QTest::newRow("60 to 11 is a drop of 49") << 3 << 5 << 1 << 9 << QString() << QString();
        QTest::newRow("0 to 20 clears")
            << 0 << 5 << 1 << 5 << clearer
            << "In the latest ChatGPT check named in 1 of 5 answers; before, named in 0 of 5 answers.";
        // A rise of exactly 50 points, from 1 of 2 to 2 of 2.
        QTest::newRow("50 to 100 clears")
            << 1 << 2 << 2 << 2 << clearer
            << "In the latest ChatGPT check named in 2 of 2 answers; before, named in 1 of 2 answers.";
        QTest::newRow("10 to 60 is a rise of exactly 50")
            << 1 << 10 << 3 << 5 << clearer
            << "In the latest ChatGPT check named in 3 of 5 answers; before, named in 1 of 10 answers.";
        QTest::newRow("11 to 60 is a rise of 49") << 1 << 9 << 3 << 5 << QString() << QString();
        QTest::newRow("20 to 60 holds") << 1 << 5 << 3 << 5 << QString() << QString();
        QTest::newRow("0 to 0 holds") << 0 << 5 << 0 << 5 << QString() << QString();
    }
    void promptThresholds()
    {
        QFETCH(int, prevNamed);
        QFETCH(int, prevTotal);
        QFETCH(int, latestNamed);
        QFETCH(int, latestTotal);
        QFETCH(QString, title);
        QFETCH(QString, detail);
        const Project base = acme(briefed);
        const Prompt best = base.prompts.first();
        const Project p =
            checked(namingAcme(best, prevNamed, prevTotal), namingAcme(best, latestNamed, latestTotal), base);

        const Briefing b = Insights::briefing({p});
        const QList<Change> changes = promptChanges(b);
        // An empty title means the prompt held still, so it is counted in steady instead.
        if (title.isEmpty()) {
            QVERIFY(changes.isEmpty());
            QCOMPARE(b.steady, 1);
            return;
        }
        QCOMPARE(changes.size(), 1);
        QCOMPARE(changes.first().title, title);
        QCOMPARE(changes.first().detail, detail);
        QCOMPARE(changes.first().from, Metrics::percent(prevNamed, prevTotal));
        QCOMPARE(changes.first().to, Metrics::percent(latestNamed, latestTotal));
        QCOMPARE(b.steady, 0);
    }

    void singleAnswersNameTheOrdinalWithoutShares()
    {
        const Project base = acme(briefed);
        const Prompt best = base.prompts.first();
        // With a single answer on each side, the detail gives Acme's place ("second" after Zoho)
        // instead of shares, and from and to stay empty.
        Project p = checked({answer(best, QStringLiteral("No idea."))}, {answer(best, QStringLiteral("Zoho or Acme."))}, base);
        const QList<Change> changes = promptChanges(Insights::briefing({p}));
        QCOMPARE(changes.size(), 1);
        QCOMPARE(changes.first().kind, Change::Kind::clearer);
        QCOMPARE(changes.first().detail,
                 QStringLiteral("Named second in the latest ChatGPT check, after missing the one before."));
        QVERIFY(!changes.first().from);
        QVERIFY(!changes.first().to);
        QVERIFY(!changes.first().isBad());

        // Shares appear as soon as either check asked more than once.
        p = checked(namingAcme(best, 0, 3), {answer(best, QStringLiteral("Acme."))}, base);
        // 0 of 3 before and 1 of 1 now gives 0 and 100. The detail still gives the place, from the
        // latest single answer.
        const QList<Change> more = promptChanges(Insights::briefing({p}));
        QCOMPARE(more.size(), 1);
        QCOMPARE(more.first().from, 0);
        QCOMPARE(more.first().to, 100);
        QCOMPARE(more.first().detail,
                 QStringLiteral("Named first in the latest ChatGPT check, after missing the one before."));
    }

    void unaskedAndArchivedPromptsAreNotCompared()
    {
        Project p = acme(briefed);
        const Prompt best = p.prompts.at(0);
        const Prompt cheap = p.prompts.at(1);
        Prompt old = prompt(QStringLiteral("Old question"), true);
        p.prompts << old;
        // `cheap` was not asked before; `old` faded but is archived.
        p = checked(namingAcme(best, 1, 2) + namingAcme(old, 2, 2),
                    namingAcme(best, 1, 2) + namingAcme(cheap, 2, 2) + namingAcme(old, 0, 2), p);
        // best holds at 1 of 2, cheap has no earlier check and old is archived, so no prompt
        // changes. The overall share counts best alone before (1 of 2, 50) and best with cheap now
        // (3 of 4, 75). If old were counted, the earlier share would be 3 of 4 as well.
        const Briefing b = Insights::briefing({p});
        QVERIFY(promptChanges(b).isEmpty());
        QCOMPARE(b.steady, 1);
        // The overall share leaves the archived prompt out: 50 before, 75 now.
        const QList<Change> moved = ofKind(b, Change::Kind::moved);
        QCOMPARE(moved.size(), 1);
        QCOMPARE(moved.first().from, 50);
        QCOMPARE(moved.first().to, 75);
    }

    void moveOfTheOverallShare_data()
    {
        QTest::addColumn<int>("previous");
        QTest::addColumn<int>("latest");
        QTest::addColumn<QString>("title"); // empty: no move
        QTest::addColumn<bool>("bad");
        // A move of 10 points is reported; a fall of 9, from 43 to 34, is not. The fall is the bad
        // one.
        QTest::newRow("43 to 33") << 43 << 33 << "\u2068Acme\u2069 foggier in ChatGPT" << true;
        QTest::newRow("33 to 43") << 33 << 43 << "\u2068Acme\u2069 clearer in ChatGPT" << false;
        QTest::newRow("43 to 34") << 43 << 34 << QString() << false;
    }
    void moveOfTheOverallShare()
    {
        QFETCH(int, previous);
        QFETCH(int, latest);
        QFETCH(QString, title);
        QFETCH(bool, bad);
        Project p = acme(briefed);
        p = checked(namingAcme(p.prompts.first(), previous, 100), namingAcme(p.prompts.first(), latest, 100), p);
        const QList<Change> moved = ofKind(Insights::briefing({p}), Change::Kind::moved);
        if (title.isEmpty()) {
            QVERIFY(moved.isEmpty());
            return;
        }
        QCOMPARE(moved.size(), 1);
        const Change &c = moved.first();
        QCOMPARE(c.title, title);
        QCOMPARE(c.detail,
                 QStringLiteral("Named in %1% of answers, from %2% the check before.").arg(latest).arg(previous));
        QCOMPARE(c.from, previous);
        QCOMPARE(c.to, latest);
        QVERIFY(!c.promptID);
        QCOMPARE(c.isBad(), bad);
    }

    void newNamesKeepTheTopTwoOfTheirAssistant()
    {
        Project p = acme(briefed);
        const Prompt &best = p.prompts.first();
        const auto named = [&](QStringList names) { return answerNaming(best, QStringLiteral("No idea."), names); };
        const QDateTime t1 = t0.addDays(1);
        // The runs are out of time order on purpose. The ChatGPT check at t1 is the latest even
        // though the one three days earlier comes after it in the list.
        p.runs = {
            run(t0, {named({QStringLiteral("Monday")})}),
            run(t0.addSecs(60), {named({QStringLiteral("Notion")})}, QStringLiteral("claude")),
            run(t0.addDays(-3), {named({})}),
            // The latest ChatGPT check.
            run(t1,
                {named({QStringLiteral("Notion"), QStringLiteral(" Notion "), QStringLiteral("Sales-force")}),
                 named({QStringLiteral("Notion"), QStringLiteral("Airtable"), QStringLiteral("\u00C1cme")}),
                 named({QStringLiteral("Notion"), QStringLiteral("Airtable"), QStringLiteral("monday"),
                        QStringLiteral("Coda")}),
                 named({QStringLiteral("ZOHO"), QStringLiteral("acme crm"), QStringLiteral("---")})}),
            run(t1, {named({QStringLiteral("Coda"), QStringLiteral("Notion")})}, QStringLiteral("claude")),
        };
        // ChatGPT's new names are Notion (three answers, since " Notion " in the same answer
        // counts once), Airtable (two) and Coda (one), and only the top two are kept. monday was
        // in the earlier ChatGPT check. Claude named Notion before but never Coda, so Coda comes
        // from Claude, with one answer. Sales-force, Ácme, ZOHO, acme crm and --- never come out
        // as new.
        const QList<Change> changes = ofKind(Insights::briefing({p}), Change::Kind::newName);
        // Tracked names in other spellings and names seen in an older check of
        // the same assistant are not new; a name seen only on another assistant is.
        QStringList titles, details;
        for (const Change &c : changes) {
            titles << c.title;
            details << c.detail;
            QVERIFY(!c.promptID && !c.from && !c.to);
            QVERIFY(c.isBad());
        }
        QCOMPARE(titles, (QStringList{QStringLiteral("\u2068Notion\u2069 is showing up in \u2068Acme\u2069's answers"),
                                      QStringLiteral("\u2068Airtable\u2069 is showing up in \u2068Acme\u2069's answers"),
                                      QStringLiteral("\u2068Coda\u2069 is showing up in \u2068Acme\u2069's answers")}));
        // The count is written "1 answer" in the singular and "answers" otherwise.
        QCOMPARE(details,
                 (QStringList{
                     QStringLiteral("First seen in the latest ChatGPT check (3 answers). It isn't on the competitor list."),
                     QStringLiteral("First seen in the latest ChatGPT check (2 answers). It isn't on the competitor list."),
                     QStringLiteral("First seen in the latest Claude check (1 answer). It isn't on the competitor list.")}));
        QCOMPARE(changes.at(0).newBrand, QStringLiteral("Notion"));
        QCOMPARE(changes.at(2).host, QStringLiteral("claude"));
    }

    void changesAreSortedByKindThenNewestCheck()
    {
        // Each project fades on one prompt, clears on the other and moves; the second project checked later.
        const auto project = [](const QString &brand, const QDateTime &at) {
            Project p = acme(briefed);
            p.brand = brand;
            const Prompt a = p.prompts.at(0);
            const Prompt b = p.prompts.at(1);
            const QString yes = QStringLiteral("Try %1.").arg(brand);
            const QString no = QStringLiteral("No idea.");
            // Prompt a falls from 2 of 2 to 0 of 2, a drop-out. Prompt b rises from 0 of 2 to 1 of
            // 3, clearer. The overall share goes from 2 of 4 (50) to 1 of 5 (20), a move. Notion
            // is named where it wasn't before, a new name. So each project gives one change of
            // each kind.
            p.runs = {run(at.addDays(-1), {answer(a, yes), answer(a, yes), answer(b, no), answer(b, no)}),
                      run(at,
                          {answer(a, no), answer(a, no), answer(b, yes), answer(b, no),
                           answerNaming(b, no, {QStringLiteral("Notion")})})};
            return p;
        };
        const Project early = project(QStringLiteral("Early"), t0);
        const Project late = project(QStringLiteral("Late"), t0.addDays(2));
        const Briefing b = Insights::briefing({early, late});

        QStringList seen;
        for (const Change &c : b.changes)
            seen << QStringLiteral("%1 %2").arg(int(c.kind)).arg(c.brand);
        // Sorted by kind first. Within a kind, the project checked later comes first.
        QCOMPARE(seen, (QStringList{"0 Late", "0 Early", "1 Late", "1 Early", "2 Late", "2 Early", "3 Late",
                                    "3 Early"}));
        QCOMPARE(b.lastCheck, t0.addDays(2));
    }

    void lastCheckIsTheNewestLatestRun()
    {
        // With no projects, or a project with no runs, there is no last check.
        QCOMPARE(Insights::briefing({}).lastCheck, std::nullopt);
        QCOMPARE(Insights::briefing({acme(briefed)}).lastCheck, std::nullopt);

        const Project base = acme(briefed);
        const Project twoChecks =
            checked(namingAcme(base.prompts.first(), 1, 1), namingAcme(base.prompts.first(), 1, 1), base);
        Project oneCheck = acme(briefed);
        oneCheck.runs = {run(t0.addDays(5), namingAcme(oneCheck.prompts.first(), 1, 1), QStringLiteral("claude"))};
        const Briefing b = Insights::briefing({twoChecks, acme(briefed), oneCheck});
        QCOMPARE(b.lastCheck, t0.addDays(5));
        // twoChecks holds at 1 of 1, so it is steady. oneCheck has only one check, so it has
        // nothing to compare and isn't counted as steady.
        QCOMPARE(b.steady, 1);

        // A check left with only archived prompts' answers is no check.
        oneCheck.prompts.first().archived = true;
        // With its only prompt archived, oneCheck's run counts for nothing, and the last check
        // falls back to twoChecks' latest, at t0 plus one day.
        QCOMPARE(Insights::briefing({twoChecks, oneCheck}).lastCheck, t0.addDays(1));
    }

    void kindsAndPhrases()
    {
        // Raw kinds run from 0 to 3; numbers outside that range give no kind.
        QCOMPARE(Change::kindFromRaw(0), Change::Kind::foggier);
        QCOMPARE(Change::kindFromRaw(3), Change::Kind::clearer);
        QCOMPARE(Change::kindFromRaw(4), std::nullopt);
        QCOMPARE(Change::kindFromRaw(-1), std::nullopt);

        Change moved;
        moved.kind = Change::Kind::moved;
        moved.to = 10;
        // A move counts as bad only when it falls: from a missing 0 up to 10 is a rise, and from
        // 11 to 10 a fall.
        QVERIFY(!moved.isBad()); // an absent start counts as 0
        moved.from = 11;
        QVERIFY(moved.isBad());

        // With a single answer the phrase is just named or missing. Any other total, even 0, is
        // written as a count.
        QCOMPARE(Insights::phrase(1, 1), QStringLiteral("named"));
        QCOMPARE(Insights::phrase(0, 1), QStringLiteral("missing"));
        QCOMPARE(Insights::phrase(1, 2), QStringLiteral("named in 1 of 2 answers"));
        QCOMPARE(Insights::phrase(0, 0), QStringLiteral("named in 0 of 0 answers"));
        QCOMPARE(Insights::ordinal(1), QStringLiteral("first"));
        QCOMPARE(Insights::ordinal(3), QStringLiteral("third"));
        // Only 1 to 3 get words. Any other number, 0 included, is written as # and the number.
        QCOMPARE(Insights::ordinal(4), QStringLiteral("#4"));
        QCOMPARE(Insights::ordinal(0), QStringLiteral("#0"));
    }

    void promptIDsAndShareOfARun()
    {
        Project p = acme(briefed);
        const Prompt a = p.prompts.at(0);
        const Prompt b = p.prompts.at(1);
        const Run r = run(t0, {answer(b, QStringLiteral("Acme CRM")), answer(a, QStringLiteral("Zoho")),
                               answer(b, QStringLiteral("no"))});
        // IDs in the order they are first met, each once, so b comes before a.
        QCOMPARE(Insights::promptIDs(r), (QList<QUuid>{b.id, a.id}));
        // "Acme CRM" names Acme by its other name and the other two answers don't, so 1 of 3 gives
        // 33. A run without answers gives 0.
        QCOMPARE(Insights::share(r, p), 33);
        QCOMPARE(Insights::share(run(t0, {}), p), 0);
    }
};

QTEST_GUILESS_MAIN(TestBriefing)
#include "TestBriefing.moc"
