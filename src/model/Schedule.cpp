/*
 * Converts a Schedule to its stored text and back; the reverse tries each value through toRaw, so
 * both directions share one spelling.
 */
#include "Schedule.h"

namespace corvane {

QString toRaw(Schedule schedule)
{
    switch (schedule) {
    case Schedule::off:
        return QStringLiteral("off");
    case Schedule::daily:
        return QStringLiteral("daily");
    case Schedule::weekly:
        return QStringLiteral("weekly");
    }
    // Only a value outside the three named ones reaches here, giving empty text.
    return {};
}

std::optional<Schedule> scheduleFromRaw(const std::optional<QString> &raw)
{
    if (!raw)
        return std::nullopt;
    for (const Schedule schedule : {Schedule::off, Schedule::daily, Schedule::weekly}) {
        if (*raw == toRaw(schedule))
            return schedule;
    }
    return std::nullopt;
}

} // namespace corvane
