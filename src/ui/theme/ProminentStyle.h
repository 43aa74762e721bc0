#pragma once

#include "ui/theme/ButtonStyle.h"

namespace corvane {

// The bordered-prominent look: the label in the callout style at medium weight, in the
// background colour on an ink capsule padded 10 by 3, under the pointing hand; the ink drops to
// 0.8 while pressed, and keyboard focus rings the capsule's edge in sun.
class ProminentStyle : public ButtonStyle {
    Q_OBJECT
public:
    // Dresses `button` with the shared instance of the style.
    static void apply(QPushButton *button) { applyShared<ProminentStyle>(button); }

protected:
    QFont buttonFont() const override;
    QSize padding() const override { return QSize(10, 3); }
    void drawButton(QPainter *painter, const QStyleOptionButton &option, const QWidget *widget) const override;
    QSize labelSize(const QStyleOptionButton &option, const QSize &, const QWidget *widget) const override
    {
        return advanceSize(option, widget);
    }
    bool pointingHand() const override { return true; }
};

} // namespace corvane
