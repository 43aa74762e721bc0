#include "ui/theme/ButtonStyle.h"

#include <QStyleOptionButton>

namespace corvane {

void ButtonStyle::polish(QWidget *widget)
{
    QProxyStyle::polish(widget);
    if (qobject_cast<QPushButton *>(widget))
        widget->setFont(buttonFont());
}

QSize ButtonStyle::sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &contentsSize,
                                    const QWidget *widget) const
{
    // The label alone plus our padding, without the bevel a push button normally adds.
    if (type == CT_PushButton)
        return contentsSize + 2 * padding();
    return QProxyStyle::sizeFromContents(type, option, contentsSize, widget);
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
