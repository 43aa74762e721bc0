#include "ui/theme/SunButtonStyle.h"

#include "ui/theme/Theme.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QStyleOptionButton>

namespace corvane {

namespace {
constexpr int horizontalPadding = 20;
constexpr int verticalPadding = 10;

QPainterPath capsule(const QRectF &r)
{
    QPainterPath p;
    const qreal radius = std::min(r.width(), r.height()) / 2;
    p.addRoundedRect(r, radius, radius);
    return p;
}
} // namespace

SunButtonStyle::SunButtonStyle() : QProxyStyle() {}

void SunButtonStyle::apply(QPushButton *button)
{
    static QPointer<SunButtonStyle> shared;
    if (!shared) {
        shared = new SunButtonStyle;
        shared->setParent(qApp);
    }
    button->setStyle(shared);
    button->ensurePolished();
}

void SunButtonStyle::polish(QWidget *widget)
{
    QProxyStyle::polish(widget);
    if (qobject_cast<QPushButton *>(widget)) {
        widget->setFont(Theme::displayFont(16, 700));
        widget->setAttribute(Qt::WA_Hover);
        widget->installEventFilter(this);
    }
}

void SunButtonStyle::unpolish(QWidget *widget)
{
    widget->removeEventFilter(this);
    QProxyStyle::unpolish(widget);
}

QSize SunButtonStyle::sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &contentsSize,
                                       const QWidget *widget) const
{
    if (type == CT_PushButton)
        return contentsSize + QSize(2 * horizontalPadding, 2 * verticalPadding);
    return QProxyStyle::sizeFromContents(type, option, contentsSize, widget);
}

void SunButtonStyle::drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                                 const QWidget *widget) const
{
    const auto *button = qstyleoption_cast<const QStyleOptionButton *>(option);
    if (element != CE_PushButton || !button) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (!(option->state & State_Enabled))
        painter->setOpacity(0.5);
    const bool pressed = option->state & (State_Sunken | State_On);
    painter->fillPath(capsule(QRectF(option->rect)), Theme::sun.color(pressed ? 0.8 : 1.0));
    painter->setPen(Theme::fixedInk.color());
    painter->setFont(widget ? widget->font() : Theme::displayFont(16, 700));
    painter->drawText(option->rect, Qt::AlignCenter | Qt::TextShowMnemonic, button->text);
    painter->restore();
}

bool SunButtonStyle::eventFilter(QObject *watched, QEvent *event)
{
    // Presses in the corners outside the capsule do not reach the button.
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) {
        auto *widget = qobject_cast<QWidget *>(watched);
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (widget && !capsule(QRectF(widget->rect())).contains(mouse->position())) {
            event->ignore();
            return true;
        }
    }
    return QProxyStyle::eventFilter(watched, event);
}

} // namespace corvane
