#pragma once

#include "ui/theme/ButtonStyle.h"

namespace corvane {

// An inline text link: the label in the callout style at medium weight, in ink, underlined, at
// 0.6 opacity while pressed and 0.5 while disabled, on a selection-coloured patch while it has
// keyboard focus; the label's whole rectangle takes clicks, under the pointing-hand cursor. With
// focus, Return and Enter follow the link as Space does.
class TextLinkStyle : public ButtonStyle {
    Q_OBJECT
public:
    // Dresses `button` with the shared instance of the style.
    static void apply(QPushButton *button) { applyShared<TextLinkStyle>(button); }

    void polish(QWidget *widget) override;
    void unpolish(QWidget *widget) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

protected:
    QFont buttonFont() const override;
    QSize padding() const override { return QSize(0, 0); }
    void drawButton(QPainter *painter, const QStyleOptionButton &option, const QWidget *widget) const override;
    bool pointingHand() const override { return true; }
};

} // namespace corvane
