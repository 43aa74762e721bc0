#pragma once

#include <QProxyStyle>

namespace corvane {

// The app's style over the desktop's: plain Qt buttons, flat ones included, check boxes and
// menus-in-buttons draw keyboard focus with the theme's ring, check boxes are edged in the theme's secondary text
// colour, and plain push buttons keep the theme's side padding around their label. The desktop style marks focus with the palette's highlight, which is the
// theme's pale selection colour and all but vanishes on the app's backgrounds, and fits the
// bevel close round the label.
//
// It also keeps the keyboard rules of the whole application: Return and Enter press a focused
// button as Space does (a line edit's Return still goes to a dialog's default button); Tab goes
// through a window's controls in the order its layouts show them, rows built later included, and
// from a place holding the keyboard for a section on from where it was taken; a control
// reached from the keyboard, or focused by the program, is scrolled into view, and so is a field as
// it is typed into; and a click that lands on no control takes the keyboard from the field that
// had it, so nothing typed next goes into a field out of sight.
//
// The wheel scrolls: over a picker, stepper or slider the user has not clicked or tabbed into, it
// goes on to the area that holds the control and changes nothing, and never gives the control the
// keyboard; once the control has the keyboard, the wheel changes it as usual.
class FocusRingStyle : public QProxyStyle {
    Q_OBJECT
public:
    void polish(QApplication *application) override;
    void unpolish(QApplication *application) override;
    void polish(QWidget *widget) override;
    using QProxyStyle::polish;
    using QProxyStyle::unpolish;
    bool eventFilter(QObject *watched, QEvent *event) override;

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget) const override;
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &contentsSize,
                           const QWidget *widget) const override;
};

} // namespace corvane
