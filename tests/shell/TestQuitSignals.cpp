// SIGTERM and SIGINT while the app's loop is held by work that does not let go: the signal ends the
// app all the same, as it ends a program that does not handle it, instead of waiting for the loop.

#include "shell/QuitSignals.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTest>

#include <csignal>
#include <cstdio>

#include <unistd.h>

using namespace corvane;

namespace {

constexpr int stuck = 30000;
// Set in the process the test starts, which holds its loop instead of running the tests.
constexpr char holdTheLoop[] = "CORVANE_TEST_HOLD_THE_LOOP";

// Listens for the signals, says so, and never goes back to the loop.
int holdingTheLoop(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QuitSignals quitSignals;
    if (!quitSignals.isListening())
        return 1;
    std::fputs("listening\n", stdout);
    std::fflush(stdout);
    for (;;)
        ::pause();
}

} // namespace

class TestQuitSignals : public QObject {
    Q_OBJECT
private slots:
    void aSignalEndsAnAppWhoseLoopIsHeld_data()
    {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGINT") << int(SIGINT);
    }
    void aSignalEndsAnAppWhoseLoopIsHeld()
    {
        QFETCH(int, signal);
        QProcess held;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(holdTheLoop), QStringLiteral("1"));
        held.setProcessEnvironment(environment);
        held.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        held.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(held.waitForStarted());
        QVERIFY(held.waitForReadyRead(stuck));
        QCOMPARE(held.readLine().trimmed(), QByteArray("listening"));

        QCOMPARE(::kill(pid_t(held.processId()), signal), 0);
        const bool ended = held.waitForFinished(stuck);
        if (!ended)
            held.kill();
        QVERIFY(ended);
        // By the signal, as the loop never took it.
        QCOMPARE(held.exitStatus(), QProcess::CrashExit);
        QCOMPARE(held.exitCode(), signal);
    }
};

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsSet(holdTheLoop))
        return holdingTheLoop(argc, argv);
    QCoreApplication app(argc, argv);
    TestQuitSignals test;
    return QTest::qExec(&test, argc, argv);
}

#include "TestQuitSignals.moc"
