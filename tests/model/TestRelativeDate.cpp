/*
 * Checks the phrase relativeDate() gives for a time some number of seconds from a fixed now. A
 * negative number of seconds means a time in the future. The rows sit on the boundaries between
 * units, which shows that the count is always rounded down to the largest whole unit.
 */
#include "model/RelativeDate.h"

#include <QCoreApplication>
#include <QTest>

using namespace corvane;

class TestRelativeDate : public QObject {
    Q_OBJECT
private slots:
    void namesTheLargestWholeUnit_data()
    {
        QTest::addColumn<qint64>("secondsAgo");
        QTest::addColumn<QString>("text");
        QTest::newRow("now") << qint64(0) << QStringLiteral("just now");
        QTest::newRow("59 s") << qint64(59) << QStringLiteral("just now");
        QTest::newRow("1 min") << qint64(60) << QStringLiteral("1 minute ago");
        QTest::newRow("59 min") << qint64(3599) << QStringLiteral("59 minutes ago");
        QTest::newRow("1 h") << qint64(3600) << QStringLiteral("1 hour ago");
        QTest::newRow("23 h") << qint64(23 * 3600 + 59) << QStringLiteral("23 hours ago");
        QTest::newRow("1 day") << qint64(86400) << QStringLiteral("yesterday");
        QTest::newRow("6 days") << qint64(6 * 86400) << QStringLiteral("6 days ago");
        QTest::newRow("7 days") << qint64(7 * 86400) << QStringLiteral("last week");
        // 29 days is 4 whole weeks, because 29 / 7 rounds down to 4.
        QTest::newRow("29 days") << qint64(29 * 86400) << QStringLiteral("4 weeks ago");
        QTest::newRow("30 days") << qint64(30 * 86400) << QStringLiteral("last month");
        // 200 days is 6 months, as 200 / 30 rounds down to 6.
        QTest::newRow("200 days") << qint64(200 * 86400) << QStringLiteral("6 months ago");
        QTest::newRow("1 year") << qint64(365 * 86400) << QStringLiteral("last year");
        QTest::newRow("3 years") << qint64(3 * 365 * 86400) << QStringLiteral("3 years ago");
        QTest::newRow("future minutes") << qint64(-120) << QStringLiteral("in 2 minutes");
        QTest::newRow("future day") << qint64(-86400) << QStringLiteral("tomorrow");
        // Less than a minute ahead also reads as "just now".
        QTest::newRow("future seconds") << qint64(-30) << QStringLiteral("just now");
    }
    void namesTheLargestWholeUnit()
    {
        QFETCH(qint64, secondsAgo);
        QFETCH(QString, text);
        // A fixed instant in UTC keeps the result independent of the clock and the time zone.
        const QDateTime now = QDateTime::fromSecsSinceEpoch(1790812800, Qt::UTC);
        QCOMPARE(relativeDate(now.addSecs(-secondsAgo), now), text);
    }
};

QTEST_GUILESS_MAIN(TestRelativeDate)
#include "TestRelativeDate.moc"
