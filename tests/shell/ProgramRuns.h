#pragma once

// Running the built `corvane` program as a user would, over scratch XDG
// folders, with no display and no reachable session bus, so it never touches
// the user's own files, keyring or desktop.

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace corvane::testing {

struct ProgramRun {
    int exitCode = -1;
    QString out;
    QString err;
};

class ProgramFixture {
public:
    ProgramFixture()
    {
        QVERIFY(dir.isValid());
        for (const char *name : {"data", "config", "cache", "runtime"})
            QVERIFY(QDir(dir.path()).mkpath(QString::fromLatin1(name)));
        QFile::setPermissions(path(QStringLiteral("runtime")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    static QString program() { return qEnvironmentVariable("CORVANE_PROGRAM"); }
    QString path(const QString &name) const { return QDir(dir.path()).filePath(name); }
    QString dataHome() const { return path(QStringLiteral("data")); }
    QString configHome() const { return path(QStringLiteral("config")); }
    QString runtimeDir() const { return path(QStringLiteral("runtime")); }
    QString projectsFile() const { return QDir(dataHome()).filePath(QStringLiteral("Corvane/projects.json")); }
    QString settingsFile() const { return QDir(configHome()).filePath(QStringLiteral("Corvane/defaults.json")); }

    // The environment of a headless run: nothing says which platform to use, so the program
    // must choose the one that needs no display itself.
    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "QT_LOGGING_RULES",
                                 "QT_QPA_PLATFORMTHEME", "XDG_CURRENT_DESKTOP"})
            env.remove(QString::fromLatin1(name));
        env.insert(QStringLiteral("XDG_DATA_HOME"), dataHome());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome());
        env.insert(QStringLiteral("XDG_CACHE_HOME"), path(QStringLiteral("cache")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir());
        // A bus that is not there: the keyring and the notifications are never reached.
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                   QStringLiteral("unix:path=") + path(QStringLiteral("no-bus")));
        return env;
    }

    // Starts the program; the caller's event loop keeps running while it does.
    ProgramRun run(const QStringList &arguments, const QProcessEnvironment &env) const
    {
        return runProgram(program(), arguments, env);
    }

    // Starts `executable` (a shell that starts the program, say) the same way.
    ProgramRun runProgram(const QString &executable, const QStringList &arguments, const QProcessEnvironment &env) const
    {
        ProgramRun result;
        QProcess process;
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(dir.path());
        QSignalSpy finished(&process, &QProcess::finished);
        process.start(executable, arguments);
        [&] { QVERIFY2(process.waitForStarted(), qPrintable(process.errorString())); }();
        if (!finished.wait(60000))
            process.kill();
        process.waitForFinished();
        result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        result.out = QString::fromUtf8(process.readAllStandardOutput());
        result.err = QString::fromUtf8(process.readAllStandardError());
        return result;
    }

    ProgramRun run(const QStringList &arguments) const { return run(arguments, environment()); }

    QTemporaryDir dir;
};

} // namespace corvane::testing
