/*
 * Paints the more-actions button. apply fixes the button at the circle's side; drawButton draws
 * the circle, then the optional focus ring, then three dots, in that order so the dots stay on
 * top.
 */
#include "ui/theme/MoreMenuStyle.h"

#include "ui/theme/Focus.h"
#include "ui/theme/Theme.h"

#include <QPainter>
#include <QStyleOptionButton>

namespace corvane {

void MoreMenuStyle::apply(QPushButton *button)
{
    applyShared<MoreMenuStyle>(button);
    button->setFixedSize(side, side);
}

QFont MoreMenuStyle::buttonFont() const
{
    return Theme::textFont(TextStyle::body);
}

void MoreMenuStyle::drawButton(QPainter *painter, const QStyleOptionButton &option, const QWidget *) const
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // Inset by half a point so the one-point hairline falls inside the rect rather than being
    // clipped at its edge.
    const QRectF circle = QRectF(option.rect).adjusted(0.5, 0.5, -0.5, -0.5);
    painter->setPen(QPen(Theme::line.color(), 1));
    painter->setBrush(option.state & (State_Sunken | State_On) ? Theme::selection.color() : Theme::card.color());
    painter->drawEllipse(circle);
    if (Focus::shown(option))
        Focus::drawCapsuleRing(*painter, QRectF(option.rect), Theme::ink.color(), 1);
    painter->setPen(Qt::NoPen);
    painter->setBrush(Theme::ink.color());
    const QPointF centre = circle.center();
    // Three dots of radius 1.7, at -5.5, 0 and 5.5 points from the centre.
    for (int i = -1; i <= 1; ++i)
        painter->drawEllipse(centre + QPointF(i * 5.5, 0), 1.7, 1.7);
    painter->restore();
}

} // namespace corvane
