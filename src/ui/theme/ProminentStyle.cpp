/*
 * Supplies the prominent button look's font and painting on top of ButtonStyle. drawButton fills a
 * capsule in ink, lighter while sunken or checked. It adds the sun focus ring when focus is shown
 * and writes the label centred in the background colour.
 */
#include "ui/theme/ProminentStyle.h"

#include "ui/theme/Focus.h"
#include "ui/theme/Shapes.h"
#include "ui/theme/Theme.h"

#include <QPainter>
#include <QStyleOptionButton>

namespace corvane {

QFont ProminentStyle::buttonFont() const
{
    return Theme::textFont(TextStyle::callout, QFont::Medium);
}

void ProminentStyle::drawButton(QPainter *painter, const QStyleOptionButton &option, const QWidget *widget) const
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRectF box(option.rect);
    // State_On is included, so a checked button draws at the pressed 0.8 ink as well.
    const bool pressed = option.state & (State_Sunken | State_On);
    painter->fillPath(capsule(box), Theme::ink.color(pressed ? 0.8 : 1.0));
    if (Focus::shown(option))
        Focus::drawCapsuleRing(*painter, box, Theme::sun.color());
    // The widget's own font wins when there is a widget, so a font set on one button still shows.
    painter->setFont(widget ? widget->font() : buttonFont());
    painter->setPen(Theme::background.color());
    painter->drawText(option.rect, Qt::AlignCenter, option.text);
    painter->restore();
}

} // namespace corvane
