/*
 * Paints a rounded fill, with an optional inset border, behind a vertical box layout that the
 * constructor installs. Callers add children through stack(). Height for width goes to that
 * layout, so content that wraps makes the panel taller.
 */
#include "ui/theme/RoundedPanel.h"

#include "ui/theme/Shapes.h"

#include <QPainter>
#include <QVBoxLayout>

namespace corvane {

RoundedPanel::RoundedPanel(DynamicColor fill, qreal radius, int padding, int spacing, QWidget *parent)
    : QWidget(parent), m_fill(fill), m_radius(radius)
{
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(padding, padding, padding, padding);
    stack->setSpacing(spacing);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

QVBoxLayout *RoundedPanel::stack() const
{
    // The cast depends on the constructor's QVBoxLayout still being the widget's layout; replacing
    // the layout breaks it.
    return static_cast<QVBoxLayout *>(layout());
}

void RoundedPanel::setBorder(std::optional<DynamicColor> colour, qreal width)
{
    m_border = colour;
    m_borderWidth = width;
    update();
}

bool RoundedPanel::hasHeightForWidth() const
{
    return layout()->hasHeightForWidth();
}

int RoundedPanel::heightForWidth(int width) const
{
    // The total height includes the padding margins the constructor set.
    return layout()->totalHeightForWidth(width);
}

void RoundedPanel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(roundedRect(QRectF(rect()), m_radius), m_fill.color());
    // No colour or a width of 0 means no border.
    if (m_border && m_borderWidth > 0) {
        // Moving the path in by half the pen keeps the whole line inside the widget. Shrinking the
        // radius by the same amount keeps it on the fill's curve: radius 12 and width 2 give a
        // path radius of 11.
        const qreal half = m_borderWidth / 2;
        p.setPen(QPen(m_border->color(), m_borderWidth));
        p.setBrush(Qt::NoBrush);
        p.drawPath(roundedRect(QRectF(rect()).adjusted(half, half, -half, -half), m_radius - half));
    }
}

} // namespace corvane
