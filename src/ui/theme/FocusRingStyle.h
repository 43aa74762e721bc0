#pragma once

#include <QProxyStyle>

namespace corvane {

// The app's style over the desktop's: plain Qt buttons, check boxes and menus-in-buttons draw
// keyboard focus with the theme's ring, check boxes are edged in the theme's secondary text
// colour, and plain push buttons keep the theme's side padding around their label. The desktop style marks focus with the palette's highlight, which is the
// theme's pale selection colour and all but vanishes on the app's backgrounds, and fits the
// bevel close round the label.
class FocusRingStyle : public QProxyStyle {
    Q_OBJECT
public:
    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &contentsSize,
                           const QWidget *widget) const override;
};

} // namespace corvane
