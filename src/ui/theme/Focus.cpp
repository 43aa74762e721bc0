#include "ui/theme/Focus.h"

#include "ui/theme/Shapes.h"
#include "ui/theme/Theme.h"

#include <QFocusEvent>
#include <QLayout>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QStyle>
#include <QStyleOption>
#include <QVariant>
#include <QWidget>

#include <algorithm>
#include <iterator>
#include <memory>

namespace corvane::Focus {

namespace {
void collectControls(QWidget *widget, QList<QWidget *> &controls);

// The widgets of `layout` and its inner layouts, in the layout's order.
void layoutWidgets(QLayout *layout, QList<QWidget *> &widgets)
{
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem *item = layout->itemAt(i);
        if (QWidget *widget = item->widget())
            widgets.append(widget);
        else if (QLayout *inner = item->layout())
            layoutWidgets(inner, widgets);
    }
}

// The controls inside `parent`, its children in layout order first and then any placed by hand.
void collectChildren(QWidget *parent, QList<QWidget *> &controls)
{
    QList<QWidget *> children;
    if (QLayout *layout = parent->layout())
        layoutWidgets(layout, children);
    for (QObject *child : parent->children()) {
        auto *widget = qobject_cast<QWidget *>(child);
        if (widget && !children.contains(widget))
            children.append(widget);
    }
    for (QWidget *child : std::as_const(children))
        collectControls(child, controls);
}

void collectControls(QWidget *widget, QList<QWidget *> &controls)
{
    if (widget->isWindow())
        return;
    // A scroll area is a way to the controls in it, not a stop of its own that shows no focus:
    // Tab scrolls to each of them, and the keys that scroll still reach it from them.
    if (auto *area = qobject_cast<QScrollArea *>(widget); area && area->widget()) {
        const qsizetype before = controls.size();
        collectControls(area->widget(), controls);
        if (controls.size() > before)
            area->setFocusPolicy(Qt::NoFocus);
        return;
    }
    if (widget->focusPolicy() & Qt::TabFocus) {
        controls.append(widget);
        // A compound control (a spin box and its field) keeps its parts' own order.
        if (widget->focusProxy())
            return;
    }
    collectChildren(widget, controls);
}
} // namespace

void chainInLayoutOrder(QWidget *container)
{
    QList<QWidget *> controls;
    collectChildren(container, controls);
    for (qsizetype i = 1; i < controls.size(); ++i)
        QWidget::setTabOrder(controls[i - 1], controls[i]);
}

bool passToNeighbour(QWidget *leaving, QWidget *group, QWidget *fallback)
{
    const QWidget *focus = leaving->window()->focusWidget();
    if (!focus || (focus != leaving && !leaving->isAncestorOf(focus)))
        return false;
    QList<QWidget *> controls;
    if (group)
        collectChildren(group, controls);
    const auto inside = [leaving](const QWidget *control) {
        return control == leaving || leaving->isAncestorOf(control);
    };
    const auto usable = [&](const QWidget *control) {
        return control && !inside(control) && control->isEnabled() && control->isVisibleTo(control->window());
    };
    const auto first = std::find_if(controls.cbegin(), controls.cend(), inside);
    QWidget *to = nullptr;
    if (first != controls.cend()) {
        const auto after = std::find_if(first, controls.cend(), usable);
        if (after != controls.cend()) {
            to = *after;
        } else {
            const auto before = std::find_if(std::make_reverse_iterator(first), controls.crend(), usable);
            if (before != controls.crend())
                to = *before;
        }
    }
    if (!to && usable(fallback))
        to = fallback;
    if (!to)
        return false;
    to->setFocus(Qt::OtherFocusReason);
    return true;
}

namespace {
// The control a turned-off control passed its focus to, while the user has done nothing there: a
// key pressed or a click on it, or the focus moved from it inside the window, and the user keeps
// where they went. Another window taking the keyboard for a while (the browser) moves nothing here.
class FocusWaiting : public QObject {
public:
    FocusWaiting(QWidget *from, QWidget *to) : QObject(from), m_to(to) { to->installEventFilter(this); }

    QWidget *to() const { return m_to; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        const bool movedOn = type == QEvent::FocusOut
            && static_cast<QFocusEvent *>(event)->reason() != Qt::ActiveWindowFocusReason
            && static_cast<QFocusEvent *>(event)->reason() != Qt::PopupFocusReason;
        if (type == QEvent::KeyPress || type == QEvent::MouseButtonPress || movedOn) {
            watched->removeEventFilter(this);
            m_to = nullptr;
        }
        return false;
    }

private:
    QPointer<QWidget> m_to;
};
} // namespace

void setEnabledKeepingFocus(QWidget *control, bool enabled)
{
    static const char waitingFor[] = "focusWaiting";
    if (enabled == control->isEnabled())
        return;
    // Owned by the control, so it goes with it.
    const std::unique_ptr<FocusWaiting> waiting(
        static_cast<FocusWaiting *>(control->property(waitingFor).value<QObject *>()));
    control->setProperty(waitingFor, QVariant());
    if (!enabled) {
        const bool focused = control->window()->focusWidget() == control;
        if (focused)
            passToNeighbour(control, control->parentWidget());
        control->setEnabled(false);
        if (QWidget *passedTo = control->window()->focusWidget(); focused && passedTo)
            control->setProperty(waitingFor, QVariant::fromValue<QObject *>(new FocusWaiting(control, passedTo)));
        return;
    }
    control->setEnabled(true);
    if (waiting && waiting->to() && control->window()->focusWidget() == waiting->to())
        control->setFocus(Qt::OtherFocusReason);
}

void scrollIntoView(QWidget *widget)
{
    // The innermost area first, so an outer one then scrolls to where the inner one left it.
    for (QWidget *parent = widget->parentWidget(); parent && !parent->isWindow(); parent = parent->parentWidget()) {
        auto *area = qobject_cast<QScrollArea *>(parent);
        if (area && area->widget() && area->widget()->isAncestorOf(widget))
            area->ensureWidgetVisible(widget, 0, 12);
    }
}

bool shown(const QStyleOption &option)
{
    return (option.state & QStyle::State_HasFocus) && (option.state & QStyle::State_KeyboardFocusChange);
}

bool shown(const QWidget *widget)
{
    return widget && widget->hasFocus() && widget->window()->testAttribute(Qt::WA_KeyboardFocusChange);
}

void drawRing(QPainter &painter, const QRectF &rect, qreal radius)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Theme::ink.color(), ringWidth));
    const qreal half = ringWidth / 2;
    painter.drawPath(roundedRect(rect.adjusted(half, half, -half, -half), radius));
    painter.restore();
}

void drawCapsuleRing(QPainter &painter, const QRectF &rect, const QColor &colour, qreal inset)
{
    const qreal half = inset + ringWidth / 2;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.strokePath(capsule(rect.adjusted(half, half, -half, -half)), QPen(colour, ringWidth));
    painter.restore();
}

} // namespace corvane::Focus
