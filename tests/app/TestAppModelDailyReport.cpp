/*
 * Tests when and how AppModel sends the daily report e-mail through the report server, and the one
 * status line each attempt leaves. sendDailyReportIfDue checks the rules for a report being due,
 * sendDailyReport sends on request, and checkAllBrands asks every brand with an active prompt in
 * turn and then tries the due send. ReportFixture answers every provider question with a fixed
 * answer and records each prompt in the shared asked list. It answers the report host with its
 * reply field. start() must run after a test has set its projects and settings: it opens the
 * store, makes the model and signs in, in that order. The clock is mocked at 09:00 UTC before each
 * test, and the locale is fixed so the expected times format as the model formats them.
 */
#include "AppTesting.h"

#include "analysis/DailyReport.h"
#include "assistants/TransportError.h"
#include "base/Coroutines.h"
#include "common/Await.h"
#include "common/Waits.h"
#include "model/Clock.h"
#include "model/JSON.h"

#include <QCoroTimer>
#include <QTest>

using namespace corvane;
using namespace corvane::testing;
using namespace std::chrono_literals;

namespace {

const QString reportHost = QStringLiteral("reports.corvane.test");

// UTC time on the given day of a fixed month; day defaults to 1, and day 2 is used to cross
// midnight.
QDateTime at(int hour, int minute, int day = 1)
{
    return QDateTime(QDate(2026, 10, day), QTime(hour, minute), Qt::UTC);
}

// A brand with one prompt on the given schedule, asked once per check.
Project scheduled(const QString &prompt, const QString &schedule = QStringLiteral("daily"))
{
    Project p = acme(anvils, {prompt});
    p.schedule = schedule;
    p.samples = 1;
    return p;
}

// A check of the project's one prompt at `when`.
Run checkAt(const Project &project, const QDateTime &when, const QString &host = QStringLiteral("chatgpt"))
{
    // The host names where the run was made; only the default host counts as a brand's check for
    // the day.
    Run run = runNaming(project.prompts.first().id, 1, 1, host);
    run.at = when;
    return run;
}

struct ReportFixture : AppFixture {
    ReportFixture()
    {
        // Each provider shares the fixture's asked list, so prompts from every brand land in one
        // list in the order they were asked.
        providers = [this](const ProviderChoice &choice) {
            return std::make_shared<ReplyingProvider>(choice, asked, [] { return QStringLiteral("Acme, then Globex."); });
        };
        // Returns the reply member as it stands at request time, so a test can change it after
        // start().
        network.answer(reportHost, [this](const StubNetwork::Request &) { return reply; });
        defaults->setString(Settings::reportServerKey, QStringLiteral("https://") + reportHost);
    }

    // Signs in after makeModel, so a test that needs another account state calls setAccount after
    // start().
    AppModel &start(const QList<Project> &projects)
    {
        openStore(projects);
        makeModel();
        auth->setAccount(signedInAccount());
        return *model;
    }
    // Filters by host only, so any path on the report server is counted.
    QList<StubNetwork::Request> reports() const
    {
        QList<StubNetwork::Request> out;
        for (const StubNetwork::Request &r : network.requests()) {
            if (r.url.host() == reportHost)
                out.append(r);
        }
        return out;
    }

    StubNetwork::Response reply = StubNetwork::Response::json(200, QByteArray("{\"ok\":true}"));
    // Shared so that providers made later by the factory append to the same list the test reads.
    std::shared_ptr<QStringList> asked = std::make_shared<QStringList>();
};

// Answers each brand's first asking at once and keeps its second waiting until a stop cuts it
// short (or, should no stop come, for a moment), keeping each prompt it was asked.
class SecondAskingWaits : public ChoiceProvider {
public:
    SecondAskingWaits(ProviderChoice choice, std::shared_ptr<QStringList> asked)
        : ChoiceProvider(std::move(choice)), m_asked(std::move(asked)) {}

    QCoro::Task<ProviderAnswer> answer(QString prompt, CancelToken cancel) const override
    {
        // The shared pointer and the model name are copied before the suspension, so the coroutine
        // no longer reads members once it resumes.
        const auto asked = m_asked;
        const QString model = m_choice.model;
        // Parity of the list's size before appending: with two samples per brand, q1's first
        // asking sees 0 and answers, and its second sees 1 and waits.
        const bool second = asked->size() % 2 == 1;
        asked->append(prompt);
        if (second) {
            // Waits up to 300 ms, or until cancelled; a cancelled wait ends the asking with
            // CancelledError instead of an answer.
            co_await waitUnlessCancelled(300ms, cancel);
            if (cancel.isCancelled())
                throw CancelledError();
        }
        co_return ProviderAnswer{QStringLiteral("Acme, then Globex."), model, {}, 10};
    }

private:
    std::shared_ptr<QStringList> m_asked;
};

// Expected status text; with the US English locale set in initTestCase, 20:05 formats as 8:05 PM.
QString sentAt(int hour, int minute)
{
    return QStringLiteral("Sent to ana@example.com at ") + QLocale().toString(QTime(hour, minute), QLocale::ShortFormat)
           + u'.';
}

} // namespace

class TestAppModelDailyReport : public QObject {
    Q_OBJECT

    ScopedMockClock m_clock;

private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    // Runs before every test function and every data row, so each starts at 09:00 on day 1.
    void init()
    {
        m_clock.set(at(9, 0));
    }

    // The first brand is always checked twice today, and the second only yesterday unless
    // secondHost adds a run today. A report goes once every daily brand is checked, or from 20:00
    // with one still open. A weekly brand does not hold it back. A run on another host does not
    // count. A report already sent today, the daily e-mail turned off, no account, or no e-mail
    // address each stop it.
    void reportIsDueOnlyWhenItsRulesHold_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QString>("secondSchedule");
        QTest::addColumn<QString>("secondHost"); // how the second brand was checked today; empty: not at all
        QTest::addColumn<bool>("sentToday");
        QTest::addColumn<bool>("dailyEmail");
        QTest::addColumn<int>("account"); // 0 none, 1 without an e-mail address, 2 with one
        QTest::addColumn<bool>("sends");
        QTest::newRow("every daily brand checked") << at(9, 0) << "daily" << "chatgpt" << false << true << 2 << true;
        QTest::newRow("one still open at 19:59") << at(19, 59) << "daily" << "" << false << true << 2 << false;
        QTest::newRow("one still open at 20:00") << at(20, 0) << "daily" << "" << false << true << 2 << true;
        QTest::newRow("checked on Claude only, 19:59") << at(19, 59) << "daily" << "claude" << false << true << 2
                                                       << false;
        QTest::newRow("the other one is weekly") << at(9, 0) << "weekly" << "" << false << true << 2 << true;
        QTest::newRow("sent already today") << at(21, 0) << "daily" << "chatgpt" << true << true << 2 << false;
        QTest::newRow("daily e-mail off") << at(21, 0) << "daily" << "chatgpt" << false << false << 2 << false;
        QTest::newRow("signed out") << at(21, 0) << "daily" << "chatgpt" << false << true << 0 << false;
        QTest::newRow("no e-mail address") << at(21, 0) << "daily" << "chatgpt" << false << true << 1 << false;
    }
    void reportIsDueOnlyWhenItsRulesHold()
    {
        QFETCH(QDateTime, now);
        QFETCH(QString, secondSchedule);
        QFETCH(QString, secondHost);
        QFETCH(bool, sentToday);
        QFETCH(bool, dailyEmail);
        QFETCH(int, account);
        QFETCH(bool, sends);
        Project first = scheduled(QStringLiteral("q1"));
        first.runs.append(checkAt(first, at(8, 0)));
        first.runs.append(checkAt(first, at(12, 0))); // a later check the same day counts once
        Project second = scheduled(QStringLiteral("q2"), secondSchedule);
        // Yesterday's run never counts toward today.
        second.runs.append(checkAt(second, at(8, 0).addDays(-1)));
        if (!secondHost.isEmpty())
            second.runs.append(checkAt(second, at(7, 0), secondHost));
        ReportFixture f;
        AppModel &model = f.start({first, second});
        if (sentToday)
            f.defaults->setString(Settings::dailyEmailDayKey, QStringLiteral("2026-10-01"));
        model.settings().setDailyEmail(dailyEmail);
        // start() signed in with an address; codes 0 and 1 replace that account.
        if (account == 0)
            f.auth->setAccount(std::nullopt);
        else if (account == 1)
            f.auth->setAccount(signedInAccount(true, std::nullopt));

        await(model.sendDailyReportIfDue(now));

        QCOMPARE(f.reports().size(), sends ? 1 : 0);
        // The status carries the time passed in, not the mocked clock's 09:00.
        QCOMPARE(model.dailyEmailStatus(), sends ? std::optional(sentAt(now.time().hour(), now.time().minute()))
                                                 : std::nullopt);
    }

    // With no daily brand the automatic send never fires, even at 22:00; sendDailyReport sends at
    // once.
    void withoutADailyBrandNothingGoesOutByItself()
    {
        Project weekly = scheduled(QStringLiteral("q1"), QStringLiteral("weekly"));
        weekly.runs.append(checkAt(weekly, at(8, 0)));
        ReportFixture f;
        AppModel &model = f.start({weekly});

        await(model.sendDailyReportIfDue(at(22, 0)));
        QVERIFY(f.reports().isEmpty());

        // Asked for, it goes.
        await(model.sendDailyReport(at(22, 0)));
        QCOMPARE(f.reports().size(), 1);
        QCOMPARE(model.dailyEmailStatus(), std::optional(sentAt(22, 0)));
    }

    // q1 is daily and active, q2's only prompt is archived and so is passed over, and q3 is off
    // yet still asked. At 19:59 q2 is an unchecked daily brand, so nothing goes. At 20:00 the
    // report goes and today is stored. A third pass that day sends nothing. On day 2 at 00:30 q2
    // is still open, so nothing goes until 20:30, which sends and stores day 2.
    void checkOfAllBrandsPassesOverBrandsWithoutActivePromptsAndThenReports()
    {
        Project archived = scheduled(QStringLiteral("q2"));
        archived.prompts.first().archived = true;
        ReportFixture f;
        m_clock.set(at(19, 59));
        AppModel &model = f.start({scheduled(QStringLiteral("q1")), archived,
                                   scheduled(QStringLiteral("q3"), QStringLiteral("off"))});

        await(model.checkAllBrands());

        // Every brand with an active prompt, whatever its schedule, one after another.
        QCOMPARE(*f.asked, (QStringList{"q1", "q3"}));
        // The archived brand gets no run, which is why it stays open every day.
        QCOMPARE(f.store->projects().at(1).runs.size(), 0);
        // One daily brand has no check today and it is not yet 20:00.
        QVERIFY(f.reports().isEmpty());
        QVERIFY(!model.dailyEmailStatus());

        m_clock.set(at(20, 0));
        await(model.checkAllBrands());
        QCOMPARE(f.reports().size(), 1);
        QCOMPARE(model.dailyEmailStatus(), std::optional(sentAt(20, 0)));
        QCOMPARE(f.storedSettings().string(Settings::dailyEmailDayKey), std::optional(QStringLiteral("2026-10-01")));

        // At most once a day; after midnight the next check of all brands sends again.
        await(model.checkAllBrands());
        QCOMPARE(f.reports().size(), 1);
        m_clock.set(at(0, 30, 2));
        f.auth->setAccount(signedInAccount()); // an access token that is still good
        await(model.checkAllBrands());
        QCOMPARE(f.reports().size(), 1); // the archived daily brand is still unchecked
        m_clock.set(at(20, 30, 2));
        f.auth->setAccount(signedInAccount());
        await(model.checkAllBrands());
        QCOMPARE(f.reports().size(), 2);
        QCOMPARE(f.storedSettings().string(Settings::dailyEmailDayKey), std::optional(QStringLiteral("2026-10-02")));
    }

    // With Stop at 20:30 the pass still ends with its report and a later pass asks all three
    // brands twice. With quit, no post is made and later passes ask nothing.
    void stopOrQuitEndsTheCheckOfAllBrands_data()
    {
        QTest::addColumn<bool>("quit"); // the app quits, rather than the user pressing Stop
        QTest::addColumn<int>("reports");
        QTest::addColumn<QStringList>("nextPass"); // what a later pass asks
        // The pass still ends as every pass does: after 20:00 the report goes with what there is,
        // and the stop belonged to that pass alone.
        QTest::newRow("Stop") << false << 1 << QStringList{"q1", "q1", "q2", "q2", "q3", "q3"};
        // An app that is ending begins no post, and checks nothing more.
        QTest::newRow("quit") << true << 0 << QStringList{};
    }
    // The provider factory is replaced before start() so the model builds SecondAskingWaits
    // providers. Each brand takes two samples, and the clock is past 20:00, so the report is due
    // once the pass ends.
    void stopOrQuitEndsTheCheckOfAllBrands()
    {
        QFETCH(bool, quit);
        QFETCH(int, reports);
        QFETCH(QStringList, nextPass);
        QList<Project> brands;
        for (const QString &prompt : {QStringLiteral("q1"), QStringLiteral("q2"), QStringLiteral("q3")}) {
            brands.append(scheduled(prompt));
            brands.last().samples = 2;
        }
        ReportFixture f;
        f.providers = [asked = f.asked](const ProviderChoice &choice) {
            return std::make_shared<SecondAskingWaits>(choice, asked);
        };
        m_clock.set(at(20, 30));
        AppModel &model = f.start(brands);
        bool stopped = false;
        // The first answer arrives while q1's second asking waits, so the stop falls inside that
        // wait; the flag makes the stop happen only once.
        connect(&model.checks(), &CheckSession::liveChanged, this, [&] {
            if (!stopped && model.checks().live() && model.checks().live()->answers == 1) {
                stopped = true;
                if (quit)
                    startDetached(model.prepareToQuit(std::chrono::seconds(30)));
                else
                    model.stopCheck();
            }
        });

        await(model.checkAllBrands());

        // The stop came during the first brand: its answer is kept, and no other brand is asked.
        QVERIFY(stopped);
        // q1 was asked twice; the waiting second asking was cancelled, so one run with one answer
        // is stored.
        QCOMPARE(*f.asked, (QStringList{"q1", "q1"}));
        QCOMPARE(f.store->projects().at(0).runs.size(), 1);
        QCOMPARE(f.store->projects().at(0).runs.first().answers.size(), 1);
        QCOMPARE(f.store->projects().at(1).runs.size(), 0);
        QCOMPARE(f.store->projects().at(2).runs.size(), 0);
        QCOMPARE(f.reports().size(), reports);

        f.asked->clear();
        await(model.checkAllBrands());
        QCOMPARE(*f.asked, nextPass);
    }

    // How the post is made is the report client's; the model hands it the server it was set, the
    // account's ID token and the report of the store at that moment.
    void reportGoesToTheServiceWithTheIDToken()
    {
        Project p = scheduled(QStringLiteral("q1"));
        p.runs.append(checkAt(p, at(8, 0)));
        ReportFixture f;
        // The server has a path with a trailing slash; the post goes to api/report under that path
        // rather than at the host's root.
        f.defaults->setString(Settings::reportServerKey, QStringLiteral("https://reports.corvane.test/corvane/"));
        AppModel &model = f.start({p});
        // A send asked for goes out whatever day was sent last.
        f.defaults->setString(Settings::dailyEmailDayKey, QStringLiteral("2026-10-01"));

        await(model.sendDailyReport(at(20, 5)));

        QCOMPARE(model.dailyEmailStatus(), std::optional(sentAt(20, 5)));
        // The status time is in 12-hour form under the US locale: 20:05 reads 8:05.
        QVERIFY(model.dailyEmailStatus()->contains(QStringLiteral("8:05")));
        const QList<StubNetwork::Request> sent = f.reports();
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent[0].url.toString(), QStringLiteral("https://reports.corvane.test/corvane/api/report"));
        const JSON body = JSON::decode(sent[0].body);
        QCOMPARE(body.stringAt({QStringLiteral("idToken")}), std::optional(QStringLiteral("id.token.of-ana")));
        // Built from the store's projects at the same moment in UTC; the posted report must equal
        // it member for member.
        const auto expected = DailyReport::build(f.store->projects(), at(20, 5), QTimeZone::utc());
        QVERIFY(expected);
        QCOMPARE(*body[QStringLiteral("report")], JSON::decode(expected->encode()));
        // The ID token went to the report service and nowhere else.
        for (const StubNetwork::Request &r : f.network.requests())
            QVERIFY(!r.body.contains("id.token.of-ana") || r.url.host() == reportHost);
    }

    // A 200 with an empty body counts as sent and stores the day. A 500 shows a string error
    // member when there is one and otherwise names the status. A transport failure shows the
    // description of ConnectionRefusedError.
    void everyOutcomeIsOneStatusLine_data()
    {
        QTest::addColumn<StubNetwork::Response>("reply");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("closesTheDay");
        QTest::newRow("accepted") << StubNetwork::Response::json(200, QByteArray()) << sentAt(21, 0) << true;
        QTest::newRow("refused with a reason")
            << StubNetwork::Response::json(500, QByteArray(R"({"error":"x"})")) << "Couldn't send: x" << false;
        QTest::newRow("refused, empty body") << StubNetwork::Response::json(500, QByteArray())
                                             << "Couldn't send: The report server answered 500." << false;
        QTest::newRow("refused, error not a string")
            << StubNetwork::Response::json(500, QByteArray(R"({"error":5})"))
            << "Couldn't send: The report server answered 500." << false;
        QTest::newRow("not reached") << StubNetwork::Response::transportFailure()
                                     << QStringLiteral("Couldn't send: ")
                                            + TransportError(QNetworkReply::ConnectionRefusedError).description()
                                     << false;
    }
    void everyOutcomeIsOneStatusLine()
    {
        QFETCH(StubNetwork::Response, reply);
        QFETCH(QString, status);
        QFETCH(bool, closesTheDay);
        Project p = scheduled(QStringLiteral("q1"));
        p.runs.append(checkAt(p, at(8, 0)));
        ReportFixture f;
        f.reply = reply;
        AppModel &model = f.start({p});

        await(model.sendDailyReport(at(21, 0)));

        QCOMPARE(model.dailyEmailStatus(), std::optional(status));
        // The day is stored only on acceptance, so a failed send leaves today open for another
        // try.
        QCOMPARE(f.storedSettings().contains(Settings::dailyEmailDayKey), closesTheDay);
    }

    void nothingIsPostedWithoutWhatTheReportNeeds_data()
    {
        // Code 3 signs in with an address but clears the ID token after the account is built.
        QTest::addColumn<int>("account"); // 0 none, 1 without an e-mail address, 2 with one, 3 without an ID token
        QTest::addColumn<bool>("checkedToday");
        QTest::addColumn<QString>("server"); // empty: none set
        QTest::addColumn<QString>("status");
        const QString server = QStringLiteral("https://reports.corvane.test");
        QTest::newRow("signed out") << 0 << true << server << "Sign in with ChatGPT to get the daily email.";
        QTest::newRow("no e-mail address") << 1 << true << server << "Sign in with ChatGPT to get the daily email.";
        QTest::newRow("no check today") << 2 << false << server << "No checks today yet, so there's nothing to send.";
        QTest::newRow("no report server") << 2 << true << "" << "Couldn't send: no report server is set.";
        QTest::newRow("not https") << 2 << true << "http://reports.corvane.test"
                                   << "Couldn't send: the report server must be an https:// address.";
        QTest::newRow("not an address") << 2 << true << "reports.corvane.test"
                                        << "Couldn't send: the report server must be an https:// address.";
        QTest::newRow("no ID token") << 3 << true << server << "Couldn't send: Sign in with ChatGPT again.";
    }
    void nothingIsPostedWithoutWhatTheReportNeeds()
    {
        QFETCH(int, account);
        QFETCH(bool, checkedToday);
        QFETCH(QString, server);
        QFETCH(QString, status);
        Project p = scheduled(QStringLiteral("q1"));
        p.runs.append(checkAt(p, checkedToday ? at(8, 0) : at(8, 0).addDays(-1)));
        // A run on another host today does not count as a check, so the "no check today" row still
        // has nothing to send.
        p.runs.append(checkAt(p, at(9, 0), QStringLiteral("claude")));
        ReportFixture f;
        if (server.isEmpty())
            f.defaults->remove(Settings::reportServerKey);
        else
            f.defaults->setString(Settings::reportServerKey, server);
        AppModel &model = f.start({p});
        ChatGPTAccount signedIn = signedInAccount(true, account == 1 ? std::nullopt
                                                                     : std::optional(QStringLiteral("ana@example.com")));
        if (account == 3)
            signedIn.idToken.clear();
        f.auth->setAccount(account == 0 ? std::nullopt : std::optional(signedIn));

        await(model.sendDailyReport(at(21, 0)));

        QCOMPARE(model.dailyEmailStatus(), std::optional(status));
        // No request of any kind goes out when a requirement is missing, not even to the report
        // host.
        QVERIFY(f.network.requests().isEmpty());
    }

    // The account expires a minute from now, so the send first needs a renewed sign-in. When that
    // renewal does not go through, the status begins with "Couldn't send: " and nothing is posted.
    void failedRenewalOfTheSignInIsShown()
    {
        Project p = scheduled(QStringLiteral("q1"));
        p.runs.append(checkAt(p, at(8, 0)));
        ReportFixture f;
        AppModel &model = f.start({p});
        ChatGPTAccount expiring = signedInAccount();
        expiring.expiresAt = Clock::now().addSecs(60);
        f.auth->setAccount(expiring);

        await(model.sendDailyReport(at(21, 0)));

        QVERIFY(model.dailyEmailStatus());
        QVERIFY2(model.dailyEmailStatus()->startsWith(QStringLiteral("Couldn't send: ")),
                 qPrintable(*model.dailyEmailStatus()));
        QVERIFY(f.reports().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestAppModelDailyReport)
#include "TestAppModelDailyReport.moc"
