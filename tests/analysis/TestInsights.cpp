/*
 * Exercises Insights::matrix and Insights::mentions on small projects built from shared fixtures.
 * matrix turns a project's runs into one row per asked, active prompt. Each row holds a percentage
 * of answers naming the brand and each competitor, plus an owner, and the matrix keeps overall
 * totals per column. The tests pin how rows are ordered, which answers a filter keeps and when two
 * names count as one. mentions finds each whole, case-insensitive occurrence of the brand, its
 * aliases and its competitors in a text, with its range and whether it is the brand's.
 */
#include "analysis/Insights.h"
#include "model/Clock.h"
#include "model/Project.h"

#include "common/Fixtures.h"

#include <QTest>

using namespace corvane;

namespace {

using testing::acme;
using testing::answer;
using testing::answers;
using testing::prompt;
using testing::run;

// Five prompts owned by a competitor (tie), nobody, the brand (tie), a
// competitor and the brand; plus an archived and an unasked prompt.
Project matrixFixture()
{
    Project p = acme();
    const Prompt tiedRivals = prompt(QStringLiteral("Best CRM"), false, QStringList{QStringLiteral("smb")});
    const Prompt nobody = prompt(QStringLiteral("CRM for agencies"));
    const Prompt tiedBrand = prompt(QStringLiteral("Cheapest CRM"), false, QStringList{QStringLiteral("smb")});
    const Prompt rivalOwned = prompt(QStringLiteral("Simple CRM"));
    const Prompt brandOwned = prompt(QStringLiteral("CRM with email"));
    const Prompt archived = prompt(QStringLiteral("Old CRM"), true);
    const Prompt unasked = prompt(QStringLiteral("New CRM"));
    p.prompts = {tiedRivals, nobody, tiedBrand, rivalOwned, brandOwned, archived, unasked};
    // Each prompt's answer counts set its rates. Best CRM has 5 answers, 1 naming Acme and 3
    // naming Zoho and Pipedrive, so 20, 60, 60. Simple CRM has 5, with Acme in 2 and Zoho in 3, so
    // 40 and 60. CRM with email has Acme in 3 of 10, so 30. The 4 archived answers stay out of
    // every figure.
    p.runs = {
        run(Clock::nowWholeSeconds(),
            answers(tiedRivals, 1, QStringLiteral("Zoho, Pipedrive, Acme"))
                + answers(tiedRivals, 2, QStringLiteral("Zoho, Pipedrive"))
                + answers(tiedRivals, 2, QStringLiteral("x")) + answers(nobody, 2, QStringLiteral("x"))
                + answers(tiedBrand, 1, QStringLiteral("Acme")) + answers(tiedBrand, 1, QStringLiteral("Salesforce"))
                + answers(rivalOwned, 2, QStringLiteral("Acme, Zoho")) + answers(rivalOwned, 1, QStringLiteral("Zoho"))
                + answers(rivalOwned, 2, QStringLiteral("x")) + answers(brandOwned, 3, QStringLiteral("Acme"))
                + answers(brandOwned, 7, QStringLiteral("x")) + answers(archived, 4, QStringLiteral("Acme")))};
    return p;
}

QStringList rowsOf(const Insights::Matrix &m)
{
    QStringList out;
    for (const auto &row : m.rows) {
        QStringList rates;
        for (int r : row.rates)
            rates << QString::number(r);
        // Renders a row as its prompt, its rates in column order, its owner or "-" when there is
        // none, and " never" when no tracked name appears, so a whole matrix compares as one list.
        out << QStringLiteral("%1 [%2] %3%4")
                   .arg(row.prompt, rates.join(u' '), row.owner.value_or(QStringLiteral("-")),
                        row.neverNamed ? QStringLiteral(" never") : QString());
    }
    return out;
}

} // namespace

class TestInsights : public QObject {
    Q_OBJECT
private slots:
    // The archived prompt and the prompt with no answers get no row. A tie with the brand goes to
    // the brand (Cheapest CRM, Acme 50 against Salesforce 50), and Zoho takes the Zoho–Pipedrive
    // tie at 60 on Best CRM.
    void matrixOwnersOrderAndTotals()
    {
        const Project p = matrixFixture();
        const Insights::Matrix m = Insights::matrix(p);
        // The first row is Cheapest CRM, compared by id rather than by text.
        QCOMPARE(m.rows.first().id, p.prompts.at(2).id);
        // Columns are the brand followed by its competitors, in that order.
        QCOMPARE(m.brands, (QStringList{"Acme", "Zoho", "Pipedrive", "Salesforce"}));
        // The brand's own prompts first, though a competitor's prompt has a higher brand rate.
        QCOMPARE(rowsOf(m), (QStringList{
                                "Cheapest CRM [50 0 0 50] Acme",
                                "CRM with email [30 0 0 0] Acme",
                                "Simple CRM [40 60 0 0] Zoho",
                                "Best CRM [20 60 60 0] Zoho",
                                "CRM for agencies [0 0 0 0] - never",
                            }));
        // ledCount counts the rows the brand owns: Cheapest CRM and CRM with email. Totals round
        // to whole percents, so 7 of 24 gives 29 and 12.5 gives 13.
        QCOMPARE(m.ledCount(), 2);
        // 24 answers of active prompts: Acme 7, Zoho 6, Pipedrive 3 (12.5), Salesforce 1.
        QCOMPARE(m.totals, (QList<int>{29, 25, 13, 4}));
    }

    // A tag filter removes the untagged rows, so ledCount drops to 1. The totals still cover every
    // active prompt's answers and equal the unfiltered ones.
    void tagFilterKeepsTheTotals()
    {
        Report::Filter filter;
        filter.tag = QStringLiteral("smb");
        const Insights::Matrix m = Insights::matrix(matrixFixture(), filter);
        QCOMPARE(rowsOf(m), (QStringList{"Cheapest CRM [50 0 0 50] Acme", "Best CRM [20 60 60 0] Zoho"}));
        QCOMPARE(m.totals, (QList<int>{29, 25, 13, 4}));
        QCOMPARE(m.ledCount(), 1);
    }

    void runAndAnswerFilters_data()
    {
        QTest::addColumn<Report::Filter>("filter");
        QTest::addColumn<QList<int>>("rates");
        // Builds a filter from an optional host, model and period; an empty optional leaves that
        // criterion unset.
        const auto filter = [](std::optional<QString> host, std::optional<QString> model, std::optional<int> days) {
            Report::Filter f;
            f.host = std::move(host);
            f.model = std::move(model);
            f.days = days;
            return f;
        };
        // The four answers in column order are Acme in the 30-day-old run, Zoho in the claude run
        // a day old, and Pipedrive and Salesforce in the two-day-old run. Each kept answer counts
        // once in the denominator, so four give 25 each and three give 33.
        QTest::newRow("everything") << filter({}, {}, {}) << QList<int>{25, 25, 25, 25};
        QTest::newRow("a check exactly 30 days old is kept") << filter({}, {}, 30) << QList<int>{25, 25, 25, 25};
        QTest::newRow("29 days") << filter({}, {}, 29) << QList<int>{0, 33, 33, 33};
        // Only the claude run's Zoho answer drops out, so the runs built without a host argument
        // count as chatgpt here.
        QTest::newRow("one assistant") << filter(QStringLiteral("chatgpt"), {}, {}) << QList<int>{33, 0, 33, 33};
        // An answer's own model takes precedence over its run's. With m1 only Pipedrive is left.
        QTest::newRow("an answer's own model") << filter({}, QStringLiteral("m1"), {}) << QList<int>{0, 0, 100, 0};
        // With m0 only the old run's answer, which has no model, inherits its run's m0. The recent
        // run is also m0, but its answers carry m1 and m2 and are excluded.
        QTest::newRow("the run's model") << filter({}, QStringLiteral("m0"), {}) << QList<int>{100, 0, 0, 0};
        QTest::newRow("assistant and period")
            << filter(QStringLiteral("claude"), {}, 29) << QList<int>{0, 100, 0, 0};
    }
    void runAndAnswerFilters()
    {
        QFETCH(Report::Filter, filter);
        QFETCH(QList<int>, rates);
        // Pins the clock so the day offsets, and the 30-day boundary above all, land exactly.
        ScopedMockClock clock(QDateTime(QDate(2026, 5, 1), QTime(12, 0), Qt::UTC));
        const QDateTime now = Clock::now();

        Project p = acme();
        const Prompt q = prompt(QStringLiteral("Best CRM"));
        p.prompts = {q};
        Run old = run(now.addDays(-30), {answer(q, QStringLiteral("Acme"))});
        old.model = QStringLiteral("m0");
        Run recent = run(now.addDays(-2),
                         {answer(q, QStringLiteral("Pipedrive"), QStringLiteral("m1")),
                          answer(q, QStringLiteral("Salesforce"), QStringLiteral("m2"))});
        recent.model = QStringLiteral("m0");
        p.runs = {old, run(now.addDays(-1), {answer(q, QStringLiteral("Zoho"))}, QStringLiteral("claude")), recent};

        const Insights::Matrix m = Insights::matrix(p, filter);
        QCOMPARE(m.rows.size(), 1);
        QCOMPARE(m.rows.first().rates, rates);
        // With a single prompt the totals equal that prompt's row.
        QCOMPARE(m.totals, rates);
    }

    // Without prompts there are no rows, yet the totals still hold one zero per column.
    void emptyMatrix()
    {
        const Insights::Matrix m = Insights::matrix(acme());
        QVERIFY(m.rows.isEmpty());
        QCOMPARE(m.totals, (QList<int>{0, 0, 0, 0}));
        QCOMPARE(m.ledCount(), 0);
    }

    // A column counts the answers naming its name or any tracked name equal to it (the same
    // text once composed), and no other: not a name differing in case or accents alone, nor one
    // written with letters outside the basic plane.
    void matrixColumnsCountEqualNamesAlike_data()
    {
        // The brand is the composed Café in every row, so the first rate is the brand's column and
        // the others follow the competitors in order.
        QTest::addColumn<QStringList>("competitors");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QList<int>>("rates");
        const QString composed = QStringLiteral("Caf\u00e9");
        const QString decomposed = QStringLiteral("Cafe\u0301");
        const QString script = QStringLiteral("\U0001D49Ccme"); // a script capital A outside the basic plane
        // The decomposed competitor equals the composed brand once composed, so both columns count
        // the one composed answer of two: 50 and 50.
        QTest::newRow("the brand decomposed as a competitor")
            << QStringList{QStringLiteral("Acme"), decomposed} << QStringList{composed, QStringLiteral("x")}
            << QList<int>{50, 0, 50};
        // Both spellings of Zoë count the decomposed answer, and the brand counts the composed
        // Café, each 1 of 2.
        QTest::newRow("a competitor listed composed and decomposed")
            << QStringList{QStringLiteral("Zo\u00eb"), QStringLiteral("Zoe\u0308")}
            << QStringList{QStringLiteral("Zoe\u0308"), composed} << QList<int>{50, 50, 50};
        // The unaccented Cafe matches both plain answers, while the two accented names count
        // neither.
        QTest::newRow("accents make another name")
            << QStringList{QStringLiteral("Cafe"), composed} << QStringList{QStringLiteral("Cafe"), QStringLiteral("Cafe")}
            << QList<int>{0, 100, 0};
        // Both case variants count the lowercase answer, yet they stay two columns.
        QTest::newRow("case makes another name, each matched whatever its case")
            << QStringList{QStringLiteral("ZOHO"), QStringLiteral("Zoho")} << QStringList{QStringLiteral("zoho")}
            << QList<int>{0, 100, 100};
        // The script capital counts only the answer written with it, and Acme only its own.
        QTest::newRow("a name beyond the basic plane")
            << QStringList{script, QStringLiteral("Acme")} << QStringList{script, QStringLiteral("Acme")}
            << QList<int>{0, 50, 50};
    }
    void matrixColumnsCountEqualNamesAlike()
    {
        QFETCH(QStringList, competitors);
        QFETCH(QStringList, texts);
        QFETCH(QList<int>, rates);
        Project p = testing::brand(QStringLiteral("Caf\u00e9"), competitors);
        const Prompt q = prompt(QStringLiteral("Best coffee"));
        p.prompts = {q};
        QList<Answer> given;
        for (const QString &text : std::as_const(texts))
            given << answer(q, text);
        p.runs = {run(Clock::nowWholeSeconds(), given)};
        const Insights::Matrix m = Insights::matrix(p);
        // Names that count alike still keep separate columns; none is merged away.
        QCOMPARE(m.brands, QStringList{p.brand} + competitors);
        QCOMPARE(m.rows.size(), 1);
        QCOMPARE(m.rows.first().rates, rates);
        QCOMPARE(m.totals, rates);
    }

    void mentionsOfBrandAliasesAndCompetitors()
    {
        Project p;
        p.brand = QStringLiteral("HubSpot");
        p.aliases = {QStringLiteral("HubSpot CRM"), QString()};
        p.competitors = {QStringLiteral("Zoho")};
        // Ranges are start and end offsets. "HubSpot" (0 to 7) and "HubSpot CRM" (0 to 11) are
        // both reported though they overlap, and "hubspot" at 24 counts as the brand despite its
        // case. The empty alias adds nothing.
        const QList<Insights::Mention> found = Insights::mentions(QStringLiteral("HubSpot CRM beats Zoho; hubspot is free"), p);
        QCOMPARE(found, (QList<Insights::Mention>{{{0, 7}, true}, {{0, 11}, true}, {{18, 22}, false}, {{24, 31}, true}}));
    }

    // Each row lists where whole-term matches start. A match touching a letter on either side is
    // rejected, whether from another script or a combining mark, while an apostrophe ends a word.
    void mentionsMatchOnlyWholeLiteralTerms_data()
    {
        QTest::addColumn<QString>("competitor");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<qsizetype>>("starts");
        QTest::newRow("longer word") << "HubSpot" << "HubSpotter" << QList<qsizetype>{};
        QTest::newRow("apostrophe ends a word") << "HubSpot" << "HubSpot's plan" << QList<qsizetype>{0};
        QTest::newRow("no camel-case split") << "HubSpot" << "Hub Spot or Hub-Spot" << QList<qsizetype>{};
        // "LiveChat" lacks the blank, so only "live chat" at 12 matches.
        QTest::newRow("no optional blank") << "Live Chat" << "LiveChat or live chat" << QList<qsizetype>{12};
        QTest::newRow("dot is literal") << "Zoho.com" << "zohoxcom, Zoho.com" << QList<qsizetype>{10};
        // "c (beta)" lacks the pluses, and the uppercase copy at 10 matches because case is
        // ignored.
        QTest::newRow("plus and parentheses are literal") << "C++ (beta)" << "c (beta), C++ (BETA)" << QList<qsizetype>{10};
        QTest::newRow("glued to another script") << "Zoho" << QStringLiteral("\u0416Zoho zoho") << QList<qsizetype>{6};
        QTest::newRow("inside a decomposed character")
            << "Cafe" << QStringLiteral("Cafe\u0301 and Cafe") << QList<qsizetype>{10};
        // Lone surrogates at both ends of the text neither block the matches at 2 and 8 nor stop
        // the scan.
        QTest::newRow("lone surrogates elsewhere in the text")
            << "Zoho" << QString(QChar(0xDC00)) + QStringLiteral(" Zoho, zoho") + QChar(0xD800) << QList<qsizetype>{2, 8};
        QTest::newRow("as long as the text") << "Zoho"
                                             << "ZOHO" << QList<qsizetype>{0};
        QTest::newRow("letters beyond the first plane, the whole text")
            << QStringLiteral("\U0001D400\U0001D401") << QStringLiteral("\U0001D400\U0001D401") << QList<qsizetype>{0};
        // A name far longer than the text finds nothing.
        QTest::newRow("a name of a million letters") << QString(1000000, u'W') << "W WW" << QList<qsizetype>{};
    }
    void mentionsMatchOnlyWholeLiteralTerms()
    {
        QFETCH(QString, competitor);
        QFETCH(QString, text);
        QFETCH(QList<qsizetype>, starts);
        Project p;
        p.brand = QStringLiteral("Brandless");
        p.competitors = {competitor};
        QList<qsizetype> found;
        for (const Insights::Mention &m : Insights::mentions(text, p)) {
            QVERIFY(!m.isBrand);
            // Each range spans exactly the competitor's length in UTF-16 units, whatever the case
            // of the text.
            QCOMPARE(m.range.length(), competitor.size());
            found << m.range.start;
        }
        QCOMPARE(found, starts);
    }
};

// Expands to a main function that runs the slots without a GUI application.
QTEST_GUILESS_MAIN(TestInsights)
#include "TestInsights.moc"
