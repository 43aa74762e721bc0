/*
 * Checks that scheduleFromRaw turns each stored text into its Schedule only on an exact,
 * case-sensitive match, gives nothing for any other or absent text, and that toRaw gives back the
 * same text.
 */
#include "model/Schedule.h"

#include <QTest>

using namespace corvane;

// Registers the optional Schedule with Qt's meta-type system, so a QTest data column can hold it.
Q_DECLARE_METATYPE(std::optional<corvane::Schedule>)

class TestSchedule : public QObject {
    Q_OBJECT

private slots:
    void rawValuesAreTheStoredOnesAndMatchExactly_data()
    {
        QTest::addColumn<std::optional<QString>>("raw");
        QTest::addColumn<std::optional<Schedule>>("schedule");
        QTest::newRow("off") << std::optional(QStringLiteral("off")) << std::optional(Schedule::off);
        QTest::newRow("daily") << std::optional(QStringLiteral("daily")) << std::optional(Schedule::daily);
        QTest::newRow("weekly") << std::optional(QStringLiteral("weekly")) << std::optional(Schedule::weekly);
        QTest::newRow("other letter case") << std::optional(QStringLiteral("Daily")) << std::optional<Schedule>();
        QTest::newRow("another value") << std::optional(QStringLiteral("hourly")) << std::optional<Schedule>();
        QTest::newRow("none stored") << std::optional<QString>() << std::optional<Schedule>();
    }
    void rawValuesAreTheStoredOnesAndMatchExactly()
    {
        QFETCH(std::optional<QString>, raw);
        QFETCH(std::optional<Schedule>, schedule);
        QCOMPARE(scheduleFromRaw(raw), schedule);
        // Only rows that map to a schedule can be turned back into text; the other rows check
        // parsing alone.
        if (schedule)
            QCOMPARE(std::optional(toRaw(*schedule)), raw);
    }
};

QTEST_GUILESS_MAIN(TestSchedule)
#include "TestSchedule.moc"
