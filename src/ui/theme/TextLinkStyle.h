#pragma once

#include <QProxyStyle>

class QPushButton;

namespace corvane {

// An inline text link: the label in the callout style at medium weight, in ink, underlined, at
// 0.6 opacity while pressed; the label's whole rectangle takes clicks.
class TextLinkStyle : public QProxyStyle {
    Q_OBJECT
public:
    TextLinkStyle();

    // Dresses `button` with the shared instance of the style.
    static void apply(QPushButton *button);

    void polish(QWidget *widget) override;
    QSize sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &contentsSize,
                           const QWidget *widget) const override;
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget) const override;
};

} // namespace corvane
