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

// The same, built and written on a worker so the calling thread is not held:
// one snapshot at a time, the newest projects handed over replacing any not
// yet begun.
void refreshInBackground(const QList<Project> &projects);

// Refreshes the widget after every successful save of `store` (the app's own
// store), and at once when the store has saved before, such as the repair on
// loading, so the widget never lags behind the file. A store that saves in the
// background has it refreshed in the background.
QMetaObject::Connection connectStore(Store &store);

// Blocks until the snapshots handed to the worker are written.
void waitForWrites();

} // namespace corvane::WidgetHost
