/*
 * Draws the editors' three hand-made pictograms and sends any other name to the theme's symbol
 * drawer. Each pictogram is laid out on a 24-unit grid. The painter is saved, translated to the
 * box's top-left, scaled by a 24th of the box's width, and then restored. Only the width sets the
 * scale, so a box that is not square still draws a square glyph at its width.
 */
#include "EditorGlyphs.h"

#include "ui/theme/Symbols.h"

#include <QPainter>
#include <QPainterPath>

namespace corvane {

namespace {

// A waste bin on a 24-point grid: lid, handle and a tapered body with two ribs.
void paintTrash(QPainter &painter, const QRectF &box, const QColor &colour)
{
    // The 1.8 pen width is in grid units, so the stroke scales with the box: a 48-point box gives
    // u = 2 and a 3.6-point line.
    const qreal u = box.width() / 24;
    painter.save();
    painter.translate(box.topLeft());
    painter.scale(u, u);
    QPen pen(colour, 1.8);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawLine(QPointF(4, 6.5), QPointF(20, 6.5));
    QPainterPath handle;
    handle.moveTo(9, 6.5);
    handle.lineTo(9.6, 3.8);
    handle.lineTo(14.4, 3.8);
    handle.lineTo(15, 6.5);
    painter.drawPath(handle);
    QPainterPath body;
    body.moveTo(6, 6.5);
    body.lineTo(7.2, 20.2);
    body.lineTo(16.8, 20.2);
    body.lineTo(18, 6.5);
    painter.drawPath(body);
    painter.drawLine(QPointF(10.2, 10), QPointF(10.5, 16.8));
    painter.drawLine(QPointF(13.8, 10), QPointF(13.5, 16.8));
    painter.restore();
}

// A four-pointed star with curved sides centred at `c` with radius `r`.
QPainterPath sparkle(QPointF c, qreal r)
{
    QPainterPath p;
    // The control points sit close to the centre, which pulls each side inward into a concave
    // curve. For r = 8.5, k is about 1.53.
    const qreal k = r * 0.18;
    p.moveTo(c.x(), c.y() - r);
    p.quadTo(c.x() + k, c.y() - k, c.x() + r, c.y());
    p.quadTo(c.x() + k, c.y() + k, c.x(), c.y() + r);
    p.quadTo(c.x() - k, c.y() + k, c.x() - r, c.y());
    p.quadTo(c.x() - k, c.y() - k, c.x(), c.y() - r);
    return p;
}

void paintSparkles(QPainter &painter, const QRectF &box, const QColor &colour)
{
    const qreal u = box.width() / 24;
    painter.save();
    painter.translate(box.topLeft());
    painter.scale(u, u);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawPath(sparkle(QPointF(10, 13.5), 8.5));
    painter.drawPath(sparkle(QPointF(18.5, 5.5), 4));
    painter.drawPath(sparkle(QPointF(19.5, 18.5), 2.8));
    painter.restore();
}

// A filled disc with a plus cut out of it.
void paintPlusCircle(QPainter &painter, const QRectF &box, const QColor &colour)
{
    const qreal u = box.width() / 24;
    QPainterPath shape;
    // The plus lies wholly inside the disc, so odd-even filling turns it into a hole.
    shape.setFillRule(Qt::OddEvenFill);
    shape.addEllipse(QPointF(12, 12), 10.5, 10.5);
    // The arms are 2.2 units wide (10.9 to 13.1, centred on 12) and reach 5.5 units out from the
    // centre in each direction.
    const qreal a = 6.5, b = 10.9, c = 13.1, d = 17.5; // the arms' ends and edges
    shape.addPolygon(QPolygonF({QPointF(b, a), QPointF(c, a), QPointF(c, b), QPointF(d, b), QPointF(d, c),
                                QPointF(c, c), QPointF(c, d), QPointF(b, d), QPointF(b, c), QPointF(a, c),
                                QPointF(a, b), QPointF(b, b), QPointF(b, a)}));
    painter.save();
    painter.translate(box.topLeft());
    painter.scale(u, u);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawPath(shape);
    painter.restore();
}

} // namespace

void paintEditorGlyph(QPainter &painter, const QString &name, const QRectF &box, const QColor &colour)
{
    // Names must match exactly, and any name not listed here, known or not, goes to Symbols::draw.
    if (name == QStringLiteral("trash"))
        paintTrash(painter, box, colour);
    else if (name == QStringLiteral("sparkles"))
        paintSparkles(painter, box, colour);
    else if (name == QStringLiteral("plus.circle.fill"))
        paintPlusCircle(painter, box, colour);
    else
        Symbols::draw(painter, name, box, colour, colour);
}

} // namespace corvane
