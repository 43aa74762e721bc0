#pragma once

// Starting a coroutine that nobody awaits. Every such start goes through
// startDetached, so they can all be found.

#include <qcoro/qcorotask.h>

#include <exception>

namespace corvane {

namespace detail {
inline QCoro::Task<void> runDetached(QCoro::Task<void> task)
{
    try {
        co_await task;
    } catch (...) {
        // Nobody awaits it, so nobody could hear of the failure: it ends the
        // process, as an exception that leaves a thread does. A detached
        // coroutine handles its own failures.
        std::terminate();
    }
}
} // namespace detail

// Runs `task` on the event loop to its end without anyone awaiting it. The
// coroutine keeps itself alive; one that may outlive its object re-checks a
// QPointer after every co_await.
inline void startDetached(QCoro::Task<void> task)
{
    detail::runDetached(std::move(task));
}

} // namespace corvane
