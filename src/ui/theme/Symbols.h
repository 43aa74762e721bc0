#pragma once

#include <QColor>
#include <QPainterPath>
#include <QPixmap>
#include <QStringList>

class QPainter;

namespace corvane {

// Our own two-layer pictograms, named like the symbols the screens ask for ("sun.max.fill",
// "cloud.sun.fill", ...). Each is drawn on a 24 by 24 grid into a square box; where a front
// layer overlaps a back one, the back one is cut away around it so the two stay apart.
namespace Symbols {

struct Layers {
    QPainterPath primary;
    QPainterPath secondary;
};

bool contains(const QString &name);
QStringList names();

// The square a symbol takes when shown at a font size of `pointSize` points.
QSizeF size(qreal pointSize);
// The font size at which a symbol takes a square `side` points wide.
qreal pointSize(qreal side);

// Both layers of `name` scaled into `box`; empty paths for an unknown name.
Layers layers(const QString &name, const QRectF &box);

// Fills the primary layer with `primary` and the secondary with `secondary`; an unknown name draws nothing.
void draw(QPainter &painter, const QString &name, const QRectF &box, const QColor &primary, const QColor &secondary);

// The symbol as a transparent pixmap, for icons of buttons and menus.
QPixmap pixmap(const QString &name, qreal pointSize, const QColor &primary, const QColor &secondary,
               qreal devicePixelRatio = 1.0);

} // namespace Symbols
} // namespace corvane
