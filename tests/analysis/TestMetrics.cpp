/*
 * Table-driven Qt tests pin down four Metrics helpers: a count over a total as a whole percent,
 * the mean of positions to one decimal, a sentiment score from optional labels, and an answer
 * excerpt cut around the earliest tracked name. Each *_data slot fills a table with named columns,
 * and the matching slot fetches them and compares the result with QCOMPARE.
 */
#include "analysis/Metrics.h"

#include <QTest>

using namespace corvane;

namespace {

// Makes count space-separated tokens numbered from 'from', so words(9, 12) is w9 through w20.
// Because every token differs, an expected excerpt shows exactly which words a cut kept.
QString words(int from, int count)
{
    QStringList out;
    for (int i = from; i < from + count; ++i)
        out << QStringLiteral("w%1").arg(i);
    return out.join(u' ');
}

} // namespace

class TestMetrics : public QObject {
    Q_OBJECT
private slots:
    void percent_data()
    {
        QTest::addColumn<qint64>("count");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<int>("expected");
        // A zero total gives 0 whatever the count, with no division.
        QTest::newRow("no total") << qint64(5) << qint64(0) << 0;
        // 1/8 is 12.5%, expected as 13, so halves round up; 4/6 and 2/3 both give 67.
        QTest::newRow("half up") << qint64(1) << qint64(8) << 13;
        QTest::newRow("third") << qint64(1) << qint64(3) << 33;
        QTest::newRow("two thirds") << qint64(2) << qint64(3) << 67;
        QTest::newRow("four sixths") << qint64(4) << qint64(6) << 67;
        // 0.145 is a little below in double arithmetic.
        QTest::newRow("double arithmetic") << qint64(29) << qint64(200) << 14;
        QTest::newRow("all") << qint64(7) << qint64(7) << 100;
    }
    void percent()
    {
        QFETCH(qint64, count);
        QFETCH(qint64, total);
        QFETCH(int, expected);
        QCOMPARE(Metrics::percent(count, total), expected);
    }

    // Results are rounded to one decimal, so 5/3 gives 1.7 and 13/8 = 1.625 gives 1.6. An empty
    // list gives no value rather than 0.
    void mean()
    {
        QCOMPARE(Metrics::mean({1, 2}), std::optional<double>(1.5));
        QCOMPARE(Metrics::mean({1, 2, 2}), std::optional<double>(1.7));
        QCOMPARE(Metrics::mean({1, 1, 1, 2, 2, 2, 2, 2}), std::optional<double>(1.6)); // 1.625
        QCOMPARE(Metrics::mean({}), std::nullopt);
    }

    // The expected scores match a mean that counts positive as 100, neutral as 50 and negative as
    // 0. Only exact lower-case labels count, so 'Positive' and 'mixed' are ignored. With nothing
    // counted, the score is unset.
    void sentimentScore()
    {
        using S = std::optional<QString>;
        QCOMPARE(Metrics::sentimentScore({S("positive"), S("negative")}), std::optional<int>(50));
        QCOMPARE(Metrics::sentimentScore({S("positive"), S("neutral"), S("neutral")}), std::optional<int>(67));
        QCOMPARE(Metrics::sentimentScore({S(), S("mixed")}), std::nullopt);
        QCOMPARE(Metrics::sentimentScore({S("Positive"), S("negative")}), std::optional<int>(0));
        QCOMPARE(Metrics::sentimentScore({}), std::nullopt);
    }

    void snippet_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("expected");
        // The excerpt keeps the 12 words before the match and 24 words from the match on, and
        // marks each cut side with an ellipsis. With 20 words before the match, w9 to w20 are
        // kept.
        QTest::newRow("match after 20 words")
            << words(1, 20) + QStringLiteral(" HubSpot ") + words(21, 5) << QStringList{"HubSpot"}
            << QStringLiteral("\u2026") + words(9, 12) + QStringLiteral(" HubSpot ") + words(21, 5);
        QTest::newRow("match first, long tail")
            << QStringLiteral("HubSpot ") + words(1, 30) << QStringList{"HubSpot"}
            << QStringLiteral("HubSpot ") + words(1, 23) + QStringLiteral("\u2026");
        QTest::newRow("exactly 12 before and 24 after")
            << words(1, 12) + QStringLiteral(" HubSpot ") + words(13, 23) << QStringList{"HubSpot"}
            << words(1, 12) + QStringLiteral(" HubSpot ") + words(13, 23);
        // A character glued to the front of the name becomes a separate word, so the excerpt gains
        // a space after the parenthesis.
        QTest::newRow("glued parenthesis is a word of its own")
            << "Try (HubSpot) now" << QStringList{"HubSpot"} << "Try ( HubSpot) now";
        QTest::newRow("earliest of several names")
            << "a b HubSpot CRM c" << QStringList{"HubSpot CRM", "hubspot"} << "a b HubSpot CRM c";
        QTest::newRow("white space normalised")
            << "one\n\ntwo   three\tfour" << QStringList{} << "one two three four";
        // Heading and list markers, bold marks and the parenthesised link all vanish. Table pipes
        // become middle dots between cells.
        QTest::newRow("markdown reduced") << "## Top\n- **Zoho** ([z](https://z.com))\n\n| a | b |"
                                          << QStringList{"Zoho"} << QStringLiteral("Top Zoho a \u00B7 b");
        QTest::newRow("name not found") << "short answer" << QStringList{"HubSpot"} << "short answer";
        QTest::newRow("exactly 200 characters") << QString(200, u'x') << QStringList{} << QString(200, u'x');
        QTest::newRow("250 characters")
            << QString(250, u'x') << QStringList{} << QString(200, u'x') + QStringLiteral("\u2026");
        // The 200-character limit counts whole characters. 199 x's plus two e-with-accent pairs
        // make 201, so the cut keeps one pair intact, with its combining accent, before the
        // ellipsis.
        QTest::newRow("cut at whole characters")
            << QString(199, u'x') + QStringLiteral("e\u0301e\u0301") << QStringList{}
            << QString(199, u'x') + QStringLiteral("e\u0301\u2026");
    }
    void snippet()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, names);
        QFETCH(QString, expected);
        QCOMPARE(Metrics::snippet(text, names), expected);
    }
};

QTEST_GUILESS_MAIN(TestMetrics)
#include "TestMetrics.moc"
