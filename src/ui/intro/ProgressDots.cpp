/*
 * Paints `of` equal capsules across the widget's width, dark up to and including `step` and fogged
 * after, and keeps the accessible name in step with `step`.
 */
#include "ui/intro/ProgressDots.h"

#include "ui/theme/Shapes.h"
#include "ui/theme/Theme.h"

#include <QPainter>

namespace corvane {

// A negative count is clamped to zero, which draws nothing. `step` is stored as given, with no
// range check.
ProgressDots::ProgressDots(int step, int of, QWidget *parent) : QWidget(parent), m_step(step), m_of(std::max(of, 0))
{
    setMaximumWidth(560);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(accessibleLabel(m_step, m_of));
}

void ProgressDots::setStep(int step)
{
    if (step == m_step)
        return;
    m_step = step;
    setAccessibleName(accessibleLabel(m_step, m_of));
    update();
}

QString ProgressDots::accessibleLabel(int step, int of)
{
    // `step` counts from zero: step 0 of 5 reads "Step 1 of 5".
    return QStringLiteral("Step %1 of %2").arg(step + 1).arg(of);
}

QSize ProgressDots::sizeHint() const
{
    return QSize(560, 4);
}

void ProgressDots::paintEvent(QPaintEvent *)
{
    // Returning early also avoids the division by m_of below.
    if (m_of <= 0)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal spacing = 4;
    // Example: width 560 and 5 capsules give (560 - 16) / 5 = 108.8 each, so capsule i starts at i
    // × 112.8.
    const qreal each = (width() - spacing * (m_of - 1)) / m_of;
    const qreal top = (height() - 4) / 2.0;
    for (int i = 0; i < m_of; ++i) {
        const QRectF r(i * (each + spacing), top, each, 4);
        painter.fillPath(capsule(r), isDark(i) ? Theme::ink.color() : Theme::fog.color(0.6));
    }
}

} // namespace corvane
