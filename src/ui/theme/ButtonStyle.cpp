/*
 * Base of the proxy styles that take over push buttons. polish gives each push button the
 * subclass's font and, when asked, the pointing-hand cursor; unpolish takes the cursor away again.
 * For a push button, sizing returns the subclass's label size plus padding on both sides, and
 * CE_PushButton is drawn wholly by the subclass's drawButton. Other widgets, contents types and
 * elements fall through to QProxyStyle.
 */
#include "ui/theme/ButtonStyle.h"

#include <QFontMetrics>
#include <QStyleOptionButton>

namespace corvane {

void ButtonStyle::polish(QWidget *widget)
{
    QProxyStyle::polish(widget);
    if (!qobject_cast<QPushButton *>(widget))
        return;
    widget->setFont(buttonFont());
    // Qt shows no widget cursor over a disabled widget, so a disabled button gets the arrow.
    if (pointingHand())
        widget->setCursor(Qt::PointingHandCursor);
}

void ButtonStyle::unpolish(QWidget *widget)
{
    if (pointingHand() && qobject_cast<QPushButton *>(widget))
        widget->unsetCursor();
    QProxyStyle::unpolish(widget);
}

QSize ButtonStyle::sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &contentsSize,
                                    const QWidget *widget) const
{
    // The label alone plus our padding, without the bevel a push button normally adds.
    if (type != CT_PushButton)
        return QProxyStyle::sizeFromContents(type, option, contentsSize, widget);
    const auto *button = qstyleoption_cast<const QStyleOptionButton *>(option);
    // Without a button option the measured contents are used as they are. For example, a 60 by 16
    // label with 12 by 11 padding gives 84 by 38.
    return (button ? labelSize(*button, contentsSize, widget) : contentsSize) + 2 * padding();
}

QSize ButtonStyle::labelSize(const QStyleOptionButton &, const QSize &measured, const QWidget *) const
{
    return measured;
}

QSize ButtonStyle::advanceSize(const QStyleOptionButton &option, const QWidget *widget) const
{
    // Measures in the widget's own font when there is a widget, otherwise in the style's button
    // font.
    const QFontMetrics metrics(widget ? widget->font() : buttonFont());
    return QSize(metrics.horizontalAdvance(option.text), metrics.height());
}

void ButtonStyle::drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                              const QWidget *widget) const
{
    const auto *button = qstyleoption_cast<const QStyleOptionButton *>(option);
    if (element != CE_PushButton || !button) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    drawButton(painter, *button, widget);
}

} // namespace corvane
