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

void Sparkline::paintEvent(QPaintEvent *)
{
    const QList<QPointF> pts = points(m_values, QSizeF(size()));
    if (pts.isEmpty())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path(pts.first());
    for (qsizetype i = 1; i < pts.size(); ++i)
        path.lineTo(pts[i]);
    p.strokePath(path, QPen(m_line.color(0.85), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setPen(Qt::NoPen);
    p.setBrush(m_dot.color());
    p.drawEllipse(pts.last(), 5, 5);
}

} // namespace corvane
