#pragma once

#include <QString>

namespace corvane {

// What one day's checks used of the ChatGPT plan.
struct PlanUsage {
    QString day; // "2026-10-01" in the user's time zone
    qint64 requests = 0;
    qint64 tokens = 0;

    friend bool operator==(const PlanUsage &, const PlanUsage &) = default;
};

} // namespace corvane
