#pragma once

#include "ui/theme/ButtonStyle.h"

namespace corvane {

enum class MenuLabelDress {
    // The label in the muted colour.
    plain,
    // The label at 0.6 of that, for a menu with nothing chosen.
    faint,
};

// A menu shown as its label alone, in the plain button style: the label in mono at 11 points,
// centred, padded 4 by 3, under the pointing hand; the theme's ring in the padding while it has
// keyboard focus; the label at 0.6 more while pressed. The menu shows no indicator.
class MenuLabelStyle : public ButtonStyle {
    Q_OBJECT
public:
    explicit MenuLabelStyle(MenuLabelDress dress) : m_dress(dress) {}

    // Dresses `button` with the shared instance of the style for `dress`.
    static void apply(QPushButton *button, MenuLabelDress dress) { applyShared<MenuLabelStyle>(button, dress); }

protected:
    QFont buttonFont() const override;
    QSize padding() const override { return QSize(4, 3); }
    QSize labelSize(const QStyleOptionButton &option, const QSize &measured, const QWidget *widget) const override;
    void drawButton(QPainter *painter, const QStyleOptionButton &option, const QWidget *widget) const override;
    bool pointingHand() const override { return true; }

private:
    MenuLabelDress m_dress;
};

} // namespace corvane
