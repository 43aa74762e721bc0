#pragma once

#include "ui/theme/ButtonStyle.h"

namespace corvane {

// The button of a menu of more actions: an ellipsis in ink centred in a 36-point circle of the
// card colour (the selection colour while pressed) with a hairline, under the pointing hand;
// keyboard focus rings the circle in ink. The button's menu shows no indicator.
class MoreMenuStyle : public ButtonStyle {
    Q_OBJECT
public:
    static constexpr int side = 36;

    // Dresses `button` with the shared instance of the style and fixes it at the circle's size.
    static void apply(QPushButton *button);

protected:
    QFont buttonFont() const override;
    QSize padding() const override { return QSize(0, 0); }
    QSize labelSize(const QStyleOptionButton &, const QSize &, const QWidget *) const override { return QSize(side, side); }
    void drawButton(QPainter *painter, const QStyleOptionButton &option, const QWidget *widget) const override;
    bool pointingHand() const override { return true; }
};

} // namespace corvane
