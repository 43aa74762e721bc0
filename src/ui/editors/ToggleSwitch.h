#pragma once

#include <QAbstractButton>

namespace corvane {

// A small on/off switch: a capsule track, filled with the ink colour while on, with a round knob
// that sits right while on. Space toggles it from the keyboard; its accessible name says what it
// switches.
class ToggleSwitch : public QAbstractButton {
    Q_OBJECT
public:
    explicit ToggleSwitch(QString accessibleName, QWidget *parent = nullptr);

    QSize sizeHint() const override { return QSize(34, 20); }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;
};

} // namespace corvane
