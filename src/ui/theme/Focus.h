#pragma once

#include <QColor>
#include <QRectF>

class QPainter;
class QStyleOption;
class QWidget;

namespace corvane::Focus {

// Whether a control draws keyboard focus: it has focus and its window was last moved through from
// the keyboard, so a control focused by a click alone draws no ring.
bool shown(const QStyleOption &option);
bool shown(const QWidget *widget);

inline constexpr qreal ringWidth = 2;

// A ring `ringWidth` wide running `inset` points inside the edge of the capsule that fills `rect`.
void drawCapsuleRing(QPainter &painter, const QRectF &rect, const QColor &colour, qreal inset = 0);

} // namespace corvane::Focus
