#pragma once

#include "ui/theme/Theme.h"

#include <QTimer>
#include <QWidget>

#include <optional>

class QPainter;

namespace corvane {

// How a progress ring is drawn: its stroke, how far the stroke's middle runs inside the ring's
// box, the arc's colour over the fog track, and the arc shown while the share done is unknown
// (`busyStart` and `busySpan` in degrees, counter-clockwise from three o'clock, before it turns).
struct RingStyle {
    int side = 14;
    qreal stroke = 2;
    qreal inset = 2;
    DynamicColor arc = Theme::muted;
    qreal trackOpacity = 1;
    int busyStart = 0;
    int busySpan = 100;
    // The least share drawn once a share is known, so a ring just begun shows a dot.
    double leastShare = 0;

    // The small turning ring of a task whose end is unknown; its stroke grows with its side.
    static RingStyle spinner(int side, DynamicColor arc = Theme::muted);
    // A running check's ring beside its status line: 2.5 points in ink, a quarter arc while the
    // share done is unknown.
    static RingStyle check(int side);
    // The first check's large ring: a 14-point sun arc over a faint track.
    static RingStyle hero();
};

// A circular progress indicator: the share done as an arc from the top, clockwise, over a faint
// track; while the share is unknown a short arc turns round it.
class ProgressRing : public QWidget {
    Q_OBJECT
public:
    explicit ProgressRing(RingStyle style, QWidget *parent = nullptr);

    // The share done from 0 to 1, or none while it is unknown.
    void setProgress(std::optional<double> progress);
    std::optional<double> progress() const { return m_progress; }
    const RingStyle &style() const { return m_style; }
    // How far the arc has turned while the share is unknown, in degrees.
    int turn() const { return m_turn; }

    QSize sizeHint() const override { return QSize(m_style.side, m_style.side); }

    // Draws the ring into `box`: `progress` as an arc, or the unknown share's arc turned by `turn`.
    static void paint(QPainter &painter, const QRectF &box, const RingStyle &style, std::optional<double> progress,
                      int turn);
    // Advances a turning arc by one step.
    static int nextTurn(int turn) { return (turn + 30) % 360; }
    static constexpr int turnInterval = 50;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void updateTurning();

    RingStyle m_style;
    std::optional<double> m_progress;
    int m_turn = 0;
    QTimer m_turning;
};

} // namespace corvane
