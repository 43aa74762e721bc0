#pragma once

// Dates and times as the user reads them, in a locale's own order, names and clock. A skeleton
// names the fields wanted, in any order ("MMMd": the abbreviated month and the day); ICU's pattern
// generator turns it into the locale's pattern for them ("May 14" in US English, "14. Mai" in
// German, "5月14日" in Japanese). Every date shown goes through here.

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QStringView>
#include <QTimeZone>

namespace corvane::Dates {

// The instant in the zone, written by the locale's pattern for the skeleton. An invalid zone, the
// default, stands for the system's local time. An invalid instant gives an empty text.
QString format(const QDateTime &at, QStringView skeleton, const QLocale &locale = QLocale(),
               const QTimeZone &zone = QTimeZone());
// The calendar day itself, whatever the zone: for days already reckoned in one.
QString format(QDate day, QStringView skeleton, const QLocale &locale = QLocale());

// The forms the screens show, in local time.
// The full weekday, month name and day without the year: "Thursday, May 14".
QString weekdayMonthDay(const QDateTime &at, const QLocale &locale = QLocale());
// The abbreviated month name and day: "May 14".
QString monthDay(const QDateTime &at, const QLocale &locale = QLocale());
// The abbreviated month name and day, then the hour and minute: "May 14, 9:05 PM".
QString monthDayTime(const QDateTime &at, const QLocale &locale = QLocale());
// The abbreviated date with its year, then the hour and minute: "May 14, 2026, 9:05 PM".
QString dateTime(const QDateTime &at, const QLocale &locale = QLocale());
// The hour and minute on the locale's clock, never seconds: "9:05 PM", "21:05".
QString hourMinute(const QDateTime &at, const QLocale &locale = QLocale(), const QTimeZone &zone = QTimeZone());

} // namespace corvane::Dates
