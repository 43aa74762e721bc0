/*
 * Tests CheckScheduler's timing rule and its pass loop without any real waiting. SchedulerFixture
 * builds a scheduler over a Store in a temporary folder. Its sync, check and failure hooks append
 * to shared lists, and its sleep function is ManualSleep, so each wait is recorded and lasts until
 * the test calls wake. Each hooked task awaits a one-millisecond timer, so both its begin and end
 * entries reach the log only if the pass really awaits it. Tests read the log and the list of
 * asked waits to tell which passes ran and in what order.
 */
#include "app/CheckScheduler.h"

#include "base/AppError.h"
#include "common/Await.h"
#include "common/Fixtures.h"
#include "model/Clock.h"
#include "model/Store.h"

#include <QCoroSignal>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <optional>
#include <stdexcept>

using namespace corvane;
using namespace corvane::testing;

namespace {

// A wait held until the test wakes it, so no test waits for real.
class ManualSleep : public QObject {
    Q_OBJECT
public:
    // Records the wait asked for, then suspends until wake emits woken, whatever length was asked.
    QCoro::Task<> sleep(std::chrono::seconds wait)
    {
        asked.append(wait);
        co_await qCoro(this, &ManualSleep::woken);
    }
    void wake() { Q_EMIT woken(); }

    // One entry per wait begun, in order, so its size counts the passes that have finished and
    // reached their wait.
    QList<std::chrono::seconds> asked;

Q_SIGNALS:
    void woken();
};

// A moment's wait inside a hook, so a pass really waits for it.
QCoro::Task<> moment(QStringList *log, QString begin, QString end)
{
    log->append(begin);
    // The timer lives in the coroutine frame, so it survives the suspension; the end entry is
    // added only once the caller's loop resumes this task.
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(1);
    co_await qCoro(&timer, &QTimer::timeout);
    log->append(end);
}

// A sync pass that fails after a moment, with the app's error or a plain exception.
QCoro::Task<> failingSync(QStringList *log, bool appError)
{
    co_await moment(log, QStringLiteral("sync"), QStringLiteral("sync failed"));
    // Both kinds are thrown only after the sync entry and its failure entry are logged, so the log
    // shows the pass began before it failed.
    if (appError)
        throw AppError(QStringLiteral("The sync folder isn't available right now"));
    throw std::runtime_error("out of room");
}

Project onSchedule(const QString &name, const std::optional<QString> &schedule)
{
    Project p = brand(name);
    p.schedule = schedule;
    return p;
}

// Dates the run the given number of whole seconds before the mocked clock's now, on ChatGPT unless
// another host is given.
Run checkedAgo(qint64 seconds, const QString &host = QStringLiteral("chatgpt"))
{
    return run(Clock::nowWholeSeconds().addSecs(-seconds), {}, host);
}

// A scheduler over a scratch store whose hooks write what happens to one log.
struct SchedulerFixture {
    explicit SchedulerFixture(const QList<Project> &projects, bool syncs = true)
    {
        QVERIFY(dir.isValid());
        // Each fixture gets its own projects file, removed along with the temporary folder.
        store = std::make_unique<Store>(dir.filePath(QStringLiteral("projects.json")));
        for (const Project &p : projects)
            store->add(p);
        CheckScheduler::Hooks hooks;
        // Without sync, hooks.sync stays unset, so a pass has nothing to run before its checks.
        if (syncs) {
            hooks.sync = [this] {
                // syncFails is read at each call, so a test can make later passes succeed by
                // resetting it between wakes.
                return syncFails ? failingSync(&log, *syncFails)
                                 : moment(&log, QStringLiteral("sync"), QStringLiteral("synced"));
            };
        }
        // Read at call time as well, so a test may change canCheck after the fixture is built.
        hooks.canCheck = [this] { return canCheck; };
        hooks.check = [this](QUuid id) {
            // The check names the project by looking it up in the store and stores nothing, so the
            // log shows which projects ran, in order, and a checked project stays due.
            const QString name = store->project(id)->name;
            return moment(&log, QStringLiteral("check ") + name, QStringLiteral("checked ") + name);
        };
        hooks.failed = [this](const QString &sentence) { told.append(sentence); };
        // Every wait the loop makes goes through ManualSleep, where it is recorded and held until
        // woken.
        scheduler = std::make_unique<CheckScheduler>(*store, hooks,
                                                     [this](std::chrono::seconds wait) { return sleeper.sleep(wait); });
    }
    ~SchedulerFixture()
    {
        // The loop ends on its next wake-up once the scheduler is gone.
        scheduler.reset();
        sleeper.wake();
    }

    QTemporaryDir dir;
    // Declared before the scheduler, so the store outlives the scheduler that is built over it.
    std::unique_ptr<Store> store;
    ManualSleep sleeper;
    QStringList log;
    bool canCheck = true;
    // Set: each sync pass fails, with the app's error (true) or a plain exception.
    std::optional<bool> syncFails;
    QStringList told;
    std::unique_ptr<CheckScheduler> scheduler;
};

} // namespace

class TestCheckScheduler : public QObject {
    Q_OBJECT

    ScopedMockClock m_clock;

private slots:
    // A daily project is due 85,800 seconds (23 h 50 min) after its newest ChatGPT check, and a
    // weekly one 604,200 seconds (ten minutes short of seven days) after. The rows a second short
    // of these are not due, and only the exact lowercase words daily and weekly count as
    // schedules.
    void dueOnceTheIntervalHasPassed_data()
    {
        QTest::addColumn<QString>("schedule"); // "-": none
        QTest::addColumn<qint64>("chatGPTAge"); // seconds since the last ChatGPT check; -1: never
        QTest::addColumn<qint64>("claudeAge");  // -1: never
        QTest::addColumn<bool>("due");
        QTest::newRow("daily, a second early") << "daily" << qint64(85'799) << qint64(-1) << false;
        QTest::newRow("daily, to the second") << "daily" << qint64(85'800) << qint64(-1) << true;
        QTest::newRow("weekly, a second early") << "weekly" << qint64(604'199) << qint64(-1) << false;
        QTest::newRow("weekly, to the second") << "weekly" << qint64(604'200) << qint64(-1) << true;
        QTest::newRow("daily, never checked") << "daily" << qint64(-1) << qint64(-1) << true;
        QTest::newRow("weekly, never checked") << "weekly" << qint64(-1) << qint64(-1) << true;
        // Two days since ChatGPT makes the daily project due although Claude was checked a minute
        // ago: only ChatGPT runs count.
        QTest::newRow("a recent Claude check does not count") << "daily" << qint64(172'800) << qint64(60) << true;
        QTest::newRow("only Claude, recently") << "daily" << qint64(-1) << qint64(60) << true;
        QTest::newRow("other letter case, daily") << "Daily" << qint64(-1) << qint64(-1) << false;
        QTest::newRow("other letter case, weekly") << "Weekly" << qint64(-1) << qint64(-1) << false;
        QTest::newRow("off") << "off" << qint64(-1) << qint64(-1) << false;
        QTest::newRow("another value") << "hourly" << qint64(-1) << qint64(-1) << false;
        QTest::newRow("none") << "-" << qint64(-1) << qint64(-1) << false;
    }
    void dueOnceTheIntervalHasPassed()
    {
        QFETCH(QString, schedule);
        QFETCH(qint64, chatGPTAge);
        QFETCH(qint64, claudeAge);
        QFETCH(bool, due);
        Project p = onSchedule(QStringLiteral("Acme"), schedule == u"-" ? std::nullopt : std::optional(schedule));
        // An older ChatGPT check first: the newest counts, whatever the order.
        p.runs.append(checkedAgo(700'000));
        if (chatGPTAge >= 0)
            p.runs.append(checkedAgo(chatGPTAge));
        if (claudeAge >= 0)
            p.runs.append(checkedAgo(claudeAge, QStringLiteral("claude")));
        // With no ChatGPT age, the 700,000-second run is dropped again, leaving only the Claude
        // run or none. Kept, it alone would make even a weekly project due, since 700,000 exceeds
        // 604,200.
        if (chatGPTAge < 0)
            p.runs.removeFirst();

        // The static rule and a real pass must agree: a due row logs one check of Acme, and a row
        // not due logs nothing.
        QCOMPARE(CheckScheduler::isDue(p, Clock::now()), due);
        SchedulerFixture f({p});
        await(f.scheduler->runDueChecks());
        QCOMPARE(f.log, (due ? QStringList{"check Acme", "checked Acme"} : QStringList()));
    }

    void dueProjectsAreCheckedOneAfterAnotherWhileChatGPTCanBe_data()
    {
        QTest::addColumn<bool>("canCheck");
        QTest::newRow("ChatGPT can be checked") << true;
        QTest::newRow("neither the plan nor a key") << false;
    }
    void dueProjectsAreCheckedOneAfterAnotherWhileChatGPTCanBe()
    {
        QFETCH(bool, canCheck);
        Project notDue = onSchedule(QStringLiteral("Globex"), QStringLiteral("weekly"));
        notDue.runs.append(checkedAgo(3'600));
        SchedulerFixture f({onSchedule(QStringLiteral("Acme"), QStringLiteral("daily")), notDue,
                            onSchedule(QStringLiteral("Initech"), QStringLiteral("weekly"))});
        f.canCheck = canCheck;

        await(f.scheduler->runDueChecks());

        // Acme and Initech have never been checked, so both are due; Globex is weekly and was
        // checked an hour ago, so it is not. The strict log order shows each check ends before the
        // next begins, and with canCheck false no check runs.
        QCOMPARE(f.log, (canCheck ? QStringList{"check Acme", "checked Acme", "check Initech", "checked Initech"}
                                  : QStringList()));
    }

    void eachPassSyncsThenChecksThenWaits()
    {
        SchedulerFixture f({onSchedule(QStringLiteral("Acme"), QStringLiteral("daily"))});
        QSignalSpy started(f.scheduler.get(), &CheckScheduler::startedChanged);

        // A second start raises no second startedChanged, so it neither restarts the loop nor adds
        // another.
        f.scheduler->start();
        f.scheduler->start();

        QVERIFY(f.scheduler->started());
        QCOMPARE(started.size(), 1);
        // The first pass runs at once; the wait comes after it.
        QTRY_COMPARE(f.sleeper.asked.size(), 1);
        // The wait asked after a pass is CheckScheduler::period.
        QCOMPARE(f.sleeper.asked.first(), CheckScheduler::period);
        QCOMPARE(f.log, (QStringList{"sync", "synced", "check Acme", "checked Acme"}));

        // The check above is not stored, so the project is still due at the next pass.
        f.sleeper.wake();
        // A second asked wait means the whole second pass ran after the wake.
        QTRY_COMPARE(f.sleeper.asked.size(), 2);
        QCOMPARE(f.log.mid(4), (QStringList{"sync", "synced", "check Acme", "checked Acme"}));
    }

    void withoutSyncAPassOnlyChecks()
    {
        SchedulerFixture f({onSchedule(QStringLiteral("Acme"), QStringLiteral("daily"))}, false);
        f.scheduler->start();
        QTRY_COMPARE(f.sleeper.asked.size(), 1);
        QCOMPARE(f.log, (QStringList{"check Acme", "checked Acme"}));
    }

    void aFailedPassIsToldAndTheNextComesAllTheSame_data()
    {
        QTest::addColumn<bool>("appError");
        QTest::addColumn<QString>("sentence");
        QTest::newRow("app error") << true << "The sync folder isn't available right now";
        QTest::newRow("standard exception") << false << "out of room";
    }
    void aFailedPassIsToldAndTheNextComesAllTheSame()
    {
        QFETCH(bool, appError);
        QFETCH(QString, sentence);
        SchedulerFixture f({onSchedule(QStringLiteral("Acme"), QStringLiteral("daily"))});
        // Sync fails on the first pass, so the check hook is never reached and the failure's text
        // goes once to the failed hook.
        f.syncFails = appError;
        f.scheduler->start();
        QTRY_COMPARE(f.sleeper.asked.size(), 1);
        QCOMPARE(f.told, QStringList{sentence});
        // The pass ended where it failed.
        QCOMPARE(f.log, (QStringList{"sync", "sync failed"}));

        // Clearing the failure before the wake lets the second pass sync and check, and told stays
        // at one sentence, so a good pass reports nothing.
        f.syncFails.reset();
        f.sleeper.wake();
        QTRY_COMPARE(f.sleeper.asked.size(), 2);
        QCOMPARE(f.log.mid(2), (QStringList{"sync", "synced", "check Acme", "checked Acme"}));
        QCOMPARE(f.told.size(), 1);
    }

    void loopEndsOnceTheSchedulerIsGone()
    {
        SchedulerFixture f({onSchedule(QStringLiteral("Acme"), QStringLiteral("daily"))});
        f.scheduler->start();
        QTRY_COMPARE(f.sleeper.asked.size(), 1);
        const QStringList before = f.log;

        // The wait is woken after the scheduler is destroyed, and qWait(0) lets the suspended loop
        // resume; neither a new wait nor a log entry follows.
        f.scheduler.reset();
        f.sleeper.wake();
        QTest::qWait(0);

        QCOMPARE(f.sleeper.asked.size(), 1);
        QCOMPARE(f.log, before);
    }
};

QTEST_GUILESS_MAIN(TestCheckScheduler)
#include "TestCheckScheduler.moc"
