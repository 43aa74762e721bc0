#pragma once

// Running one test function of the test program as a child of its own, in an environment the
// test chooses (a session bus of its own, say): the child runs the same function and knows itself
// by inChild().

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>

#include <utility>

namespace corvane::testing {

// Set in a child of the test program: the test function it runs acts as that child.
inline const char *childVariable = "CORVANE_TEST_CHILD";

inline bool inChild()
{
    return qEnvironmentVariableIsSet(childVariable);
}

// Runs this program's `function` as a child with `environment` added (and `removed` taken out),
// optionally through `launcher`; gives its exit code and what it printed.
inline std::pair<int, QByteArray> runChild(const QString &function, const QMap<QString, QString> &environment,
                                           const QStringList &removed = {}, const QStringList &launcher = {})
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(childVariable), QStringLiteral("1"));
    for (auto it = environment.cbegin(); it != environment.cend(); ++it)
        env.insert(it.key(), it.value());
    for (const QString &name : removed)
        env.remove(name);
    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    QStringList arguments = launcher;
    arguments << QCoreApplication::applicationFilePath() << function;
    child.start(arguments.takeFirst(), arguments);
    if (!child.waitForFinished(120000))
        return {-1, "the child did not end"};
    return {child.exitCode(), child.readAll()};
}

// A session bus of its own whose Secret Service the bus starts on demand but which never comes up,
// as on a desktop whose keyring fails to start: a request that waits for it waits until the bus
// gives up. The program started owns no name and ends with the bus.
class StalledKeyringBus {
public:
    StalledKeyringBus()
    {
        if (!m_scratch.isValid() || !QDir().mkpath(m_scratch.filePath(QStringLiteral("services"))))
            return;
        QFile service(m_scratch.filePath(QStringLiteral("services/org.freedesktop.secrets.service")));
        if (!service.open(QIODevice::WriteOnly))
            return;
        service.write("[D-BUS Service]\nName=org.freedesktop.secrets\n"
                      "Exec=/bin/sh -c \"exec dbus-monitor --session >/dev/null 2>&1\"\n");
        service.close();
        QFile config(configPath());
        if (!config.open(QIODevice::WriteOnly))
            return;
        config.write("<busconfig><type>session</type><listen>unix:tmpdir=/tmp</listen><auth>EXTERNAL</auth>"
                     "<servicedir>"
                     + m_scratch.filePath(QStringLiteral("services")).toUtf8()
                     + "</servicedir>"
                       "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                       "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>");
        m_valid = true;
    }

    bool isValid() const { return m_valid; }
    // What runs a program on this bus: the program and its arguments follow.
    QStringList launcher() const
    {
        return {QStringLiteral("dbus-run-session"), QStringLiteral("--config-file=") + configPath(),
                QStringLiteral("--")};
    }
    // Without a desktop named, QtKeychain asks the Secret Service, never a wallet.
    static QStringList desktopVariables()
    {
        return {QStringLiteral("XDG_CURRENT_DESKTOP"), QStringLiteral("KDE_SESSION_VERSION")};
    }

private:
    QString configPath() const { return m_scratch.filePath(QStringLiteral("bus.conf")); }

    QTemporaryDir m_scratch;
    bool m_valid = false;
};

} // namespace corvane::testing
