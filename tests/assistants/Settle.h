#pragma once

// Waiting for a coroutine in a test. QCoro::waitFor never returns when the
// coroutine throws, so the failure is caught inside and handed back instead.

#include "model/AppError.h"

#include <QCoroTask>
#include <QString>
#include <optional>

namespace corvane::testing {

template<typename T>
struct Settled {
    std::optional<T> value;
    std::optional<QString> failure; // the description of what was thrown
};

template<>
struct Settled<void> {
    bool done = false;
    std::optional<QString> failure;
};

namespace detail {
template<typename T>
QCoro::Task<Settled<T>> settleTask(QCoro::Task<T> task)
{
    Settled<T> out;
    try {
        if constexpr (std::is_void_v<T>) {
            co_await task;
            out.done = true;
        } else {
            out.value = co_await task;
        }
    } catch (const Error &error) {
        out.failure = error.description();
    } catch (const std::exception &error) {
        out.failure = QStringLiteral("unexpected exception: ") + QString::fromUtf8(error.what());
    }
    co_return out;
}
} // namespace detail

template<typename T>
Settled<T> settle(QCoro::Task<T> &&task)
{
    return QCoro::waitFor(detail::settleTask(std::move(task)));
}

} // namespace corvane::testing
