/*
 * Supplies the text link's underlined medium-weight callout font and paints its label: the focus
 * ring first, then an opacity for the button's state, then the text inset by the ring's padding.
 */
#include "ui/theme/TextLinkStyle.h"

#include "ui/theme/Focus.h"
#include "ui/theme/Theme.h"

#include <QPainter>
#include <QStyleOptionButton>

namespace corvane {

QFont TextLinkStyle::buttonFont() const
{
    QFont font = Theme::textFont(TextStyle::callout, QFont::Medium);
    font.setUnderline(true);
    return font;
}

void TextLinkStyle::drawButton(QPainter *painter, const QStyleOptionButton &option, const QWidget *widget) const
{
    // Opacity, pen and font set below are undone by the restore at the end, so the caller's
    // painter comes back unchanged.
    painter->save();
    // The ring is drawn before the opacity drops, so it keeps full strength while the label dims.
    if (Focus::shown(option))
        Focus::drawRing(*painter, QRectF(option.rect), 4);
    // Disabled wins over pressed: a disabled link that is also checked draws at 0.5, not 0.6.
    if (!(option.state & State_Enabled))
        painter->setOpacity(0.5);
    else if (option.state & (State_Sunken | State_On))
        painter->setOpacity(0.6);
    painter->setPen(Theme::ink.color());
    painter->setFont(widget ? widget->font() : buttonFont());
    painter->drawText(option.rect.adjusted(Focus::linkPadding, 0, -Focus::linkPadding, 0),
                      Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic, option.text);
    painter->restore();
}

} // namespace corvane
