// Dates as the user reads them: a skeleton's fields in a locale's own pattern, the day and hour of a
// time zone, and the forms the screens show, without seconds.

#include "model/Dates.h"

#include <QTest>

#include <atomic>
#include <thread>
#include <vector>

using namespace corvane;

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
        QTest::newRow("en_US") << QLocale(QLocale::English, QLocale::UnitedStates) << "Thursday, May 14" << "May 14"
                               << "May 14, 9:05 PM" << "May 14, 2026, 9:05 PM";
        // The short time of this locale carries seconds, which the screens leave out.
        QTest::newRow("en_GB") << QLocale(QLocale::English, QLocale::UnitedKingdom) << "Thursday, 14 May" << "14 May"
                               << "14 May, 21:05" << "14 May 2026, 21:05";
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
        const QDateTime at(QDate(2026, 5, 14), QTime(21, 5, 42));
        QCOMPARE(Dates::weekdayMonthDay(at, locale), weekdayMonthDay);
        QCOMPARE(Dates::monthDay(at, locale), monthDay);
        QCOMPARE(Dates::monthDayTime(at, locale), monthDayTime);
        QCOMPARE(Dates::dateTime(at, locale), dateTime);
    }

    void skeletonFollowsTheLocale_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("skeleton");
        QTest::addColumn<QString>("text");
        const QLocale us(QLocale::English, QLocale::UnitedStates);
        const QLocale french(QLocale::French, QLocale::France);
        QTest::newRow("en_US month day") << us << "MMMd" << "Mar 7";
        QTest::newRow("fr_FR month day") << french << "MMMd" << "7 mars";
        QTest::newRow("en_US numeric date") << us << "yMd" << "3/7/2026";
        QTest::newRow("fr_FR numeric date") << french << "yMd" << "07/03/2026";
        QTest::newRow("en_US weekday and time") << us << "EEEjm" << "Sat 9:05 PM";
        QTest::newRow("fr_FR weekday and time") << french << "EEEjm" << "sam. 21:05";
        // The fields come in the locale's order whatever the skeleton's.
        QTest::newRow("en_US fields in any order") << us << "dMMM" << "Mar 7";
        // Qt's C locale keeps its 24-hour clock.
        QTest::newRow("C hour and minute") << QLocale::c() << "jm" << "21:05";
    }
    void skeletonFollowsTheLocale()
    {
        QFETCH(QLocale, locale);
        QFETCH(QString, skeleton);
        QFETCH(QString, text);
        const QDateTime at(QDate(2026, 3, 7), QTime(21, 5, 42), Qt::UTC);
        QCOMPARE(Dates::format(at, skeleton, locale, QTimeZone::utc()), text);
    }

    // One instant is a different day and hour in different zones, on each side of a change of
    // summer time; a calendar day is that day everywhere.
    void dayAndHourAreTheZones_data()
    {
        QTest::addColumn<QDateTime>("at");
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QString>("text");
        const QDateTime lateEvening(QDate(2026, 3, 7), QTime(23, 30), Qt::UTC);
        QTest::newRow("UTC") << lateEvening << QByteArray("UTC") << "Mar 7, 11:30 PM";
        QTest::newRow("east of UTC, next day") << lateEvening << QByteArray("Europe/Berlin") << "Mar 8, 12:30 AM";
        QTest::newRow("west of UTC, same day") << lateEvening << QByteArray("America/Los_Angeles") << "Mar 7, 3:30 PM";
        // Central Europe moves its clocks on at 01:00 UTC on the last Sunday of March.
        QTest::newRow("before summer time") << QDateTime(QDate(2026, 3, 29), QTime(0, 59), Qt::UTC)
                                            << QByteArray("Europe/Berlin") << "Mar 29, 1:59 AM";
        QTest::newRow("in summer time") << QDateTime(QDate(2026, 3, 29), QTime(1, 0), Qt::UTC)
                                        << QByteArray("Europe/Berlin") << "Mar 29, 3:00 AM";
    }
    void dayAndHourAreTheZones()
    {
        QFETCH(QDateTime, at);
        QFETCH(QByteArray, zone);
        QFETCH(QString, text);
        const QLocale us(QLocale::English, QLocale::UnitedStates);
        QCOMPARE(Dates::format(at, u"MMMdjm", us, QTimeZone(zone)), text);
        QCOMPARE(Dates::format(at.toTimeZone(QTimeZone(zone)).date(), u"MMMd", us), text.section(u',', 0, 0));
    }

    // What writes a form is made once and kept: a form written in turn with other locales, zones
    // and forms, and on several threads at once, is each time what it is alone.
    void writingInTurnAndOnThreadsGivesEachItsOwnText()
    {
        struct Case {
            QLocale locale;
            QByteArray zone;
            QString skeleton;
            QString text;
        };
        const QLocale us(QLocale::English, QLocale::UnitedStates);
        const QLocale german(QLocale::German, QLocale::Germany);
        const QList<Case> cases{
            {us, "UTC", "MMMdjm", "Mar 7, 11:30 PM"},
            {us, "Europe/Berlin", "MMMdjm", "Mar 8, 12:30 AM"},
            {german, "Europe/Berlin", "MMMdjm", "8. M\u00e4rz, 00:30"},
            {german, "UTC", "MMMdjm", "7. M\u00e4rz, 23:30"},
            {us, "America/Los_Angeles", "jm", "3:30 PM"},
            {us, "America/Los_Angeles", "MMMd", "Mar 7"},
            {QLocale::c(), "Europe/Berlin", "jm", "00:30"},
        };
        const QDateTime at(QDate(2026, 3, 7), QTime(23, 30), Qt::UTC);
        const auto written = [&](const Case &c) { return Dates::format(at, c.skeleton, c.locale, QTimeZone(c.zone)); };
        for (int pass = 0; pass < 2; ++pass) {
            for (const Case &c : cases)
                QCOMPARE(written(c), c.text);
        }

        std::atomic<int> wrong{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t) {
            threads.emplace_back([&, t] {
                for (qsizetype i = 0; i < 50 * cases.size(); ++i) {
                    const Case &c = cases.at((i + t) % cases.size());
                    if (written(c) != c.text)
                        ++wrong;
                }
            });
        }
        for (std::thread &thread : threads)
            thread.join();
        QCOMPARE(wrong.load(), 0);
    }

    void nothingToWriteGivesNoText()
    {
        QVERIFY(Dates::format(QDateTime(), u"MMMd").isEmpty());
        QVERIFY(Dates::format(QDate(), u"MMMd").isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestDates)
#include "TestDates.moc"
