#pragma once

// Awaiting coroutines in tests, with their failure kept instead of lost.

#include "model/AppError.h"

#include <QCoroTask>
#include <QString>
#include <exception>
#include <optional>

namespace corvane::testing {

template<typename T>
struct Result {
    std::optional<T> value;
    std::exception_ptr error;

    // The failure's own sentence, or "" when there was none.
    QString description() const
    {
        if (!error)
            return {};
        try {
            std::rethrow_exception(error);
        } catch (const Error &e) {
            return e.description();
        } catch (const std::exception &e) {
            return QString::fromUtf8(e.what());
        } catch (...) {
            return QStringLiteral("?");
        }
    }

    // The failure when it is of type E.
    template<typename E>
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

template<typename T>
QCoro::Task<Result<T>> captured(QCoro::Task<T> task)
{
    Result<T> result;
    try {
        result.value = co_await task;
    } catch (...) {
        result.error = std::current_exception();
    }
    co_return result;
}

// Runs the event loop until `task` ends; a failure is returned, not lost.
template<typename T>
Result<T> await(QCoro::Task<T> task)
{
    return QCoro::waitFor(captured(std::move(task)));
}

} // namespace corvane::testing
