/*
 * Builds pictograms as filled vector paths on a 24-unit square grid and draws them into any box.
 * Small helpers turn lines into fillable strokes, make round-ended bars, discs with rays and
 * clouds, and cut a gap around one shape in another. Each symbol function composes these into
 * Layers: a primary shape and an optional secondary one, filled in two colours. catalogue maps
 * each name to its builder, gridLayers builds a symbol on its first request and keeps it, and
 * layers, draw and pixmap scale that grid shape into a box, a painter or a fresh pixmap.
 */
#include "ui/theme/Symbols.h"

#include <QHash>
#include <QPainter>
#include <QPainterPathStroker>
#include <QTransform>

#include <cmath>
#include <functional>

namespace corvane::Symbols {

namespace {
// Every shape below is laid out in 0 to 24 on both axes; layers() scales by side / grid, so a
// 36-pixel box draws each unit 1.5 pixels wide.
constexpr qreal grid = 24.0;
// The clear space cut out of a back layer around a front one, in grid units.
constexpr qreal layerGap = 1.3;
// The pen of the line drawings, in grid units.
constexpr qreal pen = 1.8;

QPainterPath circle(QPointF centre, qreal radius)
{
    QPainterPath p;
    p.addEllipse(centre, radius, radius);
    return p;
}

// `path` drawn with a round pen `width` wide, dashed by `dashes` (in pen widths) if given, as a
// shape to fill. Curves are followed closely, so a drawing keeps its shape at the largest sizes.
QPainterPath line(const QPainterPath &path, qreal width, const QList<qreal> &dashes = {})
{
    QPainterPathStroker stroker;
    stroker.setWidth(width);
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(Qt::RoundJoin);
    // A small threshold splits curves into many short segments, so the stroke's outline stays
    // smooth when scaled up.
    stroker.setCurveThreshold(0.01);
    if (!dashes.isEmpty())
        stroker.setDashPattern(dashes);
    return stroker.createStroke(path);
}

QPainterPath polyline(const QList<QPointF> &points)
{
    // Needs at least one point: the first one starts the path.
    QPainterPath path(points.first());
    for (qsizetype i = 1; i < points.size(); ++i)
        path.lineTo(points[i]);
    return path;
}

// A bar with round ends from `from` to `to`.
QPainterPath capsule(QPointF from, QPointF to, qreal width)
{
    QPainterPath line(from);
    line.lineTo(to);
    QPainterPathStroker stroker;
    stroker.setWidth(width);
    stroker.setCapStyle(Qt::RoundCap);
    // Simplifying gives one outline without overlapping subpaths, so later unions and subtractions
    // work on a single clean edge.
    return stroker.createStroke(line).simplified();
}

// A disc with `rays` evenly spaced rays around it.
QPainterPath sun(QPointF centre, qreal radius, qreal rayFrom, qreal rayTo, qreal rayWidth)
{
    QPainterPath p = circle(centre, radius);
    // Eight rays at 45-degree steps starting at three o'clock; since y grows downward, i = 2
    // points straight down. Each ray is united with the disc, and a radius of 0 leaves the rays
    // alone.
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
    // The base takes the lower 52% with ends rounded by half its height; the big puff's radius
    // equals its distance from the top, so it touches the top edge.
    const qreal baseHeight = r.height() * 0.52;
    base.addRoundedRect(QRectF(r.left(), r.bottom() - baseHeight, r.width(), baseHeight), baseHeight / 2, baseHeight / 2);
    const qreal big = r.height() * 0.45;
    const qreal small = r.height() * 0.32;
    QPainterPath p = base.united(circle(QPointF(r.left() + r.width() * 0.58, r.top() + big), big));
    // The small puff sits 30% across, centred a little above the middle of the base.
    p = p.united(circle(QPointF(r.left() + r.width() * 0.3, r.bottom() - baseHeight * 0.55 - small * 0.45), small));
    return p.simplified();
}

// `back` with `front` and a margin around it removed.
QPainterPath cutAround(const QPainterPath &back, const QPainterPath &front)
{
    QPainterPathStroker stroker;
    // The stroke is centred on the front's edge, so a width of twice layerGap reaches 1.3 units
    // outside it; uniting it with the front and subtracting leaves that clear margin in the back.
    stroker.setWidth(layerGap * 2);
    stroker.setJoinStyle(Qt::RoundJoin);
    return back.subtracted(front.united(stroker.createStroke(front)));
}

Layers sunMax()
{
    // The secondary is the rays alone (disc radius 0), with a 6.6 disc removed so that they stop
    // 1.4 clear of the 5.2 disc in front.
    return {circle({12, 12}, 5.2), sun({12, 12}, 0, 7.6, 10.6, 2.1).subtracted(circle({12, 12}, 6.6))};
}

Layers cloudSun()
{
    const QPainterPath front = cloud(QRectF(1.5, 9.0, 17.5, 12.5));
    // The sun stands behind the cloud and is cut around it, so the two read apart even in one
    // colour.
    return {front, cutAround(sun({15.5, 9.0}, 3.6, 5.4, 7.6, 1.7), front)};
}

Layers sunHaze()
{
    QPainterPath haze = capsule({3.5, 16.5}, {20.5, 16.5}, 2.0);
    haze = haze.united(capsule({5.5, 19.8}, {18.5, 19.8}, 2.0));
    haze = haze.united(capsule({8.0, 23.0}, {16.0, 23.0}, 2.0));
    // The three bars of haze lie in front; the sun behind them is cut around them.
    return {haze, cutAround(sun({12, 10.5}, 4.3, 6.3, 8.9, 1.9), haze)};
}

Layers cloudFog()
{
    QPainterPath fog = capsule({3.5, 18.5}, {20.5, 18.5}, 2.0);
    fog = fog.united(capsule({6.5, 22.0}, {17.5, 22.0}, 2.0));
    // The fog bars start at y 17.5, below the cloud's bottom at 15.5, so no cut is needed between
    // the layers.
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
    // Single-layer symbols leave the secondary empty, and draw fills it as nothing.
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
    // The glass is only an outline of tube and bulb together; the level inside it is the solid
    // secondary layer.
    const QPainterPath glass = outline(tube.united(circle({12, 18}, 4.2)), 1.7);
    const QPainterPath level = circle({12, 18}, 2.4).united(capsule({12, 18}, {12, 13.5}, 2.0));
    return {glass, level};
}

Layers link()
{
    const auto chainLink = [](QPointF centre) {
        QPainterPath ring;
        // The ring is built around the origin, so the -45-degree turn spins it in place before the
        // translation moves it to `centre`.
        ring.addRoundedRect(QRectF(-6.5, -3.6, 13, 7.2), 3.6, 3.6);
        QTransform t;
        t.translate(centre.x(), centre.y());
        t.rotate(-45);
        return outline(t.map(ring), 2.1);
    };
    // The two links sit on the diagonal through (12, 12), each 6.8 from the other along x and y.
    return {chainLink({8.6, 15.4}).united(chainLink({15.4, 8.6})), {}};
}

Layers dice()
{
    QPainterPath face;
    face.addRoundedRect(QRectF(3.5, 3.5, 17, 17), 4, 4);
    // Each pip is cut out as a hole of radius 1.7.
    for (const QPointF pip : {QPointF(8, 8), QPointF(16, 8), QPointF(12, 12), QPointF(8, 16), QPointF(16, 16)})
        face = face.subtracted(circle(pip, 1.7));
    return {face, {}};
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
    // The 5.1 circle is the lens's outer edge (4.2 + 0.9), so the text lines stop 1.3 short of the
    // glass.
    return {glass, cutAround(lines, circle({15, 14}, 5.1))};
}

QPainterPath cross(QPointF centre, qreal half, qreal width)
{
    // Two diagonals of the square from centre ± half, crossing at the centre.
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
    // The ring's band spans radius 8.3 to 10.1, well clear of the tick inside it.
    return {ring().united(stroke({{7.6, 12.4}, {10.6, 15.4}, {16.4, 8.8}}, 2.0)), {}};
}

Layers xmarkCircle()
{
    return {ring().united(cross({12, 12}, 3.6, 2.0)), {}};
}

Layers plusCircle()
{
    // Both bars of the plus end at 12 ± 4.6, inside the ring's inner edge at 8.3.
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

// The line drawings: outlines drawn with the pen, with a few solid parts, in one layer.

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

// A speech bubble with its tail at the bottom left or right.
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

// `strokes` drawn with the pen and `fills` filled, as one layer.
Layers drawing(const QPainterPath &strokes, const QPainterPath &fills = {})
{
    // With no strokes the fills stand alone, as in the ellipsis.
    if (strokes.isEmpty())
        return {fills, {}};
    // Every line drawing gets the same pen width of 1.8.
    QPainterPath shape = line(strokes, pen);
    if (fills.isEmpty())
        return {shape, {}};
    // Where the two meet they become one shape, so that neither cuts a hole in the other.
    if (shape.intersects(fills))
        return {shape.united(fills), {}};
    // Parts that do not touch stay separate subpaths, with no boolean operation needed.
    shape.addPath(fills);
    return {shape, {}};
}

Layers textBubble()
{
    return drawing(join(bubble(3, 4, 18, 13, true), lines({{7, 9, 17, 9}, {7, 12.5, 14, 12.5}})));
}

Layers listNumber()
{
    // The numeral is two short segments at the top left; the two dots stand in the lower rows.
    return drawing(lines({{9, 6, 21, 6}, {9, 12, 21, 12}, {9, 18, 21, 18}, {4, 4, 4.8, 4}, {4.8, 4, 4.8, 8}}),
                   dots({{4.5, 12}, {4.5, 18}}, 1.2));
}

Layers cloudFogOutline()
{
    // Merging rectangle and ellipse first makes the pen trace one outer outline, not the edge
    // where they overlap.
    const QPainterPath cloudShape = rounded(4, 7, 16, 8, 4).united(ellipse(7, 3, 9, 9));
    return drawing(join(cloudShape.simplified(), lines({{4, 18, 20, 18}, {6, 21, 18, 21}})));
}

Layers iphone()
{
    return drawing(join(rounded(7, 2.5, 10, 19, 2.5), lines({{10.5, 5, 13.5, 5}})));
}

Layers macwindow()
{
    return drawing(join(rounded(3, 4.5, 18, 15, 2.5), lines({{3, 8.5, 21, 8.5}})), dots({{5.5, 6.5}, {7.8, 6.5}}, 0.7));
}

Layers bag()
{
    QPainterPath handle;
    handle.moveTo(9, 8);
    handle.cubicTo(9, 3.5, 15, 3.5, 15, 8);
    return drawing(join(rounded(4.5, 8, 15, 13, 2), handle));
}

Layers mappinAndEllipse()
{
    QPainterPath pin;
    pin.moveTo(12, 16);
    pin.cubicTo(6, 10, 6.5, 3, 12, 3);
    pin.cubicTo(17.5, 3, 18, 10, 12, 16);
    // The pin's hole is a 3.4 circle drawn as an outline, and the ellipse below is its base.
    return drawing(join(join(pin, ellipse(10.3, 6.3, 3.4, 3.4)), ellipse(5, 16, 14, 5)));
}

Layers ellipsis()
{
    return drawing({}, dots({{6, 12}, {12, 12}, {18, 12}}, 1.7));
}

Layers star()
{
    QPainterPath shape;
    // Ten points 36 degrees apart from the top; even i lie on the outer radius 9.5, odd on the
    // inner 4.2, and a centre at y 12.8 balances the star in the grid.
    for (int i = 0; i < 10; ++i) {
        const qreal a = -M_PI / 2 + i * M_PI / 5;
        const qreal r = i % 2 ? 4.2 : 9.5;
        const QPointF pt(12 + r * std::cos(a), 12.8 + r * std::sin(a));
        if (i == 0)
            shape.moveTo(pt);
        else
            shape.lineTo(pt);
    }
    shape.closeSubpath();
    return drawing(shape);
}

Layers briefcase()
{
    return drawing(join(join(rounded(3, 7.5, 18, 12.5, 2.5), rounded(9, 4, 6, 3.5, 1)), lines({{3, 13, 21, 13}})));
}

Layers squareStack()
{
    return drawing(join(rounded(4, 8, 14, 13, 2.5), lines({{7, 5, 19, 5}, {19, 5, 19, 16}})));
}

Layers personTwo()
{
    // Drawn in line, as the other options' pictograms beside it in the introduction are.
    QPainterPath heads = join(ellipse(5, 4, 6, 6), ellipse(13.5, 5, 5, 5));
    QPainterPath front;
    front.moveTo(2.5, 19);
    front.cubicTo(2.5, 12, 13.5, 12, 13.5, 19);
    front.closeSubpath();
    QPainterPath back;
    back.moveTo(15.5, 12.5);
    back.cubicTo(19.5, 12.5, 21.5, 15, 21.5, 18);
    // The back figure is an open curve, one shoulder of a second person behind the front one.
    return drawing(join(join(heads, front), back));
}

Layers personTwoWaveTwo()
{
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
    waves.quadTo(23.6, 9, 22.5, 12);
    // The waves are two open arcs beside the heads, one at each edge.
    return drawing(join(join(join(p, body), body2), waves));
}

Layers questionmarkBubble()
{
    QPainterPath q;
    q.moveTo(9.8, 8.5);
    q.cubicTo(9.8, 5.5, 14.5, 5.5, 14.5, 8.3);
    q.cubicTo(14.5, 10, 12, 10.2, 12, 12);
    return drawing(join(bubble(3, 3, 18, 15, true), q), dots({{12, 14.6}}, 0.9));
}

Layers exclamationmarkBubble()
{
    return drawing(join(bubble(3, 3, 18, 15, true), lines({{12, 6.5, 12, 11.5}})), dots({{12, 14.5}}, 0.9));
}

Layers circleOutline()
{
    return drawing(ellipse(2.5, 2.5, 19, 19));
}

// A disc with a tick cut out of it.
Layers checkmarkCircleFill()
{
    // The tick is a 2.4-wide stroke removed from the disc, leaving a hole in the tick's shape.
    return drawing({}, ellipse(2, 2, 20, 20).subtracted(line(polyline({{7.5, 12.3}, {10.6, 15.4}, {16.6, 8.8}}), 2.4)));
}

// Two speech bubbles, the front one with lines of text cut out of it.
Layers bubblesFill()
{
    QPainterPath back = bubble(2, 3, 13, 10, true);
    QPainterPath front = bubble(9, 10, 13, 10, false);
    QPainterPath textLines;
    textLines.addRect(QRectF(12, 13.5, 7, 1.3));
    textLines.addRect(QRectF(12, 16, 5, 1.3));
    // The back bubble loses the part under the front one, so the front stays whole; the two text
    // lines are cut out of the front as holes.
    return drawing({}, back.subtracted(front).united(front.subtracted(textLines)));
}

Layers bellBadge()
{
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
    // The badge is a filled disc at the top right, outside the pen's strokes.
    return drawing(join(bell, clapper), ellipse(16.5, 2, 5.5, 5.5));
}

// A waste bin: lid, handle and a tapered body with two ribs.
Layers trash()
{
    QPainterPath bin = lines({{4, 6.5, 20, 6.5}, {10.2, 10, 10.5, 16.8}, {13.8, 10, 13.5, 16.8}});
    bin.addPath(polyline({{9, 6.5}, {9.6, 3.8}, {14.4, 3.8}, {15, 6.5}}));
    bin.addPath(polyline({{6, 6.5}, {7.2, 20.2}, {16.8, 20.2}, {18, 6.5}}));
    return drawing(bin);
}

// A four-pointed star with curved sides centred at `c` with radius `r`.
QPainterPath sparkle(QPointF c, qreal r)
{
    QPainterPath p;
    // Control points at 0.18 of the radius pull each side in towards the centre; for r 8.5, k is
    // 1.53.
    const qreal k = r * 0.18;
    p.moveTo(c.x(), c.y() - r);
    p.quadTo(c.x() + k, c.y() - k, c.x() + r, c.y());
    p.quadTo(c.x() + k, c.y() + k, c.x(), c.y() + r);
    p.quadTo(c.x() - k, c.y() + k, c.x() - r, c.y());
    p.quadTo(c.x() - k, c.y() - k, c.x(), c.y() - r);
    return p;
}

Layers sparkles()
{
    QPainterPath p = sparkle({10, 13.5}, 8.5);
    p.addPath(sparkle({18.5, 5.5}, 4));
    p.addPath(sparkle({19.5, 18.5}, 2.8));
    // The three sparkles are added as separate filled subpaths without pen strokes.
    return {p, {}};
}

// A disc with a plus cut out of it.
Layers plusCircleFill()
{
    QPainterPath shape;
    // With the odd-even rule the plus, drawn inside the disc, fills as a hole; its arms run from
    // 6.5 to 17.5 and are 2.2 wide.
    shape.setFillRule(Qt::OddEvenFill);
    shape.addEllipse(QPointF(12, 12), 10.5, 10.5);
    const qreal a = 6.5, b = 10.9, c = 13.1, d = 17.5; // the arms' ends and edges
    shape.addPolygon(QPolygonF({QPointF(b, a), QPointF(c, a), QPointF(c, b), QPointF(d, b), QPointF(d, c),
                                QPointF(c, c), QPointF(c, d), QPointF(b, d), QPointF(b, c), QPointF(a, c),
                                QPointF(a, b), QPointF(b, b), QPointF(b, a)}));
    return {shape, {}};
}

// A ring open at the top with a bar through the gap.
Layers power()
{
    // A circle of radius 22/3 centred at (12, 38/3).
    const QRectF round(14 / 3.0, 16 / 3.0, 44 / 3.0, 44 / 3.0);
    QPainterPath arc;
    arc.arcMoveTo(round, 120);
    // Qt measures angles counter-clockwise from three o'clock, so 300 degrees from 120 leaves the
    // 60-degree gap between 60 and 120 at the top.
    arc.arcTo(round, 120, 300);
    // The bar runs from y 10/3 down to 12, through the gap.
    return {line(join(arc, lines({{12, 10 / 3.0, 12, 12}})), 2.4), {}};
}

// The check sheet's marks: thin enough to read at ten points.
constexpr qreal markPen = 2.88;

Layers checkmark()
{
    return {line(polyline({{4.32, 13.2}, {10.08, 18.72}, {20.16, 5.76}}), markPen), {}};
}

Layers circleDotted()
{
    // Dashes and gaps are in pen widths: a 0.1 dash with round caps becomes a dot 2.88 across, and
    // the dots repeat every 2.3 × 2.88 ≈ 6.6 units.
    return {line(ellipse(2.4, 2.4, 19.2, 19.2), markPen, {0.1, 2.2}), {}};
}

// A triangle with rounded corners and an exclamation mark cut out of it.
Layers exclamationmarkTriangleFill()
{
    QPainterPath triangle(QPointF(12, 1.92));
    triangle.lineTo(22.45, 21.12);
    triangle.lineTo(1.55, 21.12);
    triangle.closeSubpath();
    const QPainterPath mark = join(line(lines({{12, 8.64, 12, 14.4}}), 24 / 9.0), circle({12, 17.76}, 4 / 3.0));
    // Uniting the triangle with its own 3-wide round-joined outline grows it by 1.5 and rounds its
    // corners; the mark is then cut out of the whole.
    return {triangle.united(line(triangle, 3)).subtracted(mark), {}};
}

// Adding a symbol is one more row here.
const QHash<QString, std::function<Layers()>> &catalogue()
{
    // Built once on first call; two names may share a builder, as the two down-right arrows do.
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
        {QStringLiteral("text.bubble"), textBubble},
        {QStringLiteral("list.number"), listNumber},
        {QStringLiteral("cloud.fog"), cloudFogOutline},
        {QStringLiteral("iphone"), iphone},
        {QStringLiteral("macwindow"), macwindow},
        {QStringLiteral("bag"), bag},
        {QStringLiteral("mappin.and.ellipse"), mappinAndEllipse},
        {QStringLiteral("ellipsis"), ellipsis},
        {QStringLiteral("star"), star},
        {QStringLiteral("briefcase"), briefcase},
        {QStringLiteral("square.stack"), squareStack},
        {QStringLiteral("person.2.wave.2"), personTwoWaveTwo},
        {QStringLiteral("questionmark.bubble"), questionmarkBubble},
        {QStringLiteral("exclamationmark.bubble"), exclamationmarkBubble},
        {QStringLiteral("circle"), circleOutline},
        {QStringLiteral("checkmark.circle.fill"), checkmarkCircleFill},
        {QStringLiteral("bubble.left.and.text.bubble.right.fill"), bubblesFill},
        {QStringLiteral("bell.badge"), bellBadge},
        {QStringLiteral("trash"), trash},
        {QStringLiteral("sparkles"), sparkles},
        {QStringLiteral("plus.circle.fill"), plusCircleFill},
        {QStringLiteral("power"), power},
        {QStringLiteral("checkmark"), checkmark},
        {QStringLiteral("circle.dotted"), circleDotted},
        {QStringLiteral("exclamationmark.triangle.fill"), exclamationmarkTriangleFill},
    };
    return symbols;
}

const Layers *gridLayers(const QString &name)
{
    // Each symbol is built once per name and kept for later calls; unknown names return null
    // without being stored.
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
    // A hash gives no fixed key order, so the list is sorted to be the same each call.
    QStringList list = catalogue().keys();
    list.sort();
    return list;
}

QSizeF size(qreal pointSize)
{
    // A symbol stands a little taller than the capitals of text at the same size.
    return QSizeF(pointSize * 1.2, pointSize * 1.2);
}

qreal pointSize(qreal side)
{
    // The inverse of size(): a 24-pixel side gives 20 points.
    return side / 1.2;
}

Layers layers(const QString &name, const QRectF &box)
{
    const Layers *g = gridLayers(name);
    // An unknown name gives empty layers, so draw paints nothing.
    if (!g)
        return {};
    // The symbol fills the largest square centred in the box; a 48-by-30 box gives a side of 30,
    // starts 9 in from the left and scales by 1.25.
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
    // The secondary goes first, so the primary lies over it where they meet.
    painter.fillPath(l.secondary, secondary);
    painter.fillPath(l.primary, primary);
    painter.restore();
}

QPixmap pixmap(const QString &name, qreal pointSize, const QColor &primary, const QColor &secondary, qreal devicePixelRatio)
{
    const QSizeF box = size(pointSize);
    // Sized in device pixels: 10 points at a ratio of 2 gives a 24-by-24 pixmap that paints as 12
    // by 12.
    QPixmap pm((box * devicePixelRatio).toSize());
    pm.setDevicePixelRatio(devicePixelRatio);
    // A new pixmap's contents are undefined, so it is cleared to transparent before drawing.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    draw(p, name, QRectF(QPointF(0, 0), box), primary, secondary);
    return pm;
}

} // namespace corvane::Symbols
