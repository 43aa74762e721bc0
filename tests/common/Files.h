#pragma once

// Reading a file whole in a test.

#include <QByteArray>
#include <QFile>
#include <QString>

namespace corvane::testing {

// The file's bytes, or nothing when it cannot be read.
inline QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace corvane::testing
