#include "Clock.h"
#include "Text.h"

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

void Clock::setInstance(Clock *clock)
{
    current = clock ? clock : &systemClock;
}

} // namespace corvane
