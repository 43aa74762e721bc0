/*
 * Sets up and paints the introduction page's main button. apply hands a button the shared style, a
 * fixed height rule and strong focus; drawButton then paints the capsule, an optional focus ring
 * and the label on each repaint.
 */
#include "ui/theme/IntroPrimary.h"

#include "ui/theme/Focus.h"
#include "ui/theme/Shapes.h"
#include "ui/theme/Theme.h"

#include <QPainter>
#include <QStyleOptionButton>

namespace corvane {

void IntroPrimary::apply(QPushButton *button)
{
    applyShared<IntroPrimary>(button);
    button->setMinimumHeight(minimumHeight);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    button->setFocusPolicy(Qt::StrongFocus);
}

void IntroPrimary::polish(QWidget *widget)
{
    ButtonStyle::polish(widget);
}

QFont IntroPrimary::buttonFont() const
{
    return Theme::displayFont(18, 700);
}

// Everything drawn after the opacity is set, ring and label included, is dimmed together while
// disabled. A checked button (State_On) draws as pressed, like a sunken one.
void IntroPrimary::drawButton(QPainter *painter, const QStyleOptionButton &option, const QWidget *widget) const
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (!(option.state & State_Enabled))
        painter->setOpacity(disabledOpacity);
    const bool pressed = option.state & (State_Sunken | State_On);
    QRectF rect(option.rect);
    if (pressed) {
        const QPointF centre = rect.center();
        // Shrinks the button about its centre: a 54-point-high button draws 52.92 high, 0.54
        // points in from the top and bottom.
        rect.setSize(rect.size() * 0.98);
        rect.moveCenter(centre);
    }
    painter->fillPath(capsule(rect), Theme::sun.color(pressed ? 0.8 : 1.0));
    if (Focus::shown(option))
        Focus::drawCapsuleRing(*painter, rect, Theme::fixedInk.color(), 3);
    painter->setPen(Theme::fixedInk.color());
    painter->setFont(widget ? widget->font() : buttonFont());
    painter->drawText(rect, Qt::AlignCenter, option.text);
    painter->restore();
}

} // namespace corvane
