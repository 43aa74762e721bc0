#pragma once

// Files in tests: reading one whole, and a home folder of the test's own.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

namespace corvane::testing {

// The file's bytes, or nothing when it cannot be read.
inline QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Points the home and data folders into `home`, so that nothing the test
// writes to the user's folders reaches the real ones.
inline void useHome(const QString &home)
{
    qputenv("HOME", home.toUtf8());
    qputenv("XDG_DATA_HOME", QDir(home).filePath(QStringLiteral("share")).toUtf8());
}

} // namespace corvane::testing
