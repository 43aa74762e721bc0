#pragma once

#include "ui/theme/Theme.h"

#include <QTimer>
#include <QWidget>

namespace corvane {

// An indeterminate progress indicator: an arc of `arc` that turns over a faint track while the
// ring is shown. Its stroke grows with its size.
class BusyRing : public QWidget {
    Q_OBJECT
public:
    explicit BusyRing(int side = 14, QWidget *parent = nullptr);
    BusyRing(int side, DynamicColor arc, QWidget *parent = nullptr);

    QSize sizeHint() const override { return QSize(m_side, m_side); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    int m_side;
    DynamicColor m_arc;
    int m_angle = 0;
    QTimer m_turn;
};

} // namespace corvane
