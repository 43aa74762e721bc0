#pragma once

// Emptying a layout the one way the screens do it.

class QLayout;
class QWidget;

namespace corvane {

// Takes `widget` off the screen now and deletes it once the event being handled is done, so a
// button whose own click led to a rebuild outlives its handler. The keyboard it held waits in the
// quiet place of its section.
void retireWidget(QWidget *widget);

// Retires every widget of `layout` except `keep`, which only leaves the layout, hidden.
void clearLayout(QLayout *layout, QWidget *keep = nullptr);

} // namespace corvane
