/*
 * Places one dot per history entry from the left, each offset by dotSize plus spacing, and gives
 * screen readers the count of named entries out of the total.
 */
#include "ui/theme/DotStrip.h"

#include "ui/theme/Theme.h"

#include <QPainter>

#include <algorithm>

namespace corvane {

DotStrip::DotStrip(QList<bool> history, QString unit, QWidget *parent)
    : QWidget(parent), m_history(std::move(history)), m_unit(std::move(unit))
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    const auto named = std::count(m_history.begin(), m_history.end(), true);
    // For example, history {true, false, true} with unit "days" reads "Named in 2 of 3 days".
    setAccessibleName(tr("Named in %1 of %2 %3").arg(named).arg(m_history.size()).arg(m_unit));
}

QSize DotStrip::sizeHint() const
{
    const qsizetype n = m_history.size();
    // Spacing falls only between dots: 5 entries give 5*10 + 4*4 = 66. An empty history gives 0,
    // which the max below raises to 60.
    const int row = n == 0 ? 0 : int(n * dotSize + (n - 1) * spacing);
    return QSize(std::max(60, row), dotSize);
}

void DotStrip::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal top = (height() - dotSize) / 2.0;
    // The ring is drawn inside the dot's edge.
    constexpr qreal ring = 1.5;
    for (qsizetype i = 0; i < m_history.size(); ++i) {
        const QRectF dot(i * (dotSize + spacing), top, dotSize, dotSize);
        const bool named = m_history[i];
        if (named) {
            p.setPen(Qt::NoPen);
            p.setBrush(Theme::sun.color());
            p.drawEllipse(dot);
        }
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(named ? Theme::ink.color() : Theme::fog.color(), ring));
        // Inset by half the 1.5-point pen so the stroke stays inside the 10-point dot. For a named
        // entry, the sun fill is drawn first and the ring sits on top of it.
        p.drawEllipse(dot.adjusted(ring / 2, ring / 2, -ring / 2, -ring / 2));
    }
}

} // namespace corvane
