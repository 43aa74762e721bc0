/*
 * Builds ring styles and drives the progress ring widget. setProgress stores the share, turning a
 * non-finite value into 0, and names the ring by its rounded percentage. The static paint draws
 * the fog track, then either an arc clockwise from twelve o'clock for the share or the busy arc
 * shifted by the turn. A timer advances the turn only while the widget is visible and the share is
 * unknown. Showing, hiding and setProgress all keep that rule.
 */
#include "ui/theme/ProgressRing.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace corvane {

RingStyle RingStyle::spinner(int side, DynamicColor arc)
{
    // Side 14 gives 14 / 9 ≈ 1.56, raised to 2. Side 36 gives 4, which also becomes the inset.
    const qreal stroke = std::max(2.0, side / 9.0);
    return RingStyle{.side = side, .stroke = stroke, .inset = std::max(1.5, stroke), .arc = arc};
}

RingStyle RingStyle::check(int side)
{
    // Qt angles run counter-clockwise from three o'clock. At turn 0 the arc runs from twelve
    // o'clock 90° clockwise to three o'clock.
    return RingStyle{.side = side, .stroke = 2.5, .inset = 1.5, .arc = Theme::ink, .busyStart = 90, .busySpan = -90};
}

RingStyle RingStyle::hero()
{
    return RingStyle{.side = 200, .stroke = 14, .inset = 7, .arc = Theme::sun, .trackOpacity = 0.4, .leastShare = 0.02};
}

ProgressRing::ProgressRing(RingStyle style, QWidget *parent) : QWidget(parent), m_style(style)
{
    setFixedSize(m_style.side, m_style.side);
    setAccessibleName(QStringLiteral("Working"));
    m_turning.setInterval(turnInterval);
    connect(&m_turning, &QTimer::timeout, this, [this] {
        // Each tick adds 30°, so at 50 ms a tick the arc goes round once in 12 ticks, 600 ms.
        m_turn = nextTurn(m_turn);
        update();
    });
}

void ProgressRing::setProgress(std::optional<double> progress)
{
    if (progress && !std::isfinite(*progress))
        progress = 0.0;
    m_progress = progress;
    // A share of 0.456 is named "46%". Values past the ends are clamped first, so 1.3 is named
    // "100%".
    setAccessibleName(progress ? QString::number(std::lround(std::clamp(*progress, 0.0, 1.0) * 100)) + u'%'
                               : QStringLiteral("Working"));
    updateTurning();
    update();
}

void ProgressRing::paint(QPainter &painter, const QRectF &box, const RingStyle &style, std::optional<double> progress,
                         int turn)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The pen is centred on the ellipse, so an inset of at least half the stroke keeps the stroke
    // inside the box.
    const QRectF ring = box.adjusted(style.inset, style.inset, -style.inset, -style.inset);
    painter.setPen(QPen(Theme::fog.color(style.trackOpacity), style.stroke));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(ring);
    painter.setPen(QPen(style.arc.color(), style.stroke, Qt::SolidLine, Qt::RoundCap));
    if (progress) {
        // The hero's leastShare of 0.02 draws a share of 0 as a 7.2° dot. Spans are in sixteenths
        // of a degree and negative for clockwise: 0.25 gives −1440, a quarter turn.
        const double shown = std::clamp(*progress, style.leastShare, 1.0);
        const int span = -int(std::lround(shown * 360 * 16));
        // With leastShare 0, a share that rounds to no span draws only the track.
        if (span != 0)
            painter.drawArc(ring, 90 * 16, span);
    } else {
        // Subtracting the turn moves the arc's start clockwise as the turn grows.
        painter.drawArc(ring, (style.busyStart - turn) * 16, style.busySpan * 16);
    }
    painter.restore();
}

void ProgressRing::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paint(painter, QRectF(rect()), m_style, m_progress, m_turn);
}

void ProgressRing::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // updateTurning checks isVisible, so it runs after the base class has handled the show.
    updateTurning();
}

void ProgressRing::hideEvent(QHideEvent *event)
{
    // Hiding stops the timer whatever the share, so a hidden ring never ticks.
    m_turning.stop();
    QWidget::hideEvent(event);
}

void ProgressRing::updateTurning()
{
    if (isVisible() && !m_progress)
        m_turning.start();
    else
        m_turning.stop();
}

} // namespace corvane
