#pragma once

#include "ui/theme/ButtonStyle.h"

namespace corvane {

// A list's add action: a plus and then the label, in the body style at medium weight, in ink
// (muted while disabled), under the pointing hand; a rounded patch of the inset colour while the
// pointer is over it, of the selection colour while it is pressed or has keyboard focus, then
// ringed in ink.
class AddButtonStyle : public ButtonStyle {
    Q_OBJECT
public:
    // Dresses `button` with the shared instance of the style.
    static void apply(QPushButton *button) { applyShared<AddButtonStyle>(button); }

    void polish(QWidget *widget) override;
    void unpolish(QWidget *widget) override;

protected:
    QFont buttonFont() const override;
    // 10 before the plus, 6 between it and the label, 20 after the label.
    QSize padding() const override { return QSize(21, 6); }
    void drawButton(QPainter *painter, const QStyleOptionButton &option, const QWidget *widget) const override;
    QSize labelSize(const QStyleOptionButton &option, const QSize &, const QWidget *widget) const override
    {
        return advanceSize(option, widget);
    }
    bool pointingHand() const override { return true; }
    bool eventFilter(QObject *watched, QEvent *event) override;
};

} // namespace corvane
