/*
 * Turns an arc over a track: a 50 ms timer that runs only while the ring is shown adds 30 degrees
 * to the angle and repaints, so a full turn takes 12 ticks, 600 ms. Each paint draws the whole fog
 * track, then a round-capped 100-degree arc of the given colour starting at the current angle.
 */
#include "ui/theme/BusyRing.h"

#include "ui/theme/Theme.h"

#include <QPainter>

#include <algorithm>

namespace corvane {

BusyRing::BusyRing(int side, QWidget *parent) : BusyRing(side, Theme::muted, parent) {}

BusyRing::BusyRing(int side, DynamicColor arc, QWidget *parent) : QWidget(parent), m_side(side), m_arc(arc)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(QStringLiteral("Working"));
    m_turn.setInterval(50);
    connect(&m_turn, &QTimer::timeout, this, [this] {
        m_angle = (m_angle + 30) % 360;
        update();
    });
}

void BusyRing::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The stroke grows with the side: a 14-point ring gets max(2, 1.56) = 2 and a 36-point ring
    // gets 4. The inset keeps the stroke inside the widget.
    const qreal stroke = std::max(2.0, m_side / 9.0);
    const qreal inset = std::max(1.5, stroke);
    const QRectF ring = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    painter.setPen(QPen(Theme::fog.color(), stroke));
    painter.drawEllipse(ring);
    QPen arc(m_arc.color(), stroke);
    arc.setCapStyle(Qt::RoundCap);
    painter.setPen(arc);
    // Qt measures arcs in sixteenths of a degree, counter-clockwise, so negating the angle makes
    // the arc advance clockwise.
    painter.drawArc(ring, -m_angle * 16, 100 * 16);
}

void BusyRing::showEvent(QShowEvent *event)
{
    m_turn.start();
    QWidget::showEvent(event);
}

void BusyRing::hideEvent(QHideEvent *event)
{
    m_turn.stop();
    QWidget::hideEvent(event);
}

} // namespace corvane
