#include "ui/theme/Sparkline.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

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

void Sparkline::draw(QPainter &painter, const QList<QPointF> &points, const QPen &line, const QColor &dot, qreal dotDiameter)
{
    if (points.isEmpty())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path(points.first());
    for (qsizetype i = 1; i < points.size(); ++i)
        path.lineTo(points[i]);
    painter.strokePath(path, line);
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
