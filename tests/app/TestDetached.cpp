/*
 * Tests startForUser, which runs a task detached and turns whatever it throws into a sentence for
 * the user. failAfterAWait sleeps for a millisecond before throwing, so each failure comes after
 * startForUser has returned. Shown records each receiver and sentence its show callback is handed.
 * The tests check the sentence for each kind of exception, that a receiver destroyed during the
 * wait is handed nothing, and that the AppModel form puts the sentence into the model's notice.
 */
#include "app/Detached.h"

#include "AppTesting.h"
#include "assistants/LanguageModel.h"
#include "base/AppError.h"

#include <QCoroTimer>
#include <QTest>
#include <stdexcept>

using namespace corvane;
using namespace corvane::testing;
using namespace std::chrono_literals;

namespace {

enum class Thrown { nothing, appError, otherError, standard, unknown };

// Waits one turn of the loop, so whatever it throws comes after a co_await, then throws what it is told.
QCoro::Task<int> failAfterAWait(Thrown what, bool &resumed)
{
    // The one-millisecond sleep puts the throw on a later turn of the event loop, after
    // startForUser has returned.
    co_await QCoro::sleepFor(1ms);
    resumed = true;
    switch (what) {
    case Thrown::nothing:
        break;
    case Thrown::appError:
        throw AppError(QStringLiteral("Couldn't save the project."));
    case Thrown::otherError:
        throw LanguageModelError(LanguageModelError::Kind::generation, QStringLiteral("The model stopped."));
    case Thrown::standard:
        throw std::runtime_error("out of room");
    case Thrown::unknown:
        // An int rather than an exception type, for the case that matches no known error.
        throw 7;
    }
    co_return 1;
}

// What a show was handed.
struct Shown {
    QList<QObject *> receivers;
    QStringList sentences;

    ShowFailure show()
    {
        return [this](QObject &receiver, const QString &sentence) {
            receivers.append(&receiver);
            sentences.append(sentence);
        };
    }
};

} // namespace

class TestDetached : public QObject {
    Q_OBJECT
private slots:
    void whateverTheWorkThrowsIsShownOnItsReceiver_data()
    {
        // Thrown goes through an int column, since a QTest column needs a type the meta-type
        // system knows.
        QTest::addColumn<int>("thrown");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("nothing") << int(Thrown::nothing) << QStringList();
        QTest::newRow("app error") << int(Thrown::appError) << QStringList{QStringLiteral("Couldn't save the project.")};
        QTest::newRow("another error") << int(Thrown::otherError) << QStringList{QStringLiteral("The model stopped.")};
        QTest::newRow("standard exception") << int(Thrown::standard) << QStringList{QStringLiteral("out of room")};
        // A thrown value of no known type is shown as a fixed sentence.
        QTest::newRow("anything else") << int(Thrown::unknown)
                                       << QStringList{QStringLiteral("Something unexpected went wrong.")};
    }

    void whateverTheWorkThrowsIsShownOnItsReceiver()
    {
        QFETCH(int, thrown);
        QFETCH(QStringList, shown);
        QObject receiver;
        Shown record;
        bool resumed = false;
        startForUser(receiver, failAfterAWait(Thrown(thrown), resumed), record.show());
        // Nothing is shown before the task's first wait ends.
        QVERIFY(record.sentences.isEmpty());
        QTRY_VERIFY(resumed);
        // Each kind shows its own message: AppError's text, the model error's text, or what() for
        // the standard exception.
        QCOMPARE(record.sentences, shown);
        for (QObject *to : std::as_const(record.receivers))
            QCOMPARE(to, &receiver);
    }

    void aReceiverGoneWhileTheWorkAwaitsIsNotTouched()
    {
        auto receiver = std::make_unique<QObject>();
        Shown record;
        bool resumed = false;
        startForUser(*receiver, failAfterAWait(Thrown::appError, resumed), record.show());
        receiver.reset();
        QTRY_VERIFY(resumed);
        // The failure came after the receiver went: nobody is left to show it to, and nothing ends the app.
        QCoreApplication::processEvents();
        QVERIFY(record.sentences.isEmpty());
    }

    void theModelsNoticeShowsWhatTheWorkThrew()
    {
        AppFixture f;
        AppModel &model = f.makeModel();
        bool resumed = false;
        // With no show function given, the failure goes to the model's notice.
        startForUser(model, failAfterAWait(Thrown::standard, resumed));
        QCOMPARE(model.notice(), std::nullopt);
        QTRY_VERIFY(resumed);
        QCOMPARE(model.notice(), std::optional(QStringLiteral("out of room")));
    }
};

QTEST_GUILESS_MAIN(TestDetached)
#include "TestDetached.moc"
