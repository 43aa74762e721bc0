#pragma once

// Starting a coroutine that nobody awaits. Every such start goes through
// startDetached, so they can all be found.

#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotask.h>

#include <exception>
#include <optional>
#include <type_traits>
#include <utility>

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

namespace detail {
template <typename T> QCoro::Task<void> withoutValue(QCoro::Task<T> task)
{
    co_await std::move(task);
}
} // namespace detail

// The same for a task whose value nobody needs, one that tells its outcome
// itself (a model call that shows its failure in the notice, say).
template <typename T> void startDetached(QCoro::Task<T> task)
{
    startDetached(detail::withoutValue(std::move(task)));
}

namespace detail {
// What a worker's run gave: its value or what it threw.
template <typename T> struct WorkerOutcome {
    std::optional<T> value;
    std::exception_ptr error;
};

// A plain function, so that no lambda is made inside a coroutine (GCC 12
// mis-builds such temporaries across a suspension).
template <typename Work> auto startOnWorker(QThreadPool *pool, Work work)
{
    using T = std::invoke_result_t<Work &>;
    return QtConcurrent::run(pool, [work = std::move(work)]() mutable {
        WorkerOutcome<T> outcome;
        try {
            outcome.value.emplace(work());
        } catch (...) {
            outcome.error = std::current_exception();
        }
        return outcome;
    });
}
} // namespace detail

// Runs `work` on a thread of `pool` and awaits its value, so the awaiting
// thread's events go on meanwhile. What `work` throws is thrown again where it
// is awaited. `work` must own everything it touches; make it outside the
// coroutine that awaits it.
template <typename Work> QCoro::Task<std::invoke_result_t<Work &>> onWorker(QThreadPool &pool, Work work)
{
    auto future = detail::startOnWorker(&pool, std::move(work));
    auto outcome = co_await future;
    if (outcome.error)
        std::rethrow_exception(outcome.error);
    auto value = std::move(*outcome.value);
    co_return value;
}

// The same on a thread of the global pool.
template <typename Work> QCoro::Task<std::invoke_result_t<Work &>> onWorker(Work work)
{
    return onWorker(*QThreadPool::globalInstance(), std::move(work));
}

} // namespace corvane
