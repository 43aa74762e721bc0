#pragma once

// Emptying a layout the one way the screens do it.

class QLayout;
class QWidget;

namespace corvane {

// Takes `widget` off the screen now and deletes it once the event being handled is done, so a
// button whose own click led to a rebuild outlives its handler. Hiding a widget hands the keyboard
// focus it holds on to the next control in the window; with `focusTo`, the focus goes there instead.
void retireWidget(QWidget *widget, QWidget *focusTo = nullptr);

// Retires every widget of `layout` except `keep`, which only leaves the layout, hidden; the focus
// any of them holds goes to `focusTo` when given.
void clearLayout(QLayout *layout, QWidget *keep = nullptr, QWidget *focusTo = nullptr);

} // namespace corvane
