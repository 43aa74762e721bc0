#pragma once

#include "ui/theme/ButtonStyle.h"

namespace corvane {

// The main action of an introduction page: the label in the display font (18, weight 700) and the
// fixed ink colour on a sun capsule at least 54 points high that fills the width offered; the fill
// drops to 0.8 and the button shrinks to 98 % while pressed, and the whole button is drawn at 0.45
// while disabled. Keyboard focus draws a ring just inside the capsule.
class IntroPrimary : public ButtonStyle {
    Q_OBJECT
public:
    // Dresses `button` with the shared instance of the style.
    static void apply(QPushButton *button);

    static constexpr int minimumHeight = 54;
    static constexpr qreal disabledOpacity = 0.45;

    void polish(QWidget *widget) override;

protected:
    QFont buttonFont() const override;
    QSize padding() const override { return QSize(20, 16); }
    void drawButton(QPainter *painter, const QStyleOptionButton &option, const QWidget *widget) const override;
};

} // namespace corvane
