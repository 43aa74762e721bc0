/*
 * Draws a busy indicator: a faint full circle with a 100-degree arc in the muted colour on top.
 * The arc's start steps 30 degrees every 50 ms, and the timer runs only while the widget is shown,
 * so a hidden ring does no repaints.
 */
#include "BusyRing.h"

#include "ui/theme/Theme.h"

#include <QPainter>

namespace corvane {

BusyRing::BusyRing(int side, QWidget *parent) : QWidget(parent), m_side(side)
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
    // The 1.5 inset keeps the 2-point stroke, which reaches one point beyond the path, inside the
    // widget after antialiasing.
    const QRectF ring = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
    painter.setPen(QPen(Theme::fog.color(), 2));
    painter.drawEllipse(ring);
    QPen arc(Theme::muted.color(), 2);
    arc.setCapStyle(Qt::RoundCap);
    painter.setPen(arc);
    // Qt takes angles in sixteenths of a degree, counter-clockwise. Negating the growing angle
    // turns the arc clockwise.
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
