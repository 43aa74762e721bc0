/*
 * Every static time query goes through `current`, which starts at a file-local system clock.
 * setInstance swaps that pointer and returns the old one so the caller can restore it.
 */
#include "Clock.h"
#include "base/Text.h"

namespace corvane {

namespace {
Clock systemClock;
Clock *current = &systemClock;
} // namespace

QDateTime Clock::currentDateTimeUtc() const
{
    return QDateTime::currentDateTimeUtc();
}

QDateTime Clock::now()
{
    return current->currentDateTimeUtc();
}

QDateTime Clock::nowWholeSeconds()
{
    return text::wholeSeconds(now());
}

Clock *Clock::setInstance(Clock *clock)
{
    Clock *previous = current;
    // Null falls back to the system clock, so `current` is never null.
    current = clock ? clock : &systemClock;
    return previous;
}

} // namespace corvane
