#include "ui/theme/TextLinkStyle.h"

#include "ui/theme/Focus.h"
#include "ui/theme/Shapes.h"
#include "ui/theme/Theme.h"

#include <QKeyEvent>
#include <QPainter>
#include <QStyleOptionButton>

namespace corvane {

QFont TextLinkStyle::buttonFont() const
{
    QFont font = Theme::textFont(TextStyle::callout, QFont::Medium);
    font.setUnderline(true);
    return font;
}

void TextLinkStyle::polish(QWidget *widget)
{
    ButtonStyle::polish(widget);
    if (qobject_cast<QPushButton *>(widget))
        widget->installEventFilter(this);
}

void TextLinkStyle::unpolish(QWidget *widget)
{
    widget->removeEventFilter(this);
    ButtonStyle::unpolish(widget);
}

bool TextLinkStyle::eventFilter(QObject *watched, QEvent *event)
{
    // A push button outside a dialog takes only Space; a link is followed with Return as well.
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        auto *button = qobject_cast<QPushButton *>(watched);
        if (button && button->isEnabled() && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
            button->click();
            return true;
        }
    }
    return ButtonStyle::eventFilter(watched, event);
}

void TextLinkStyle::drawButton(QPainter *painter, const QStyleOptionButton &option, const QWidget *widget) const
{
    painter->save();
    if (Focus::shown(option)) {
        painter->setRenderHint(QPainter::Antialiasing);
        painter->fillPath(roundedRect(QRectF(option.rect), 3), Theme::selection.color());
    }
    if (!(option.state & State_Enabled))
        painter->setOpacity(0.5);
    else if (option.state & (State_Sunken | State_On))
        painter->setOpacity(0.6);
    painter->setPen(Theme::ink.color());
    painter->setFont(widget ? widget->font() : buttonFont());
    painter->drawText(option.rect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic, option.text);
    painter->restore();
}

} // namespace corvane
