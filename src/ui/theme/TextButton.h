#pragma once

#include "ui/theme/KeptHeights.h"
#include "ui/theme/Theme.h"

#include <QAbstractButton>
#include <QFont>
#include <QString>

namespace corvane {

// Wrapped text that is also a plain button: it takes focus, clicks with Space or the mouse, dims
// while pressed and, with keyboard focus, draws the theme's ring in the room it leaves round the
// text, as a link does. The text is outside text: an "&" in it is shown and never becomes a
// keyboard mnemonic.
class TextButton : public QAbstractButton {
    Q_OBJECT
public:
    TextButton(QString text, QFont font, DynamicColor color, QWidget *parent = nullptr);

    const QString &label() const { return m_label; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QString m_label;
    DynamicColor m_color;
    // What the label measures in the font, kept until the font changes: layouts ask again and
    // again, and a label of any length lays out pages of text for each answer.
    struct Measures {
        qreal naturalWidth = -1;
        qreal longestWord = -1;
        KeptHeights<int> heights;
    };
    mutable Measures m_measures;
};

} // namespace corvane
