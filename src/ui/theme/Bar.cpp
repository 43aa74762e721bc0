/*
 * Paints one bar inside its frame: an inset capsule track, a fill capsule sized by value against
 * upper, and an optional tick that reaches into the overhang.
 */
#include "ui/theme/Bar.h"

#include "ui/theme/ChartScale.h"
#include "ui/theme/Shapes.h"

#include <QPainter>

namespace corvane {

Bar::Bar(double value, double upper, std::optional<double> comparative, DynamicColor fill, QWidget *parent)
    : QWidget(parent), m_value(value), m_upper(upper), m_comparative(comparative), m_fill(fill)
{
    // The bar stretches across its row but keeps a fixed height.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize Bar::sizeHint() const
{
    return QSize(120, 8 + 2 * overhang);
}

void Bar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal w = width();
    // The track leaves overhang above and below and never goes negative in height.
    const QRectF track(0, overhang, w, std::max(0, height() - 2 * overhang));
    p.fillPath(capsule(track), Theme::inset.color());
    // A tiny or zero value still shows a 4-point stub.
    const qreal barWidth = std::max(minimumWidth, w * scaleRatio(m_value, m_upper));
    p.fillPath(capsule(QRectF(0, track.top(), barWidth, track.height())), m_fill.color());
    if (m_comparative) {
        // The tick is 2 points wide, centred on its position, and 6 points taller than the track,
        // so it reaches 3 above and below.
        const qreal x = w * scaleRatio(*m_comparative, m_upper) - 1;
        p.fillRect(QRectF(x, track.center().y() - (track.height() + 6) / 2, 2, track.height() + 6), Theme::ink.color());
    }
}

} // namespace corvane
