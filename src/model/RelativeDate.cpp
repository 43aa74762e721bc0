#include "RelativeDate.h"

#include <unicode/locid.h>
#include <unicode/reldatefmt.h>

#include <algorithm>
#include <iterator>
#include <memory>

namespace corvane {

namespace {
constexpr qint64 minute = 60;
constexpr qint64 hour = 60 * minute;
constexpr qint64 day = 24 * hour;
constexpr qint64 week = 7 * day;
// The calendar units as a span of seconds tells them: a month of 30 days, a year of 365.
constexpr qint64 month = 30 * day;
constexpr qint64 year = 365 * day;

// Made once: the formatter is immutable and safe to share between threads.
const icu::RelativeDateTimeFormatter *englishFormatter()
{
    static const std::unique_ptr<const icu::RelativeDateTimeFormatter> formatter = [] {
        UErrorCode status = U_ZERO_ERROR;
        auto made = std::make_unique<const icu::RelativeDateTimeFormatter>(icu::Locale::getEnglish(), status);
        if (U_FAILURE(status))
            made.reset();
        return made;
    }();
    return formatter.get();
}
} // namespace

QString relativeDate(const QDateTime &date, const QDateTime &now)
{
    const qint64 seconds = date.secsTo(now);
    const bool past = seconds >= 0;
    const qint64 span = past ? seconds : -seconds;
    // ICU says "now"; the sync line has always said "just now".
    if (span < minute)
        return QStringLiteral("just now");

    struct Unit {
        qint64 seconds;
        URelativeDateTimeUnit unit;
    };
    static const Unit units[] = {
        {year, UDAT_REL_UNIT_YEAR}, {month, UDAT_REL_UNIT_MONTH}, {week, UDAT_REL_UNIT_WEEK},
        {day, UDAT_REL_UNIT_DAY},   {hour, UDAT_REL_UNIT_HOUR},   {minute, UDAT_REL_UNIT_MINUTE},
    };
    const Unit &largest =
        *std::find_if(std::begin(units), std::end(units), [&](const Unit &u) { return span >= u.seconds; });
    const qint64 n = span / largest.seconds;
    // ICU names a unit's nearest ones ("yesterday", "next week") and counts the rest ("2 days ago").
    UErrorCode status = U_ZERO_ERROR;
    icu::UnicodeString text;
    if (const icu::RelativeDateTimeFormatter *formatter = englishFormatter())
        formatter->format(double(past ? -n : n), largest.unit, text, status);
    return U_SUCCESS(status) ? QString(reinterpret_cast<const QChar *>(text.getBuffer()), text.length()) : QString();
}

} // namespace corvane
