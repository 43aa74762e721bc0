/*
 * Draws a bullet graph through one static paint routine, which the widget's paint event calls with
 * its whole rect and its stored Bullet, so other code can draw the same graph into any frame.
 * Every horizontal length is the frame width times scaleRatio of a value over bullet.max, so
 * values below 0 or above max are clamped to the frame's edges.
 */
#include "ui/theme/BulletGraph.h"

#include "ui/theme/ChartScale.h"
#include "ui/theme/Theme.h"

#include <QPainter>

namespace corvane {

BulletGraph::BulletGraph(Bullet bullet, QWidget *parent) : QWidget(parent), m_bullet(std::move(bullet))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void BulletGraph::paint(QPainter &painter, const QRectF &frame, const Bullet &bullet)
{
    const qreal w = frame.width();
    const qreal h = frame.height();
    const auto position = [&](double v) { return w * scaleRatio(v, bullet.max); };
    painter.fillRect(frame, Theme::fog.color(0.35));
    const qsizetype n = bullet.bands.size();
    for (qsizetype i = 0; i < n; ++i) {
        // Opacity falls by 0.22 per band from the first: with three bands it is 1.0 (1.01 capped),
        // 0.79 and 0.57. Each band starts at the left edge, so a later, wider band is painted over
        // the earlier ones.
        const qreal opacity = std::min(1.0, double(n - i) * 0.22 + 0.35);
        painter.fillRect(QRectF(frame.left(), frame.top(), position(bullet.bands[i]), h), Theme::fog.color(opacity));
    }
    const qreal valueHeight = 0.34 * h;
    painter.fillRect(QRectF(frame.left(), frame.center().y() - valueHeight / 2, position(bullet.value), valueHeight),
                     Theme::ink.color());
    if (bullet.comparative) {
        const qreal tickHeight = 0.8 * h;
        // The tick starts 1 point left of the comparative's position and is 2.5 wide, so it sits
        // roughly centred on that position.
        painter.fillRect(QRectF(frame.left() + position(*bullet.comparative) - 1, frame.center().y() - tickHeight / 2, 2.5,
                                tickHeight),
                         Theme::ink.color());
    }
}

QSize BulletGraph::sizeHint() const
{
    return QSize(160, 14);
}

void BulletGraph::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    paint(p, QRectF(rect()), m_bullet);
}

} // namespace corvane
