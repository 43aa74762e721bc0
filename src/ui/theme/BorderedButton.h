#pragma once

#include <QAbstractButton>

namespace corvane {

// The bordered style's small dress (BorderedStyle) as a button of its own, for a title that is
// outside text: an "&" in it is shown and never becomes a keyboard mnemonic.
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
