#include "ui/theme/Focus.h"

#include "ui/theme/Shapes.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QWidget>

namespace corvane::Focus {

bool shown(const QStyleOption &option)
{
    return (option.state & QStyle::State_HasFocus) && (option.state & QStyle::State_KeyboardFocusChange);
}

bool shown(const QWidget *widget)
{
    return widget && widget->hasFocus() && widget->window()->testAttribute(Qt::WA_KeyboardFocusChange);
}

void drawCapsuleRing(QPainter &painter, const QRectF &rect, const QColor &colour, qreal inset)
{
    const qreal half = inset + ringWidth / 2;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.strokePath(capsule(rect.adjusted(half, half, -half, -half)), QPen(colour, ringWidth));
    painter.restore();
}

} // namespace corvane::Focus
