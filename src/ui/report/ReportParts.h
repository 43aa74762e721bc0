#pragma once

// Small pieces the report screens share.

class QGridLayout;
class QLayout;
class QWidget;

namespace corvane {

// Takes `widget` off the screen now and deletes it once the event being handled is done, so a
// button whose own click led to a rebuild outlives its handler.
void retireWidget(QWidget *widget);

// Retires every widget of `layout` except `keep`, which only leaves the layout, hidden.
void clearLayout(QLayout *layout, QWidget *keep = nullptr);

// A grid without margins filling `holder`.
QGridLayout *marginlessGrid(QWidget *holder, int horizontalSpacing, int verticalSpacing);

} // namespace corvane
