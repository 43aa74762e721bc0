/*
 * Maps a visibility percentage to a label and a pictogram name through thresholds checked from the
 * highest down, where the first match wins. The int constructor delegates to the two-string one.
 */
#include "ui/theme/Condition.h"

namespace corvane {

namespace {
Condition named(int visibility)
{
    // The thresholds are exclusive: 70 is Clear, 69 is Mostly clear, and 9 or below, negatives
    // included, is Dense fog.
    if (visibility > 69)
        return {QStringLiteral("Clear"), QStringLiteral("sun.max.fill")};
    if (visibility > 49)
        return {QStringLiteral("Mostly clear"), QStringLiteral("cloud.sun.fill")};
    if (visibility > 29)
        return {QStringLiteral("Hazy"), QStringLiteral("sun.haze.fill")};
    if (visibility > 9)
        return {QStringLiteral("Foggy"), QStringLiteral("cloud.fog.fill")};
    return {QStringLiteral("Dense fog"), QStringLiteral("cloud.fog.fill")};
}
} // namespace

Condition::Condition(int visibility) : Condition(named(visibility)) {}

} // namespace corvane
