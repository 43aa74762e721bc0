#pragma once

#include <QProxyStyle>

class QPushButton;

namespace corvane {

// The primary action's look: the label in the display font (16, weight 700) and the fixed ink
// colour on a sun-filled capsule padded 20 by 10 points; the fill drops to 0.8 while pressed and
// the whole button to 0.5 while disabled. Only the capsule takes clicks.
class SunButtonStyle : public QProxyStyle {
    Q_OBJECT
public:
    SunButtonStyle();

    // Dresses `button` with the shared instance of the style.
    static void apply(QPushButton *button);

    void polish(QWidget *widget) override;
    void unpolish(QWidget *widget) override;
    QSize sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &contentsSize,
                           const QWidget *widget) const override;
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget) const override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

} // namespace corvane
