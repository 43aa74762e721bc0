/*
 * Fills its whole one-point-high rectangle with the line colour, faded by the opacity given at
 * construction.
 */
#include "ui/theme/Divider.h"

#include "ui/theme/Theme.h"

#include <QPainter>

namespace corvane {

Divider::Divider(qreal opacity, QWidget *parent) : QWidget(parent), m_opacity(opacity)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(1);
}

void Divider::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Theme::line.color(m_opacity));
}

} // namespace corvane
