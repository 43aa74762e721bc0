#include "AppTesting.h"

#include "common/Await.h"
#include "model/Clock.h"
#include "model/CloudSync.h"
#include "model/CloudTesting.h"
#include "model/FolderCloudDatabase.h"

#include <QCoroSignal>
#include <QCoroTimer>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace corvane;
using namespace corvane::testing;
using namespace std::chrono_literals;

namespace {

// The scheduler's wait, held until the test wakes it; waking moves the clock on
// by the time asked for, so no test waits for real.
class ManualSleep : public QObject {
    Q_OBJECT
public:
    explicit ManualSleep(MockClock &clock) : m_clock(clock) {}

    QCoro::Task<> sleep(std::chrono::seconds wait)
    {
        asked.append(wait);
        co_await qCoro(this, &ManualSleep::woken);
        m_clock.advance(wait.count());
    }
    void wake() { Q_EMIT woken(); }

    QList<std::chrono::seconds> asked;

Q_SIGNALS:
    void woken();

private:
    MockClock &m_clock;
};

Project scheduled(const QString &prompt, const std::optional<QString> &schedule)
{
    Project p = acme(anvils, {prompt});
    p.schedule = schedule;
    p.samples = 1;
    return p;
}

// A ChatGPT check `seconds` ago.
Run checkedAgo(qint64 seconds)
{
    Run run;
    run.host = QStringLiteral("chatgpt");
    run.mode = QStringLiteral("api");
    run.at = Clock::nowWholeSeconds().addSecs(-seconds);
    return run;
}

struct SchedulerFixture : AppFixture {
    explicit SchedulerFixture(MockClock &clock) : sleeper(clock)
    {
        providers = [this](const ProviderChoice &choice) {
            choices.append(choice);
            return std::make_shared<ReplyingProvider>(choice, asked, [] { return QStringLiteral("Acme."); });
        };
    }
    ~SchedulerFixture()
    {
        // The loop ends on its next wake-up once the model is gone.
        model.reset();
        sleeper.wake();
    }

    AppServices services()
    {
        AppServices s = AppFixture::services();
        s.sleep = [this](std::chrono::seconds wait) { return sleeper.sleep(wait); };
        return s;
    }
    AppModel &start(const QList<Project> &projects, const QString &file = {})
    {
        openStore(projects, file);
        auth = std::make_unique<ChatGPTAuth>(credentials, network, *defaults, openBrowser, [] {});
        model = std::make_unique<AppModel>(*store, *auth, services());
        model->setOpenAIKey(QStringLiteral("sk-1"));
        return *model;
    }
    qsizetype runs(qsizetype project) const { return store->projects().at(project).runs.size(); }

    ManualSleep sleeper;
    QList<ProviderChoice> choices;
    std::shared_ptr<QStringList> asked = std::make_shared<QStringList>();
};

} // namespace

class TestAppModelScheduler : public QObject {
    Q_OBJECT

    ScopedMockClock m_clock;

private slots:
    void init()
    {
        m_clock.set(QDateTime::fromSecsSinceEpoch(MockClock::defaultStart, Qt::UTC));
    }

    // When a project is due is the scheduler's to say; the model hands it the store's projects,
    // the clock, and a check of its own that runs in the background.
    void aDueProjectGetsABackgroundChatGPTCheck_data()
    {
        QTest::addColumn<qint64>("chatGPTAge"); // seconds since the daily project's last ChatGPT check
        QTest::addColumn<bool>("due");
        QTest::newRow("a second early") << qint64(85'799) << false;
        QTest::newRow("to the second") << qint64(85'800) << true;
    }
    void aDueProjectGetsABackgroundChatGPTCheck()
    {
        QFETCH(qint64, chatGPTAge);
        QFETCH(bool, due);
        Project p = scheduled(QStringLiteral("q1"), QStringLiteral("daily"));
        p.runs.append(checkedAgo(chatGPTAge));
        SchedulerFixture f(m_clock);
        AppModel &model = f.start({p});

        await(model.runDueChecks());

        QCOMPARE(f.runs(0), p.runs.size() + (due ? 1 : 0));
        QCOMPARE(*f.asked, (due ? QStringList{"q1"} : QStringList()));
        if (due) {
            const Run &run = f.store->projects().first().runs.last();
            QCOMPARE(run.host, QStringLiteral("chatgpt"));
            // A background check: no sheet.
            QVERIFY(!model.checks().showCheck());
            QVERIFY(!model.checks().live());
        }
    }

    void withoutPlanOrKeyNothingIsCheckedOrShown()
    {
        SchedulerFixture f(m_clock);
        AppModel &model = f.start({scheduled(QStringLiteral("q1"), QStringLiteral("daily"))});
        model.setOpenAIKey(QString());
        f.auth->setAccount(signedInAccount(false));
        QVERIFY(!model.billingPath());

        await(model.runDueChecks());

        QVERIFY(f.choices.isEmpty());
        QCOMPARE(f.runs(0), 0);
        QVERIFY(!model.notice());
    }

    void dueProjectsAreCheckedOneAfterAnotherInStoreOrder()
    {
        Project notDue = scheduled(QStringLiteral("q2"), QStringLiteral("weekly"));
        notDue.runs.append(checkedAgo(3'600));
        SchedulerFixture f(m_clock);
        AppModel &model = f.start({scheduled(QStringLiteral("q1"), QStringLiteral("daily")), notDue,
                                   scheduled(QStringLiteral("q3"), QStringLiteral("weekly"))});

        await(model.runDueChecks());

        // Had the second started before the first ended, the engine would have ignored it.
        QCOMPARE(f.runs(0), 1);
        QCOMPARE(f.runs(1), 1);
        QCOMPARE(f.runs(2), 1);
        QCOMPARE(*f.asked, (QStringList{"q1", "q3"}));
    }

    void startsOnceAndPassesAgainAfterEachWait()
    {
        SchedulerFixture f(m_clock);
        AppModel &model = f.start({scheduled(QStringLiteral("q1"), QStringLiteral("daily"))});
        QSignalSpy started(&model, &AppModel::schedulerStartedChanged);

        model.startScheduler();
        model.startScheduler();

        QVERIFY(model.schedulerStarted());
        QCOMPARE(started.size(), 1);
        // The first pass runs at once, not after the first wait.
        QTRY_COMPARE(f.sleeper.asked.size(), 1);
        QCOMPARE(f.sleeper.asked.first(), std::chrono::seconds(900));
        QCOMPARE(f.runs(0), 1);

        // A project saved since is due at the next pass; the first is not yet.
        AppModel::ProjectDraft draft;
        draft.brand = QStringLiteral("Initech");
        draft.promptLines = {QStringLiteral("q2")};
        draft.samples = 1;
        QVERIFY(await(model.save(draft)));
        f.sleeper.wake();

        QTRY_COMPARE(f.sleeper.asked.size(), 2);
        QCOMPARE(f.runs(0), 1);
        QCOMPARE(f.runs(1), 1);
        QCOMPARE(*f.asked, (QStringList{"q1", "q2"}));
    }

    void eachPassSyncsBeforeTheDueChecks()
    {
        const ScratchHome home;
        SchedulerFixture f(m_clock);
        // Only the app's own projects file is synced.
        AppModel &model = f.start({scheduled(QStringLiteral("q1"), QStringLiteral("daily"))}, Store::defaultStoreURL());
        QVERIFY(AppModelInternals::sync(model));
        QList<qsizetype> askedAtSync;
        connect(AppModelInternals::sync(model), &CloudSync::stateChanged, this,
                [&] { askedAtSync.append(f.asked->size()); });

        model.startScheduler();

        QTRY_COMPARE(f.sleeper.asked.size(), 1);
        QVERIFY(!askedAtSync.isEmpty());
        QCOMPARE(askedAtSync.first(), 0);
        QCOMPARE(*f.asked, QStringList{"q1"});
    }

    // A sync folder that stops answering in the scheduler's pass holds up none of its checks; the
    // status says so, and the sync goes on once the folder answers.
    void aSyncFolderThatDoesntAnswerHoldsUpNoScheduledCheck()
    {
        const ScratchHome home;
        QTemporaryDir cloud;
        SchedulerFixture f(m_clock);
        AppModel &model = f.start({scheduled(QStringLiteral("q1"), QStringLiteral("daily"))}, Store::defaultStoreURL());
        f.defaults->setString(FolderCloudDatabase::folderKey, cloud.path());
        CloudSync *sync = AppModelInternals::sync(model);
        sync->setUnansweredAfter(10ms);
        const auto folder =
            holdFirstWrite(*std::dynamic_pointer_cast<FolderCloudDatabase>(AppModelInternals::cloudDatabase(model)));
        const auto letGo = qScopeGuard([folder] { folder->letGo.release(); });

        model.startScheduler();

        QTRY_COMPARE(f.sleeper.asked.size(), 1);
        QCOMPARE(*f.asked, QStringList{"q1"});
        QVERIFY(folder->holding);
        QCOMPARE(model.syncStatus().text(), QStringLiteral("The sync folder isn't available right now"));

        QSignalSpy finished(sync, &CloudSync::passFinished);
        folder->letGo.release();
        QVERIFY(finished.wait());
        QCOMPARE(sync->state().kind(), CloudSync::State::Kind::Synced);
    }

    void loopEndsOnceTheModelIsGone()
    {
        SchedulerFixture f(m_clock);
        f.start({scheduled(QStringLiteral("q1"), QStringLiteral("daily"))});
        f.model->startScheduler();
        QTRY_COMPARE(f.sleeper.asked.size(), 1);

        f.model.reset();
        f.sleeper.wake();
        // Nothing may happen from here on: a turn of the event loop gives a loop
        // that outlived its model the chance to ask again.
        QTest::qWait(0);

        QCOMPARE(f.sleeper.asked.size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestAppModelScheduler)
#include "TestAppModelScheduler.moc"
