#pragma once

#include "ui/theme/ButtonStyle.h"
#include "ui/theme/Theme.h"

namespace corvane {

// The system red of destructive actions. The light appearance takes a deeper red: the bright one
// reads at less than 3 : 1 on its own tint, where a label in it stands.
inline constexpr DynamicColor systemRed{qRgb(200, 0, 20), qRgb(255, 69, 58)};

enum class BorderedDress {
    // The small control size: the label in the callout style on the inset colour (the selection
    // colour while pressed) with a hairline border, padded 8 by 3, under the pointing hand; the
    // label muted while disabled; the theme's ring shows keyboard focus.
    small,
    // The large control size: the label in the body style at medium weight, in ink on a rounded
    // box of ink at 0.12 (0.22 while pressed), padded 12 by 11; the whole button at 0.5 while
    // disabled; keyboard focus draws a ring of the label's colour inside the box. The label keeps
    // to one line and shrinks to 80 % of its size before it is cut.
    large,
    // The large control size tinted with the system red, for an action that ends something.
    destructive,
};

// The bordered button style, in its control sizes.
class BorderedStyle : public ButtonStyle {
    Q_OBJECT
public:
    explicit BorderedStyle(BorderedDress dress) : m_dress(dress) {}

    // Dresses `button` with the shared instance of the style for `dress`.
    static void apply(QPushButton *button, BorderedDress dress) { applyShared<BorderedStyle>(button, dress); }

    // The small dress's box, without its label, filling `rect`.
    static void paintSmallBox(QPainter &painter, const QRectF &rect, bool pressed, bool focused);
    // The small dress's label, padded 8 by 3, as tall as `height`: its size and how it is drawn.
    static QSize smallSize(const QString &label, const QFont &font);
    static void paintSmallLabel(QPainter &painter, const QString &label, const QFont &font, int height, bool enabled);

protected:
    QFont buttonFont() const override;
    QSize padding() const override;
    QSize labelSize(const QStyleOptionButton &option, const QSize &measured, const QWidget *widget) const override;
    void drawButton(QPainter *painter, const QStyleOptionButton &option, const QWidget *widget) const override;
    bool pointingHand() const override { return m_dress == BorderedDress::small; }

private:
    void drawLarge(QPainter *painter, const QStyleOptionButton &option, const QFont &font) const;

    BorderedDress m_dress;
};

} // namespace corvane
