#pragma once

// Helpers shared by the cloud tests.

#include "common/Await.h"
#include "model/CloudDatabase.h"

#include <QByteArray>
#include <QFile>
#include <QString>

namespace corvane::testing {

// The cloud error a request ends with; nothing when it succeeds or fails otherwise.
template <typename T>
std::optional<CloudError> cloudError(QCoro::Task<T> task)
{
    return outcome(std::move(task)).template errorAs<CloudError>();
}

inline QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace corvane::testing
