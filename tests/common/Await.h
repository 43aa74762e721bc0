#pragma once

// Blocking on a coroutine in a test while keeping its failure: QCoro::waitFor
// alone never returns from a task that throws.

#include "base/AppError.h"

#include <QCoroTask>
#include <QString>
#include <exception>
#include <optional>
#include <type_traits>

namespace corvane::testing {

// What a task threw, if anything.
struct Failure {
    std::exception_ptr error;

    // The failure's own sentence, or "" when there was none.
    QString description() const
    {
        return error ? corvane::describe(error, QStringLiteral("an exception of unknown type")) : QString();
    }

    // The failure when it is of type E.
    template <typename E>
    std::optional<E> errorAs() const
    {
        if (!error)
            return std::nullopt;
        try {
            std::rethrow_exception(error);
        } catch (const E &e) {
            return e;
        } catch (...) {
            return std::nullopt;
        }
    }
};

// How a task ended: its value, or what it threw.
template <typename T>
struct Outcome : Failure {
    std::optional<T> value;
};

template <>
struct Outcome<void> : Failure {};

template <typename T>
QCoro::Task<Outcome<T>> captured(QCoro::Task<T> task)
{
    Outcome<T> outcome;
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(task);
        } else {
            // A statement of its own: GCC 12 mishandles temporaries of an
            // initializer list that holds a co_await.
            T value = co_await std::move(task);
            outcome.value.emplace(std::move(value));
        }
    } catch (...) {
        outcome.error = std::current_exception();
    }
    co_return outcome;
}

// Runs the event loop until `task` ends; a failure is returned, not lost.
template <typename T>
Outcome<T> outcome(QCoro::Task<T> task)
{
    return QCoro::waitFor(captured(std::move(task)));
}

// Runs the event loop until `task` ends; gives its value or throws its failure on.
template <typename T>
T await(QCoro::Task<T> task)
{
    Outcome<T> ended = outcome(std::move(task));
    if (ended.error)
        std::rethrow_exception(ended.error);
    if constexpr (!std::is_void_v<T>)
        return std::move(*ended.value);
}

} // namespace corvane::testing
