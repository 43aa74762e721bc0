#pragma once

#include "ui/theme/ButtonStyle.h"

namespace corvane {

// The primary action's look: the label in the display font (16, weight 700) and the fixed ink
// colour on a sun-filled capsule padded 20 by 10 points; the fill drops to 0.8 while pressed and
// the whole button to 0.5 while disabled; keyboard focus draws a ring in the fixed ink just inside
// the capsule's edge.
// Only the capsule takes clicks.
class SunButtonStyle : public ButtonStyle {
    Q_OBJECT
public:
    // Dresses `button` with the shared instance of the style.
    static void apply(QPushButton *button) { applyShared<SunButtonStyle>(button); }

    void polish(QWidget *widget) override;
    void unpolish(QWidget *widget) override;

protected:
    QFont buttonFont() const override;
    QSize padding() const override { return QSize(20, 10); }
    void drawButton(QPainter *painter, const QStyleOptionButton &option, const QWidget *widget) const override;
    bool eventFilter(QObject *watched, QEvent *event) override;
};

} // namespace corvane
