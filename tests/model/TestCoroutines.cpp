/*
 * Checks startDetached from two sides: a detached coroutine that sleeps keeps running after the
 * call returns and finishes on the event loop, and one that throws with nobody awaiting ends the
 * whole process. The second check re-runs this test binary with an environment variable set, so
 * main starts the failing coroutine instead of the tests, and the parent reads the child's exit
 * status and standard error.
 */
#include "model/Coroutines.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTest>
#include <qcoro/qcorotimer.h>
#include <stdexcept>
#include <sys/resource.h>

using namespace corvane;
using namespace std::chrono_literals;

namespace {
QCoro::Task<void> setLater(bool &done)
{
    co_await QCoro::sleepFor(10ms);
    done = true;
}

QCoro::Task<void> failLater()
{
    co_await QCoro::sleepFor(10ms);
    throw std::runtime_error("nobody hears this");
}
} // namespace

class TestCoroutines : public QObject {
    Q_OBJECT
private slots:
    void aDetachedCoroutineRunsToItsEnd()
    {
        bool done = false;
        startDetached(setLater(done));
        // The coroutine is still suspended in its sleep here; QTRY_VERIFY runs the event loop
        // until the timer resumes it.
        QVERIFY(!done);
        QTRY_VERIFY(done);
    }

    void aFailureNobodyAwaitsEndsTheProcess()
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("CORVANE_DETACHED_FAILURE"), QStringLiteral("1"));
        QProcess child;
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(child.waitForFinished(30000));
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
        QVERIFY2(child.readAllStandardError().contains("nobody hears this"), "the failure's text is not shown");
    }
};

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Re-run as the process whose detached coroutine fails.
    if (qEnvironmentVariableIsSet("CORVANE_DETACHED_FAILURE")) {
        // A core-size limit of zero keeps the expected crash from writing a core dump.
        const rlimit noCore{0, 0};
        ::setrlimit(RLIMIT_CORE, &noCore);
        startDetached(failLater());
        return app.exec();
    }
    TestCoroutines test;
    return QTest::qExec(&test, argc, argv);
}
#include "TestCoroutines.moc"
