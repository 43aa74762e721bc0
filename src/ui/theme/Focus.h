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

// The keyboard moves only where the user moves it. A window that gets it back, by whatever route,
// gives it to the control the user left there: Qt does that, and nothing here overrides it. What
// the app does itself follows one rule: where it takes away the control that holds the keyboard
// (removes, hides, turns off or replaces it), the keyboard goes to the quiet place of that
// control's section or window, where Space, Return and typing do nothing and from where Tab and
// Shift+Tab go on in order. The same holds when Qt would otherwise move the keyboard on by itself
// from a control that went away, or when a window opens with nothing chosen to take it. A sheet or
// window opened over a window gives the keyboard back, as it closes, to where the user was before
// it opened; to the quiet place if that control acts.

// Gives `section` a quiet place of its own, made when it is first needed. The place rings the
// section, its corners rounded by `radius`, while it holds the keyboard from the keyboard. A window
// has one whether given one or not.
void addQuietPlace(QWidget *section, qreal radius = 6);

// The quiet place of `section` (a window, or a widget given one), else null.
QWidget *quietPlace(QWidget *section);

// Gives the keyboard to the quiet place of the innermost section round `from` that can take it,
// else of its window; Tab then goes on from where `from` stands, Shift+Tab back from there. Called
// before `from` goes away, or as it goes.
void rest(QWidget *from);

// What keepThrough() gives the keyboard back to after the change.
enum class Kept {
    // The control that had it, when the change left it in place.
    same,
    // That, or the one control a read-only view built anew in its stead, with the same kind, name
    // and label: to the user the same control, which the view builds afresh with its figures.
    alike,
};

// Runs `change`, which may hide, turn off, remove or build anew controls inside `region`. When
// `region` or a control inside it holds the keyboard, the quiet place holds it meanwhile, so it runs
// nowhere along the window's chain; it goes back to the control `kept` says, and otherwise stays in
// the quiet place. The keyboard held elsewhere is left alone, so a change that arrives later never
// moves a keyboard the user has moved away.
void keepThrough(QWidget *region, const std::function<void()> &change, Kept kept = Kept::same);

// What keepThrough() knows `control` by when it is built anew, in place of its label.
void setKey(QWidget *control, const QString &key);

// What pressing a control (or Return in a field) does, said where its action is connected.
enum class Press {
    // Shows, opens or moves to something and changes nothing: a page, a sheet, a menu, a tab, a
    // row's details, a link, a selection.
    shows,
    // Starts or sends something (a check, suggestions, research, a report, a sign-in), signs out,
    // adds, removes, deletes, stores (a secret, a setting, a field's text), switches a setting,
    // stops or leaves.
    acts,
};

// Says what pressing `control` does. A button or switch that was never said to only show counts as
// one that acts, so a control added later is safe without a list to remember.
void setPress(QWidget *control, Press press);

// Connects `control`'s `signal` (its press, its toggle, a field's Return) as QObject::connect()
// does and says, in the same breath, what that press does.
template <typename Control, typename Signal, typename... Rest>
QMetaObject::Connection onPress(Control *control, Press press, Signal signal, Rest &&...rest)
{
    setPress(control, press);
    return QObject::connect(control, signal, std::forward<Rest>(rest)...);
}

// Whether pressing `control` acts: a control said to act; a button or switch not said to only show
// (one that opens a menu only shows); a field in a dialog whose Return presses its default button.
bool acts(const QWidget *control);

// Moves the keyboard from `holder`, a widget that is no stop of Tab's own (a quiet place, a widget
// clicked where no control is), to the next control after its place in the window's layout order,
// or the one before it when not `forward`, as Tab and Shift+Tab go from a control: the window's own
// chain has no place for it among the controls. Gives whether the focus moved.
bool tabFrom(QWidget *holder, bool forward);

// Scrolls every scroll area that holds `widget` until the widget shows inside it.
void scrollIntoView(QWidget *widget);

// The solid ink ring, `ringWidth` wide, just inside the rounded rectangle `rect`: a plain button's
// and a link's, which stands out in either appearance from the face or page under it.
void drawRing(QPainter &painter, const QRectF &rect, qreal radius);

// A ring `ringWidth` wide running `inset` points inside the edge of the capsule that fills `rect`.
void drawCapsuleRing(QPainter &painter, const QRectF &rect, const QColor &colour, qreal inset = 0);

} // namespace corvane::Focus
