/*
 * Draws a Condition's pictogram at a fixed size, centred in the widget, and keeps the accessible
 * name in step with the label. setCondition swaps the condition and asks for a repaint. The
 * colours are chosen at paint time.
 */
#include "ui/theme/ConditionIcon.h"

#include "ui/theme/Symbols.h"

#include <QPainter>

#include <cmath>

namespace corvane {

ConditionIcon::ConditionIcon(Condition condition, qreal size, DynamicColor cloud, QWidget *parent)
    : QWidget(parent), m_condition(std::move(condition)), m_size(size), m_cloud(cloud)
{
    setAccessibleName(m_condition.label);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void ConditionIcon::setCondition(const Condition &condition)
{
    m_condition = condition;
    setAccessibleName(condition.label);
    update();
}

QColor ConditionIcon::primaryColor() const
{
    // Only the "sun.max.fill" pictogram takes the sun colour as its primary. Every other
    // pictogram, cloud.sun.fill included, is drawn in m_cloud, with the sun colour as the
    // secondary.
    return m_condition.symbol == QLatin1String("sun.max.fill") ? Theme::sun.color() : m_cloud.color();
}

QColor ConditionIcon::secondaryColor()
{
    return Theme::sun.color();
}

QSize ConditionIcon::sizeHint() const
{
    const QSizeF s = Symbols::size(m_size);
    // Both sides are rounded up so the widget is never smaller than the pictogram it centres.
    return QSize(int(std::ceil(s.width())), int(std::ceil(s.height())));
}

void ConditionIcon::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QSizeF s = Symbols::size(m_size);
    const QRectF box(QPointF((width() - s.width()) / 2, (height() - s.height()) / 2), s);
    Symbols::draw(p, m_condition.symbol, box, primaryColor(), secondaryColor());
}

} // namespace corvane
