#pragma once

#include <QColor>
#include <QRectF>

#include <QObject>

#include <functional>
#include <utility>

class QPainter;
class QString;
class QStyleOption;
class QWidget;

namespace corvane::Focus {

// Whether a control draws keyboard focus: it has focus and its window was last moved through from
// the keyboard, so a control focused by a click alone draws no ring.
bool shown(const QStyleOption &option);
bool shown(const QWidget *widget);

inline constexpr qreal ringWidth = 2;
// The room a link leaves round its label, where its ring goes.
inline constexpr int linkPadding = 3;

// Chains the controls inside `container` for Tab in the order its layouts hold them (top to bottom,
// a row's controls in turn), the first staying where it is. Qt chains a control after everything
// built before it, so a row built after the screen opened would otherwise come last.
void chainInLayoutOrder(QWidget *container);

// Hands the keyboard focus that `leaving` or a control inside it holds to the nearest control of
// `group` outside it, shown and on: the nearest after it in the innermost band round it (its own
// row first, then the row's section, and so on out to `group`), else the nearest before it in that
// band; to `fallback` when `group` holds none. Called before `leaving` hides or is turned off, so
// the focus stays in the band the user acted in rather than running along the window's chain into
// whatever comes next. Gives whether the focus moved.
bool passToNeighbour(QWidget *leaving, QWidget *group, QWidget *fallback = nullptr);

// Runs `change`, which may hide, turn off, remove or build anew controls inside `region`. When
// `region` or a control inside it held the keyboard focus, `group` (the band whose controls count
// as neighbours, `region` itself when none; it outlives the change and stays shown) holds it
// meanwhile, so it runs nowhere along the window's chain, and then gives it, of the controls shown
// and on and, but for the first and the one built in its stead alone, that only show:
//  - to the control that had it, when it is still there;
//  - else to what `preferred` gives: the control the screen means to take it;
//  - else to the control built in its stead (the same name and label, or the same name in the same
//    place among its namesakes), else to one of its old neighbours in the group, nearest first as
//    passToNeighbour() goes, or the one built in that neighbour's stead;
//  - else to `fallback`, else to the control now at its place in the group;
// and the group keeps it when there is none. A control whose label changes as it is built anew (a
// row of figures) names itself with setKey(). The focus held elsewhere is left alone, so a change
// that arrives later never moves a focus the user has moved away.
void keepThrough(QWidget *region, const std::function<void()> &change, QWidget *group = nullptr,
                 const std::function<QWidget *()> &preferred = {}, QWidget *fallback = nullptr);

// What keepThrough() knows `control` by when it is built anew, in place of its label.
void setKey(QWidget *control, const QString &key);

// What pressing a control does, said where its action is connected.
enum class Press {
    // Shows, opens or moves to something and changes nothing: a page, a sheet, a menu, a tab, a
    // row's details, a link, a selection.
    shows,
    // Starts or sends something (a check, suggestions, research, a report, a sign-in), signs out,
    // removes, deletes, stores a secret, switches a setting, stops or leaves.
    acts,
};

// Says what pressing `control` does. A button or switch that was never said to only show counts as
// one that acts, so a control added later is safe without a list to remember.
void setPress(QWidget *control, Press press);

// Connects `control`'s `signal` (its press, its toggle) as QObject::connect() does and says, in the
// same breath, what that press does.
template <typename Control, typename Signal, typename... Rest>
QMetaObject::Connection onPress(Control *control, Press press, Signal signal, Rest &&...rest)
{
    setPress(control, press);
    return QObject::connect(control, signal, std::forward<Rest>(rest)...);
}

// Whether pressing `control` acts: a control said to act, or a button or switch not said to only
// show (one that opens a menu only shows). The keyboard reaches such a control only by the user's
// own Tab, click or shortcut. No hand-over here gives it the focus (the focus goes on to its
// neighbour instead); a window that opens holds the focus itself rather than give it to one; and
// when Qt gives it the focus back because what held the keyboard went away (a sheet or window over
// it closed, a control hid or turned off), the focus goes to its nearest neighbour: a key pressed
// twice never acts. A window the user brings back gives the keyboard back to the control the user
// left, whatever that control does.
bool acts(const QWidget *control);

// Gives the keyboard to `control`, the control a screen means to take it (a page that opens, a
// window that comes back); when `control` acts or can't take it, to its nearest neighbour inside
// `group` that can, as passToNeighbour() goes; `group` holds it when none can, so a key pressed
// meanwhile acts on nothing. A null `control` leaves it to the first control of `group` that can.
void handTo(QWidget *control, QWidget *group);

// Turns `control` on or off. The focus of a control turned off goes to `holder` when given (a busy
// ring beside it), else to its nearest neighbour among its parent's controls, else to the parent
// itself; a holder and a parent take no key, so a key pressed meanwhile acts on nothing rather than
// on a control further down the window. Turned on again while the focus still waits there,
// untouched, it takes the focus back, so a second key press acts on the same control rather than on
// its neighbour; a control that acts doesn't, so a key pressed again never acts twice. A key
// pressed on a neighbour or a click there, or the focus moved on, since, and the focus stays where
// the user put it.
void setEnabledKeepingFocus(QWidget *control, bool enabled, QWidget *holder = nullptr);

// Moves the keyboard focus that `holder`, a widget that is no control (a row holding the focus
// while its control waits), has to the next control after its place in the window's layout
// order, or the one before it when not `forward`, as Tab and Shift+Tab go from a control: the
// window's own chain has no place for it among the controls. Gives whether the focus moved.
bool tabFrom(QWidget *holder, bool forward);

// Scrolls every scroll area that holds `widget` until the widget shows inside it.
void scrollIntoView(QWidget *widget);

// The solid ink ring, `ringWidth` wide, just inside the rounded rectangle `rect`: a plain button's
// and a link's, which stands out in either appearance from the face or page under it.
void drawRing(QPainter &painter, const QRectF &rect, qreal radius);

// A ring `ringWidth` wide running `inset` points inside the edge of the capsule that fills `rect`.
void drawCapsuleRing(QPainter &painter, const QRectF &rect, const QColor &colour, qreal inset = 0);

} // namespace corvane::Focus
