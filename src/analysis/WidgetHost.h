#pragma once

// The app's side of the desktop widget: it rewrites the snapshot file and asks
// the widget to reload. The widget program watches the file itself, so the
// reload request only reaches a handler that the app may install.

#include "model/Project.h"

#include <QList>
#include <QMetaObject>
#include <functional>

namespace corvane {
class Store;
}

namespace corvane::WidgetHost {

// Builds the snapshot of these projects, writes it (a failed write is
// ignored: the widget keeps the previous file) and then asks for a reload.
void refresh(const QList<Project> &projects);

// Refreshes the widget after every successful save of `store` (the app's own
// store), and at once when the store has saved before, such as the repair on
// loading, so the widget never lags behind the file.
QMetaObject::Connection connectStore(Store &store);

// Asks the widget to reload its timeline; does nothing without a handler.
void reloadAllTimelines();
// Installs the reload handler (empty removes it).
void setReloadHandler(std::function<void()> handler);

} // namespace corvane::WidgetHost
