/*
 * Paints a share as a faint track circle, a sun-coloured arc over it and the rounded percentage in
 * the middle. The accessible name is set from the share at construction, and nothing shown here
 * changes the share afterwards.
 */
#include "ui/report/ShareRing.h"

#include "ui/theme/Theme.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace corvane {

ShareRing::ShareRing(double share, bool warn, qreal size, QWidget *parent)
    : QWidget(parent), m_share(share), m_warn(warn), m_size(size)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(QStringLiteral("Named in %1 percent of answers").arg(percent(share)));
}

qint64 ShareRing::percent(double share)
{
    return std::llround(share * 100);
}

double ShareRing::filled(double share)
{
    return std::max(std::min(share, 1.0), 0.001);
}

QSize ShareRing::sizeHint() const
{
    // Adding the full line width leaves half a stroke on each side: a 34-point ring asks for 38 by
    // 38.
    const int side = int(std::ceil(m_size + lineWidth));
    return QSize(side, side);
}

void ShareRing::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The circle is centred in whatever size the widget actually gets, not only its size hint.
    const QRectF circle(QPointF(width() - m_size, height() - m_size) / 2, QSizeF(m_size, m_size));
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Theme::fog.color(0.45), lineWidth, Qt::SolidLine, Qt::FlatCap));
    p.drawEllipse(circle);

    // Clockwise from twelve o'clock; Qt's angles run counter-clockwise from three.
    QPainterPath arc;
    arc.arcMoveTo(circle, 90);
    // A negative sweep runs clockwise: a share of 0.25 sweeps -90 degrees, a quarter of the ring.
    arc.arcTo(circle, 90, -360 * filled(m_share));
    p.setPen(QPen(Theme::sun.color(), lineWidth, Qt::SolidLine, Qt::RoundCap));
    p.drawPath(arc);

    QFont font = Theme::textFont(TextStyle::body, QFont::DemiBold);
    font.setPixelSize(11);
    p.setFont(font);
    p.setPen(m_warn ? Theme::amber.color() : Theme::ink.color());
    p.drawText(circle, Qt::AlignCenter, QString::number(percent(m_share)));
}

} // namespace corvane
