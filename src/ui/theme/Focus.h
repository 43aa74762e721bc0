#pragma once

#include <QColor>
#include <QRectF>

class QPainter;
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
// `group` outside it, shown and on: the first after it in `group`'s layout order, else the last
// before it; to `fallback` when `group` holds none. Called before `leaving` hides or is turned
// off, so the focus stays in the band the user acted in rather than running along the window's
// chain into whatever comes next. Gives whether the focus moved.
bool passToNeighbour(QWidget *leaving, QWidget *group, QWidget *fallback = nullptr);

// Turns `control` on or off. The focus of a control turned off goes to its nearest neighbour among
// its parent's controls (as Qt has it, to the next one in the window, when there is none); turned
// on again while the focus still waits there, untouched, it takes the focus back, so a second key
// press acts on the same control rather than on its neighbour. A key pressed or a click there, or
// the focus moved on, since, and the focus stays where the user put it.
void setEnabledKeepingFocus(QWidget *control, bool enabled);

// Scrolls every scroll area that holds `widget` until the widget shows inside it.
void scrollIntoView(QWidget *widget);

// The solid ink ring, `ringWidth` wide, just inside the rounded rectangle `rect`: a plain button's
// and a link's, which stands out in either appearance from the face or page under it.
void drawRing(QPainter &painter, const QRectF &rect, qreal radius);

// A ring `ringWidth` wide running `inset` points inside the edge of the capsule that fills `rect`.
void drawCapsuleRing(QPainter &painter, const QRectF &rect, const QColor &colour, qreal inset = 0);

} // namespace corvane::Focus
