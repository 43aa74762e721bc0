#include "RelativeDate.h"

namespace corvane {

namespace {
constexpr qint64 minute = 60;
constexpr qint64 hour = 60 * minute;
constexpr qint64 day = 24 * hour;
constexpr qint64 week = 7 * day;
// The calendar units as a span of seconds tells them: a month of 30 days, a year of 365.
constexpr qint64 month = 30 * day;
constexpr qint64 year = 365 * day;
} // namespace

QString relativeDate(const QDateTime &date, const QDateTime &now)
{
    const qint64 seconds = date.secsTo(now);
    const bool past = seconds >= 0;
    const qint64 span = past ? seconds : -seconds;
    if (span < minute)
        return QStringLiteral("just now");

    struct Unit {
        qint64 seconds;
        const char *name;
        const char *last;   // the named form of one unit, when there is one
        const char *next;
    };
    static const Unit units[] = {
        {year, "year", "last year", "next year"},
        {month, "month", "last month", "next month"},
        {week, "week", "last week", "next week"},
        {day, "day", "yesterday", "tomorrow"},
        {hour, "hour", nullptr, nullptr},
        {minute, "minute", nullptr, nullptr},
    };
    for (const Unit &u : units) {
        const qint64 n = span / u.seconds;
        if (n == 0)
            continue;
        if (n == 1 && u.last)
            return QString::fromLatin1(past ? u.last : u.next);
        const QString amount = QStringLiteral("%1 %2%3").arg(n).arg(QLatin1String(u.name)).arg(n == 1 ? "" : "s");
        return past ? amount + QStringLiteral(" ago") : QStringLiteral("in ") + amount;
    }
    return QStringLiteral("just now");
}

} // namespace corvane
