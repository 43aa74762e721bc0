#include "ui/theme/FocusRingStyle.h"

#include "ui/theme/ButtonStyle.h"
#include "ui/theme/Focus.h"
#include "ui/theme/Shapes.h"
#include "ui/theme/TextBlock.h"
#include "ui/theme/Theme.h"

#include <QPainter>
#include <QStyleOption>

namespace corvane {

namespace {
// A solid ink ring just inside the bevel: on the button's face it stands out in either
// appearance, where the half-tone ring of the other controls barely showed.
void paintButtonRing(QPainter &painter, const QRectF &rect)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Theme::ink.color(), Focus::ringWidth));
    const qreal half = Focus::ringWidth / 2;
    painter.drawPath(roundedRect(rect.adjusted(half, half, -half, -half), 4));
    painter.restore();
}
} // namespace

void FocusRingStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                                   const QWidget *widget) const
{
    if (element == PE_FrameFocusRect) {
        paintFocusRing(*painter, option->rect, 4);
        return;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
    if (element == PE_IndicatorCheckBox) {
        // The desktop style edges the box in a shade of the window that all but vanishes on a dark
        // card; the secondary text colour stands out from card and window alike.
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing, false);
        painter->setBrush(Qt::NoBrush);
        // Keyboard focus darkens the edge to the text colour.
        painter->setPen(QPen(Focus::shown(*option) ? Theme::ink.color() : Theme::muted.color(), 1));
        painter->drawRect(option->rect.adjusted(0, 0, -1, -1));
        painter->restore();
        return;
    }
    if ((element == PE_PanelButtonCommand || element == PE_PanelButtonTool) && Focus::shown(*option))
        paintButtonRing(*painter, option->rect);
}

QSize FocusRingStyle::sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &contentsSize,
                                       const QWidget *widget) const
{
    QSize size = QProxyStyle::sizeFromContents(type, option, contentsSize, widget);
    if (type == CT_PushButton)
        size.setWidth(std::max(size.width(), contentsSize.width() + 2 * buttonSidePadding));
    return size;
}

} // namespace corvane
