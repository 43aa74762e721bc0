#pragma once

#include <QPainterPath>
#include <QRectF>

#include <algorithm>

namespace corvane {

// A rectangle with fully rounded ends (a pill), or a circle when square.
inline QPainterPath capsule(const QRectF &r)
{
    QPainterPath p;
    const qreal radius = std::min(r.width(), r.height()) / 2;
    p.addRoundedRect(r, radius, radius);
    return p;
}

inline QPainterPath roundedRect(const QRectF &r, qreal radius)
{
    QPainterPath p;
    p.addRoundedRect(r, radius, radius);
    return p;
}

} // namespace corvane
