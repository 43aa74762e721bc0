/*
 * Tests CheckSession, which checks one stored project across a back end's models, stores the
 * answers as one run and reports through hooks and properties. SessionFixture builds a session
 * over a Store in a temporary folder. Its hooks hand out FakeProvider back ends, supply the
 * earlier visibility figure as a future, and record notices, plan tokens and saved calls.
 * FakeProvider logs each prompt into a shared Asked and waits a millisecond. It then answers,
 * throws AppError for prompts listed as failing, or throws CancelledError once stopped. Tests
 * await start, then read the store, these records and the session's live state.
 */
#include "app/CheckSession.h"

#include "common/Await.h"
#include "common/Fixtures.h"
#include "common/Waits.h"
#include "base/AppError.h"
#include "model/Clock.h"
#include "model/Store.h"

#include <QDir>
#include <QFutureWatcher>
#include <QPromise>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace corvane;
using namespace corvane::testing;

namespace {

// Every back end a check asked for, and every prompt asked of them.
struct Asked {
    QList<std::optional<QString>> models; // per back end made: the model asked for, none for the setting
    QStringList requests;                 // "<back end>: <prompt>"
};

// A back end answering after a moment: "Acme." to every prompt but those in `failing`.
class FakeProvider : public AnswerProvider {
public:
    FakeProvider(QString name, QString host, std::shared_ptr<Asked> asked, QStringList failing)
        : m_name(std::move(name)), m_host(std::move(host)), m_asked(std::move(asked)), m_failing(std::move(failing))
    {
    }

    QString host() const override { return m_host; }
    QString mode() const override { return QStringLiteral("plan"); }
    QString name() const override { return m_name; }

    QCoro::Task<ProviderAnswer> answer(QString prompt, CancelToken cancel) const override
    {
        // The shared record and the name are copied into the frame before the first suspension, so
        // after resuming the body reads no members of the provider.
        const auto asked = m_asked;
        const QString name = m_name;
        // Whether the prompt fails is fixed when it arrives, and the request is logged before the
        // wait, so even a cancelled or failed prompt appears in requests.
        const bool fails = m_failing.contains(prompt);
        asked->requests.append(name + QStringLiteral(": ") + prompt);
        co_await waitUnlessCancelled(std::chrono::milliseconds(1), cancel);
        // A stop during the wait ends the answer with CancelledError instead of a result.
        if (cancel.isCancelled())
            throw CancelledError();
        if (fails)
            throw AppError(QStringLiteral("The service is down."));
        // Every successful answer carries the same text and 10 as its last field; four answers
        // make the 40 plan tokens checked below.
        co_return ProviderAnswer{QStringLiteral("Acme."), name, {}, 10};
    }

private:
    QString m_name;
    QString m_host;
    std::shared_ptr<Asked> m_asked;
    QStringList m_failing;
};

// An already finished task for the saved hook to return, so saving never waits on it.
QCoro::Task<> nothing()
{
    co_return;
}

Project checked(const QStringList &prompts, const std::optional<QStringList> &models = std::nullopt)
{
    Project p = brand(QStringLiteral("Acme"), {QStringLiteral("Globex")});
    for (const QString &text : prompts)
        p.prompts.append(prompt(text));
    // When models is unset or an empty list, ChatGPT checks ask the chatGPTModel setting, as the
    // first two rows of modelsAskedFollowTheAssistantAndTheProject show.
    p.models = models;
    // With one sample, each model gets each prompt once: two prompts and two models make four
    // requests.
    p.samples = 1;
    return p;
}

// A session over a scratch store, whose hooks keep what they were given.
struct SessionFixture {
    explicit SessionFixture(const QList<Project> &projects)
    {
        QVERIFY(dir.isValid());
        store = std::make_unique<Store>(dir.filePath(QStringLiteral("projects.json")));
        for (const Project &p : projects)
            store->add(p);
        CheckSession::Hooks hooks;
        hooks.provider = [this](const QString &assistant, const std::optional<QString> &, const std::optional<QString> &model)
            -> std::shared_ptr<const AnswerProvider> {
            // Every call is recorded, refused ones included, so tests see the order in which
            // models were asked for.
            asked->models.append(model);
            // A back end is refused when availability is off or the model is named by an empty
            // string, which outcomeIsOneNotice uses for a model without a back end.
            if (!available || (model && model->isEmpty()))
                return nullptr;
            // The fake is named after the model asked for, or Fake when none is given, and its
            // host is the assistant, which becomes the stored run's host.
            return std::make_shared<FakeProvider>(model.value_or(QStringLiteral("Fake")), assistant, asked, failing);
        };
        hooks.chatGPTModel = [] { return QStringLiteral("gpt-setting"); };
        hooks.previousVisibility = [this](const Project &, const QString &) { return previous(); };
        hooks.notice = [this](const std::optional<QString> &text) { notices.append(text); };
        hooks.planRequest = [this](qint64 tokens) { planTokens += tokens; };
        hooks.saved = [this](QUuid project, QString assistant) {
            // What was stored by the time the run counts as saved.
            savedRuns.append(store->project(project)->runs.size());
            savedAssistants.append(assistant);
            return nothing();
        };
        session = std::make_unique<CheckSession>(*store, hooks);
    }

    const Project &stored() const { return store->projects().first(); }

    QTemporaryDir dir;
    std::unique_ptr<Store> store;
    std::shared_ptr<Asked> asked = std::make_shared<Asked>();
    // The earlier figure as the owner hands it over: known at once unless told otherwise.
    std::function<QFuture<std::optional<int>>()> previous = [] { return QtFuture::makeReadyFuture(std::optional(40)); };
    bool available = true;
    QStringList failing;
    QList<std::optional<QString>> notices;
    qint64 planTokens = 0;
    QList<qsizetype> savedRuns;
    QStringList savedAssistants;
    std::unique_ptr<CheckSession> session;
};

} // namespace

class TestCheckSession : public QObject {
    Q_OBJECT

    ScopedMockClock m_clock;

private slots:
    void checkAsksEveryModelAndSavesOneRun()
    {
        const Project p = checked({QStringLiteral("q1"), QStringLiteral("q2")},
                                  QStringList{QStringLiteral("gpt-a"), QStringLiteral("gpt-b")});
        SessionFixture f({p});
        CheckSession &session = *f.session;
        QList<int> modelIndexes;
        QList<double> progress;
        // Records each model index once, as the live record moves from one model to the next.
        connect(&session, &CheckSession::liveChanged, this, [&] {
            if (session.live() && (modelIndexes.isEmpty() || modelIndexes.last() != session.live()->modelIndex))
                modelIndexes.append(session.live()->modelIndex);
        });
        connect(&session, &CheckSession::checkProgressChanged, this, [&] {
            if (session.checkProgress())
                progress.append(*session.checkProgress());
        });

        await(session.start(QStringLiteral("chatgpt"), p.id, false, false));

        // The first provider request names no model; after it, one request is made per named
        // model, in order.
        QCOMPARE(f.asked->models, (QList<std::optional<QString>>{std::nullopt, QStringLiteral("gpt-a"),
                                                                  QStringLiteral("gpt-b")}));
        // Models run one after another, each asking every prompt in order, so gpt-a finishes both
        // prompts before gpt-b starts.
        QCOMPARE(f.asked->requests, (QStringList{"gpt-a: q1", "gpt-a: q2", "gpt-b: q1", "gpt-b: q2"}));
        QCOMPARE(modelIndexes, (QList<int>{0, 1}));
        QCOMPARE(progress.first(), 0.0);
        QCOMPARE(progress.last(), 1.0);
        // Progress starts at 0, ends at 1 and never goes back.
        QVERIFY(std::is_sorted(progress.cbegin(), progress.cend()));

        QCOMPARE(f.stored().runs.size(), 1);
        const Run &run = f.stored().runs.first();
        // One run holds all four answers and is stamped with the first model named and the fake's
        // plan mode.
        QCOMPARE(run.answers.size(), 4);
        QCOMPARE(run.host, QStringLiteral("chatgpt"));
        QCOMPARE(run.mode, QStringLiteral("plan"));
        QCOMPARE(run.model, std::optional(QStringLiteral("gpt-a")));
        // Saved before the owner hears of it, once.
        QCOMPARE(f.savedRuns, QList<qsizetype>{1});
        QCOMPARE(f.savedAssistants, QStringList{"chatgpt"});
        QCOMPARE(f.planTokens, qint64(40));
        // The only notice is the clear at the start, since a full success adds none.
        QCOMPARE(f.notices, (QList<std::optional<QString>>{std::nullopt}));

        // The sheet keeps the finished record.
        QVERIFY(!session.running() && !session.checkProgress() && !session.hasTask());
        QVERIFY(session.showCheck());
        const LiveCheck live = *session.live();
        QCOMPARE(live.total, 4);
        QCOMPARE(live.previous, std::optional(40));
        QVERIFY(live.usesPlan);
        QCOMPARE(live.done, 4);
        QCOMPARE(live.named, 4);
        QCOMPARE(live.saved, std::optional(4));
        QCOMPARE(live.finishedAt, std::optional(Clock::now()));
        // Sending a finished check to the background drops its record and hides the sheet.
        session.runInBackground();
        QVERIFY(!session.showCheck() && !session.live());
    }


    // The check asks without waiting for its earlier figure, which lands in its record when it
    // comes; one that comes once the next check has begun stays out of that check's record.
    void theEarlierFigureLandsOnlyInItsOwnChecksRecord()
    {
        const Project p = checked({QStringLiteral("q1")});
        SessionFixture f({p});
        CheckSession &session = *f.session;
        QList<std::shared_ptr<QPromise<std::optional<int>>>> figures;
        // Each check gets a fresh promise that is left pending, so the test decides when each
        // figure arrives and in what order.
        f.previous = [&figures] {
            figures.append(std::make_shared<QPromise<std::optional<int>>>());
            figures.last()->start();
            return figures.last()->future();
        };
        const auto tell = [&figures](int check, int visibility) {
            figures.at(check)->addResult(std::optional(visibility));
            figures.at(check)->finish();
        };

        await(session.start(QStringLiteral("chatgpt"), p.id, false, false));
        QCOMPARE(f.stored().runs.size(), 1);
        // Neither check waits for its figure: both runs are stored while both promises are still
        // pending.
        QVERIFY(!session.live()->previous);
        await(session.start(QStringLiteral("chatgpt"), p.id, false, false));
        QCOMPARE(f.stored().runs.size(), 2);
        QCOMPARE(figures.size(), 2);

        // The second check's figure arrives first and lands in the current record.
        tell(1, 55);
        QTRY_COMPARE(session.live()->previous, std::optional(55));
        // The watcher's finished signal comes through the event loop, so waiting on it gives any
        // reaction to the first figure time to run before the check below.
        QFutureWatcher<std::optional<int>> first;
        QSignalSpy told(&first, &QFutureWatcherBase::finished);
        first.setFuture(figures.at(0)->future());
        tell(0, 40);
        QVERIFY(told.wait());
        // The first check's late 40 leaves the second check's record at 55, with its one saved
        // answer.
        QCOMPARE(session.live()->previous, std::optional(55));
        QCOMPARE(session.live()->saved, std::optional(1));
    }
    void modelsAskedFollowTheAssistantAndTheProject_data()
    {
        QTest::addColumn<QString>("assistant");
        QTest::addColumn<std::optional<QStringList>>("models");
        QTest::addColumn<bool>("firstCheck");
        QTest::addColumn<QStringList>("requests");
        QTest::newRow("ChatGPT, no models named: the setting")
            << "chatgpt" << std::optional<QStringList>() << false << QStringList{"gpt-setting: q1"};
        QTest::newRow("ChatGPT, an empty list: the setting")
            << "chatgpt" << std::optional(QStringList()) << false << QStringList{"gpt-setting: q1"};
        // A first check asks only gpt-a, the first of the two models.
        QTest::newRow("a first check asks the first model only")
            << "chatgpt" << std::optional(QStringList{"gpt-a", "gpt-b"}) << true << QStringList{"gpt-a: q1"};
        // Claude's back end is made without a model, so the fake is named Fake, and the project's
        // ChatGPT models are ignored.
        QTest::newRow("Claude asks its own back end")
            << "claude" << std::optional(QStringList{"gpt-a", "gpt-b"}) << false << QStringList{"Fake: q1"};
    }
    void modelsAskedFollowTheAssistantAndTheProject()
    {
        QFETCH(QString, assistant);
        QFETCH(std::optional<QStringList>, models);
        QFETCH(bool, firstCheck);
        QFETCH(QStringList, requests);
        const Project p = checked({QStringLiteral("q1")}, models);
        SessionFixture f({p});
        QSignalSpy sheet(f.session.get(), &CheckSession::showCheckChanged);

        await(f.session->start(assistant, p.id, false, firstCheck));

        QCOMPARE(f.asked->requests, requests);
        QCOMPARE(f.stored().runs.first().host, assistant);
        // A first check opens no sheet, so the end leaves no record behind.
        QCOMPARE(sheet.isEmpty(), firstCheck);
        QCOMPARE(f.session->live().has_value(), !firstCheck);
    }

    void outcomeIsOneNotice_data()
    {
        QTest::addColumn<QStringList>("failing");
        QTest::addColumn<bool>("modelsRefused"); // every model named has no back end
        QTest::addColumn<bool>("storeFails");
        QTest::addColumn<bool>("background"); // the store writes on its writer thread
        QTest::addColumn<int>("saved");
        QTest::addColumn<QString>("notice"); // starts with
        // With both prompts back, no notice follows the opening clear. With q2 failing, one of two
        // answers is saved and the notice names the failure; with both failing, nothing is saved
        // and the notice starts with the capitalised model name. A refused model gives an
        // answered-nothing notice, and a store that cannot write wins over any partial failure and
        // saves nothing.
        QTest::newRow("all back") << QStringList() << false << false << false << 2 << QString();
        QTest::newRow("all back, written by the writer thread")
            << QStringList() << false << false << true << 2 << QString();
        QTest::newRow("some failed") << QStringList{"q2"} << false << false << false << 1
                                     << "Saved 1 answers; 1 failed. q2: The service is down.";
        QTest::newRow("all failed") << QStringList{"q1", "q2"} << false << false << false << 0
                                    << "GPT-a: q1: The service is down.";
        QTest::newRow("no model could be asked")
            << QStringList() << true << false << false << 0 << "Fake answered nothing.";
        QTest::newRow("the run could not be stored")
            << QStringList() << false << true << false << 0 << "Couldn't save your projects";
        QTest::newRow("the run's write refused by the writer thread")
            << QStringList{"q2"} << false << true << true << 0 << "Couldn't save your projects";
    }
    void outcomeIsOneNotice()
    {
        QFETCH(QStringList, failing);
        QFETCH(bool, modelsRefused);
        QFETCH(bool, storeFails);
        QFETCH(bool, background);
        QFETCH(int, saved);
        QFETCH(QString, notice);
        // An empty model name stands for one without a back end.
        const Project p = checked({QStringLiteral("q1"), QStringLiteral("q2")},
                                  QStringList{modelsRefused ? QString() : QStringLiteral("gpt-a")});
        SessionFixture f({p});
        // background makes the store write on its writer thread; the outcome must be the same
        // either way.
        f.store->setSavingInBackground(background);
        f.failing = failing;
        if (storeFails) {
            // The projects file's place is taken by a folder.
            QVERIFY(QFile::remove(f.dir.filePath(QStringLiteral("projects.json"))));
            // A folder at the file's path makes writing the projects file fail.
            QVERIFY(QDir().mkpath(f.dir.filePath(QStringLiteral("projects.json"))));
        }

        await(f.session->start(QStringLiteral("chatgpt"), p.id, false, false));

        QVERIFY(!f.notices.first()); // the earlier notice goes as the check starts
        const std::optional<QString> last = f.notices.last();
        // An empty expected notice means success, and then the opening clear is the only notice.
        if (notice.isEmpty()) {
            QCOMPARE(f.notices.size(), 1);
        } else {
            QVERIFY(last);
            // Only the start of the notice is compared, and the full text is printed if it
            // differs.
            QVERIFY2(last->startsWith(notice), qPrintable(*last));
        }
        // saved is none, not zero, when nothing was stored.
        QCOMPARE(f.session->live()->saved, saved ? std::optional(saved) : std::nullopt);
        QCOMPARE(f.savedRuns.size(), saved ? 1 : 0);
        // A run that did not reach the file is not kept for a later save to write.
        QCOMPARE(f.stored().runs.size(), saved ? 1 : 0);
        QVERIFY(f.session->live()->finishedAt);
        QVERIFY(!f.session->running() && !f.session->hasTask());
    }

    void stopSavesWhatCameBack_data()
    {
        // stopAt is the live done count at which the test stops: 0 stops at the first live update,
        // before any answer, and 1 stops after the first answer.
        QTest::addColumn<int>("stopAt"); // requests back when the stop comes
        QTest::addColumn<QString>("notice");
        QTest::newRow("before any answer") << 0 << "Check stopped before any answers came back.";
        QTest::newRow("after one answer") << 1 << "Check stopped. Saved the 1 answers that came back.";
    }
    void stopSavesWhatCameBack()
    {
        QFETCH(int, stopAt);
        QFETCH(QString, notice);
        const Project p = checked({QStringLiteral("q1"), QStringLiteral("q2"), QStringLiteral("q3"),
                                   QStringLiteral("q4"), QStringLiteral("q5")},
                                  QStringList{QStringLiteral("gpt-a"), QStringLiteral("gpt-b")});
        SessionFixture f({p});
        CheckSession &session = *f.session;
        QList<std::optional<QString>> running;
        bool stopped = false;
        const auto stopOnce = [&] {
            // stopped keeps later live updates from stopping again.
            if (!stopped && session.live() && session.live()->done == stopAt) {
                stopped = true;
                session.stop();
            }
        };
        connect(&session, &CheckSession::liveChanged, this, stopOnce);
        connect(&session, &CheckSession::runningChanged, this, [&] { running.append(session.running()); });

        await(session.start(QStringLiteral("chatgpt"), p.id, false, false));

        QVERIFY(stopped);
        QCOMPARE(f.notices.last(), std::optional(notice));
        QVERIFY(session.live()->stopping);
        // A stop before any answer stores no run; otherwise the one run holds exactly the answers
        // back at the stop.
        QCOMPARE(f.store->projects().first().runs.size(), stopAt ? 1 : 0);
        if (stopAt)
            QCOMPARE(f.stored().runs.first().answers.size(), stopAt);
        // The second model is never asked, and the status line stays on the stop until the end.
        QVERIFY(!f.asked->requests.join(u'\n').contains(QStringLiteral("gpt-b")));
        // runningChanged carries the status line, and after Stopping… the only later value is
        // none, at the end.
        const qsizetype stopping = running.indexOf(std::optional(QStringLiteral("Stopping…")));
        QVERIFY(stopping >= 0);
        QCOMPARE(running.mid(stopping + 1), (QList<std::optional<QString>>{std::nullopt}));
        // A finished check cannot be stopped again.
        session.stop();
        QVERIFY(!session.running());
    }

    void withoutABackEndNothingStarts_data()
    {
        QTest::addColumn<QString>("assistant");
        QTest::addColumn<bool>("background");
        QTest::addColumn<QString>("notice"); // empty: none
        QTest::newRow("ChatGPT") << "chatgpt" << false
                                 << "Continue with ChatGPT in Settings, or add an OpenAI API key.";
        QTest::newRow("Claude") << "claude" << false << "Add an Anthropic API key in Settings to check Claude.";
        QTest::newRow("in the background") << "chatgpt" << true << QString();
    }
    void withoutABackEndNothingStarts()
    {
        QFETCH(QString, assistant);
        QFETCH(bool, background);
        QFETCH(QString, notice);
        const Project p = checked({QStringLiteral("q1")});
        SessionFixture f({p});
        f.available = false;
        QSignalSpy running(f.session.get(), &CheckSession::runningChanged);
        QSignalSpy live(f.session.get(), &CheckSession::liveChanged);

        // With no back end, start returns without touching running or live and leaves no task. The
        // notice says what the assistant needs, and a background start says nothing.
        await(f.session->start(assistant, p.id, background, false));

        QCOMPARE(f.notices, notice.isEmpty() ? QList<std::optional<QString>>() : QList{std::optional(notice)});
        QVERIFY(running.isEmpty() && live.isEmpty());
        QVERIFY(!f.session->hasTask());
    }

    void oneCheckAtATimeAndOnlyOfAStoredProject()
    {
        const Project p = checked({QStringLiteral("q1")});
        SessionFixture f({p});
        // An id not in the store, and no id at all, both return before any provider is asked for.
        await(f.session->start(QStringLiteral("chatgpt"), QUuid::createUuid(), false, false));
        await(f.session->start(QStringLiteral("chatgpt"), std::nullopt, false, false));
        QVERIFY(f.asked->models.isEmpty());

        // The background start is held as a task and not awaited, so the second start arrives
        // while it runs and must do nothing.
        auto first = f.session->start(QStringLiteral("chatgpt"), p.id, true, false);
        QVERIFY(f.session->hasTask());
        await(f.session->start(QStringLiteral("chatgpt"), p.id, false, false));
        await(std::move(first));
        // Only the first check stored a run.
        QCOMPARE(f.stored().runs.size(), 1);
        // In the background: no sheet, no notice, and nothing left behind.
        QVERIFY(!f.session->showCheck() && !f.session->live());
        QVERIFY(f.notices.isEmpty());
    }

    void sessionGoneDuringACheckLeavesTheRestAlone()
    {
        const Project p = checked({QStringLiteral("q1"), QStringLiteral("q2")});
        SessionFixture f({p});
        // The check is still running when the session is destroyed; awaiting it afterwards must
        // finish without storing a run, calling saved or adding a notice.
        auto check = f.session->start(QStringLiteral("chatgpt"), p.id, false, false);
        QVERIFY(f.session->running());
        const qsizetype notices = f.notices.size();

        f.session.reset();
        await(std::move(check));

        QVERIFY(f.stored().runs.isEmpty());
        QVERIFY(f.savedRuns.isEmpty());
        QCOMPARE(f.notices.size(), notices);
    }
};

QTEST_GUILESS_MAIN(TestCheckSession)
#include "TestCheckSession.moc"
