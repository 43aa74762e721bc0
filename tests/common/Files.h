#pragma once

// Files in tests: reading one whole, a home folder of the test's own, and the projects file's
// writes: refused, or made in either of the store's two ways.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTest>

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

// Makes every write of the projects file at `path` fail: a folder takes its place.
inline void blockWrites(const QString &path)
{
    QFile::remove(path);
    QVERIFY(QDir().mkpath(path));
}

// A test's data column "background": whether the store writes before save() returns, or on its
// writer thread, as the app's own store does.
inline void saveModes()
{
    QTest::addColumn<bool>("background");
    QTest::newRow("written before save() returns") << false;
    QTest::newRow("written by the writer thread") << true;
}

} // namespace corvane::testing
