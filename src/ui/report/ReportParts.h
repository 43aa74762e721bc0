#pragma once

// Small pieces the report screens share.

#include <QFont>

class QLayout;
class QWidget;

namespace corvane {

// DM Mono at a fixed size that ignores the user's text size: "DMMono-Regular", or "DMMono-Medium"
// when `medium`.
QFont monoFont(qreal size, bool medium = false);

// Takes `widget` off the screen now and deletes it once the event being handled is done, so a
// button whose own click led to a rebuild outlives its handler.
void retireWidget(QWidget *widget);

// Retires every widget of `layout` except `keep`, which only leaves the layout, hidden.
void clearLayout(QLayout *layout, QWidget *keep = nullptr);

} // namespace corvane
