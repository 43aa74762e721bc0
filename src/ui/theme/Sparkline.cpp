#include "ui/theme/Sparkline.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QVarLengthArray>

#include <algorithm>
#include <cmath>

namespace corvane {

Sparkline::Sparkline(QList<int> values, DynamicColor line, DynamicColor dot, QWidget *parent)
    : QWidget(parent), m_line(line), m_dot(dot)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setValues(std::move(values));
}

void Sparkline::setValues(QList<int> values)
{
    m_values = std::move(values);
    QStringList written;
    for (int v : std::as_const(m_values))
        written << QStringLiteral("%1%").arg(v);
    setAccessibleName(tr("Visibility trend: ") + written.join(QStringLiteral(", ")));
    update();
}

QList<QPointF> Sparkline::points(const QList<int> &values, const QSizeF &size)
{
    return points(values, size, 4, 6);
}

QList<QPointF> Sparkline::points(const QList<int> &values, const QSizeF &size, qreal horizontalInset, qreal verticalInset)
{
    QList<QPointF> result;
    const qsizetype n = values.size();
    if (n < 2)
        return result;
    const auto [lowest, highest] = std::minmax_element(values.begin(), values.end());
    const double lo = *lowest;
    const double top = std::max<double>(*highest, lo + 10);
    const double w = size.width();
    const double h = size.height();
    for (qsizetype i = 0; i < n; ++i) {
        const double x = horizontalInset + (w - 2 * horizontalInset) * double(i) / double(n - 1);
        const double y = (h - verticalInset) - (h - 2 * verticalInset) * (values[i] - lo) / (top - lo);
        result.append(QPointF(x, y));
    }
    return result;
}

QSize Sparkline::sizeHint() const
{
    return QSize(120, 40);
}

namespace {

// Calls `take(start, end, highest, lowest)` for each run of points [start, end) in one column of
// device pixels, with the indexes of its highest and its lowest point there.
template <typename Take> void byColumn(const QList<QPointF> &points, const QTransform &toDevice, Take take)
{
    const auto columnOf = [&](qsizetype i) { return std::floor(toDevice.map(points[i]).x()); };
    const auto heightOf = [&](qsizetype i) { return toDevice.map(points[i]).y(); };
    for (qsizetype start = 0; start < points.size();) {
        const double column = columnOf(start);
        qsizetype end = start + 1;
        qsizetype highest = start;
        qsizetype lowest = start;
        for (; end < points.size() && columnOf(end) == column; ++end) {
            if (heightOf(end) < heightOf(highest))
                highest = end;
            if (heightOf(end) > heightOf(lowest))
                lowest = end;
        }
        take(start, end, highest, lowest);
        start = end;
    }
}

// The outline of a line through `points`, packed a few to a device pixel, drawn `width` thick:
// along the top of each column of device pixels, then back along its bottom. One filled outline
// covers the pixels of the stroked line at a fraction of its cost: a stroke that turns in every
// column is outlined, and its outline filled, edge by edge.
QPolygonF envelope(const QList<QPointF> &points, const QTransform &toDevice, qreal width)
{
    QPolygonF top;
    QPolygonF bottom;
    const QPointF half(0, width / 2);
    byColumn(points, toDevice, [&](qsizetype, qsizetype, qsizetype highest, qsizetype lowest) {
        top.append(points[highest] - half);
        bottom.append(points[lowest] + half);
    });
    std::reverse(bottom.begin(), bottom.end());
    return top + bottom;
}

// Fills `outline` with `brush`. A translucent fill of many spans is shared out by the raster engine
// to threads it wakes for each fill, which costs more than the fill itself where waking a thread is
// dear (a virtual machine); an opaque one is drawn at once. So a translucent outline goes opaque
// into a layer over its bounds, laid on at the colour's opacity: the same pixels, but for a
// rounding. Where a layer would be resampled (a transform that scales or turns, a fractional pixel
// ratio), it is filled as it is.
void fillOutline(QPainter &painter, const QPolygonF &outline, const QBrush &brush)
{
    const QColor color = brush.color();
    const QTransform world = painter.worldTransform();
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 0;
    const bool whole = world.type() <= QTransform::TxTranslate && world.dx() == std::round(world.dx())
        && world.dy() == std::round(world.dy()) && ratio >= 1 && ratio == std::round(ratio);
    painter.setPen(Qt::NoPen);
    if (brush.style() != Qt::SolidPattern || color.alpha() == 255 || !whole) {
        painter.setBrush(brush);
        painter.drawPolygon(outline);
        return;
    }
    const QRect bounds = outline.boundingRect().toAlignedRect().adjusted(-1, -1, 1, 1);
    QImage layer((QSizeF(bounds.size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    layer.setDevicePixelRatio(ratio);
    layer.fill(Qt::transparent);
    {
        QPainter onLayer(&layer);
        onLayer.setRenderHint(QPainter::Antialiasing);
        onLayer.setPen(Qt::NoPen);
        onLayer.setBrush(QColor(color.red(), color.green(), color.blue()));
        onLayer.translate(-bounds.topLeft());
        onLayer.drawPolygon(outline);
    }
    const qreal opacity = painter.opacity();
    painter.setOpacity(opacity * color.alphaF());
    painter.drawImage(bounds.topLeft(), layer);
    painter.setOpacity(opacity);
}

} // namespace

QList<QPointF> Sparkline::decimated(const QList<QPointF> &points, const QTransform &toDevice)
{
    const qsizetype n = points.size();
    QList<QPointF> kept;
    kept.reserve(std::min<qsizetype>(n, 1024));
    byColumn(points, toDevice, [&](qsizetype start, qsizetype end, qsizetype highest, qsizetype lowest) {
        if (end - start <= 2) {
            for (qsizetype i = start; i < end; ++i)
                kept.append(points[i]);
            return;
        }
        // The line starts and ends where the series does, under the dot on its last point.
        QVarLengthArray<qsizetype, 4> chosen;
        if (start == 0)
            chosen.append(0);
        chosen.append(std::min(lowest, highest));
        chosen.append(std::max(lowest, highest));
        if (end == n)
            chosen.append(n - 1);
        for (qsizetype c = 0; c < chosen.size(); ++c) {
            if (c == 0 || chosen[c] != chosen[c - 1])
                kept.append(points[chosen[c]]);
        }
    });
    return kept;
}

void Sparkline::draw(QPainter &painter, const QList<QPointF> &points, const QPen &line, const QColor &dot, qreal dotDiameter)
{
    if (points.isEmpty())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QTransform toDevice = painter.deviceTransform();
    const QList<QPointF> through = decimated(points, toDevice);
    if (through.size() < points.size()) {
        fillOutline(painter, envelope(through, toDevice, line.widthF()), line.brush());
    } else {
        QPainterPath path(through.first());
        for (qsizetype i = 1; i < through.size(); ++i)
            path.lineTo(through[i]);
        painter.strokePath(path, line);
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(dot);
    painter.drawEllipse(points.last(), dotDiameter / 2, dotDiameter / 2);
    painter.restore();
}

void Sparkline::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    draw(p, points(m_values, QSizeF(size())), QPen(m_line.color(0.85), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin),
         m_dot.color(), 10);
}

} // namespace corvane
