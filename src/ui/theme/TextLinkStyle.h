#pragma once

#include "ui/theme/ButtonStyle.h"
#include "ui/theme/Focus.h"

namespace corvane {

// An inline text link: the label in the callout style at medium weight, in ink, underlined, at
// 0.6 opacity while pressed and 0.5 while disabled, in the theme's focus ring while it has
// keyboard focus; the label's whole rectangle takes clicks, under the pointing-hand cursor.
class TextLinkStyle : public ButtonStyle {
    Q_OBJECT
public:
    // Dresses `button` with the shared instance of the style.
    static void apply(QPushButton *button) { applyShared<TextLinkStyle>(button); }

protected:
    QFont buttonFont() const override;
    // Room for the focus ring round the label.
    QSize padding() const override { return QSize(Focus::linkPadding, Focus::linkPadding); }
    void drawButton(QPainter *painter, const QStyleOptionButton &option, const QWidget *widget) const override;
    bool pointingHand() const override { return true; }
};

} // namespace corvane
