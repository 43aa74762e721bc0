#pragma once

// Dates as the report screens show them, in a locale's own order and names, in local time.

#include <QDateTime>
#include <QLocale>
#include <QString>

namespace corvane::Dates {

// The full weekday, month name and day without the year: "Thursday, May 14".
QString weekdayMonthDay(const QDateTime &at, const QLocale &locale = QLocale());
// The abbreviated month name and day: "May 14".
QString monthDay(const QDateTime &at, const QLocale &locale = QLocale());
// The abbreviated month name and day, then the hour and minute: "May 14, 9:05 AM".
QString monthDayTime(const QDateTime &at, const QLocale &locale = QLocale());
// The abbreviated date with its year, then the hour and minute: "May 14, 2026, 9:05 AM".
QString dateTime(const QDateTime &at, const QLocale &locale = QLocale());

} // namespace corvane::Dates
