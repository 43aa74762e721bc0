#include "WidgetHost.h"

#include "WidgetSnapshot.h"
#include "base/AppError.h"
#include "model/Clock.h"
#include "model/Store.h"

#include <QThreadPool>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <utility>

namespace corvane::WidgetHost {

void refresh(const QList<Project> &projects)
{
    try {
        WidgetSnapshot(projects).write();
    } catch (const AppError &) {
        // The previous file stays whole; the widget shows it until the next save.
    }
}

namespace {

// The snapshot waiting for the worker: only the newest projects handed over are written.
struct Queue {
    std::mutex mutex;
    std::condition_variable idle;
    std::optional<QList<Project>> next;
    QDateTime generatedAt;
    bool writing = false;
};

Queue &queue()
{
    static Queue q;
    return q;
}

void writeInTurn()
{
    Queue &q = queue();
    std::unique_lock lock(q.mutex);
    while (q.next) {
        const QList<Project> projects = *std::exchange(q.next, std::nullopt);
        const QDateTime generatedAt = q.generatedAt;
        lock.unlock();
        try {
            WidgetSnapshot snapshot(projects);
            // The time of the save, not of the worker's turn.
            snapshot.generatedAt = generatedAt;
            snapshot.write();
        } catch (const AppError &) {
            // As a refresh on the saving thread: the previous file stays.
        }
        lock.lock();
    }
    q.writing = false;
    q.idle.notify_all();
}

} // namespace

void refreshInBackground(const QList<Project> &projects)
{
    Queue &q = queue();
    const std::lock_guard lock(q.mutex);
    // The lists are shared with the store's until it changes them.
    q.next = projects;
    q.generatedAt = Clock::nowWholeSeconds();
    if (std::exchange(q.writing, true))
        return;
    QThreadPool::globalInstance()->start(writeInTurn);
}

QMetaObject::Connection connectStore(Store &store)
{
    if (store.revision() > 0)
        refresh(store.projects());
    return QObject::connect(&store, &Store::saved, &store, [&store] {
        // A save in the background leaves the GUI thread free: building every brand's glance
        // here would hold it again.
        if (store.savesInBackground())
            refreshInBackground(store.projects());
        else
            refresh(store.projects());
    });
}

void waitForWrites()
{
    Queue &q = queue();
    std::unique_lock lock(q.mutex);
    q.idle.wait(lock, [&q] { return !q.writing; });
}

} // namespace corvane::WidgetHost
