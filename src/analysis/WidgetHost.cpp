#include "WidgetHost.h"

#include "WidgetSnapshot.h"

namespace corvane::WidgetHost {

namespace {
std::function<void()> &handler()
{
    static std::function<void()> h;
    return h;
}
} // namespace

void refresh(const QList<Project> &projects)
{
    try {
        WidgetSnapshot(projects).write();
    } catch (...) {
        // The previous file stays whole; the widget shows it until the next save.
    }
    reloadAllTimelines();
}

void reloadAllTimelines()
{
    if (handler())
        handler()();
}

void setReloadHandler(std::function<void()> handler_)
{
    handler() = std::move(handler_);
}

} // namespace corvane::WidgetHost
