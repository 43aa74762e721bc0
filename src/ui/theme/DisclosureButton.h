#pragma once

#include <QAbstractButton>

namespace corvane {

// How a disclosure is dressed.
enum class DisclosureDress {
    // A line chevron and the title in the callout style, 22 points high.
    callout,
    // The theme's chevron symbol and the title in the body style, 8 points higher than its line.
    body,
};

// A disclosure: a muted chevron, pointing right while closed and down while open, before the
// title in ink; checked while open. It toggles on a click, Space or Return, and shows keyboard
// focus as a ring.
class DisclosureButton : public QAbstractButton {
    Q_OBJECT
public:
    DisclosureButton(DisclosureDress dress, const QString &title, QWidget *parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    DisclosureDress m_dress;
};

} // namespace corvane
