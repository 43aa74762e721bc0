#include "ui/report/Dates.h"

#include <QRegularExpression>

namespace corvane::Dates {

namespace {

// The locale's long date pattern with parts taken out: the year (with the separator or the
// character that goes with it) and, unless asked for, the weekday; month names abbreviated unless
// they are wanted in full.
QString pattern(const QLocale &locale, bool weekday, bool fullMonth, bool year)
{
    QString format = locale.dateFormat(QLocale::LongFormat);
    if (!year) {
        static const QRegularExpression years(QStringLiteral("[,\\s]*y+[.年년]?"));
        format.remove(years);
    }
    if (!weekday) {
        static const QRegularExpression weekdays(QStringLiteral("[,\\s]*dddd[,\\s]*"));
        format.replace(weekdays, QStringLiteral(" "));
    }
    if (!fullMonth)
        format.replace(QStringLiteral("MMMM"), QStringLiteral("MMM"));
    static const QRegularExpression edges(QStringLiteral("^[,\\s]+|[,\\s]+$"));
    return format.remove(edges);
}

// The hour and minute in the locale's short form; some locales' short form carries seconds too.
QString hourMinute(const QTime &time, const QLocale &locale)
{
    static const QRegularExpression seconds(QStringLiteral("[:.]?s{1,2}"));
    return locale.toString(time, locale.timeFormat(QLocale::ShortFormat).remove(seconds));
}

QString withTime(const QString &date, const QDateTime &local, const QLocale &locale)
{
    return date + QStringLiteral(", ") + hourMinute(local.time(), locale);
}

} // namespace

QString weekdayMonthDay(const QDateTime &at, const QLocale &locale)
{
    return locale.toString(at.toLocalTime().date(), pattern(locale, true, true, false));
}

QString monthDay(const QDateTime &at, const QLocale &locale)
{
    return locale.toString(at.toLocalTime().date(), pattern(locale, false, false, false));
}

QString monthDayTime(const QDateTime &at, const QLocale &locale)
{
    const QDateTime local = at.toLocalTime();
    return withTime(monthDay(local, locale), local, locale);
}

QString dateTime(const QDateTime &at, const QLocale &locale)
{
    const QDateTime local = at.toLocalTime();
    return withTime(locale.toString(local.date(), pattern(locale, false, false, true)), local, locale);
}

} // namespace corvane::Dates
