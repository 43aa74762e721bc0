#include "ui/theme/Symbols.h"

#include <QHash>
#include <QPainter>
#include <QPainterPathStroker>
#include <QTransform>

#include <cmath>
#include <functional>

namespace corvane::Symbols {

namespace {
constexpr qreal grid = 24.0;
// The clear space cut out of a back layer around a front one, in grid units.
constexpr qreal layerGap = 1.3;

QPainterPath circle(QPointF centre, qreal radius)
{
    QPainterPath p;
    p.addEllipse(centre, radius, radius);
    return p;
}

// A bar with round ends from `from` to `to`.
QPainterPath capsule(QPointF from, QPointF to, qreal width)
{
    QPainterPath line(from);
    line.lineTo(to);
    QPainterPathStroker stroker;
    stroker.setWidth(width);
    stroker.setCapStyle(Qt::RoundCap);
    return stroker.createStroke(line).simplified();
}

// A disc with `rays` evenly spaced rays around it.
QPainterPath sun(QPointF centre, qreal radius, qreal rayFrom, qreal rayTo, qreal rayWidth)
{
    QPainterPath p = circle(centre, radius);
    for (int i = 0; i < 8; ++i) {
        const qreal a = i * M_PI / 4;
        const QPointF dir(std::cos(a), std::sin(a));
        p = p.united(capsule(centre + dir * rayFrom, centre + dir * rayTo, rayWidth));
    }
    return p;
}

// A cloud filling `r`: a flat-bottomed base under a large and a small puff.
QPainterPath cloud(const QRectF &r)
{
    QPainterPath base;
    const qreal baseHeight = r.height() * 0.52;
    base.addRoundedRect(QRectF(r.left(), r.bottom() - baseHeight, r.width(), baseHeight), baseHeight / 2, baseHeight / 2);
    const qreal big = r.height() * 0.45;
    const qreal small = r.height() * 0.32;
    QPainterPath p = base.united(circle(QPointF(r.left() + r.width() * 0.58, r.top() + big), big));
    p = p.united(circle(QPointF(r.left() + r.width() * 0.3, r.bottom() - baseHeight * 0.55 - small * 0.45), small));
    return p.simplified();
}

// `back` with `front` and a margin around it removed.
QPainterPath cutAround(const QPainterPath &back, const QPainterPath &front)
{
    QPainterPathStroker stroker;
    stroker.setWidth(layerGap * 2);
    stroker.setJoinStyle(Qt::RoundJoin);
    return back.subtracted(front.united(stroker.createStroke(front)));
}

Layers sunMax()
{
    return {circle({12, 12}, 5.2), sun({12, 12}, 0, 7.6, 10.6, 2.1).subtracted(circle({12, 12}, 6.6))};
}

Layers cloudSun()
{
    const QPainterPath front = cloud(QRectF(1.5, 9.0, 17.5, 12.5));
    return {front, cutAround(sun({15.5, 9.0}, 3.6, 5.4, 7.6, 1.7), front)};
}

Layers sunHaze()
{
    QPainterPath haze = capsule({3.5, 16.5}, {20.5, 16.5}, 2.0);
    haze = haze.united(capsule({5.5, 19.8}, {18.5, 19.8}, 2.0));
    haze = haze.united(capsule({8.0, 23.0}, {16.0, 23.0}, 2.0));
    return {haze, cutAround(sun({12, 10.5}, 4.3, 6.3, 8.9, 1.9), haze)};
}

Layers cloudFog()
{
    QPainterPath fog = capsule({3.5, 18.5}, {20.5, 18.5}, 2.0);
    fog = fog.united(capsule({6.5, 22.0}, {17.5, 22.0}, 2.0));
    return {cloud(QRectF(3.0, 1.5, 18.0, 14.0)), fog};
}

Layers chevronDown()
{
    QPainterPath line(QPointF(6, 9));
    line.lineTo(12, 15);
    line.lineTo(18, 9);
    QPainterPathStroker stroker;
    stroker.setWidth(3.0);
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(Qt::RoundJoin);
    return {stroker.createStroke(line).simplified(), {}};
}

// A stroked polyline with round caps and joins.
QPainterPath stroke(const QList<QPointF> &points, qreal width)
{
    QPainterPath line(points.first());
    for (qsizetype i = 1; i < points.size(); ++i)
        line.lineTo(points[i]);
    QPainterPathStroker stroker;
    stroker.setWidth(width);
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(Qt::RoundJoin);
    return stroker.createStroke(line).simplified();
}

// The outline of `shape`, `width` wide and centred on its edge.
QPainterPath outline(const QPainterPath &shape, qreal width)
{
    QPainterPathStroker stroker;
    stroker.setWidth(width);
    stroker.setJoinStyle(Qt::RoundJoin);
    return stroker.createStroke(shape).simplified();
}

Layers arrowDownRight()
{
    return {stroke({{6, 6}, {17.5, 17.5}}, 2.4).united(stroke({{8.5, 18}, {18, 18}, {18, 8.5}}, 2.4)), {}};
}

Layers thermometerLow()
{
    QPainterPath tube;
    tube.addRoundedRect(QRectF(9, 2, 6, 14), 3, 3);
    const QPainterPath glass = outline(tube.united(circle({12, 18}, 4.2)), 1.7);
    const QPainterPath level = circle({12, 18}, 2.4).united(capsule({12, 18}, {12, 13.5}, 2.0));
    return {glass, level};
}

Layers link()
{
    const auto chainLink = [](QPointF centre) {
        QPainterPath ring;
        ring.addRoundedRect(QRectF(-6.5, -3.6, 13, 7.2), 3.6, 3.6);
        QTransform t;
        t.translate(centre.x(), centre.y());
        t.rotate(-45);
        return outline(t.map(ring), 2.1);
    };
    return {chainLink({8.6, 15.4}).united(chainLink({15.4, 8.6})), {}};
}

Layers dice()
{
    QPainterPath face;
    face.addRoundedRect(QRectF(3.5, 3.5, 17, 17), 4, 4);
    for (const QPointF pip : {QPointF(8, 8), QPointF(16, 8), QPointF(12, 12), QPointF(8, 16), QPointF(16, 16)})
        face = face.subtracted(circle(pip, 1.7));
    return {face, {}};
}

Layers personTwo()
{
    // Heads and shoulders stay separate shapes, so their curves are kept whole; only the back
    // figure's shoulders are cut around the front one.
    const auto shoulders = [](const QRectF &body) {
        QPainterPath p;
        p.addRoundedRect(body, body.height() * 0.5, body.height() * 0.5);
        return p;
    };
    QPainterPath front = circle({9.5, 8.5}, 3.6);
    front.addPath(shoulders(QRectF(2.5, 14, 14, 8)));
    QPainterPath back = circle({17.5, 6}, 3);
    back.addPath(cutAround(shoulders(QRectF(12, 11, 10.5, 7.5)), front));
    return {front, back};
}

Layers cloudOutline()
{
    return {outline(cloud(QRectF(2.5, 5.0, 19.0, 14.0)), 1.8), {}};
}

// A magnifying glass over lines of text: a placeholder for nothing to read.
Layers textMagnifyingGlass()
{
    QPainterPath lines = capsule({3, 5}, {19, 5}, 1.8);
    lines = lines.united(capsule({3, 9.5}, {11, 9.5}, 1.8));
    lines = lines.united(capsule({3, 14}, {8, 14}, 1.8));
    const QPainterPath glass = outline(circle({15, 14}, 4.2), 1.8).united(capsule({18, 17}, {21.5, 20.5}, 2.2));
    return {glass, cutAround(lines, circle({15, 14}, 5.1))};
}

QPainterPath cross(QPointF centre, qreal half, qreal width)
{
    return stroke({centre + QPointF(-half, -half), centre + QPointF(half, half)}, width)
        .united(stroke({centre + QPointF(-half, half), centre + QPointF(half, -half)}, width));
}

Layers xmark()
{
    return {cross({12, 12}, 6.5, 3.0), {}};
}

QPainterPath ring()
{
    return outline(circle({12, 12}, 9.2), 1.8);
}

Layers checkmarkCircle()
{
    return {ring().united(stroke({{7.6, 12.4}, {10.6, 15.4}, {16.4, 8.8}}, 2.0)), {}};
}

Layers xmarkCircle()
{
    return {ring().united(cross({12, 12}, 3.6, 2.0)), {}};
}

Layers plusCircle()
{
    return {ring().united(capsule({12, 7.4}, {12, 16.6}, 2.0)).united(capsule({7.4, 12}, {16.6, 12}, 2.0)), {}};
}

Layers minusCircle()
{
    return {ring().united(capsule({7.4, 12}, {16.6, 12}, 2.0)), {}};
}

Layers arrowUpForward()
{
    return {stroke({{6, 18}, {17.5, 6.5}}, 2.4).united(stroke({{8.5, 6}, {18, 6}, {18, 15.5}}, 2.4)), {}};
}

Layers arrowUp()
{
    return {stroke({{12, 20}, {12, 4.5}}, 2.6).united(stroke({{5.5, 11}, {12, 4.5}, {18.5, 11}}, 2.6)), {}};
}

Layers arrowDown()
{
    return {stroke({{12, 4}, {12, 19.5}}, 2.6).united(stroke({{5.5, 13}, {12, 19.5}, {18.5, 13}}, 2.6)), {}};
}

Layers equal()
{
    return {capsule({5, 8.5}, {19, 8.5}, 2.6).united(capsule({5, 15.5}, {19, 15.5}, 2.6)), {}};
}

// Adding a symbol is one more row here.
const QHash<QString, std::function<Layers()>> &catalogue()
{
    static const QHash<QString, std::function<Layers()>> symbols = {
        {QStringLiteral("sun.max.fill"), sunMax},
        {QStringLiteral("cloud.sun.fill"), cloudSun},
        {QStringLiteral("sun.haze.fill"), sunHaze},
        {QStringLiteral("cloud.fog.fill"), cloudFog},
        {QStringLiteral("chevron.down"), chevronDown},
        {QStringLiteral("arrow.down.right"), arrowDownRight},
        {QStringLiteral("thermometer.low"), thermometerLow},
        {QStringLiteral("link"), link},
        {QStringLiteral("dice"), dice},
        {QStringLiteral("person.2"), personTwo},
        {QStringLiteral("cloud"), cloudOutline},
        {QStringLiteral("text.magnifyingglass"), textMagnifyingGlass},
        {QStringLiteral("xmark"), xmark},
        {QStringLiteral("checkmark.circle"), checkmarkCircle},
        {QStringLiteral("xmark.circle"), xmarkCircle},
        {QStringLiteral("plus.circle"), plusCircle},
        {QStringLiteral("minus.circle"), minusCircle},
        {QStringLiteral("arrow.up.forward"), arrowUpForward},
        {QStringLiteral("arrow.down.forward"), arrowDownRight},
        {QStringLiteral("arrow.up"), arrowUp},
        {QStringLiteral("arrow.down"), arrowDown},
        {QStringLiteral("equal"), equal},
    };
    return symbols;
}

const Layers *gridLayers(const QString &name)
{
    static QHash<QString, Layers> built;
    auto it = built.constFind(name);
    if (it == built.constEnd()) {
        const auto make = catalogue().constFind(name);
        if (make == catalogue().constEnd())
            return nullptr;
        it = built.insert(name, (*make)());
    }
    return &*it;
}
} // namespace

bool contains(const QString &name)
{
    return catalogue().contains(name);
}

QStringList names()
{
    QStringList list = catalogue().keys();
    list.sort();
    return list;
}

QSizeF size(qreal pointSize)
{
    // A symbol stands a little taller than the capitals of text at the same size.
    return QSizeF(pointSize * 1.2, pointSize * 1.2);
}

Layers layers(const QString &name, const QRectF &box)
{
    const Layers *g = gridLayers(name);
    if (!g)
        return {};
    const qreal side = std::min(box.width(), box.height());
    QTransform t;
    t.translate(box.center().x() - side / 2, box.center().y() - side / 2);
    t.scale(side / grid, side / grid);
    return {t.map(g->primary), t.map(g->secondary)};
}

void draw(QPainter &painter, const QString &name, const QRectF &box, const QColor &primary, const QColor &secondary)
{
    const Layers l = layers(name, box);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.fillPath(l.secondary, secondary);
    painter.fillPath(l.primary, primary);
    painter.restore();
}

QPixmap pixmap(const QString &name, qreal pointSize, const QColor &primary, const QColor &secondary, qreal devicePixelRatio)
{
    const QSizeF box = size(pointSize);
    QPixmap pm((box * devicePixelRatio).toSize());
    pm.setDevicePixelRatio(devicePixelRatio);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    draw(p, name, QRectF(QPointF(0, 0), box), primary, secondary);
    return pm;
}

} // namespace corvane::Symbols
