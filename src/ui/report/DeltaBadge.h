#pragma once

#include <QString>

class QWidget;

namespace corvane {

class Capsule;

// A change in percentage points as a capsule: an up arrow and the number in dark ink on the sun
// colour, an "equal" sign alone in ink on fog, or a down arrow and the magnitude in white on
// amber. Its tooltip reads "Up 12 points", "No change" or "Down 7 points".
namespace DeltaBadge {

Capsule *create(int points, QWidget *parent = nullptr);
QString symbol(int points);
QString toolTipText(int points);

} // namespace DeltaBadge

} // namespace corvane
