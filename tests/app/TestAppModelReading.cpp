/*
 * Tests AppModel's background pass that reads stored answers with the on-device model, the alert
 * it posts when a brand's visibility moves, and the text DBusNotifier sends over the bus.
 * ReadingFixture wraps the fixture's scripted on-device model in a BusyModel. Its meanwhile hook
 * runs before each structured request, so a test can watch the store, close the model, start a
 * second pass or apply another computer's copy in the middle of a pass. The notification test
 * stands up a private D-Bus peer whose NotificationService adaptor records each Notify call. The
 * mock clock is held for the whole test object.
 */
#include "AppTesting.h"

#include "app/DBusNotifier.h"
#include "common/AnalyzerReplies.h"
#include "common/Await.h"
#include "model/Clock.h"

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusError>
#include <QDBusServer>
#include <QSignalSpy>
#include <QTest>

using namespace corvane;
using namespace corvane::testing;

namespace {

// An on-device model that runs `meanwhile` with the number of each request
// (from 0) before it answers, as if the rest of the app went on while the
// model was thinking.
class BusyModel : public LanguageModel {
public:
    // The script is shared with the fixture, so replies queued on f.onDevice are the ones this
    // model gives.
    explicit BusyModel(std::shared_ptr<ScriptedLanguageModel> script) : m_script(std::move(script)) {}

    Availability availability() const override { return m_script->availability(); }
    std::unique_ptr<LanguageModelSession> session(const QString &instructions) override
    {
        // Each session wraps the script's own session, so every request passes through BusyModel
        // on its way to the script.
        return std::make_unique<Session>(this, m_script->session(instructions));
    }

    std::function<void(int)> meanwhile;

private:
    class Session : public LanguageModelSession {
    public:
        Session(BusyModel *model, std::unique_ptr<LanguageModelSession> inner)
            : m_model(model), m_inner(std::move(inner)) {}
        // Plain-text requests go straight through, and they neither run the hook nor count toward
        // the request number.
        QCoro::Task<QString> respond(QString prompt, GenerationOptions options) override
        {
            return m_inner->respond(prompt, options);
        }
        QCoro::Task<JSON> respond(QString prompt, GenerationSchema schema, GenerationOptions options) override
        {
            // The hook sees the number before it is raised, so the first structured request is 0.
            // The counter lives on BusyModel, so numbering runs on across every session it has
            // made.
            if (m_model->meanwhile)
                m_model->meanwhile(m_model->m_requests);
            ++m_model->m_requests;
            // The inner request is made only after the hook returns, so whatever the hook did is
            // already in place before the answer comes back.
            return m_inner->respond(prompt, schema, options);
        }

    private:
        // Not owned: the session relies on the BusyModel that made it staying alive.
        BusyModel *m_model;
        std::unique_ptr<LanguageModelSession> m_inner;
    };

    std::shared_ptr<ScriptedLanguageModel> m_script;
    int m_requests = 0;
};

// A project of three unread answers in one run, after one that was read.
Project unreadProject()
{
    Project p = acme(anvils, {QStringLiteral("q1"), QStringLiteral("q2")});
    Run run;
    run.host = QStringLiteral("chatgpt");
    run.mode = QStringLiteral("api");
    // An empty brandsNamed list marks an answer as already read. An unset one marks it as unread,
    // so only answers 1 to 3 should be sent to the model.
    Answer read = answer(p.prompts[0].id, QStringLiteral("Read before."));
    read.brandsNamed = QStringList();
    run.answers = {read, answer(p.prompts[0].id, QStringLiteral("Acme leads.")),
                   answer(p.prompts[1].id, QStringLiteral("Globex leads, then Acme.")),
                   answer(p.prompts[1].id, QStringLiteral("Initech only."))};
    p.runs.append(run);
    return p;
}

struct ReadingFixture : AppFixture {
    explicit ReadingFixture(const QList<Project> &projects = {unreadProject()})
    {
        // The model is available by default. A test that wants otherwise changes this before
        // calling make.
        onDevice->setAvailability(LanguageModel::Availability::available());
        busy = std::make_shared<BusyModel>(onDevice);
        openStore(projects);
    }

    AppModel &make()
    {
        // The old model is reset first, so it is gone before the auth it was given a reference to
        // is replaced.
        model.reset();
        auth = std::make_unique<ChatGPTAuth>(credentials, network, *defaults, [](const QUrl &) {}, [] {});
        AppServices s = services();
        // The on-device service is swapped for the BusyModel so that the hook runs on every
        // reading.
        s.onDevice = busy;
        model = std::make_unique<AppModel>(*store, *auth, s);
        return *model;
    }

    // The answers are read live from the store each time, so after a remote change they show the
    // project as it now stands.
    const QList<Answer> &answers() const { return store->projects().first().runs.first().answers; }

    std::shared_ptr<BusyModel> busy;
};

// The freedesktop notification service, answering on a private connection.
class NotificationService : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    explicit NotificationService(QObject *parent) : QDBusAbstractAdaptor(parent) {}

    struct Call {
        QString app;
        uint replaces = 0;
        QString summary;
        QString body;
        QVariantMap hints;
        int timeout = 0;
    };
    QList<Call> calls;

public Q_SLOTS:
    // The parameters follow the freedesktop Notify method. The unnamed ones are the icon and the
    // actions, which are ignored here.
    uint Notify(const QString &app, uint replaces, const QString &, const QString &summary, const QString &body,
                const QStringList &, const QVariantMap &hints, int timeout)
    {
        calls.append(Call{app, replaces, summary, body, hints, timeout});
        // The id is the count of calls so far, so each call gets a new id that is never 0.
        return uint(calls.size());
    }
};

} // namespace

class TestAppModelReading : public QObject {
    Q_OBJECT

    ScopedMockClock m_clock;

private slots:
    void unreadAnswersAreReadInOrderAndEachSavedAtOnce()
    {
        ReadingFixture f;
        // The replies are queued in answer order: answer 1 gets the first, answer 2 the second and
        // answer 3 the third.
        f.onDevice->reply(analyzerReading(QStringLiteral("positive"), {QStringLiteral("Acme")}));
        f.onDevice->reply(analyzerReading(QStringLiteral("negative"), {QStringLiteral("Globex"), QStringLiteral("Acme")}));
        f.onDevice->reply(analyzerReading(QStringLiteral("neutral"), {QStringLiteral("Initech")}));
        AppModel &model = f.make();
        QSignalSpy analyzing(&model, &AppModel::analyzingChanged);
        QList<qint64> revisionsWhileReading;
        // The hook records the store revision just before each request, which shows how many
        // readings were saved by then.
        f.busy->meanwhile = [&](int) { revisionsWhileReading.append(f.store->revision()); };
        const qint64 before = f.store->revision();

        await(model.readStoredAnswers(f.store->projects().first().id));

        // Each reading was on disk before the next one was asked.
        QCOMPARE(revisionsWhileReading, (QList<qint64>{before, before + 1, before + 2}));
        QCOMPARE(f.store->revision(), before + 3);
        // Two changes, on at the start of the pass and off at the end.
        QCOMPARE(analyzing.size(), 2);
        QVERIFY(!model.analyzing());
        const auto requests = f.onDevice->requests();
        QCOMPARE(requests.size(), 3);
        QVERIFY(requests[0].prompt.endsWith(QStringLiteral("Acme leads.")));
        QVERIFY(requests[2].prompt.endsWith(QStringLiteral("Initech only.")));

        // A fresh Store opened on the same path proves the readings reached the disk and not only
        // memory.
        const QList<Answer> stored = Store(f.storePath()).projects().first().runs.first().answers;
        QCOMPARE(stored[1].sentiment, std::optional(QStringLiteral("positive")));
        QCOMPARE(stored[1].brandsNamed, std::optional(QStringList{QStringLiteral("Acme")}));
        QCOMPARE(stored[2].sentiment, std::optional(QStringLiteral("negative")));
        // The brand is not in the last answer, so it has no tone.
        QCOMPARE(stored[3].sentiment, std::optional<QString>());
        QCOMPARE(stored[3].brandsNamed, std::optional(QStringList{QStringLiteral("Initech")}));
    }

    // Every answer is marked read, so the pass still turns analyzing on and off but asks nothing
    // and saves nothing.
    void readProjectIsLeftAlone()
    {
        Project p = unreadProject();
        for (Answer &a : p.runs.first().answers)
            a.brandsNamed = QStringList();
        ReadingFixture f({p});
        AppModel &model = f.make();
        QSignalSpy analyzing(&model, &AppModel::analyzingChanged);
        const qint64 before = f.store->revision();
        await(model.readStoredAnswers(p.id));
        QCOMPARE(analyzing.size(), 2);
        QCOMPARE(f.store->revision(), before);
        QVERIFY(f.onDevice->requests().isEmpty());
    }

    void failedReadingIsTriedAgainByTheNextPass()
    {
        ReadingFixture f;
        f.onDevice->reply(analyzerReading(QStringLiteral("positive"), {}));
        // The reading of answer 2 fails. The pass goes on past it, saving answers 1 and 3 and
        // leaving 2 unread.
        f.onDevice->reply(LanguageModelError(LanguageModelError::Kind::generation, QStringLiteral("Busy.")));
        f.onDevice->reply(analyzerReading(QStringLiteral("neutral"), {}));
        AppModel &model = f.make();
        const QUuid id = f.store->projects().first().id;
        await(model.readStoredAnswers(id));
        QVERIFY(f.answers()[1].brandsNamed);
        QVERIFY(!f.answers()[2].brandsNamed);
        QVERIFY(f.answers()[3].brandsNamed);

        f.onDevice->reply(analyzerReading(QStringLiteral("negative"), {}));
        await(model.readStoredAnswers(id));
        QCOMPARE(f.answers()[2].sentiment, std::optional(QStringLiteral("negative")));
        // The second pass asks only for the answer still unread: three requests before and one now
        // make 4.
        QCOMPARE(f.onDevice->requests().size(), 4);
    }

    void unavailableModelChangesNothing()
    {
        ReadingFixture f;
        f.onDevice->setAvailability(
            LanguageModel::Availability::unavailable(LanguageModel::Availability::Reason::deviceNotEligible));
        AppModel &model = f.make();
        QSignalSpy analyzing(&model, &AppModel::analyzingChanged);
        const qint64 before = f.store->revision();
        await(model.readStoredAnswers(f.store->projects().first().id));
        // Unlike a project that is already read, an unavailable model does not even turn analyzing
        // on.
        QCOMPARE(analyzing.size(), 0);
        QCOMPARE(f.store->revision(), before);
        QVERIFY(f.onDevice->requests().isEmpty());
    }

    void secondPassWhileOneRunsReturnsAtOnce()
    {
        ReadingFixture f;
        for (int i = 0; i < 3; ++i)
            f.onDevice->reply(analyzerReading(QStringLiteral("neutral"), {}));
        AppModel &model = f.make();
        const QUuid id = f.store->projects().first().id;
        int nestedRequests = -1;
        // The nested pass starts while the outer one waits in its first request's hook. It returns
        // before asking anything, and the outer pass still makes all three requests.
        f.busy->meanwhile = [&](int request) {
            if (request == 0) {
                await(model.readStoredAnswers(id));
                nestedRequests = int(f.onDevice->requests().size());
            }
        };
        await(model.readStoredAnswers(id));
        QCOMPARE(nestedRequests, 0);
        QCOMPARE(f.onDevice->requests().size(), 3);
    }

    void modelClosedDuringAReadingIsLeftAlone()
    {
        ReadingFixture f;
        for (int i = 0; i < 3; ++i)
            f.onDevice->reply(analyzerReading(QStringLiteral("neutral"), {}));
        AppModel &model = f.make();
        // The model is closed just before the second request. That request is still made, but its
        // reading is not saved and no third request is asked.
        f.busy->meanwhile = [&](int request) {
            if (request == 1)
                f.model.reset();
        };
        const qint64 before = f.store->revision();
        await(model.readStoredAnswers(f.store->projects().first().id));
        QCOMPARE(f.store->revision(), before + 1);
        QCOMPARE(f.onDevice->requests().size(), 2);
    }

    // Cloud sync may replace the project while the model reads: a reading then
    // lands only on the very answer it was made of.
    void readingOfAnAnswerChangedMeanwhileIsDropped_data()
    {
        QTest::addColumn<QString>("change");
        // saves counts the readings that reach the store, the first one included. Applying the
        // remote copy adds one more revision, so shortening gives 1 + 1 and replacing gives 2 + 1.
        QTest::addColumn<int>("saves");
        QTest::newRow("run shortened") << QStringLiteral("shorten") << 1;
        QTest::newRow("answer replaced") << QStringLiteral("replace") << 2;
        QTest::newRow("run gone") << QStringLiteral("drop run") << 1;
        QTest::newRow("project deleted") << QStringLiteral("delete") << 1;
    }
    void readingOfAnAnswerChangedMeanwhileIsDropped()
    {
        QFETCH(QString, change);
        QFETCH(int, saves);
        ReadingFixture f;
        for (int i = 0; i < 3; ++i)
            f.onDevice->reply(analyzerReading(QStringLiteral("positive"), {QStringLiteral("Acme")}));
        AppModel &model = f.make();
        const QUuid id = f.store->projects().first().id;
        // Right after the first reading is saved, another computer's copy arrives.
        f.busy->meanwhile = [&](int request) {
            if (request != 1)
                return;
            // A copy of the stored project is changed and applied as if it came from another
            // computer.
            Project remote = f.store->projects().first();
            QList<Answer> &answers = remote.runs.first().answers;
            if (change == QStringLiteral("shorten"))
                answers = answers.mid(0, 2);
            else if (change == QStringLiteral("replace"))
                answers[2].text = QStringLiteral("Edited elsewhere.");
            else if (change == QStringLiteral("drop run"))
                remote.runs.clear();
            if (change == QStringLiteral("delete"))
                f.store->applyRemoteDelete(id);
            else
                f.store->applyRemote(remote);
        };
        const qint64 before = f.store->revision();

        await(model.readStoredAnswers(id));

        // The pass went on to the end, and the remote save is the only other one.
        QCOMPARE(f.onDevice->requests().size(), 3);
        QCOMPARE(f.store->revision(), before + saves + 1);
        QVERIFY(!model.analyzing());
        if (change == QStringLiteral("shorten")) {
            QCOMPARE(f.answers().size(), 2);
            // Answer 1's reading was saved before the change and survives it. Answers 2 and 3 are
            // gone, so their readings have nowhere to land.
            QVERIFY(f.answers()[1].brandsNamed);
        } else if (change == QStringLiteral("replace")) {
            // The reading made from the old text is dropped, while answer 3, which is unchanged,
            // still gets its own reading.
            QVERIFY(!f.answers()[2].brandsNamed);
            QCOMPARE(f.answers()[2].text, QStringLiteral("Edited elsewhere."));
            QVERIFY(f.answers()[3].brandsNamed);
        }
    }

    void visibilityMoveOfTenPointsPostsOneAlert_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QString>("title"); // empty: no alert
        QTest::addColumn<QString>("body");
        // Out of 10 answers, 4 and then 5 named give the 40% and 50% in the body, a move of 10
        // points.
        QTest::newRow("up 10") << 4 << 5 << QStringLiteral("Acme clearer on ChatGPT: up 10 points")
                               << QStringLiteral("Named in 50% of answers, from 40% last check.");
        QTest::newRow("down 10") << 5 << 4 << QStringLiteral("Acme foggier on ChatGPT: down 10 points")
                                 << QStringLiteral("Named in 40% of answers, from 50% last check.");
        // Out of 100 answers, 40 and then 49 is a move of 9 points, below the 10 needed, so no
        // alert is posted.
        QTest::newRow("up 9") << 40 << 49 << QString() << QString();
    }
    void visibilityMoveOfTenPointsPostsOneAlert()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QString, title);
        QFETCH(QString, body);
        // Out of 10 answers, or out of 100 for the finer steps.
        const int count = from > 10 || to > 10 ? 100 : 10;
        Project p = acme(anvils);
        const QUuid prompt = p.prompts.first().id;
        p.runs = {runNaming(prompt, from, count), runNaming(prompt, to, count)};
        // The other assistant's runs play no part, even the latest one.
        p.runs.append(runNaming(prompt, 0, count, QStringLiteral("claude")));
        ReadingFixture f({p});
        AppModel &model = f.make();

        await(model.notifyVisibilityMove(p.id, QStringLiteral("chatgpt")));
        if (title.isEmpty()) {
            QVERIFY(f.notifier.posted().isEmpty());
        } else {
            QCOMPARE(f.notifier.posted(), (QList<MemoryNotifier::Posted>{{title, body}}));
        }
    }

    void noAlertWithoutTwoChecksOrProject()
    {
        Project p = acme(anvils);
        // Only one chatgpt check exists here, and the second call names a project that is not in
        // the store, so neither call has two checks to compare.
        p.runs = {runNaming(p.prompts.first().id, 10, 10), runNaming(p.prompts.first().id, 0, 10,
                                                                     QStringLiteral("claude"))};
        ReadingFixture f({p});
        AppModel &model = f.make();
        await(model.notifyVisibilityMove(p.id, QStringLiteral("chatgpt")));
        await(model.notifyVisibilityMove(QUuid::createUuid(), QStringLiteral("chatgpt")));
        QVERIFY(f.notifier.posted().isEmpty());
    }

    void desktopNotificationCarriesOutsideTextAsText()
    {
        QDBusServer server;
        QVERIFY2(server.isConnected(), qPrintable(server.lastError().message()));
        QObject receiver;
        auto *service = new NotificationService(&receiver);
        QObject::connect(&server, &QDBusServer::newConnection, &receiver, [&receiver](const QDBusConnection &peer) {
            // The adaptor is exported at DBusNotifier's path on each new peer connection, so
            // Notify can be reached there.
            QDBusConnection(peer).registerObject(DBusNotifier::path, &receiver, QDBusConnection::ExportAdaptors);
        });
        // The connection is named "notify" so it can be closed by that name at the end of the
        // test.
        const QDBusConnection client = QDBusConnection::connectToPeer(server.address(), QStringLiteral("notify"));
        QVERIFY(client.isConnected());

        DBusNotifier notifier(client);
        notifier.post(QStringLiteral("<b>Acme</b> & Co clearer"), QStringLiteral("Named in <i>50%</i> & more"));
        QTRY_COMPARE(service->calls.size(), 1);
        const auto &call = service->calls.first();
        QCOMPARE(call.app, QStringLiteral("Corvane"));
        QCOMPARE(call.replaces, 0u);
        // The summary arrives as it was given, while in the body <, > and & are turned into
        // entities.
        QCOMPARE(call.summary, QStringLiteral("<b>Acme</b> & Co clearer"));
        QCOMPARE(call.body, QStringLiteral("Named in &lt;i&gt;50%&lt;/i&gt; &amp; more"));
        QCOMPARE(call.hints.value(QStringLiteral("suppress-sound")), QVariant(true));
        // A replaces id of 0 asks for a new notification, and a timeout of -1 leaves the expiry to
        // the server, as the freedesktop spec defines both.
        QCOMPARE(call.timeout, -1);

        // A name of any length goes as its first few hundred characters.
        notifier.post(QString(1000000, u'W') + QStringLiteral(" clearer"), QString(1000000, u'&'));
        QTRY_COMPARE(service->calls.size(), 2);
        QCOMPARE(service->calls.last().summary, QString(300, u'W') + QChar(0x2026));
        // The body is cut to 300 characters before escaping: 300 ampersands become 300 "&amp;",
        // followed by the ellipsis.
        QCOMPARE(service->calls.last().body, QStringLiteral("&amp;").repeated(300) + QChar(0x2026));
        QDBusConnection::disconnectFromPeer(QStringLiteral("notify"));
    }
};

// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestAppModelReading)
#include "TestAppModelReading.moc"
