#include "ui/theme/FocusRingStyle.h"

#include "ui/theme/ButtonStyle.h"
#include "ui/theme/Focus.h"
#include "ui/theme/Shapes.h"
#include "ui/theme/TextBlock.h"
#include "ui/theme/Theme.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QStyleOption>

namespace corvane {

namespace {
// Whether `event` goes to the control that has its window's focus, not to a parent it was passed
// on to.
bool toFocusedControl(QObject *watched, QWidget *&widget)
{
    widget = qobject_cast<QWidget *>(watched);
    return widget && widget->window()->focusWidget() == widget;
}

bool isReturn(const QKeyEvent &key)
{
    return (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter)
        && (key.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

bool isTab(const QKeyEvent &key)
{
    return (key.key() == Qt::Key_Tab || key.key() == Qt::Key_Backtab)
        && (key.modifiers() & ~Qt::ShiftModifier) == Qt::NoModifier;
}

// A field that takes typing: a line edit, a text box or a spin box that can be edited.
bool takesTyping(const QWidget *widget)
{
    return widget && widget->testAttribute(Qt::WA_InputMethodEnabled);
}

// Whether `key` changes the text of a field it reaches.
bool edits(const QKeyEvent &key)
{
    if (key.key() == Qt::Key_Backspace || key.key() == Qt::Key_Delete || key.matches(QKeySequence::Paste)
        || key.matches(QKeySequence::Cut) || key.matches(QKeySequence::Undo) || key.matches(QKeySequence::Redo))
        return true;
    const QString text = key.text();
    return !text.isEmpty() && text.at(0).isPrint() && !(key.modifiers() & (Qt::ControlModifier | Qt::MetaModifier));
}

// A control whose value the wheel steps: a picker, a stepper or a slider. A scroll bar is none:
// scrolling is what it is for.
bool wheelSteps(const QObject *object)
{
    return qobject_cast<const QComboBox *>(object) || qobject_cast<const QAbstractSpinBox *>(object)
        || (qobject_cast<const QAbstractSlider *>(object) && !qobject_cast<const QScrollBar *>(object));
}

// Whether `control`, or the field inside it that stands in for it, has its window's focus.
bool holdsFocus(const QWidget *control)
{
    const QWidget *focus = control->window()->focusWidget();
    return focus && (focus == control || control->isAncestorOf(focus));
}

// A press on `widget` that lands on no control (no field, button, scroll bar or other control up
// to its window takes a click) leaves the keyboard with no field: a field keeping it would take
// what is typed next, though it may be scrolled far out of sight. The widget pressed holds it
// instead, which takes no key and goes on with Tab from its own place.
void releaseFieldOnEmptyPress(QWidget *widget)
{
    QWidget *window = widget->window();
    if (window->windowType() == Qt::Popup || !takesTyping(window->focusWidget()))
        return;
    for (const QWidget *up = widget; up; up = up->isWindow() ? nullptr : up->parentWidget()) {
        if ((up->focusPolicy() & Qt::ClickFocus) || qobject_cast<const QAbstractButton *>(up)
            || qobject_cast<const QAbstractSlider *>(up) || up == window->focusWidget())
            return;
    }
    // A widget with a focus proxy would hand it on to the proxy, a field perhaps.
    QWidget *holder = widget;
    while (holder->focusProxy() && !holder->isWindow())
        holder = holder->parentWidget();
    if (!holder->focusProxy())
        holder->setFocus(Qt::MouseFocusReason);
}
} // namespace

void FocusRingStyle::polish(QApplication *application)
{
    QProxyStyle::polish(application);
    application->installEventFilter(this);
}

void FocusRingStyle::polish(QWidget *widget)
{
    QProxyStyle::polish(widget);
    // A wheel that focused a control as the form scrolled it under the pointer would let the next
    // notch change it.
    if (wheelSteps(widget) && (widget->focusPolicy() & Qt::WheelFocus) == Qt::WheelFocus)
        widget->setFocusPolicy(Qt::StrongFocus);
}

void FocusRingStyle::unpolish(QApplication *application)
{
    application->removeEventFilter(this);
    QProxyStyle::unpolish(application);
}

bool FocusRingStyle::eventFilter(QObject *watched, QEvent *event)
{
    QWidget *widget = nullptr;
    if (event->type() == QEvent::KeyPress && toFocusedControl(watched, widget)) {
        const auto &key = *static_cast<QKeyEvent *>(event);
        // Outside a dialog a push button takes only Space, and Qt's other buttons never take Return.
        auto *button = qobject_cast<QAbstractButton *>(widget);
        if (button && button->isEnabled() && isReturn(key)) {
            button->click();
            return true;
        }
        // Rows built since the window opened are chained where they show before Tab moves on.
        if (isTab(key))
            Focus::chainInLayoutOrder(widget->window());
        // A row or section holding the focus for a control that waits goes on from its own place.
        if (isTab(key) && Focus::tabFrom(widget, key.key() == Qt::Key_Tab && !(key.modifiers() & Qt::ShiftModifier)))
            return true;
        // A field scrolled out of sight since it took the keyboard comes back into view as it is
        // typed into, so what it takes shows.
        if (takesTyping(widget) && edits(key))
            Focus::scrollIntoView(widget);
    } else if (event->type() == QEvent::MouseButtonPress && (widget = qobject_cast<QWidget *>(watched))) {
        releaseFieldOnEmptyPress(widget);
    } else if (event->type() == QEvent::Wheel && wheelSteps(watched) && !holdsFocus(static_cast<QWidget *>(watched))) {
        // Scrolling a form slides its controls under the pointer: one the user has not clicked or
        // tabbed into stays as it is, and the wheel goes on to the area around it, as if the
        // control were not there.
        event->ignore();
        return true;
    } else if (event->type() == QEvent::FocusIn && toFocusedControl(watched, widget)) {
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        // A place that holds the keyboard for a whole section is no control to bring into view.
        if ((widget->focusPolicy() & Qt::TabFocus) && reason != Qt::MouseFocusReason
            && reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            // Once the layouts pending have placed it: a row focused as it is built has no place yet.
            QMetaObject::invokeMethod(
                this,
                [control = QPointer<QWidget>(widget)] {
                    if (!control || control->window()->focusWidget() != control)
                        return;
                    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
                    Focus::scrollIntoView(control);
                },
                Qt::QueuedConnection);
        }
    }
    return QProxyStyle::eventFilter(watched, event);
}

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
        // On the button's face it stands out in either appearance, where the desktop's
        // half-tone ring barely showed.
        Focus::drawRing(*painter, option->rect, 4);
}

void FocusRingStyle::drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                                 const QWidget *widget) const
{
    QProxyStyle::drawControl(element, option, painter, widget);
    // A flat button draws no face, and the desktop style marks focus on the face alone: the
    // theme's ring marks its edge instead.
    const auto *button = qstyleoption_cast<const QStyleOptionButton *>(option);
    if (element == CE_PushButtonBevel && button && (button->features & QStyleOptionButton::Flat)
        && !(button->state & (State_Sunken | State_On)) && Focus::shown(*option))
        Focus::drawRing(*painter, option->rect, 4);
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
