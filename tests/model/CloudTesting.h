#pragma once

// Helpers shared by the cloud tests: waiting for a cloud request while
// keeping its error (QCoro::waitFor alone would never return from a throw).

#include "model/CloudDatabase.h"

#include <QFile>
#include <QTest>
#include <qcoro/qcorotask.h>
#include <variant>

namespace corvane::testing {

template <typename T> struct Outcome {
    std::optional<T> value;
    std::optional<CloudError> error;
};

// Each co_await stands in a statement of its own: GCC 12 mishandles
// temporaries of an initializer list that holds one.
template <typename T> QCoro::Task<Outcome<T>> catching(QCoro::Task<T> task)
{
    Outcome<T> out;
    try {
        T value = co_await task;
        out.value = std::move(value);
    } catch (const CloudError &e) {
        out.error = e;
    }
    co_return out;
}

inline QCoro::Task<std::optional<CloudError>> catching(QCoro::Task<void> task)
{
    std::optional<CloudError> error;
    try {
        co_await task;
    } catch (const CloudError &e) {
        error = e;
    }
    co_return error;
}

// The outcome of a request, waiting on the event loop.
template <typename T> Outcome<T> outcome(QCoro::Task<T> task) { return QCoro::waitFor(catching(std::move(task))); }
inline std::optional<CloudError> outcome(QCoro::Task<void> task) { return QCoro::waitFor(catching(std::move(task))); }

// The value of a request that must succeed.
template <typename T> T value(QCoro::Task<T> task)
{
    Outcome<T> o = outcome(std::move(task));
    if (o.error)
        qFatal("unexpected cloud error: %s", qPrintable(o.error->description()));
    return std::move(*o.value);
}
inline void succeed(QCoro::Task<void> task)
{
    if (const auto e = outcome(std::move(task)))
        qFatal("unexpected cloud error: %s", qPrintable(e->description()));
}

inline QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace corvane::testing
