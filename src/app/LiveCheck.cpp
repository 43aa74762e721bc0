/*
 * Readings derived from a check's live record: the brand-naming share, the estimated seconds left,
 * and a capped list of newest lines.
 */
#include "LiveCheck.h"

#include "analysis/Metrics.h"

namespace corvane {

std::optional<int> LiveCheck::share() const
{
    if (answers == 0)
        return std::nullopt;
    return Metrics::percent(named, answers);
}

std::optional<double> LiveCheck::remaining(const QDateTime &now) const
{
    // For example, 10 s elapsed at 5 of 20 requests done gives 10 / 5 × 15 = 30 s.
    if (done <= 2 || done >= total || finishedAt)
        return std::nullopt;
    const double elapsed = double(startedAt.msecsTo(now)) / 1000.0;
    return elapsed / done * (total - done);
}

void LiveCheck::addRecent(Line line)
{
    // The newest line goes first; the oldest lines beyond recentLines are dropped.
    recent.prepend(std::move(line));
    while (recent.size() > recentLines)
        recent.removeLast();
}

} // namespace corvane
