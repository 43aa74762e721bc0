#pragma once

#include <QApplication>
#include <QPointer>
#include <QProxyStyle>
#include <QPushButton>

#include <map>
#include <tuple>

class QStyleOptionButton;

namespace corvane {

// The room on each side of a push button's label at the regular and large control sizes.
inline constexpr int buttonSidePadding = 12;

// What the theme's button styles share: a push button dressed with its own font, sized as its
// label plus padding, and drawn entirely by the style.
class ButtonStyle : public QProxyStyle {
    Q_OBJECT
public:
    void polish(QWidget *widget) override;
    void unpolish(QWidget *widget) override;
    QSize sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &contentsSize,
                           const QWidget *widget) const override;
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget) const override;

protected:
    virtual QFont buttonFont() const = 0;
    // Added on both sides of the label.
    virtual QSize padding() const = 0;
    virtual void drawButton(QPainter *painter, const QStyleOptionButton &option, const QWidget *widget) const = 0;
    // The label's size that the padding goes round: by default what the button measured.
    virtual QSize labelSize(const QStyleOptionButton &option, const QSize &measured, const QWidget *widget) const;
    // The label's advance and line height in the button's font, in whole points.
    QSize advanceSize(const QStyleOptionButton &option, const QWidget *widget) const;
    // Whether the pointer turns into the pointing hand over the button.
    virtual bool pointingHand() const { return false; }

    // Gives `button` the one instance of `Style` made with `dress` (a style's variants), which
    // lives as long as the application. A button already in that instance is left as it is.
    template <class Style, class... Dress> static void applyShared(QPushButton *button, Dress... dress)
    {
        static std::map<std::tuple<Dress...>, QPointer<Style>> shared;
        QPointer<Style> &style = shared[std::tuple<Dress...>(dress...)];
        if (!style) {
            style = new Style(dress...);
            style->setParent(qApp);
        }
        if (button->style() == style)
            return;
        button->setStyle(style);
        button->ensurePolished();
    }
};

} // namespace corvane
