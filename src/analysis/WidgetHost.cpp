#include "WidgetHost.h"

#include "WidgetSnapshot.h"
#include "base/AppError.h"
#include "model/Store.h"

namespace corvane::WidgetHost {

void refresh(const QList<Project> &projects)
{
    try {
        WidgetSnapshot(projects).write();
    } catch (const AppError &) {
        // The previous file stays whole; the widget shows it until the next save.
    }
}

QMetaObject::Connection connectStore(Store &store)
{
    if (store.revision() > 0)
        refresh(store.projects());
    return QObject::connect(&store, &Store::saved, &store, [&store] { refresh(store.projects()); });
}

} // namespace corvane::WidgetHost
