#pragma once

// Starting a coroutine that nobody awaits. Every such start goes through
// startDetached, so they can all be found.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

namespace corvane {

// Hands a detached task's failure to whoever keeps its status: the failure's sentence (an error's
// own, else a plain one).
using TellFailure = std::function<void(const QString &sentence)>;

// Awaits `task`, catching whatever it throws: the failure's sentence is
// handed to `tell` while `receiver` lives. With no one to tell (no `tell`, or
// the receiver gone, which is then not touched) the failure ends there.
QCoro::Task<void> tellingFailure(QCoro::Task<void> task, QPointer<QObject> receiver, TellFailure tell);

// Runs `task` on the event loop to its end without anyone awaiting it. The
// coroutine keeps itself alive; one that may outlive its object re-checks a
// QPointer after every co_await. Nothing it throws ends the app: its failure
// is told as tellingFailure tells it.
inline void startDetached(QCoro::Task<void> task, QObject &receiver, TellFailure tell)
{
    tellingFailure(std::move(task), QPointer<QObject>(&receiver), std::move(tell));
}

// The same for a task that tells its own outcome: a failure that escapes it
// anyway ends there, never the app.
inline void startDetached(QCoro::Task<void> task)
{
    tellingFailure(std::move(task), nullptr, {});
}

namespace detail {
template <typename T> QCoro::Task<void> withoutValue(QCoro::Task<T> task)
{
    co_await std::move(task);
}
} // namespace detail

// The same for a task whose value nobody needs.
template <typename T> void startDetached(QCoro::Task<T> task, QObject &receiver, TellFailure tell)
{
    startDetached(detail::withoutValue(std::move(task)), receiver, std::move(tell));
}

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
