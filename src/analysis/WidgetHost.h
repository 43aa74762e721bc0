#pragma once

// The app's side of the desktop widget: it rewrites the snapshot file, which
// the widget program watches to reload.

#include "model/Project.h"

#include <QList>
#include <QMetaObject>

namespace corvane {
class Store;
}

namespace corvane::WidgetHost {

// Builds the snapshot of these projects and writes it (a failed write is
// ignored: the widget keeps the previous file).
void refresh(const QList<Project> &projects);

// Refreshes the widget after every successful save of `store` (the app's own
// store), and at once when the store has saved before, such as the repair on
// loading, so the widget never lags behind the file.
QMetaObject::Connection connectStore(Store &store);

} // namespace corvane::WidgetHost
