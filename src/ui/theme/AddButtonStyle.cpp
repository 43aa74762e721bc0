/*
 * Paints the list's add button without a frame. Each push button it polishes gets an event filter
 * that repaints it on pointer enter and leave, because drawButton reads hover from underMouse.
 * drawButton works in button-local coordinates: an optional patch, a focus ring, a plus sign and
 * then the label.
 */
#include "ui/theme/AddButtonStyle.h"

#include "ui/theme/Focus.h"
#include "ui/theme/Shapes.h"
#include "ui/theme/Theme.h"

#include <QEvent>
#include <QPainter>
#include <QStyleOptionButton>

namespace corvane {

void AddButtonStyle::polish(QWidget *widget)
{
    ButtonStyle::polish(widget);
    // Only push buttons are watched; unpolish removes the filter from any widget, which does
    // nothing where none was installed.
    if (qobject_cast<QPushButton *>(widget))
        widget->installEventFilter(this);
}

void AddButtonStyle::unpolish(QWidget *widget)
{
    widget->removeEventFilter(this);
    ButtonStyle::unpolish(widget);
}

QFont AddButtonStyle::buttonFont() const
{
    return Theme::textFont(TextStyle::body, QFont::Medium);
}

void AddButtonStyle::drawButton(QPainter *painter, const QStyleOptionButton &option, const QWidget *widget) const
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->translate(option.rect.topLeft());
    // The half-point inset keeps the patch's antialiased edges on pixel centres.
    const QRectF box = QRectF(QPointF(0, 0), QSizeF(option.rect.size())).adjusted(0.5, 0.5, -0.5, -0.5);
    const bool pressed = option.state & (State_Sunken | State_On);
    const bool focused = Focus::shown(option);
    const bool hovered = widget && widget->underMouse();
    if (pressed || hovered || focused)
        painter->fillPath(roundedRect(box, 8), pressed || focused ? Theme::selection.color() : Theme::inset.color());
    if (focused) {
        painter->setPen(QPen(Theme::ink.color(), Focus::ringWidth));
        // The ring sits one point inside the patch, with a corner one point smaller to follow its
        // curve.
        painter->drawRoundedRect(box.adjusted(1, 1, -1, -1), 7, 7);
    }
    const qreal middle = option.rect.height() / 2.0;
    // Disabled, it keeps its place in a quieter ink.
    const DynamicColor &ink = (option.state & State_Enabled) ? Theme::ink : Theme::muted;
    painter->setPen(QPen(ink.color(), 1.8, Qt::SolidLine, Qt::RoundCap));
    // Both strokes are 12 points and cross at x 16. The label starts at x 30, clear of the plus.
    painter->drawLine(QPointF(10, middle), QPointF(22, middle));
    painter->drawLine(QPointF(16, middle - 6), QPointF(16, middle + 6));
    painter->setFont(widget ? widget->font() : buttonFont());
    painter->drawText(QRectF(30, 0, option.rect.width() - 30, option.rect.height()), Qt::AlignLeft | Qt::AlignVCenter,
                      option.text);
    painter->restore();
}

bool AddButtonStyle::eventFilter(QObject *watched, QEvent *event)
{
    // The patch follows the pointer in and out.
    if (event->type() == QEvent::Enter || event->type() == QEvent::Leave) {
        if (auto *widget = qobject_cast<QWidget *>(watched))
            widget->update();
    }
    // The event is passed on and not consumed.
    return ButtonStyle::eventFilter(watched, event);
}

} // namespace corvane
