#pragma once

// What the benches that measure a fresh process share: a scratch home per data
// size whose default projects file holds the data, and a child, this program
// started again on that home, that prints its figures on one line.

#include "model/Store.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <cstdio>

namespace corvane::bench {

// A line of this process's /proc/self/status in kilobytes ("VmRSS", "VmHWM"); -1 when unread.
inline double processStatusKB(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray prefix = QByteArray(field) + ':';
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').first().toDouble();
    }
    return -1;
}

// Writes `project` as the default projects file of `home`, which names this
// process's data folder from then on; gives the file's size in megabytes.
inline double writeDefaultStore(const QString &home, const Project &project)
{
    qputenv("XDG_DATA_HOME", home.toLocal8Bit());
    const QString path = Store::defaultStoreURL();
    Store writer(path);
    writer.add(project);
    return QFileInfo(path).size() / 1e6;
}

// Starts this program again with `arguments` over `home` as its data folder;
// gives the `count` figures of its output, or none, saying so, when it failed.
inline QList<double> childFigures(const QString &home, const QStringList &arguments, qsizetype count,
                                  int timeoutMs = 120000)
{
    const QString name = arguments.join(u' ');
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home);
    process.setProcessEnvironment(environment);
    process.start(QCoreApplication::applicationFilePath(), arguments);
    if (!process.waitForFinished(timeoutMs) || process.exitCode() != 0) {
        std::printf("FAIL: the %s child failed (%d)\n", qPrintable(name), process.exitCode());
        return {};
    }
    QList<double> figures;
    for (const QByteArray &figure : process.readAllStandardOutput().trimmed().split(' '))
        figures.append(figure.toDouble());
    if (figures.size() != count) {
        std::printf("FAIL: the %s child said nothing readable\n", qPrintable(name));
        return {};
    }
    return figures;
}

} // namespace corvane::bench
