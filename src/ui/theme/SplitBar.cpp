/*
 * Paints two capsules side by side that share the widget's width in proportion to the left and
 * right counts, and shows both counts in a tooltip.
 */
#include "ui/theme/SplitBar.h"

#include "ui/theme/Shapes.h"
#include "ui/theme/Theme.h"

#include <QPainter>

namespace corvane {

SplitBar::SplitBar(int left, int right, bool warn, QWidget *parent)
    : QWidget(parent), m_left(left), m_right(right), m_warn(warn)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setToolTip(tr("%1 with you · %2 without").arg(left).arg(right));
}

QSize SplitBar::sizeHint() const
{
    return QSize(140, 8);
}

void SplitBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal w = width();
    const qreal h = height();
    // The total is at least 1, so the division never uses zero. With 3 and 1 on a 140-wide bar,
    // the left capsule is 105 wide and the right one starts at 107, 33 wide.
    const double total = std::max(1, m_left + m_right);
    qreal x = 0;
    if (m_left >= 1) {
        const qreal leftWidth = m_right >= 1 ? w * m_left / total : w;
        p.fillPath(capsule(QRectF(0, 0, leftWidth, h)), Theme::sun.color());
        x = leftWidth + spacing;
    }
    if (m_right >= 1) {
        const QColor fill = m_warn ? Theme::amber.color(0.6) : Theme::fog.color();
        p.fillPath(capsule(QRectF(x, 0, std::max<qreal>(0, w - x), h)), fill);
    }
}

} // namespace corvane
