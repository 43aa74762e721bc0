#pragma once

#include <QApplication>
#include <QPointer>
#include <QProxyStyle>
#include <QPushButton>

class QStyleOptionButton;

namespace corvane {

// What the theme's button styles share: a push button dressed with its own font, sized as its
// label plus padding, and drawn entirely by the style.
class ButtonStyle : public QProxyStyle {
    Q_OBJECT
public:
    void polish(QWidget *widget) override;
    QSize sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &contentsSize,
                           const QWidget *widget) const override;
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget) const override;

protected:
    virtual QFont buttonFont() const = 0;
    // Added on both sides of the label.
    virtual QSize padding() const = 0;
    virtual void drawButton(QPainter *painter, const QStyleOptionButton &option, const QWidget *widget) const = 0;

    // Gives `button` the one instance of `Style`, which lives as long as the application.
    template <class Style> static void applyShared(QPushButton *button)
    {
        static QPointer<Style> shared;
        if (!shared) {
            shared = new Style;
            shared->setParent(qApp);
        }
        button->setStyle(shared);
        button->ensurePolished();
    }
};

} // namespace corvane
