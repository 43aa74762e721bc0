/*
 * Paints a push button as a sun-filled capsule with its label centred, and keeps mouse presses
 * that land outside the capsule from reaching the button. polish installs the style itself as an
 * event filter on each QPushButton it dresses and unpolish removes it again. eventFilter then
 * tests each press against the same capsule() shape that drawButton fills, so the area that takes
 * clicks matches the area that is drawn.
 */
#include "ui/theme/SunButtonStyle.h"

#include "ui/theme/Focus.h"
#include "ui/theme/Shapes.h"
#include "ui/theme/Theme.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionButton>

namespace corvane {

void SunButtonStyle::polish(QWidget *widget)
{
    ButtonStyle::polish(widget);
    // Only push buttons get the filter, so other widgets this style polishes keep their whole
    // rectangle clickable.
    if (qobject_cast<QPushButton *>(widget))
        widget->installEventFilter(this);
}

void SunButtonStyle::unpolish(QWidget *widget)
{
    widget->removeEventFilter(this);
    ButtonStyle::unpolish(widget);
}

QFont SunButtonStyle::buttonFont() const
{
    return Theme::displayFont(16, 700);
}

void SunButtonStyle::drawButton(QPainter *painter, const QStyleOptionButton &option, const QWidget *widget) const
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (!(option.state & State_Enabled))
        painter->setOpacity(0.5);
    // State_On counts a checked toggle button as pressed, so it keeps the 0.8 fill while it stays
    // on.
    const bool pressed = option.state & (State_Sunken | State_On);
    painter->fillPath(capsule(QRectF(option.rect)), Theme::sun.color(pressed ? 0.8 : 1.0));
    // Inside the edge, with sun on both sides, so the ring shows on a dark page as on a light one.
    if (Focus::shown(option))
        Focus::drawCapsuleRing(*painter, QRectF(option.rect), Theme::fixedInk.color(), 3);
    painter->setPen(Theme::fixedInk.color());
    // Falls back to the style's own font when painting without a widget.
    painter->setFont(widget ? widget->font() : buttonFont());
    painter->drawText(option.rect, Qt::AlignCenter | Qt::TextShowMnemonic, option.text);
    painter->restore();
}

bool SunButtonStyle::eventFilter(QObject *watched, QEvent *event)
{
    // Presses in the corners outside the capsule do not reach the button.
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) {
        auto *widget = qobject_cast<QWidget *>(watched);
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (widget && !capsule(QRectF(widget->rect())).contains(mouse->position())) {
            // The press is marked unaccepted, and returning true keeps the button from seeing it.
            event->ignore();
            return true;
        }
    }
    return ButtonStyle::eventFilter(watched, event);
}

} // namespace corvane
