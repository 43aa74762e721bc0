#pragma once

// How often a project is checked by itself, as stored in its "schedule".

#include <QString>
#include <optional>

namespace corvane {

enum class Schedule { off, daily, weekly };

// "off", "daily", "weekly".
QString toRaw(Schedule schedule);
// Matches the raw values exactly; none for any other text and for none.
std::optional<Schedule> scheduleFromRaw(const std::optional<QString> &raw);

} // namespace corvane
