#include "ui/glance/WidgetSparkline.h"

#include "ui/theme/Sparkline.h"

#include <QPainter>
#include <QPainterPath>

namespace corvane {

namespace {
constexpr qreal inset = 3;
constexpr qreal dotDiameter = 6;
} // namespace

WidgetSparkline::WidgetSparkline(QList<int> values, DynamicColor dot, QWidget *parent)
    : QWidget(parent), m_values(std::move(values)), m_dot(dot)
{
    // The app writes the last 8 checks; a file with a huge list still draws quickly, from the
    // newest values, which are all a line this short could show anyway.
    if (m_values.size() > maximumValues)
        m_values = m_values.mid(m_values.size() - maximumValues);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

QList<QPointF> WidgetSparkline::points(const QList<int> &values, const QSizeF &size)
{
    return Sparkline::points(values, size, inset, inset);
}

QSize WidgetSparkline::sizeHint() const
{
    return QSize(54, 18);
}

void WidgetSparkline::paintEvent(QPaintEvent *)
{
    const QList<QPointF> pts = points(m_values, QSizeF(size()));
    if (pts.isEmpty())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path(pts.first());
    for (qsizetype i = 1; i < pts.size(); ++i)
        path.lineTo(pts[i]);
    QPen pen(QColor::fromRgbF(1, 1, 1, 0.85), 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    pen.setMiterLimit(10);
    p.strokePath(path, pen);
    p.setPen(Qt::NoPen);
    p.setBrush(m_dot.color());
    p.drawEllipse(pts.last(), dotDiameter / 2, dotDiameter / 2);
}

} // namespace corvane
