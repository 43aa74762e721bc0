#include "ui/theme/Focus.h"

#include "ui/theme/Shapes.h"
#include "ui/theme/Theme.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QFocusEvent>
#include <QHash>
#include <QKeyEvent>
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

#include <algorithm>
#include <utility>

namespace corvane::Focus {

namespace {
// Watches the whole application for the ways the keyboard moves without the user.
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

// Whether `widget` was taken out of the layout it stood in and hidden: it stands nowhere now.
bool takenOut(QWidget *widget)
{
    QWidget *parent = widget->parentWidget();
    if (!widget->isHidden() || !parent || !parent->layout())
        return false;
    QList<QWidget *> placed;
    layoutWidgets(parent->layout(), placed);
    return !placed.contains(widget);
}

// The window's controls, and where `from`, or the nearest widget round it that they pass, stands
// among them.
std::pair<QList<QPointer<QWidget>>, qsizetype> placeAmongControls(QWidget *from)
{
    QWidget *window = from->window();
    QList<QWidget *> controls;
    qsizetype at = 0;
    for (QWidget *up = from; up && up != window; up = up->parentWidget()) {
        if (takenOut(up))
            continue;
        Mark mark{up};
        controls.clear();
        collectChildren(window, controls, &mark);
        if (mark.at >= 0) {
            at = mark.at;
            break;
        }
    }
    return {{controls.cbegin(), controls.cend()}, at};
}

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

// Gives `widget` the focus, showing now what of it was only about to show: a hidden widget
// takes no focus.
void give(QWidget *widget, Qt::FocusReason reason = Qt::OtherFocusReason)
{
    QList<QWidget *> hidden;
    for (QWidget *up = widget; up && !up->isWindow(); up = up->parentWidget())
        if (up->isHidden())
            hidden.prepend(up);
    for (QWidget *each : std::as_const(hidden))
        each->show();
    widget->setFocus(reason);
}

// The room the ring of a quiet place leaves round its section, so it crosses none of its controls.
constexpr int quietOutset = 3;

// The quiet place of a section: laid over it (over a window's inside, over a section and the
// room round it), clear of the mouse, it draws nothing but the ring round the section while it
// holds the keyboard. Space, Return and typing stop here; Esc and the keys that scroll go on as
// from any control, and Tab goes on from where the keyboard was taken.
class QuietPlace : public QWidget {
public:
    QuietPlace(QWidget *section, qreal radius) : m_section(section), m_radius(radius)
    {
        setObjectName(QStringLiteral("quietPlace"));
        setFocusPolicy(Qt::NoFocus);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        section->installEventFilter(this);
        settle();
    }

    QWidget *section() const { return m_section; }
    // Whether it can take the keyboard: its section is on and shows, or will.
    bool open() const { return m_section && m_section->isEnabled() && wouldShow(m_section); }

    // Where the keyboard was taken from: at `at` among the window's `controls` then.
    void setPlace(QList<QPointer<QWidget>> controls, qsizetype at)
    {
        m_controls = std::move(controls);
        m_at = at;
    }
    // That place among the window's `controls` now: after the nearest control before it that is
    // still there, and past as many controls built since as went from between the two, which were
    // built in their stead.
    qsizetype placeAmong(const QList<QWidget *> &controls) const
    {
        qsizetype anchor = -1;
        qsizetype gone = 0;
        for (qsizetype i = std::min(m_at, m_controls.size()) - 1; i >= 0 && anchor < 0; --i) {
            anchor = m_controls.at(i) ? controls.indexOf(m_controls.at(i).data()) : -1;
            gone += anchor < 0 ? 1 : 0;
        }
        qsizetype place = anchor + 1;
        for (; place < controls.size() && gone > 0 && !m_controls.contains(controls.at(place)); ++place)
            --gone;
        return place;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Over the section wherever it goes, showing with it, and over what is added later (a
        // page, a row).
        const QEvent::Type type = event->type();
        if (watched == m_section && type == QEvent::ParentChange)
            settle();
        else if (watched == m_section && (type == QEvent::Resize || type == QEvent::Move))
            follow();
        else if (watched == m_section && (type == QEvent::Show || type == QEvent::Hide) && !m_section->isWindow())
            setVisible(!m_section->isHidden());
        else if (watched == parent() && type == QEvent::ChildAdded)
            raise();
        return false;
    }

    bool focusNextPrevChild(bool next) override { return tabFrom(this, next) || QWidget::focusNextPrevChild(next); }

    void keyPressEvent(QKeyEvent *event) override
    {
        // Held here, a dialog around would take Return for its default button.
        const int key = event->key();
        const bool typed = !event->text().isEmpty() && event->text().at(0).isPrint()
            && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
        event->setAccepted(typed || key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter
                           || key == Qt::Key_Backspace || key == Qt::Key_Delete);
    }

    // A scroll area brings the focus into view as it moves on (Qt moving it on from a control
    // turned off): the part of the section already in view is where the place is, so nothing
    // scrolls away from where the user acted.
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override
    {
        if (query != Qt::ImCursorRectangle)
            return QWidget::inputMethodQuery(query);
        const QRect shown = visibleRegion().boundingRect();
        return shown.isEmpty() ? QRect(0, 0, width(), std::min(height(), 1)) : QRect(shown.topLeft(), QSize(1, 1));
    }

    void focusInEvent(QFocusEvent *) override { update(); }
    void focusOutEvent(QFocusEvent *) override { update(); }

    void paintEvent(QPaintEvent *) override
    {
        if (!shown(this))
            return;
        QPainter painter(this);
        drawRing(painter, rect(), m_radius);
    }

private:
    // Beside its section, in the widget that holds it, or inside it when it is a window.
    void settle()
    {
        QWidget *holder = m_section->isWindow() ? m_section.data() : m_section->parentWidget();
        if (parentWidget() != holder) {
            if (parentWidget() && parentWidget() != m_section)
                parentWidget()->removeEventFilter(this);
            setParent(holder);
            if (holder != m_section)
                holder->installEventFilter(this);
        }
        follow();
        setVisible(m_section->isWindow() || !m_section->isHidden());
    }

    void follow()
    {
        if (m_section->isWindow()) {
            setGeometry(m_section->rect());
            return;
        }
        const QRect around = m_section->geometry().adjusted(-quietOutset, -quietOutset, quietOutset, quietOutset);
        setGeometry(around.intersected(parentWidget()->rect()));
    }

    QPointer<QWidget> m_section;
    qreal m_radius;
    QList<QPointer<QWidget>> m_controls;
    qsizetype m_at = 0;
};

constexpr char radiusName[] = "quietRadius";

// The quiet place of `section`, made when it is first needed: a window has one, and a widget once
// it was given one.
QuietPlace *ownPlace(QWidget *section)
{
    const QVariant radius = section->property(radiusName);
    if (!section->isWindow() && !radius.isValid())
        return nullptr;
    const QWidget *holder = section->isWindow() ? section : section->parentWidget();
    for (QObject *child : holder->children()) {
        if (auto *place = dynamic_cast<QuietPlace *>(child); place && place->section() == section)
            return place;
    }
    return new QuietPlace(section, radius.isValid() ? radius.toReal() : 6);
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

void addQuietPlace(QWidget *section, qreal radius)
{
    guardKeyboard();
    section->setProperty(radiusName, radius);
}

QWidget *quietPlace(QWidget *section)
{
    guardKeyboard();
    return ownPlace(section);
}

namespace {
// rest(), with the reason the control that loses the keyboard is told: as its window is left, a
// field keeps its edit for when the window comes back.
// Whether the user's last press was a key's: the quiet place then shows its ring, as a control
// reached with Tab does.
bool byKeyboard = false;

void restFor(QWidget *from, Qt::FocusReason reason)
{
    QWidget *window = from->window();
    QuietPlace *place = nullptr;
    for (QWidget *up = from; up && !place; up = up->isWindow() ? nullptr : up->parentWidget()) {
        QuietPlace *own = ownPlace(up);
        if (own && own->open())
            place = own;
    }
    if (!place)
        place = ownPlace(window);
    if (from == window) {
        place->setPlace({}, 0);
    } else {
        auto [controls, at] = placeAmongControls(from);
        place->setPlace(std::move(controls), at);
    }
    place->raise();
    window->setAttribute(Qt::WA_KeyboardFocusChange, byKeyboard);
    give(place, reason);
}
} // namespace

void rest(QWidget *from)
{
    guardKeyboard();
    restFor(from, Qt::OtherFocusReason);
}

namespace {
constexpr char keyName[] = "focusKey";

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
    return QString::fromLatin1(control->metaObject()->className()) + u'\n' + control->objectName() + u'\n' + label;
}
} // namespace

void setKey(QWidget *control, const QString &key)
{
    control->setProperty(keyName, key);
}

void keepThrough(QWidget *region, const std::function<void()> &change, Kept kept)
{
    guardKeyboard();
    QWidget *window = region->window();
    QWidget *focus = window->focusWidget();
    if (!focus || (focus != region && !region->isAncestorOf(focus))) {
        change();
        return;
    }
    // The control that has the focus, or holds the part that has it (a spin box's field).
    QWidget *held = focus;
    while (held != region && held->parentWidget() && held->parentWidget()->focusProxy() == held)
        held = held->parentWidget();
    const QPointer<QWidget> had(held);
    const QString key = keyOf(held);
    rest(held);
    const QPointer<QWidget> place = window->focusWidget();
    change();
    // Gone with the change, or the change put the focus somewhere of its own.
    if (!place || place->window()->focusWidget() != place)
        return;
    if (had && had->window() == window && usable(had)) {
        give(had);
        return;
    }
    if (kept != Kept::alike || key.isEmpty())
        return;
    QList<QWidget *> controls;
    const auto *quiet = dynamic_cast<const QuietPlace *>(place.data());
    collectChildren(quiet && quiet->section() ? quiet->section() : window, controls);
    QWidget *same = nullptr;
    for (QWidget *control : std::as_const(controls)) {
        if (!usable(control) || keyOf(control) != key)
            continue;
        // Two alike are two controls, neither of them the one the user was on.
        if (same)
            return;
        same = control;
    }
    if (same)
        give(same);
}

namespace {
constexpr char pressName[] = "focusPress";

// A window opened over another: a sheet, a dialog.
bool over(const QWidget *widget)
{
    if (!widget->isWindow() || !widget->parentWidget())
        return false;
    const Qt::WindowType type = widget->windowType();
    return type == Qt::Dialog || type == Qt::Sheet || type == Qt::Window;
}

class KeyboardGuard : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!watched->isWidgetType())
            return false;
        auto *widget = static_cast<QWidget *>(watched);
        switch (event->type()) {
        case QEvent::Show:
            // Where the user was in the window under it, as it opens; a window shown again after
            // it was minimised opens nothing.
            if (!event->spontaneous() && over(widget))
                m_userWas.insert(widget, widget->parentWidget()->window()->focusWidget());
            break;
        case QEvent::Hide:
            if (!event->spontaneous() && over(widget))
                giveBack(widget);
            break;
        case QEvent::WindowActivate:
            if (widget->isWindow())
                comeBack(widget);
            break;
        case QEvent::FocusOut:
            wentOut(widget, static_cast<QFocusEvent *>(event)->reason());
            break;
        case QEvent::FocusIn:
            return cameIn(widget, static_cast<QFocusEvent *>(event)->reason());
        case QEvent::KeyPress:
        case QEvent::MouseButtonPress:
            byKeyboard = event->type() == QEvent::KeyPress;
            break;
        default:
            break;
        }
        return false;
    }

private:
    // A sheet or window over `under` closed: the keyboard goes back to where the user was.
    void giveBack(QWidget *sheet)
    {
        const QPointer<QWidget> was = m_userWas.take(sheet);
        QWidget *under = sheet->parentWidget()->window();
        if (!was || was->window() != under)
            return;
        if (usable(was) && !acts(was)) {
            // Shown as a control reached from the keyboard when the sheet was closed from it.
            under->setAttribute(Qt::WA_KeyboardFocusChange, byKeyboard);
            give(was);
        } else {
            rest(was);
        }
    }

    // A window getting the keyboard back gives it to the control the user left there, as Qt does
    // next; unless that control went away meanwhile (Qt then moved the keyboard on, or would move it
    // on to the first control of its chain). A window that opens with no control chosen gives it
    // to its first control, unless that one acts.
    void comeBack(QWidget *window)
    {
        QWidget *focus = window->focusWidget();
        const QPointer<QWidget> had = m_had.value(window);
        const bool hadHere = had && had->window() == window;
        // The control that has the keyboard in the window left is told it leaves with its window.
        constexpr Qt::FocusReason reason = Qt::ActiveWindowFocusReason;
        if (focus && focus != window && !usable(focus)) {
            restFor(focus, reason);
        } else if (hadHere && had != focus && !usable(had)) {
            restFor(had, reason);
        } else if (!focus || focus == window) {
            QList<QWidget *> controls;
            collectChildren(window, controls);
            const auto first = std::find_if(controls.cbegin(), controls.cend(), usable);
            if (first != controls.cend() && !acts(*first))
                give(*first, reason);
            else
                restFor(window, reason);
        }
    }

    void wentOut(QWidget *widget, Qt::FocusReason reason)
    {
        m_wentAway = nullptr;
        // A window that hides, or goes, takes no keys: it is told again as it comes back.
        if (widget->isWindow() || reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason
            || (widget->isEnabled() && widget->isVisible()) || !widget->window()->isVisible())
            return;
        // Qt lets the keyboard of a control turned off or hidden go, or moves it on as if by Tab.
        if (!QApplication::focusWidget())
            rest(widget);
        else
            m_wentAway = widget;
    }

    bool cameIn(QWidget *widget, Qt::FocusReason reason)
    {
        QWidget *window = widget->window();
        if (!m_had.contains(window))
            connect(window, &QObject::destroyed, this, [this, window] { m_had.remove(window); });
        m_had.insert(window, widget);
        const QPointer<QWidget> from = std::exchange(m_wentAway, nullptr);
        if (!from || (reason != Qt::TabFocusReason && reason != Qt::BacktabFocusReason))
            return false;
        rest(from);
        // The control never learns it had the focus: a button would have made itself its dialog's
        // default on the way, and Return would press it.
        return true;
    }

    QHash<const QWidget *, QPointer<QWidget>> m_userWas;
    QHash<const QWidget *, QPointer<QWidget>> m_had;
    QPointer<QWidget> m_wentAway;
};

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
    if (qobject_cast<const QAbstractButton *>(control))
        return true;
    // A field's Return that it leaves goes to the default button of its dialog.
    if (!control->testAttribute(Qt::WA_InputMethodEnabled) || !qobject_cast<const QDialog *>(control->window()))
        return false;
    const QList<QPushButton *> buttons = control->window()->findChildren<QPushButton *>();
    return std::any_of(buttons.cbegin(), buttons.cend(), [](const QPushButton *b) { return b->isDefault(); });
}

bool tabFrom(QWidget *holder, bool forward)
{
    if (holder->focusPolicy() & Qt::TabFocus)
        return false;
    QWidget *window = holder->window();
    QList<QWidget *> controls;
    qsizetype at = -1;
    if (const auto *place = dynamic_cast<const QuietPlace *>(holder)) {
        collectChildren(window, controls);
        at = place->placeAmong(controls);
    } else {
        Mark mark{holder};
        collectChildren(window, controls, &mark);
        at = holder == window ? 0 : mark.at;
    }
    const qsizetype count = controls.size();
    if (at < 0 || count == 0)
        return false;
    at = std::min(at, count);
    for (qsizetype step = 0; step < count; ++step) {
        const qsizetype i = forward ? (at + step) % count : ((at - 1 - step) % count + count) % count;
        QWidget *control = controls.at(i);
        if (usable(control)) {
            give(control, forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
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
