#pragma once

#include <QAbstractButton>

namespace corvane {

// A small bordered button: the title in the callout style on the inset colour with a hairline
// border, padded 8 by 3; a ring shows keyboard focus. The title is outside text, so an "&" in it is
// shown and never becomes a keyboard mnemonic.
class BorderedButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit BorderedButton(QString title, QWidget *parent = nullptr);

    const QString &title() const { return m_title; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_title;
};

} // namespace corvane
