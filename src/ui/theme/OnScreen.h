#pragma once

// Knowing when a widget has been before the user's eyes.

#include <functional>

class QWidget;

namespace corvane {

// Calls `drawn` each time `widget` is drawn in a shown window while it takes input. An overlay that
// disables what it covers (the introduction over the main window's content) keeps what lies under
// it from counting, as does a window laid out but not yet drawn. `drawn` runs while the widget
// paints, so it must change nothing on screen.
void whenDrawn(QWidget *widget, std::function<void()> drawn);

} // namespace corvane
