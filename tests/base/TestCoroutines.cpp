/*
 * Tests startDetached, which runs a QCoro task that nobody awaits. setLater and failLater sleep
 * first, so the work or the failure comes on a later loop turn, after startDetached has returned.
 * An exception escaping a detached task becomes one sentence passed to a TellFailure callback tied
 * to a receiver: the message of an AppError or standard exception, or a generic sentence for
 * anything else. With no receiver the failure ends quietly and later tasks still run, and a
 * receiver destroyed first is never told.
 */
#include "base/Coroutines.h"

#include "base/AppError.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QTest>
#include <memory>
#include <qcoro/qcorotimer.h>
#include <stdexcept>

using namespace corvane;
using namespace std::chrono_literals;

namespace {
// The sleep keeps the flag false when startDetached returns, which the test checks before waiting.
QCoro::Task<void> setLater(bool &done)
{
    co_await QCoro::sleepFor(10ms);
    done = true;
}

enum class Thrown { appError, standard, unknown };

// Waits one turn of the loop, so the failure comes after a co_await, then throws what it is told.
QCoro::Task<void> failLater(Thrown what, QString message, bool &resumed)
{
    co_await QCoro::sleepFor(1ms);
    resumed = true;
    switch (what) {
    case Thrown::appError:
        throw AppError(message);
    case Thrown::standard:
        throw std::runtime_error(message.toStdString());
    case Thrown::unknown:
        // An int is no exception class, so it exercises the generic sentence.
        throw 7;
    }
}

// What a detached task's failure told.
struct Told {
    QStringList sentences;
    // The callback captures this, so the Told must stay alive until the task has failed; each test
    // keeps it on the stack through its last check.
    TellFailure tell()
    {
        return [this](const QString &sentence) { sentences.append(sentence); };
    }
};
} // namespace

class TestCoroutines : public QObject {
    Q_OBJECT
private slots:
    void aDetachedCoroutineRunsToItsEnd()
    {
        bool done = false;
        startDetached(setLater(done));
        QVERIFY(!done);
        // QTRY_VERIFY runs the event loop until the flag is set or the wait runs out.
        QTRY_VERIFY(done);
    }

    void aFailureNobodyAwaitsIsToldAndTheAppGoesOn_data()
    {
        QTest::addColumn<int>("thrown");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("told");
        QTest::newRow("app error") << int(Thrown::appError) << "Couldn't reach the sync folder."
                                   << "Couldn't reach the sync folder.";
        QTest::newRow("standard exception") << int(Thrown::standard) << "out of room"
                                            << "out of room";
        QTest::newRow("anything else") << int(Thrown::unknown) << QString() << "Something unexpected went wrong.";
    }

    void aFailureNobodyAwaitsIsToldAndTheAppGoesOn()
    {
        QFETCH(int, thrown);
        QFETCH(QString, message);
        QFETCH(QString, told);
        // Any warning at all fails the test, so a failure handed to the callback must not also be
        // logged.
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
        QObject receiver;
        Told record;
        bool resumed = false;
        startDetached(failLater(Thrown(thrown), message, resumed), receiver, record.tell());
        QVERIFY(record.sentences.isEmpty());
        QTRY_VERIFY(resumed);
        // Exactly one sentence, equal to the row's expected text.
        QCOMPARE(record.sentences, QStringList{told});
    }

    void aFailureWithNobodyToTellEndsQuietly_data()
    {
        QTest::addColumn<int>("thrown");
        QTest::newRow("app error") << int(Thrown::appError);
        QTest::newRow("standard exception") << int(Thrown::standard);
        QTest::newRow("anything else") << int(Thrown::unknown);
    }

    void aFailureWithNobodyToTellEndsQuietly()
    {
        QFETCH(int, thrown);
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
        bool resumed = false;
        startDetached(failLater(Thrown(thrown), QStringLiteral("out of room"), resumed));
        QTRY_VERIFY(resumed);
        bool after = false;
        startDetached(setLater(after));
        // A second detached task still finishing shows the loop carries on after an unreported
        // failure.
        QTRY_VERIFY(after);
    }

    void aReceiverGoneBeforeTheFailureIsNotTold()
    {
        auto receiver = std::make_unique<QObject>();
        Told record;
        bool resumed = false;
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
        startDetached(failLater(Thrown::standard, QStringLiteral("out of room"), resumed), *receiver, record.tell());
        // Destroying the receiver before the task resumes means the callback must not run, and
        // failOnWarning forbids a warning in its place.
        receiver.reset();
        QTRY_VERIFY(resumed);
        QVERIFY(record.sentences.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestCoroutines)
#include "TestCoroutines.moc"
