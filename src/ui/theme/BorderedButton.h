#pragma once

#include <QAbstractButton>

namespace corvane {

// The bordered style's small dress (BorderedStyle) as a button of its own, for a title that is
// outside text: an "&" in it is shown and never becomes a keyboard mnemonic. A title wider than
// twenty letters and than the room the button gets is cut with "…" at its end, down to "…" alone,
// rather than widen the button's host, and then shows in a tooltip unless the button has one of
// its own; only what a screen could show of the title is measured.
class BorderedButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit BorderedButton(QString title, QWidget *parent = nullptr);

    const QString &title() const { return m_title; }
    // The title as drawn at the current width.
    QString shownTitle() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QString m_title;
    // The tooltip the button gave itself while its title is cut; none while whole.
    QString m_cutToolTip;
};

} // namespace corvane
