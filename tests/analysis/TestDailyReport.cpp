/*
 * Checks the DailyReport value type on its own: the day key for a time zone, the short day label
 * for a locale, JSON encoding with a fixed key order and optional members left out, strict
 * decoding that throws DecodingError, and equality. Two fixtures feed the encoding tests: a
 * minimal first-check brand, and a two-brand report that sets every member. Encoded output is
 * decoded back and compared with ==, so encode, decode and equality are checked together.
 */
#include "analysis/DailyReport.h"
#include "base/AppError.h"

#include <QTest>

using namespace corvane;

namespace {

// Builds a Comparison in member order: label, previous, points, sure, then models, which stays
// absent unless given.
DailyReport::Comparison comparison(const QString &label, int previous, int points, bool sure,
                                   std::optional<QString> models = std::nullopt)
{
    return {label, previous, points, sure, std::move(models)};
}

// A brand checked for the first time.
DailyReport firstCheck()
{
    // Leaves latest, vsPrevious, vsWeek and position at their defaults, and leaves the one rival's
    // change absent, so the encoding test can see what is written for unset members.
    DailyReport::Brand b;
    b.name = QStringLiteral("Acme");
    b.answers = 3;
    b.prompts = 1;
    b.rivals = {{QStringLiteral("Acme"), true, 0, std::nullopt}};
    b.trend = {{QStringLiteral("Mar 7"), 0}};
    return {QStringLiteral("2026-03-07"), {b}};
}

DailyReport everyField()
{
    DailyReport::Brand b;
    // The quotes in the name force the JSON to escape them. The same name comes back as a rival
    // with isBrand true.
    b.name = QStringLiteral("Acme \"CRM\"");
    b.latest = 40;
    b.answers = 10;
    b.prompts = 2;
    b.vsPrevious = comparison(QStringLiteral("yesterday"), 30, 10, false);
    b.vsWeek = comparison(QStringLiteral("last week"), 10, 25, true, QStringLiteral("GPT-5 Sol, GPT-5 Luna"));
    b.position = 1.5;
    // O9 has no audience, so its entry must encode without that key.
    b.models = {{QStringLiteral("GPT-5 Sol"), QStringLiteral("Plus & Pro"), 40, 10}, {QStringLiteral("O9"), std::nullopt, 0, 2}};
    b.rivals = {{QStringLiteral("Zoho"), false, 50, -20}, {QStringLiteral("Acme \"CRM\""), true, 40, 10}};
    b.movers = {{QStringLiteral("Best CRM"), 60, 20}};
    b.gaps = {{QStringLiteral("Cheap CRM"), {QStringLiteral("Zoho"), QStringLiteral("Pipedrive")}}};
    b.trend = {{QStringLiteral("Mar 6"), 30}, {QStringLiteral("Mar 7"), 40}};
    // The copy differs only in its name and in a whole-number position, which the encoder may
    // write as 2 or 2.0.
    DailyReport::Brand whole = b;
    whole.name = QStringLiteral("Brightlane");
    whole.position = 2;
    return {QStringLiteral("2026-03-07"), {b, whole}};
}

} // namespace

class TestDailyReport : public QObject {
    Q_OBJECT
private slots:
    void dayKeyFollowsTheTimeZone_data()
    {
        QTest::addColumn<QDateTime>("date");
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QString>("key");
        // 23:30 UTC on the 7th is already past midnight in Berlin, which is UTC+1 in early March,
        // and still afternoon in Los Angeles.
        const QDateTime lateEvening(QDate(2026, 3, 7), QTime(23, 30), Qt::UTC);
        QTest::newRow("UTC") << lateEvening << QByteArray("UTC") << "2026-03-07";
        QTest::newRow("east of UTC, next day") << lateEvening << QByteArray("Europe/Berlin") << "2026-03-08";
        QTest::newRow("west of UTC, same day") << lateEvening << QByteArray("America/Los_Angeles") << "2026-03-07";
        // 05:00 UTC on the 8th is still the evening of the 7th in Los Angeles, so the key steps
        // back a day.
        QTest::newRow("west of UTC, day before")
            << QDateTime(QDate(2026, 3, 8), QTime(5, 0), Qt::UTC) << QByteArray("America/Los_Angeles") << "2026-03-07";
        // The year is padded to four digits.
        QTest::newRow("zero-padded year") << QDateTime(QDate(987, 1, 2), QTime(12, 0), Qt::UTC) << QByteArray("UTC")
                                          << "0987-01-02";
        // An invalid QDateTime gives this all-zero key.
        QTest::newRow("no date") << QDateTime() << QByteArray("UTC") << "0000-00-00";
    }
    void dayKeyFollowsTheTimeZone()
    {
        QFETCH(QDateTime, date);
        QFETCH(QByteArray, zone);
        QFETCH(QString, key);
        QCOMPARE(DailyReport::dayKey(date, QTimeZone(zone)), key);
    }

    void shortDayLabelFollowsTheLocale_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("label");
        // The same date must come out in each locale's own day-month order and month name.
        QTest::newRow("US English") << "en_US" << "Mar 7";
        QTest::newRow("British English") << "en_GB" << "7 Mar";
        QTest::newRow("German") << "de_DE" << QStringLiteral("7. M\u00e4rz");
        QTest::newRow("Japanese") << "ja_JP" << QStringLiteral("3\u67087\u65e5");
    }
    void shortDayLabelFollowsTheLocale()
    {
        QFETCH(QString, locale);
        QFETCH(QString, label);
        QCOMPARE(DailyReport::shortDayLabel(QDate(2026, 3, 7), QLocale(locale)), label);
    }

    void firstCheckLeavesOutWhatIsAbsent()
    {
        // Byte-exact check: members appear in declaration order and absent optionals (vsPrevious,
        // vsWeek, position and the rival's change) are left out. latest is still written as 0 and
        // empty lists as [].
        const QByteArray expected =
            "{\"day\":\"2026-03-07\",\"brands\":[{\"name\":\"Acme\",\"latest\":0,\"answers\":3,\"prompts\":1,"
            "\"models\":[],\"rivals\":[{\"name\":\"Acme\",\"isBrand\":true,\"latest\":0}],\"movers\":[],\"gaps\":[],"
            "\"trend\":[{\"day\":\"Mar 7\",\"visibility\":0}]}]}";
        QCOMPARE(firstCheck().encode(), expected);
    }

    void everyFieldInDeclarationOrderAndBack()
    {
        const DailyReport report = everyField();
        const QByteArray json = report.encode();
        // Matched as substrings because the second brand and the Acme rival entry sit between head
        // and tail. The head checks escaped quotes, both comparisons, and that O9's missing
        // audience key is left out.
        const QByteArray brandHead =
            "{\"name\":\"Acme \\\"CRM\\\"\",\"latest\":40,\"answers\":10,\"prompts\":2,"
            "\"vsPrevious\":{\"label\":\"yesterday\",\"previous\":30,\"points\":10,\"sure\":false},"
            "\"vsWeek\":{\"label\":\"last week\",\"previous\":10,\"points\":25,\"sure\":true,"
            "\"models\":\"GPT-5 Sol, GPT-5 Luna\"},\"position\":1.5,"
            "\"models\":[{\"name\":\"GPT-5 Sol\",\"audience\":\"Plus & Pro\",\"latest\":40,\"answers\":10},"
            "{\"name\":\"O9\",\"latest\":0,\"answers\":2}],"
            "\"rivals\":[{\"name\":\"Zoho\",\"isBrand\":false,\"latest\":50,\"change\":-20},";
        const QByteArray brandTail =
            "\"movers\":[{\"prompt\":\"Best CRM\",\"latest\":60,\"previous\":20}],"
            "\"gaps\":[{\"prompt\":\"Cheap CRM\",\"namedInstead\":[\"Zoho\",\"Pipedrive\"]}],"
            "\"trend\":[{\"day\":\"Mar 6\",\"visibility\":30},{\"day\":\"Mar 7\",\"visibility\":40}]}";
        const QByteArray whole = "\"position\":2,";
        const QByteArray wholeWithPoint = "\"position\":2.0,";
        QVERIFY2(json.contains(brandHead), json.constData());
        QVERIFY2(json.contains(brandTail), json.constData());
        // Either spelling of the whole-number position is accepted.
        QVERIFY(json.contains(whole) || json.contains(wholeWithPoint));
        // Decoding the output must give back an equal report, for both the full fixture and the
        // minimal one.
        QCOMPARE(DailyReport::decode(json), report);
        QCOMPARE(DailyReport::decode(firstCheck().encode()), firstCheck());
    }

    void decodingIsStrictAboutRequiredMembersOnly_data()
    {
        QTest::addColumn<QByteArray>("brand");
        QTest::addColumn<bool>("reads");
        // head plus rest makes a brand that decodes; each row adds, drops or breaks one member.
        const QByteArray rest = "\"models\":[],\"rivals\":[],\"movers\":[],\"gaps\":[],\"trend\":[]";
        const QByteArray head = "\"name\":\"Acme\",\"latest\":0,\"answers\":1,\"prompts\":1,";
        QTest::newRow("without optional members") << head + rest << true;
        QTest::newRow("nulls for optional members")
            << head + "\"vsWeek\":null,\"position\":null," + rest << true;
        QTest::newRow("unknown keys") << head + "\"colour\":\"red\"," + rest << true;
        // Dropping trend fails, so a missing list is not read as an empty one.
        QTest::newRow("no trend") << head + "\"models\":[],\"rivals\":[],\"movers\":[],\"gaps\":[]" << false;
        QTest::newRow("null for a required member")
            << QByteArray("\"name\":null,\"latest\":0,\"answers\":1,\"prompts\":1,") + rest << false;
        // A count with a fraction is rejected rather than truncated.
        QTest::newRow("fractional count")
            << QByteArray("\"name\":\"Acme\",\"latest\":0.5,\"answers\":1,\"prompts\":1,") + rest << false;
        // A nested comparison needs its own sure member.
        QTest::newRow("comparison without sure")
            << head + "\"vsPrevious\":{\"label\":\"yesterday\",\"previous\":1,\"points\":2}," + rest << false;
    }
    void decodingIsStrictAboutRequiredMembersOnly()
    {
        QFETCH(QByteArray, brand);
        QFETCH(bool, reads);
        const QByteArray json = QByteArray("{\"day\":\"2026-03-07\",\"brands\":[{") + brand + "}]}";
        // A row that should fail must throw DecodingError. A row that should read must not throw,
        // and if it does, the error's description is printed. None of the readable rows sets
        // vsWeek or position, so both must come back absent.
        try {
            const DailyReport report = DailyReport::decode(json);
            QVERIFY(reads);
            QCOMPARE(report.brands.size(), 1);
            QVERIFY(!report.brands.first().vsWeek);
            QVERIFY(!report.brands.first().position);
        } catch (const DecodingError &e) {
            QVERIFY2(!reads, qPrintable(e.description()));
        }
    }

    void equalityComparesTextByCanonicalEquivalence()
    {
        DailyReport a = firstCheck();
        DailyReport b = firstCheck();
        // Precomposed é and e followed by a combining acute accent are canonically equivalent, so
        // the two reports compare equal.
        a.brands.first().name = QStringLiteral("Caf\u00e9");
        b.brands.first().name = QStringLiteral("Cafe\u0301");
        QCOMPARE(a, b);
        // An absent position differs from 1.0.
        b.brands.first().position = 1.0;
        QVERIFY(!(a == b));
        a.brands.first().position = 1.0;
        QCOMPARE(a, b);
        // An absent change is not treated as 0.
        a.brands.first().rivals.first().change = 0;
        QVERIFY(!(a == b));
    }
};

QTEST_GUILESS_MAIN(TestDailyReport)
#include "TestDailyReport.moc"
