#include "ui/glance/WidgetSparkline.h"

#include "ui/theme/Sparkline.h"

#include <QPainter>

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
    QPainter p(this);
    QPen line(QColor::fromRgbF(1, 1, 1, 0.85), 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    line.setMiterLimit(10);
    Sparkline::draw(p, points(m_values, QSizeF(size())), line, m_dot.color(), dotDiameter);
}

} // namespace corvane
