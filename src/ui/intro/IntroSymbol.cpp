#include "ui/intro/IntroSymbol.h"

#include "ui/theme/Symbols.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <cmath>
#include <functional>

namespace corvane {

namespace {

// Line drawings on a 24 by 24 grid: what is stroked and what is filled.
struct Drawing {
    QPainterPath stroke;
    QPainterPath fill;
};

QPainterPath ellipse(qreal x, qreal y, qreal w, qreal h)
{
    QPainterPath p;
    p.addEllipse(QRectF(x, y, w, h));
    return p;
}

QPainterPath rounded(qreal x, qreal y, qreal w, qreal h, qreal r)
{
    QPainterPath p;
    p.addRoundedRect(QRectF(x, y, w, h), r, r);
    return p;
}

QPainterPath bubble(qreal x, qreal y, qreal w, qreal h, bool tailLeft)
{
    QPainterPath p = rounded(x, y, w, h, h / 2.6);
    QPainterPath tail;
    if (tailLeft) {
        tail.moveTo(x + 3, y + h - 1);
        tail.lineTo(x + 1, y + h + 3);
        tail.lineTo(x + 7, y + h - 0.5);
    } else {
        tail.moveTo(x + w - 3, y + h - 1);
        tail.lineTo(x + w - 1, y + h + 3);
        tail.lineTo(x + w - 7, y + h - 0.5);
    }
    return p.united(tail);
}

// Both outlines, each drawn whole where they cross (a union would drop open strokes).
QPainterPath join(QPainterPath a, const QPainterPath &b)
{
    a.addPath(b);
    return a;
}

QPainterPath lines(std::initializer_list<QLineF> segments)
{
    QPainterPath p;
    for (const QLineF &l : segments) {
        p.moveTo(l.p1());
        p.lineTo(l.p2());
    }
    return p;
}

QPainterPath dots(std::initializer_list<QPointF> centres, qreal r)
{
    QPainterPath p;
    for (const QPointF &c : centres)
        p.addEllipse(c, r, r);
    return p;
}

const QHash<QString, std::function<Drawing()>> &drawings()
{
    static const QHash<QString, std::function<Drawing()>> all{
        {QStringLiteral("text.bubble"),
         [] { return Drawing{join(bubble(3, 4, 18, 13, true), lines({{7, 9, 17, 9}, {7, 12.5, 14, 12.5}})), {}}; }},
        {QStringLiteral("list.number"),
         [] {
             return Drawing{lines({{9, 6, 21, 6}, {9, 12, 21, 12}, {9, 18, 21, 18}, {4, 4, 4.8, 4}, {4.8, 4, 4.8, 8}}),
                            dots({{4.5, 12}, {4.5, 18}}, 1.2)};
         }},
        {QStringLiteral("cloud.fog"),
         [] {
             QPainterPath c = rounded(4, 7, 16, 8, 4).united(ellipse(7, 3, 9, 9));
             return Drawing{join(c.simplified(), lines({{4, 18, 20, 18}, {6, 21, 18, 21}})), {}};
         }},
        {QStringLiteral("iphone"), [] { return Drawing{join(rounded(7, 2.5, 10, 19, 2.5), lines({{10.5, 5, 13.5, 5}})), {}}; }},
        {QStringLiteral("macwindow"),
         [] { return Drawing{join(rounded(3, 4.5, 18, 15, 2.5), lines({{3, 8.5, 21, 8.5}})), dots({{5.5, 6.5}, {7.8, 6.5}}, 0.7)}; }},
        {QStringLiteral("bag"),
         [] {
             QPainterPath handle;
             handle.moveTo(9, 8);
             handle.cubicTo(9, 3.5, 15, 3.5, 15, 8);
             return Drawing{join(rounded(4.5, 8, 15, 13, 2), handle), {}};
         }},
        {QStringLiteral("person.2"),
         [] {
             QPainterPath p = join(ellipse(5, 4, 6, 6), ellipse(13.5, 5, 5, 5));
             QPainterPath body;
             body.moveTo(2.5, 19);
             body.cubicTo(2.5, 12, 13.5, 12, 13.5, 19);
             body.closeSubpath();
             QPainterPath body2;
             body2.moveTo(15.5, 12.5);
             body2.cubicTo(19.5, 12.5, 21.5, 15, 21.5, 18);
             return Drawing{join(join(p, body), body2), {}};
         }},
        {QStringLiteral("mappin.and.ellipse"),
         [] {
             QPainterPath pin;
             pin.moveTo(12, 16);
             pin.cubicTo(6, 10, 6.5, 3, 12, 3);
             pin.cubicTo(17.5, 3, 18, 10, 12, 16);
             return Drawing{join(join(pin, ellipse(10.3, 6.3, 3.4, 3.4)), ellipse(5, 16, 14, 5)), {}};
         }},
        {QStringLiteral("ellipsis"), [] { return Drawing{{}, dots({{6, 12}, {12, 12}, {18, 12}}, 1.7)}; }},
        {QStringLiteral("star"),
         [] {
             QPainterPath star;
             for (int i = 0; i < 10; ++i) {
                 const qreal a = -M_PI / 2 + i * M_PI / 5;
                 const qreal r = i % 2 ? 4.2 : 9.5;
                 const QPointF pt(12 + r * std::cos(a), 12.8 + r * std::sin(a));
                 if (i == 0)
                     star.moveTo(pt);
                 else
                     star.lineTo(pt);
             }
             star.closeSubpath();
             return Drawing{star, {}};
         }},
        {QStringLiteral("briefcase"),
         [] {
             return Drawing{join(join(rounded(3, 7.5, 18, 12.5, 2.5), rounded(9, 4, 6, 3.5, 1)), lines({{3, 13, 21, 13}})), {}};
         }},
        {QStringLiteral("square.stack"),
         [] { return Drawing{join(rounded(4, 8, 14, 13, 2.5), lines({{7, 5, 19, 5}, {19, 5, 19, 16}})), {}}; }},
        {QStringLiteral("person.2.wave.2"),
         [] {
             QPainterPath p = join(ellipse(7, 5, 5, 5), ellipse(13, 5, 5, 5));
             QPainterPath body;
             body.moveTo(4.5, 19);
             body.cubicTo(4.5, 12.5, 14.5, 12.5, 14.5, 19);
             QPainterPath body2;
             body2.moveTo(11, 19);
             body2.cubicTo(11, 12.5, 20.5, 12.5, 20.5, 19);
             QPainterPath waves;
             waves.moveTo(2.5, 6);
             waves.quadTo(1, 9, 2.5, 12);
             waves.moveTo(22.5, 6);
             waves.quadTo(24, 9, 22.5, 12);
             return Drawing{join(join(join(p, body), body2), waves), {}};
         }},
        {QStringLiteral("questionmark.bubble"),
         [] {
             QPainterPath q;
             q.moveTo(9.8, 8.5);
             q.cubicTo(9.8, 5.5, 14.5, 5.5, 14.5, 8.3);
             q.cubicTo(14.5, 10, 12, 10.2, 12, 12);
             return Drawing{join(bubble(3, 3, 18, 15, true), q), dots({{12, 14.6}}, 0.9)};
         }},
        {QStringLiteral("exclamationmark.bubble"),
         [] { return Drawing{join(bubble(3, 3, 18, 15, true), lines({{12, 6.5, 12, 11.5}})), dots({{12, 14.5}}, 0.9)}; }},
        {QStringLiteral("circle"), [] { return Drawing{ellipse(2.5, 2.5, 19, 19), {}}; }},
        {QStringLiteral("checkmark.circle.fill"),
         [] {
             QPainterPath disc = ellipse(2, 2, 20, 20);
             QPainterPath tick;
             tick.moveTo(7.5, 12.3);
             tick.lineTo(10.6, 15.4);
             tick.lineTo(16.6, 8.8);
             QPainterPathStroker stroker;
             stroker.setWidth(2.4);
             stroker.setCapStyle(Qt::RoundCap);
             stroker.setJoinStyle(Qt::RoundJoin);
             return Drawing{{}, disc.subtracted(stroker.createStroke(tick))};
         }},
        {QStringLiteral("bubble.left.and.text.bubble.right.fill"),
         [] {
             QPainterPath back = bubble(2, 3, 13, 10, true);
             QPainterPath front = bubble(9, 10, 13, 10, false);
             QPainterPath textLines;
             textLines.addRect(QRectF(12, 13.5, 7, 1.3));
             textLines.addRect(QRectF(12, 16, 5, 1.3));
             return Drawing{{}, back.subtracted(front.translated(0, 0)).united(front.subtracted(textLines))};
         }},
        {QStringLiteral("bell.badge"),
         [] {
             QPainterPath bell;
             bell.moveTo(5, 17.5);
             bell.lineTo(19, 17.5);
             bell.cubicTo(17, 15.5, 17.5, 12, 17, 9.5);
             bell.cubicTo(16.3, 6, 14, 4.5, 12, 4.5);
             bell.cubicTo(9, 4.5, 7.3, 6.5, 7, 9.5);
             bell.cubicTo(6.6, 12.5, 7, 15.5, 5, 17.5);
             QPainterPath clapper;
             clapper.moveTo(10, 19.5);
             clapper.quadTo(12, 21.5, 14, 19.5);
             return Drawing{join(bell, clapper), ellipse(16.5, 2, 5.5, 5.5)};
         }},
    };
    return all;
}

} // namespace

IntroSymbol::IntroSymbol(QString name, qreal size, DynamicColor colour, int frame, QWidget *parent)
    : QWidget(parent), m_name(std::move(name)), m_size(size), m_colour(colour), m_frame(frame)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void IntroSymbol::setColour(DynamicColor colour)
{
    m_colour = colour;
    update();
}

bool IntroSymbol::known(const QString &name)
{
    return drawings().contains(name) || Symbols::contains(name);
}

void IntroSymbol::paint(QPainter &painter, const QString &name, const QRectF &box, const QColor &colour)
{
    const auto found = drawings().constFind(name);
    if (found == drawings().constEnd()) {
        Symbols::draw(painter, name, box, colour, colour);
        return;
    }
    const Drawing drawing = (*found)();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(box.topLeft());
    painter.scale(box.width() / 24.0, box.height() / 24.0);
    if (!drawing.stroke.isEmpty()) {
        QPen pen(colour, 1.8);
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(drawing.stroke);
    }
    if (!drawing.fill.isEmpty())
        painter.fillPath(drawing.fill, colour);
    painter.restore();
}

QSize IntroSymbol::sizeHint() const
{
    const int side = int(std::ceil(m_size));
    return QSize(std::max(m_frame, side), side);
}

void IntroSymbol::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRectF box(QPointF((width() - m_size) / 2, (height() - m_size) / 2), QSizeF(m_size, m_size));
    paint(painter, m_name, box, m_colour.color());
}

} // namespace corvane
