/*
 * Runs CheckRunner against a scripted provider, real providers over a stub network, and tick
 * handlers that record, cancel or throw. Together they pin down how a check asks each prompt
 * several times, keeps at most three askings open, reports each finished asking as a tick and
 * gathers the answers and failures. Each test builds a provider and runs CheckRunner::run to the
 * end through runChecks or outcome(). It then reads the provider's counters, the recorded ticks
 * and the resulting Outcome. The Recorder is shared by the tick handler and the test body, so it
 * must outlive the run; that holds because every run is awaited before the test reads it.
 */
#include "assistants/ChatGPTPlanProvider.h"
#include "assistants/CheckRunner.h"
#include "assistants/OpenAIKeyProvider.h"
#include "assistants/StubNetwork.h"
#include "common/Await.h"
#include "common/Fixtures.h"
#include "common/Waits.h"
#include "model/Clock.h"

#include <QCoroSignal>
#include <QCoroTimer>
#include <QTest>
#include <QTimer>

using namespace corvane;
using namespace corvane::testing;

namespace {

// A provider whose every asking waits a little, then answers or fails as the
// script says; it counts the askings in flight.
class ScriptedProvider : public AnswerProvider {
public:
    using Script = std::function<ProviderAnswer(int call, const QString &prompt)>;

    explicit ScriptedProvider(Script script) : m_script(std::move(script)) {}

    QString host() const override { return QStringLiteral("chatgpt"); }
    QString mode() const override { return QStringLiteral("plan"); }
    QString name() const override { return QStringLiteral("Scripted"); }

    // The call index is read from asked before the prompt is appended, so the first asking is call
    // 0. Waits cycle 1, 9, 17, 5 and 13 ms for calls 0 to 4, then 1 ms again at call 5, so of
    // three started together the first ends well ahead of the other two. open is lowered before
    // the cancel check, so it returns to zero however the asking ends. The script runs only after
    // an uncancelled wait, so an error it throws becomes that asking's failure.
    QCoro::Task<ProviderAnswer> answer(QString prompt, CancelToken cancel) const override
    {
        const int call = int(asked.size());
        asked.append(prompt);
        maxOpen = std::max(maxOpen, ++open);
        // Varying waits, so askings finish out of the order they started.
        co_await waitUnlessCancelled(std::chrono::milliseconds(1 + (call * 7) % 5 * 4), cancel);
        --open;
        if (cancel.isCancelled()) {
            ++cancelled;
            throw CancelledError();
        }
        co_return m_script(call, prompt);
    }

    // These are mutable because answer() is const while the tests read them afterwards: every
    // prompt in start order, the askings open now, the most ever open at once, and how many ended
    // by cancellation.
    mutable QStringList asked;
    mutable int open = 0;
    mutable int maxOpen = 0;
    mutable int cancelled = 0;

private:
    Script m_script;
};

// Wraps a text as a successful ProviderAnswer; model defaults to "m" and sources to none, so a
// test only names what it checks.
ProviderAnswer answered(const QString &text, const QString &model = QStringLiteral("m"), QList<Source> sources = {})
{
    return ProviderAnswer{text, model, std::move(sources), 10};
}

// Prompts named p1 to pN in order; a count below one gives an empty list.
QList<Prompt> prompts(int count)
{
    QList<Prompt> list;
    for (int i = 1; i <= count; ++i)
        list.append(testing::prompt(QStringLiteral("p%1").arg(i)));
    return list;
}

// What the ticks showed, and what the provider was doing while each was handled.
struct Recorder {
    QList<CheckRunner::Tick> ticks;
    // Set only when a test wants to know whether the runner starts askings while a tick handler is
    // still suspended.
    const ScriptedProvider *provider = nullptr;
    bool startedDuringTick = false;
    CancelToken cancel;
    // -1 never equals the answer count, so by default nothing is cancelled; otherwise the token is
    // cancelled inside the tick that brings the answered ticks to this number.
    int cancelAfterAnswers = -1;
};

// Counts answered ticks including the one just appended, so with cancelAfterAnswers at 4 the
// cancel fires during the fourth answered tick, before the handler returns. It then sleeps 3 ms
// and compares the provider's asked count before and after; any growth means the runner started an
// asking while this handler was suspended.
QCoro::Task<> record(Recorder *recorder, CheckRunner::Tick tick)
{
    recorder->ticks.append(tick);
    int answers = 0;
    for (const auto &t : recorder->ticks)
        answers += t.answer ? 1 : 0;
    if (answers == recorder->cancelAfterAnswers)
        recorder->cancel.cancel();
    const qsizetype before = recorder->provider ? recorder->provider->asked.size() : 0;
    co_await QCoro::sleepFor(std::chrono::milliseconds(3));
    if (recorder->provider && recorder->provider->asked.size() != before)
        recorder->startedDuringTick = true;
}

// The lambda keeps a pointer to the recorder, so the recorder must outlive the run; runChecks
// awaits the run to its end, which keeps that true.
CheckRunner::OnTick recordInto(Recorder &recorder)
{
    return [r = &recorder](const CheckRunner::Tick &tick) { return record(r, tick); };
}

// Runs the whole check to completion and turns its result or thrown error into an Outcome; the
// recorder's token serves as the caller's cancel token for the run.
Outcome<CheckRunner::Outcome> runChecks(std::shared_ptr<const AnswerProvider> provider, const QList<Prompt> &list,
                                        int samples, Recorder &recorder)
{
    return outcome(CheckRunner(std::move(provider)).run(list, samples, recordInto(recorder), recorder.cancel));
}

// Token source for ChatGPTPlanProvider that answers at once, so requests in that test differ only
// by the network reply.
QCoro::Task<QString> fixedToken()
{
    co_return QStringLiteral("tok");
}

// A reply with the served model at the top and the text in the first output message's output_text
// content, so a test can tell the served model from the one requested.
QByteArray openAIReply(const QString &text)
{
    return JSON::object({{"model", "gpt-served"},
                         {"output", JSON::array({JSON::object(
                                        {{"type", "message"},
                                         {"content", JSON::array({JSON::object({{"type", "output_text"}, {"text", text}})})}})})}})
        .encode();
}

} // namespace

class TestCheckRunner : public QObject {
    Q_OBJECT
private slots:
    void everySampleOfEveryPromptWithAtMostThreeInFlight()
    {
        ScopedMockClock clock;
        auto provider = std::make_shared<ScriptedProvider>(
            [](int call, const QString &prompt) { return answered(prompt + QStringLiteral(" answer"), call == 0 ? "x-served" : "x"); });
        Recorder recorder;
        recorder.provider = provider.get();
        const QList<Prompt> list = prompts(3);
        const auto result = runChecks(provider, list, 5, recorder);
        QVERIFY2(!result.error, qPrintable(result.description()));

        // Three prompts times five samples is 15 askings, started round by round: every prompt of
        // one sample before any of the next.
        QCOMPARE(provider->asked, (QStringList{"p1", "p2", "p3", "p1", "p2", "p3", "p1", "p2", "p3", "p1", "p2", "p3",
                                               "p1", "p2", "p3"}));
        // The first three start together, so three open at once is both reached and never
        // exceeded.
        QCOMPARE(provider->maxOpen, 3);
        // The recorder's 3 ms sleep in each tick would catch any asking started while a tick was
        // being handled.
        QVERIFY(!recorder.startedDuringTick);

        QCOMPARE(recorder.ticks.size(), 15);
        const Run &run = result.value->run;
        QCOMPARE(run.answers.size(), 15);
        QStringList completionOrder;
        for (int i = 0; i < 15; ++i) {
            const auto &tick = recorder.ticks[i];
            QCOMPARE(tick.done, i + 1);
            QCOMPARE(tick.total, 15);
            QVERIFY(tick.answer && !tick.failure);
            QCOMPARE(tick.answer->text, tick.prompt + " answer");
            // Answers are kept in the order the ticks reported them.
            QCOMPARE(run.answers[i].text, tick.answer->text);
            completionOrder.append(tick.prompt);
        }
        // The provider's varying waits make completion order differ from start order, which shows
        // ticks follow completion.
        QVERIFY(completionOrder != provider->asked);
        for (const Prompt &p : list)
            QCOMPARE(std::count_if(run.answers.cbegin(), run.answers.cend(),
                                   [&](const Answer &a) { return a.promptID == p.id; }),
                     5);
        QCOMPARE(run.host, QStringLiteral("chatgpt"));
        QCOMPARE(run.mode, QStringLiteral("plan"));
        // The run's time can be compared with a fixed instant only because the clock is mocked for
        // this test.
        QCOMPARE(run.at, QDateTime::fromSecsSinceEpoch(1790812800, Qt::UTC));
        QVERIFY(result.value->failed.isEmpty());
        // Call 0 reports "x-served" and every later call "x"; the run is expected to take its
        // model from call 0's answer.
        QCOMPARE(run.model, std::optional<QString>("x-served"));
    }

    void samplesBelowOneAskOnce_data()
    {
        QTest::addColumn<int>("samples");
        QTest::newRow("0") << 0;
        QTest::newRow("-2") << -2;
    }
    void samplesBelowOneAskOnce()
    {
        QFETCH(int, samples);
        auto provider = std::make_shared<ScriptedProvider>([](int, const QString &p) { return answered(p); });
        Recorder recorder;
        const auto result = runChecks(provider, prompts(2), samples, recorder);
        // Zero and negative sample counts both ask each prompt once: two prompts give two askings
        // and a total of 2.
        QCOMPARE(provider->asked, (QStringList{"p1", "p2"}));
        QCOMPARE(result.value->run.answers.size(), 2);
        QCOMPARE(recorder.ticks.last().total, 2);
    }

    void noPromptsAsksNothing()
    {
        auto provider = std::make_shared<ScriptedProvider>([](int, const QString &p) { return answered(p); });
        Recorder recorder;
        // An empty prompt list is refused up front with an AppError, before any asking or tick.
        const auto result = runChecks(provider, {}, 5, recorder);
        QCOMPARE(result.errorAs<AppError>()->message(), QStringLiteral("This project has no prompts."));
        QVERIFY(provider->asked.isEmpty());
        QVERIFY(recorder.ticks.isEmpty());
    }

    void sourcesAreLeftOutWhenEmpty()
    {
        const QList<Source> cited{{"https://b.example/", "B"}, {"https://a.example/", std::nullopt}};
        auto provider = std::make_shared<ScriptedProvider>([&](int call, const QString &p) {
            // With one sample, call 0 is p1, so only p1 gets sources; every later answer gets an
            // empty list.
            return answered(p, "m", call == 0 ? cited : QList<Source>());
        });
        Recorder recorder;
        const auto result = runChecks(provider, prompts(2), 1, recorder);
        QVERIFY2(!result.error, qPrintable(result.description()));
        for (const Answer &a : result.value->run.answers) {
            // The non-empty list comes back in its given order and the empty one as nullopt;
            // sentiment and brandsNamed are expected to stay unset.
            QCOMPARE(a.sources, a.text == "p1" ? std::optional(cited) : std::nullopt);
            QCOMPARE(a.model, std::optional<QString>("m"));
            QCOMPARE(a.sentiment, std::nullopt);
            QCOMPARE(a.brandsNamed, std::nullopt);
        }
    }

    void failuresAreReportedAndDoNotEndTheRun()
    {
        // Six askings run as p1 p2 p3 p1 p2 p3, so call 1 fails p2 and call 3 fails p1; each
        // failure is listed as the prompt, a colon and the error's description.
        auto provider = std::make_shared<ScriptedProvider>([](int call, const QString &p) -> ProviderAnswer {
            if (call == 1)
                throw ProviderError::empty("ChatGPT");
            if (call == 3)
                throw ProviderError::http("OpenAI", 429, "slow down");
            return answered(p);
        });
        Recorder recorder;
        const auto result = runChecks(provider, prompts(3), 2, recorder);
        QVERIFY2(!result.error, qPrintable(result.description()));
        QCOMPARE(provider->asked.size(), 6);
        QCOMPARE(result.value->run.answers.size(), 4);
        QCOMPARE(result.value->failed.size(), 2);
        QVERIFY(result.value->failed.contains("p2: ChatGPT returned no text."));
        QVERIFY(result.value->failed.contains("p1: OpenAI returned HTTP 429: slow down"));
        int failures = 0;
        for (const auto &tick : recorder.ticks) {
            // Every tick carries exactly one of an answer or a failure.
            QVERIFY(bool(tick.answer) != bool(tick.failure));
            failures += tick.failure ? 1 : 0;
        }
        QCOMPARE(failures, 2);
    }

    void fatalErrorsStopNewRequests_data()
    {
        QTest::addColumn<int>("errorCase"); // ProviderError::Case, or -1 for a transport failure
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("fatal");
        // Rows split error kinds into those that stop new askings and those that are recorded and
        // passed over. An HTTP error stops the run only at 401 or 403, and -1 reaches the default
        // branch, which throws a plain AppError.
        QTest::newRow("plan") << int(ProviderError::Case::plan) << 0 << true;
        QTest::newRow("apple") << int(ProviderError::Case::apple) << 0 << true;
        QTest::newRow("plan limit") << int(ProviderError::Case::planLimit) << 0 << true;
        QTest::newRow("http 401") << int(ProviderError::Case::http) << 401 << true;
        QTest::newRow("http 403") << int(ProviderError::Case::http) << 403 << true;
        QTest::newRow("http 500") << int(ProviderError::Case::http) << 500 << false;
        QTest::newRow("refused") << int(ProviderError::Case::refused) << 0 << false;
        QTest::newRow("empty") << int(ProviderError::Case::empty) << 0 << false;
        QTest::newRow("other error") << -1 << 0 << false;
    }
    void fatalErrorsStopNewRequests()
    {
        QFETCH(int, errorCase);
        QFETCH(int, status);
        QFETCH(bool, fatal);
        // Captures errorCase and status by reference, which holds because the run ends before this
        // test body returns.
        auto provider = std::make_shared<ScriptedProvider>([&](int call, const QString &p) -> ProviderAnswer {
            // The first asking finishes first: the other two started with it are in flight.
            if (call != 0)
                return answered(p);
            switch (errorCase) {
            case int(ProviderError::Case::plan): throw ProviderError::plan("401", "x");
            case int(ProviderError::Case::apple): throw ProviderError::apple("x");
            case int(ProviderError::Case::planLimit): throw ProviderError::planLimit();
            case int(ProviderError::Case::http): throw ProviderError::http("OpenAI", status, "x");
            case int(ProviderError::Case::refused): throw ProviderError::refused("Claude");
            case int(ProviderError::Case::empty): throw ProviderError::empty("Claude");
            default: throw AppError("ChatGPT's answer was cut off before it finished.");
            }
        });
        Recorder recorder;
        const auto result = runChecks(provider, prompts(2), 5, recorder);
        QVERIFY2(!result.error, qPrintable(result.description()));
        // The three started first still finish and count; a fatal failure starts nothing more.
        QCOMPARE(provider->asked.size(), fatal ? 3 : 10);
        QCOMPARE(result.value->run.answers.size(), fatal ? 2 : 9);
        QCOMPARE(result.value->failed.size(), 1);
    }

    void planLimitOnEveryAskingStopsTheCheck()
    {
        StubNetwork network;
        network.answer("api.openai.com", [](const StubNetwork::Request &) {
            auto response = StubNetwork::Response::json(
                429, QByteArray(R"({"error":{"code":"subscription_sharing_usage_limit_exceeded","message":"limit"}})"));
            response.delay = std::chrono::milliseconds(5);
            return response;
        });
        // A real plan provider over a stub network that answers every request, after 5 ms, with a
        // 429 carrying the plan's usage-limit code.
        auto provider = std::make_shared<ChatGPTPlanProvider>("gpt-x", false, std::nullopt, [] { return fixedToken(); },
                                                              &network);
        Recorder recorder;
        const auto result = runChecks(provider, prompts(1), 5, recorder);
        const auto error = result.errorAs<ProviderError>();
        QVERIFY2(error, qPrintable(result.description()));
        QCOMPARE(*error, ProviderError::planLimit());
        // One prompt times five samples is five jobs, but only the three started together reach
        // the network: the first plan-limit failure stops the rest, and the two already open still
        // end and tick. With nothing answered, the run fails with the provider error itself.
        QCOMPARE(network.requests().size(), 3);
        QCOMPARE(recorder.ticks.size(), 3);
        QCOMPARE(recorder.ticks.last().failure, ProviderError::planLimit().description());
        QCOMPARE(recorder.ticks.last().done, 3);
    }

    void serverErrorsStillTryEveryJob()
    {
        StubNetwork network;
        network.answer("api.openai.com",
                       [](const StubNetwork::Request &) { return StubNetwork::Response::text(500, "boom"); });
        auto provider = std::make_shared<OpenAIKeyProvider>("sk-key", "gpt-x", false, std::nullopt, &network);
        Recorder recorder;
        const auto result = runChecks(provider, prompts(2), 3, recorder);
        // A 500 is not fatal, so all six jobs of two prompts times three samples are sent; with no
        // answer at all the run fails with an AppError naming p1 and the server's reply.
        QCOMPARE(network.requests().size(), 6);
        const auto error = result.errorAs<AppError>();
        QVERIFY(error);
        QCOMPARE(error->message(), QStringLiteral("p1: OpenAI returned HTTP 500: boom"));
        QCOMPARE(recorder.ticks.size(), 6);
    }

    void cancelAfterFourAnswersKeepsThem()
    {
        StubNetwork network;
        int served = 0;
        // served counts replies, and the delay cycles 20, 30 and 10 ms by served modulo 3, so
        // replies overtake one another.
        network.answer("api.openai.com", [&served](const StubNetwork::Request &) {
            auto response = StubNetwork::Response::json(200, openAIReply(QStringLiteral("answer %1").arg(++served)));
            response.delay = std::chrono::milliseconds(10 * (served % 3 + 1));
            return response;
        });
        auto provider = std::make_shared<OpenAIKeyProvider>("sk-key", "gpt-x", false, std::nullopt, &network);
        Recorder recorder;
        recorder.cancelAfterAnswers = 4;
        const auto result = runChecks(provider, prompts(3), 5, recorder);
        QVERIFY2(!result.error, qPrintable(result.description()));
        // A cancel from the tick handler after answers have come in does not make the run an
        // error; the aborted requests count neither as failures nor as ticks.
        QCOMPARE(result.value->run.answers.size(), 4);
        QVERIFY(result.value->failed.isEmpty());
        // Three requests start together and each of the first three answers frees a slot for one
        // more, making six; the fourth answer's tick cancels before a seventh can start.
        QCOMPARE(recorder.ticks.size(), 4);
        // The requests in flight at the cancel were aborted; nothing started afterwards.
        QCOMPARE(network.requests().size(), 6);
        // The run's model is the one named in the reply, not the gpt-x the provider asked for.
        QCOMPARE(result.value->run.model, std::optional<QString>("gpt-served"));
    }

    void failingTickHandlerStopsAndDrainsTheRequestsInFlight()
    {
        auto provider = std::make_shared<ScriptedProvider>([](int, const QString &p) { return answered(p); });
        CancelToken caller;
        // Throws on the first tick it sees; the caller's token is kept separate to show the runner
        // stops its askings without cancelling it.
        const CheckRunner::OnTick failing = [](const CheckRunner::Tick &) -> QCoro::Task<> {
            throw AppError(QStringLiteral("The check could not be saved."));
        };
        const auto result = outcome(CheckRunner(provider).run(prompts(3), 5, failing, caller));
        QCOMPARE(result.description(), QStringLiteral("The check could not be saved."));
        // The two still asking were stopped and had come back before the run ended.
        QCOMPARE(provider->asked.size(), 3);
        // Call 0 ends at about 1 ms and its tick throws. Calls 1 and 2, still waiting 9 and 17 ms,
        // see the runner's cancel, so cancelled is 2 and open is back to 0.
        QCOMPARE(provider->cancelled, 2);
        QCOMPARE(provider->open, 0);
        QVERIFY(!caller.isCancelled());
    }

    void cancelBeforeAnyAnswerThrowsTheCancellation()
    {
        auto provider = std::make_shared<ScriptedProvider>([](int, const QString &p) { return answered(p); });
        Recorder recorder;
        // The zero-delay timer fires only once the event loop turns, after the run has started its
        // first three askings. It cancels a copy of the recorder's token and the run stops, so the
        // test relies on copies sharing one cancel state.
        QTimer::singleShot(0, [c = recorder.cancel] { c.cancel(); });
        const auto result = runChecks(provider, prompts(3), 5, recorder);
        // With no answer yet, the cancellation itself is the run's result.
        QVERIFY(result.errorAs<CancelledError>());
        QCOMPARE(provider->asked.size(), 3);
        QVERIFY(recorder.ticks.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestCheckRunner)
#include "TestCheckRunner.moc"
