#pragma once

#include <QAbstractButton>

namespace corvane {

// An inline link on one line: the text as written (outside text, so an "&" is shown and never
// becomes a mnemonic) in the callout style at medium weight, in ink, underlined, cut with "…" when
// narrower than the text; dimmed while pressed, in the theme's focus ring while it has keyboard
// focus, under the pointing hand.
class LinkButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit LinkButton(QString text, QWidget *parent = nullptr);

    const QString &label() const { return m_label; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_label;
};

} // namespace corvane
