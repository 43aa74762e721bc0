/*
 * Turns a signed change in percentage points into a Capsule. The sign picks the style and the
 * symbol name, and the magnitude is the label except at zero. toolTipText gives the same words to
 * the tooltip and the accessible name.
 */
#include "ui/report/DeltaBadge.h"

#include "ui/theme/Capsule.h"
#include "ui/theme/TextBlock.h"

#include <cmath>

namespace corvane::DeltaBadge {

namespace {
QString magnitude(int points)
{
    // The value is widened to 64 bits before abs, so -2147483648 gives 2147483648 instead of
    // overflowing int.
    return QString::number(std::abs(qint64(points)));
}
} // namespace

Capsule *create(int points, QWidget *parent)
{
    const Capsule::Style style = points > 0 ? Capsule::Style::rise : points == 0 ? Capsule::Style::steady : Capsule::Style::fall;
    // At zero the label is empty, leaving the equal symbol alone.
    auto *badge = new Capsule(style, points == 0 ? QString() : magnitude(points), symbol(points), parent);
    badge->setToolTip(plainToolTip(toolTipText(points)));
    badge->setAccessibleName(toolTipText(points));
    return badge;
}

QString symbol(int points)
{
    if (points > 0)
        return QStringLiteral("arrow.up");
    return points == 0 ? QStringLiteral("equal") : QStringLiteral("arrow.down");
}

QString toolTipText(int points)
{
    if (points == 0)
        return QStringLiteral("No change");
    return (points < 0 ? QStringLiteral("Down ") : QStringLiteral("Up ")) + magnitude(points) + QStringLiteral(" points");
}

} // namespace corvane::DeltaBadge
