/*
 * Draws the logo through a static routine that works for any painter at any size. The widget's
 * paintEvent centres a square of m_size within itself and calls that routine with the outline
 * colour resolved at paint time.
 */
#include "ui/theme/CorvaneMark.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace corvane {

CorvaneMark::CorvaneMark(qreal size, DynamicColor outline, QWidget *parent)
    : QWidget(parent), m_size(size), m_outline(outline)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize CorvaneMark::sizeHint() const
{
    // Rounds up so a fractional size such as 30.5 gets a 31-point square and the drawing is not
    // clipped at the edge.
    const int side = int(std::ceil(m_size));
    return QSize(side, side);
}

void CorvaneMark::paint(QPainter &painter, QPointF topLeft, qreal size, const QColor &outline)
{
    // The save here and the restore at the end keep the translate, scale, pen and brush from
    // leaking into the caller's painter.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(topLeft);
    // Maps the 64-unit grid onto `size`: at size 32 each unit is half a point, so the sun disc
    // spanning 29 to 51 lands at 14.5 to 25.5.
    painter.scale(size / 64.0, size / 64.0);

    painter.setPen(Qt::NoPen);
    painter.setBrush(Theme::sun.color());
    painter.drawEllipse(QRectF(29, 11, 22, 22));

    QPainterPath bubble(QPointF(12, 46));
    bubble.cubicTo(6, 46, 6, 34, 14, 34);
    bubble.cubicTo(14, 24, 30, 22, 32, 32);
    bubble.cubicTo(42, 28, 50, 36, 46, 44);
    bubble.cubicTo(46, 50, 40, 50, 38, 50);
    bubble.lineTo(22, 50);
    bubble.lineTo(16, 56);
    bubble.lineTo(17, 49);
    bubble.cubicTo(14, 49, 12, 48, 12, 46);
    bubble.closeSubpath();
    // The bubble is white in both appearances.
    painter.fillPath(bubble, Qt::white);

    QPen pen(outline, 2.5, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin);
    pen.setMiterLimit(10);
    painter.strokePath(bubble, pen);
    painter.restore();
}

void CorvaneMark::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    paint(p, QPointF((width() - m_size) / 2, (height() - m_size) / 2), m_size, m_outline.color());
}

} // namespace corvane
