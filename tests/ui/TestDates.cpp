// Dates as the report screens write them, in the order and names of a locale and without seconds.

#include "ui/report/Dates.h"

#include <QTest>

using namespace corvane;

// Each row puts one fixed moment through the four formatters with its locale and compares the
// result with what the screens show.
class TestDates : public QObject {
    Q_OBJECT

private slots:
    void datesFollowTheLocale_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("weekdayMonthDay");
        QTest::addColumn<QString>("monthDay");
        QTest::addColumn<QString>("monthDayTime");
        QTest::addColumn<QString>("dateTime");
        // In the US row, 21:05 becomes "9:05 PM" on the locale's 12-hour clock.
        QTest::newRow("en_US") << QLocale(QLocale::English, QLocale::UnitedStates) << "Thursday, May 14" << "May 14"
                               << "May 14, 9:05 PM" << "May 14, 2026, 9:05 PM";
        // The short time of this locale carries seconds, which the screens leave out.
        QTest::newRow("en_GB") << QLocale(QLocale::English, QLocale::UnitedKingdom) << "Thursday, 14 May" << "14 May"
                               << "14 May, 21:05" << "14 May 2026, 21:05";
        // German puts the day first with a period and uses its own month and weekday names, so
        // both order and names come from the locale.
        QTest::newRow("de_DE") << QLocale(QLocale::German, QLocale::Germany) << "Donnerstag, 14. Mai" << "14. Mai"
                               << "14. Mai, 21:05" << "14. Mai 2026, 21:05";
    }
    void datesFollowTheLocale()
    {
        QFETCH(QLocale, locale);
        QFETCH(QString, weekdayMonthDay);
        QFETCH(QString, monthDay);
        QFETCH(QString, monthDayTime);
        QFETCH(QString, dateTime);
        // The time carries 42 seconds; since no expected string has them, each row shows that
        // seconds are left out.
        const QDateTime at(QDate(2026, 5, 14), QTime(21, 5, 42));
        QCOMPARE(Dates::weekdayMonthDay(at, locale), weekdayMonthDay);
        QCOMPARE(Dates::monthDay(at, locale), monthDay);
        QCOMPARE(Dates::monthDayTime(at, locale), monthDayTime);
        QCOMPARE(Dates::dateTime(at, locale), dateTime);
    }
};

QTEST_GUILESS_MAIN(TestDates)
#include "TestDates.moc"
