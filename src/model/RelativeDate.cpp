#include "RelativeDate.h"

namespace corvane {

QString relativeDate(const QDateTime &date, const QDateTime &now)
{
    const qint64 seconds = date.secsTo(now);
    const bool past = seconds >= 0;
    const qint64 span = past ? seconds : -seconds;
    if (span < 60)
        return QStringLiteral("just now");

    struct Unit {
        qint64 seconds;
        const char *name;
        const char *last;   // the named form of one unit, when there is one
        const char *next;
    };
    static const Unit units[] = {
        {365 * 86400, "year", "last year", "next year"},
        {30 * 86400, "month", "last month", "next month"},
        {7 * 86400, "week", "last week", "next week"},
        {86400, "day", "yesterday", "tomorrow"},
        {3600, "hour", nullptr, nullptr},
        {60, "minute", nullptr, nullptr},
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
