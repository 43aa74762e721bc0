#include "ui/theme/MenuLabelStyle.h"

#include "ui/theme/Focus.h"
#include "ui/theme/Theme.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QStyleOptionButton>
#include <QtMath>

namespace corvane {

QSize MenuLabelStyle::labelSize(const QStyleOptionButton &option, const QSize &, const QWidget *) const
{
    // To the fraction of a point, without room for a menu indicator.
    const QFontMetricsF metrics(buttonFont());
    return QSize(qCeil(metrics.horizontalAdvance(option.text)), qCeil(metrics.height()));
}

QFont MenuLabelStyle::buttonFont() const
{
    return Theme::monoFont(11);
}

void MenuLabelStyle::drawButton(QPainter *painter, const QStyleOptionButton &option, const QWidget *) const
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // The theme's ring in the padding round the label, which stands out from the row under it; a
    // pale patch did not.
    if (Focus::shown(option))
        Focus::drawRing(*painter, QRectF(option.rect), 4);
    painter->setFont(buttonFont());
    qreal opacity = m_dress == MenuLabelDress::faint ? 0.6 : 1.0;
    if (option.state & State_Sunken)
        opacity *= 0.6;
    painter->setPen(Theme::muted.color(opacity));
    painter->drawText(option.rect, Qt::AlignCenter, option.text);
    painter->restore();
}

} // namespace corvane
