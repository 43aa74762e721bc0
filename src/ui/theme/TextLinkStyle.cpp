#include "ui/theme/TextLinkStyle.h"

#include "ui/theme/Theme.h"

#include <QApplication>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QStyleOptionButton>

namespace corvane {

TextLinkStyle::TextLinkStyle() : QProxyStyle() {}

void TextLinkStyle::apply(QPushButton *button)
{
    static QPointer<TextLinkStyle> shared;
    if (!shared) {
        shared = new TextLinkStyle;
        shared->setParent(qApp);
    }
    button->setStyle(shared);
    button->ensurePolished();
}

void TextLinkStyle::polish(QWidget *widget)
{
    QProxyStyle::polish(widget);
    if (qobject_cast<QPushButton *>(widget)) {
        QFont font = Theme::textFont(TextStyle::callout, QFont::Medium);
        font.setUnderline(true);
        widget->setFont(font);
    }
}

QSize TextLinkStyle::sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &contentsSize,
                                      const QWidget *widget) const
{
    // The label alone, without the bevel a push button normally adds.
    if (type == CT_PushButton)
        return contentsSize;
    return QProxyStyle::sizeFromContents(type, option, contentsSize, widget);
}

void TextLinkStyle::drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                                const QWidget *widget) const
{
    const auto *button = qstyleoption_cast<const QStyleOptionButton *>(option);
    if (element != CE_PushButton || !button) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    painter->save();
    if (option->state & (State_Sunken | State_On))
        painter->setOpacity(0.6);
    painter->setPen(Theme::ink.color());
    if (widget)
        painter->setFont(widget->font());
    painter->drawText(option->rect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic, button->text);
    painter->restore();
}

} // namespace corvane
