#include "ui/theme/Focus.h"

#include "ui/theme/Shapes.h"
#include "ui/theme/Theme.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QLayout>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QStyleOption>
#include <QToolButton>
#include <QVariant>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <iterator>
#include <memory>
#include <utility>

namespace corvane::Focus {

namespace {
// Watches the whole application for the ways Qt gives the keyboard to a control by itself.
void guardKeyboard();

// A widget's place among the controls collected: the count of those before it.
struct Mark {
    const QWidget *widget = nullptr;
    qsizetype at = -1;
};

void collectControls(QWidget *widget, QList<QWidget *> &controls, Mark *mark = nullptr);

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
void collectChildren(QWidget *parent, QList<QWidget *> &controls, Mark *mark = nullptr)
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
        collectControls(child, controls, mark);
}

void collectControls(QWidget *widget, QList<QWidget *> &controls, Mark *mark)
{
    if (widget->isWindow())
        return;
    if (mark && widget == mark->widget)
        mark->at = controls.size();
    // A scroll area is a way to the controls in it, not a stop of its own that shows no focus:
    // Tab scrolls to each of them, and the keys that scroll still reach it from them.
    if (auto *area = qobject_cast<QScrollArea *>(widget); area && area->widget()) {
        const qsizetype before = controls.size();
        collectControls(area->widget(), controls, mark);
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
    collectChildren(widget, controls, mark);
}
} // namespace

void chainInLayoutOrder(QWidget *container)
{
    guardKeyboard();
    QList<QWidget *> controls;
    collectChildren(container, controls);
    for (qsizetype i = 1; i < controls.size(); ++i)
        QWidget::setTabOrder(controls[i - 1], controls[i]);
}

namespace {
constexpr char keyName[] = "focusKey";

// Whether `widget` shows, or will once its window does, and once the rows just added to a shown
// parent show on the next turn of the event loop: nothing up to its window was hidden on purpose.
bool wouldShow(const QWidget *widget)
{
    for (const QWidget *up = widget; up; up = up->parentWidget()) {
        if (up->isHidden() && up->testAttribute(Qt::WA_WState_ExplicitShowHide))
            return false;
        if (up->isWindow())
            break;
    }
    return true;
}

bool usable(const QWidget *control)
{
    return control && control->isEnabled() && wouldShow(control);
}

// A control a hand-over may give the keyboard to: one that can take it and whose press changes
// nothing.
bool candidate(const QWidget *control)
{
    return usable(control) && !acts(control);
}

// Gives `control` the focus, showing now what of it was only about to show: a hidden widget
// takes no focus.
void give(QWidget *control)
{
    QList<QWidget *> hidden;
    for (QWidget *up = control; up && !up->isWindow(); up = up->parentWidget())
        if (up->isHidden())
            hidden.prepend(up);
    for (QWidget *widget : std::as_const(hidden))
        widget->show();
    control->setFocus(Qt::OtherFocusReason);
}

// The controls of `group` round `leaving`, nearest first: those after it in the innermost band
// round it, then those before it there (the closest first), then the same one band further out,
// and so on out to `group`. None when `leaving` is not inside `group`.
QList<QWidget *> neighbours(QWidget *leaving, QWidget *group)
{
    QList<QWidget *> found;
    if (!group || !group->isAncestorOf(leaving))
        return found;
    QWidget *inner = leaving;
    for (QWidget *band = leaving->parentWidget(); band; inner = band, band = band->parentWidget()) {
        QList<QWidget *> children;
        if (QLayout *layout = band->layout())
            layoutWidgets(layout, children);
        for (QObject *child : band->children()) {
            auto *widget = qobject_cast<QWidget *>(child);
            if (widget && !children.contains(widget))
                children.append(widget);
        }
        QList<QWidget *> before;
        QList<QWidget *> after;
        bool passed = false;
        for (QWidget *child : std::as_const(children)) {
            if (child == inner)
                passed = true;
            else
                collectControls(child, passed ? after : before);
        }
        found.append(after);
        std::reverse(before.begin(), before.end());
        found.append(before);
        if (band == group)
            break;
    }
    return found;
}

// What a control is known by when it is built anew: its name and its label, or the key set.
QString keyOf(const QWidget *control)
{
    QString label;
    if (const QVariant key = control->property(keyName); key.isValid()) {
        label = key.toString();
    } else {
        label = control->accessibleName();
        if (const auto *button = qobject_cast<const QAbstractButton *>(control))
            label += u'\n' + button->text();
    }
    if (control->objectName().isEmpty() && label.trimmed().isEmpty())
        return {};
    return control->objectName() + u'\n' + label;
}

// A control as it was before a change: itself while it lasts, else what it was known by.
struct Known {
    explicit Known(QWidget *widget) : control(widget), key(keyOf(widget)) {}
    QPointer<QWidget> control;
    QString key;
};

QWidget *withKey(const QString &key, const QList<QWidget *> &controls)
{
    if (key.isEmpty())
        return nullptr;
    const auto found = std::find_if(controls.cbegin(), controls.cend(),
                                    [&key](const QWidget *c) { return candidate(c) && keyOf(c) == key; });
    return found != controls.cend() ? *found : nullptr;
}

// The controls named `name` among `controls`, in order.
QList<QWidget *> namesakes(const QString &name, const QList<QWidget *> &controls)
{
    QList<QWidget *> found;
    if (!name.isEmpty())
        std::copy_if(controls.cbegin(), controls.cend(), std::back_inserter(found),
                     [&name](const QWidget *c) { return c->objectName() == name; });
    return found;
}
} // namespace

bool passToNeighbour(QWidget *leaving, QWidget *group, QWidget *fallback)
{
    guardKeyboard();
    const QWidget *focus = leaving->window()->focusWidget();
    if (!focus || (focus != leaving && !leaving->isAncestorOf(focus)))
        return false;
    const QList<QWidget *> around = neighbours(leaving, group);
    const auto nearest = std::find_if(around.cbegin(), around.cend(), candidate);
    QWidget *to = nearest != around.cend() ? *nearest : nullptr;
    if (!to && candidate(fallback) && fallback != leaving && !leaving->isAncestorOf(fallback))
        to = fallback;
    if (!to)
        return false;
    give(to);
    return true;
}

namespace {
constexpr char freshName[] = "focusFresh";

// Keeps the keyboard off a control that acts when Qt, not the user, gives it the focus: a window
// that opens holds it itself; a window given it back because a sheet or window over it closed, or Qt
// moving it on from a control that went away, sends it to the control's nearest neighbour. A window
// the user brings back, from another program or another of the app's windows, gives it back to the
// control the user left.
class KeyboardGuard : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if (watched->isWindowType()) {
            noteWindow(static_cast<QWindow *>(watched), type);
            return false;
        }
        if (!watched->isWidgetType())
            return false;
        auto *widget = static_cast<QWidget *>(watched);
        if (type == QEvent::Show && widget->isWindow()) {
            widget->setProperty(freshName, true);
            return false;
        }
        if (type != QEvent::FocusIn && type != QEvent::FocusOut)
            return false;
        if (type == QEvent::FocusOut) {
            m_left = widget;
            m_leftAny = true;
            return false;
        }
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        // Qt hands the focus of a control that hides or turns off to the next one as if by Tab.
        const bool wentAway = (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason) && m_leftAny
            && (!m_left || !m_left->isEnabled() || !m_left->isVisible());
        m_left = nullptr;
        m_leftAny = false;
        // Told once, to the control the window gives the keyboard to as it comes back.
        const bool closed = reason == Qt::ActiveWindowFocusReason && std::exchange(m_windowClosed, false);
        QWidget *window = widget->window();
        const bool opened = window->property(freshName).toBool();
        if (opened)
            window->setProperty(freshName, QVariant());
        if (!acts(widget) || widget == window)
            return false;
        if (reason == Qt::ActiveWindowFocusReason && opened) {
            window->setFocus(Qt::OtherFocusReason);
            return true;
        }
        if (!wentAway && !closed)
            return false;
        const QList<QWidget *> around = neighbours(widget, window);
        const auto nearest = std::find_if(around.cbegin(), around.cend(), candidate);
        if (nearest != around.cend())
            give(*nearest);
        else
            window->setFocus(Qt::OtherFocusReason);
        // The control never learns it had the focus: a button would have made itself its dialog's
        // default on the way, and Return would press it.
        return true;
    }

private:
    // Follows which window has the keyboard, so that a window getting it back knows whether the one
    // that had it closed (a sheet, a window over it) or is still there: the user went to it, or to
    // another program, and came back.
    void noteWindow(QWindow *window, QEvent::Type type)
    {
        if (type != QEvent::FocusIn)
            return;
        m_windowClosed = m_hadWindow && m_window != window && (!m_window || !m_window->isVisible());
        m_window = window;
        m_hadWindow = true;
    }

    QPointer<QWidget> m_left;
    bool m_leftAny = false;
    QPointer<QWindow> m_window;
    bool m_hadWindow = false;
    bool m_windowClosed = false;
};

constexpr char pressName[] = "focusPress";

void guardKeyboard()
{
    // Made once, with the first screen that hands the keyboard on or says what a control does.
    static QPointer<KeyboardGuard> guard;
    if (!guard && QCoreApplication::instance()) {
        guard = new KeyboardGuard(QCoreApplication::instance());
        QCoreApplication::instance()->installEventFilter(guard);
    }
}
} // namespace

void setPress(QWidget *control, Press press)
{
    guardKeyboard();
    control->setProperty(pressName, int(press));
}

bool acts(const QWidget *control)
{
    if (!control)
        return false;
    if (const QVariant said = control->property(pressName); said.isValid())
        return said.toInt() == int(Press::acts);
    // A button that opens a menu only shows it: what is in the menu is the user's to choose.
    if (const auto *push = qobject_cast<const QPushButton *>(control); push && push->menu())
        return false;
    if (const auto *tool = qobject_cast<const QToolButton *>(control); tool && tool->menu())
        return false;
    return qobject_cast<const QAbstractButton *>(control) != nullptr;
}

void handTo(QWidget *control, QWidget *group)
{
    guardKeyboard();
    QWidget *to = nullptr;
    if (candidate(control)) {
        to = control;
    } else if (control && group->isAncestorOf(control)) {
        const QList<QWidget *> around = neighbours(control, group);
        const auto nearest = std::find_if(around.cbegin(), around.cend(), candidate);
        to = nearest != around.cend() ? *nearest : nullptr;
    } else {
        QList<QWidget *> controls;
        collectChildren(group, controls);
        const auto first = std::find_if(controls.cbegin(), controls.cend(), candidate);
        to = first != controls.cend() ? *first : nullptr;
    }
    if (to)
        give(to);
    else
        group->setFocus(Qt::OtherFocusReason);
}

void setKey(QWidget *control, const QString &key)
{
    control->setProperty(keyName, key);
}

void keepThrough(QWidget *region, const std::function<void()> &change, QWidget *group,
                 const std::function<QWidget *()> &preferred, QWidget *fallback)
{
    guardKeyboard();
    QWidget *focus = region->window()->focusWidget();
    if (!focus || (focus != region && !region->isAncestorOf(focus))) {
        change();
        return;
    }
    if (!group)
        group = region;
    QList<QWidget *> controls;
    collectChildren(group, controls);
    // The control that has the focus, or holds the part that has it (a spin box's field).
    const auto holding = std::find_if(controls.cbegin(), controls.cend(), [focus](const QWidget *c) {
        return c == focus || c->isAncestorOf(focus);
    });
    QWidget *focused = holding != controls.cend() ? *holding : focus;
    const qsizetype place = holding != controls.cend() ? holding - controls.cbegin() : -1;
    const Known had(focused);
    // A control alone with its name and label is the same control to the user when it is built anew.
    const bool alone = !had.key.isEmpty()
        && std::count_if(controls.cbegin(), controls.cend(), [&had](const QWidget *c) { return keyOf(c) == had.key; }) == 1;
    const QString name = focused->objectName();
    const qsizetype rank = namesakes(name, controls).indexOf(focused);
    QList<Known> around;
    for (QWidget *neighbour : neighbours(focused, group))
        around.append(Known(neighbour));

    const QPointer<QWidget> holder(group);
    group->setFocus(Qt::OtherFocusReason);
    change();
    // Gone with the change, or the change put the focus somewhere of its own.
    if (!holder || holder->window()->focusWidget() != holder)
        return;

    controls.clear();
    collectChildren(group, controls);
    const auto inside = [group](const QWidget *c) { return c && group->isAncestorOf(c) && candidate(c); };
    // The control that had it keeps it even when it acts: that is no hand-over.
    QWidget *to = had.control && group->isAncestorOf(had.control) && usable(had.control) ? had.control.data() : nullptr;
    if (!to && preferred) {
        QWidget *wanted = preferred();
        to = candidate(wanted) ? wanted : nullptr;
    }
    if (!to)
        to = withKey(had.key, controls);
    if (!to && alone) {
        // The one built in its stead, whatever it does: the user left the keyboard there.
        QList<QWidget *> same;
        std::copy_if(controls.cbegin(), controls.cend(), std::back_inserter(same),
                     [&had](const QWidget *c) { return usable(c) && keyOf(c) == had.key; });
        to = same.size() == 1 ? same.first() : nullptr;
    }
    if (!to && rank >= 0) {
        const QList<QWidget *> named = namesakes(name, controls);
        to = rank < named.size() && candidate(named.at(rank)) ? named.at(rank) : nullptr;
    }
    for (const Known &neighbour : std::as_const(around)) {
        if (to)
            break;
        to = inside(neighbour.control) ? neighbour.control.data() : withKey(neighbour.key, controls);
    }
    if (!to && candidate(fallback))
        to = fallback;
    if (!to && place >= 0 && !controls.isEmpty()) {
        // The control now at its place, else the nearest one before.
        const qsizetype from = std::min(place, controls.size() - 1);
        for (qsizetype i = from; i < controls.size() && !to; ++i)
            to = candidate(controls.at(i)) ? controls.at(i) : nullptr;
        for (qsizetype i = from - 1; i >= 0 && !to; --i)
            to = candidate(controls.at(i)) ? controls.at(i) : nullptr;
    }
    if (to)
        give(to);
}

namespace {
// The control a turned-off control passed its focus to, while the user has done nothing there: a
// key pressed on it (the parent holding the focus in wait takes no key) or a click on it, or the
// focus moved from it inside the window, and the user keeps where they went. Another window taking
// the keyboard for a while (the browser) moves nothing here.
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
        const bool acted = type == QEvent::KeyPress && m_to && (m_to->focusPolicy() & Qt::TabFocus);
        if (acted || type == QEvent::MouseButtonPress || movedOn) {
            watched->removeEventFilter(this);
            m_to = nullptr;
        }
        return false;
    }

private:
    QPointer<QWidget> m_to;
};
} // namespace

void setEnabledKeepingFocus(QWidget *control, bool enabled, QWidget *holder)
{
    static const char waitingFor[] = "focusWaiting";
    guardKeyboard();
    if (enabled == control->isEnabled())
        return;
    // Owned by the control, so it goes with it.
    const std::unique_ptr<FocusWaiting> waiting(
        static_cast<FocusWaiting *>(control->property(waitingFor).value<QObject *>()));
    control->setProperty(waitingFor, QVariant());
    if (!enabled) {
        const bool focused = control->window()->focusWidget() == control;
        QWidget *parent = control->parentWidget();
        // With no neighbour to take it, the parent holds it: left to Qt, it would run on along the
        // window's chain into the next section, where the next key would type or toggle.
        if (focused && holder)
            give(holder);
        else if (focused && !passToNeighbour(control, parent) && parent)
            parent->setFocus(Qt::OtherFocusReason);
        control->setEnabled(false);
        if (QWidget *passedTo = control->window()->focusWidget(); focused && passedTo)
            control->setProperty(waitingFor, QVariant::fromValue<QObject *>(new FocusWaiting(control, passedTo)));
        return;
    }
    control->setEnabled(true);
    if (waiting && waiting->to() && control->window()->focusWidget() == waiting->to() && !acts(control))
        control->setFocus(Qt::OtherFocusReason);
}

bool tabFrom(QWidget *holder, bool forward)
{
    if (holder->focusPolicy() & Qt::TabFocus)
        return false;
    QWidget *window = holder->window();
    Mark mark{holder};
    QList<QWidget *> controls;
    collectChildren(window, controls, &mark);
    if (holder == window)
        mark.at = 0;
    const qsizetype count = controls.size();
    if (mark.at < 0 || count == 0)
        return false;
    for (qsizetype step = 0; step < count; ++step) {
        const qsizetype at = forward ? (mark.at + step) % count : ((mark.at - 1 - step) % count + count) % count;
        QWidget *control = controls.at(at);
        if (control->isEnabled() && control->isVisibleTo(window)) {
            control->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    }
    return false;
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
