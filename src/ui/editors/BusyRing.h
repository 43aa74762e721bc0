#pragma once

#include <QTimer>
#include <QWidget>

namespace corvane {

// A small indeterminate progress indicator: an arc that turns while the ring is shown.
class BusyRing : public QWidget {
    Q_OBJECT
public:
    explicit BusyRing(int side = 14, QWidget *parent = nullptr);

    QSize sizeHint() const override { return QSize(m_side, m_side); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    int m_side;
    int m_angle = 0;
    QTimer m_turn;
};

} // namespace corvane
