/*
 * Runs ChatGPTPlanProvider against a StubNetwork that answers requests to the OpenAI host with
 * canned bodies, often split into small pieces. Each test checks one area: stream parsing, error
 * mapping, request shape, token handling, transport failure or cancellation. A Fixture owns the
 * stub network and a counting token source, builds providers bound to both, and awaits one answer
 * as an Outcome. Small builders turn JSON events into server-sent-event text, so each test writes
 * its stream as a list of events. Data-driven slots pair an input body with the exact answer or
 * error the provider must give.
 */
#include "assistants/ChatGPTAuth.h"
#include "assistants/ChatGPTPlanProvider.h"
#include "assistants/MemoryCredentialStore.h"
#include "assistants/StubNetwork.h"
#include "assistants/TransportError.h"
#include "common/Await.h"
#include "model/Clock.h"
#include "model/Defaults.h"

#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace corvane;
using namespace corvane::testing;

namespace {

// Host that serve() registers every stub answer under; the request test checks the full URL built
// on it.
const QString openAI = QStringLiteral("api.openai.com");

// Frames one JSON event as a server-sent event: the event line repeats the JSON's type (empty when
// absent), the data line holds the encoded JSON, and the trailing blank line ends the event.
QByteArray event(const JSON &data)
{
    const QByteArray type = data.stringAt({"type"}).value_or(QString()).toUtf8();
    return "event: " + type + "\ndata: " + data.encode() + "\n\n";
}

// Joins framed events in order into one body; an empty list yields an empty body, which the
// failure table expects to read as cut off.
QByteArray stream(const QList<JSON> &events)
{
    QByteArray body;
    for (const JSON &e : events)
        body += event(e);
    return body;
}

// One text piece; the provider must append pieces in arrival order to form the answer text.
JSON delta(const QString &text)
{
    return JSON::object({{"type", "response.output_text.delta"}, {"delta", text}});
}

// A URL annotation; the provider turns its url and title into a Source.
JSON citation(const QString &url, const QString &title)
{
    return JSON::object({{"type", "url_citation"}, {"url", url}, {"title", title}});
}

// Completion event; its response may carry model and usage fields that override the provider's
// defaults.
JSON completed(const JSON &response)
{
    return JSON::object({{"type", "response.completed"}, {"response", response}});
}

// Names a served model different from the requested gpt-asked, so tests can tell which name the
// provider reports.
JSON completed()
{
    return completed(JSON::object({{"model", "gpt-served"}}));
}

// A token source that counts how often it was asked.
struct Tokens {
    // Raised on every giveToken call, so a test can prove the token is fetched once per answer
    // rather than once per provider.
    int calls = 0;
    // Tests look for this value in headers and error texts, and change it between answers.
    QString token = QStringLiteral("tok-abc-123");
};

// Counts the call, then yields whatever token is current, so a change to tokens->token shows on
// the next answer.
QCoro::Task<QString> giveToken(Tokens *tokens)
{
    ++tokens->calls;
    co_return QString(tokens->token); // a copy: QCoro 0.8 moves from a returned lvalue
}

// The co_return makes this a coroutine, so the AppError reaches whoever awaits the task; the
// provider must pass its text on and send nothing.
QCoro::Task<QString> failToken()
{
    throw AppError(QStringLiteral("Sign in with ChatGPT first."));
    co_return QString();
}

// Providers made by provider() hold a pointer to this Fixture's network and tokens, so the Fixture
// must outlive every provider and pending answer.
struct Fixture {
    StubNetwork network;
    Tokens tokens;

    // Requests model gpt-asked; the lambda captures this, so tokens are read at each answer, not
    // when the provider is built.
    ChatGPTPlanProvider provider(bool webSearch = false, std::optional<QString> country = std::nullopt)
    {
        return ChatGPTPlanProvider(QStringLiteral("gpt-asked"), webSearch, std::move(country),
                                   [this] { return giveToken(&tokens); }, &network);
    }

    // The second serveStream in completedWithoutModelOrUsage relies on a later registration taking
    // effect for later requests.
    void serve(StubNetwork::Response response)
    {
        network.answer(openAI, [response](const StubNetwork::Request &) { return response; });
    }

    // chunkSize sets how many bytes the stub hands over per piece, letting tests split events,
    // lines and multibyte characters at arbitrary points.
    void serveStream(const QByteArray &body, qsizetype chunkSize = 0)
    {
        auto response = StubNetwork::Response::text(200, body, "text/event-stream");
        response.chunkSize = chunkSize;
        serve(response);
    }

    // Builds a fresh provider per call and waits for its answer, so each ask sends exactly one
    // request.
    Outcome<ProviderAnswer> ask(bool webSearch = false)
    {
        return outcome(provider(webSearch).answer(QStringLiteral("Which CRM is best?")));
    }
};

} // namespace

// Needed so ProviderError can be a QTest data column and read back with QFETCH.
Q_DECLARE_METATYPE(ProviderError)

class TestChatGPTPlanProvider : public QObject {
    Q_OBJECT
private slots:
    // Three line endings times seven piece sizes gives 21 rows; sizes like 1 or 3 split the
    // multibyte UTF-8 characters and the CR LF pairs across pieces, and the CR row needs a lone CR
    // to end a line.
    void deltasAssembleInAnySplitOfTheStream_data()
    {
        QTest::addColumn<QByteArray>("lineEnd");
        QTest::addColumn<int>("chunkSize");
        for (const auto &[name, end] : {std::pair{"LF", QByteArray("\n")}, std::pair{"CR LF", QByteArray("\r\n")},
                                        std::pair{"CR", QByteArray("\r")}})
            for (const int size : {0, 1, 2, 3, 5, 7, 64})
                QTest::addRow("%s, pieces of %d", name, size) << end << size;
    }
    // Encoded JSON holds no raw newline, so the replace only changes the event framing; the
    // response.created event must be ignored, the text comes from the deltas, model and token
    // count come from the completed response.
    void deltasAssembleInAnySplitOfTheStream()
    {
        QFETCH(QByteArray, lineEnd);
        QFETCH(int, chunkSize);
        QByteArray body = stream({JSON::object({{"type", "response.created"}}), delta(QStringLiteral("Grüße, ")),
                                  delta(QStringLiteral("привет 👋🏽 ")), delta(QStringLiteral("日本")),
                                  completed(JSON::object({{"model", "gpt-6.1-sol-served"},
                                                          {"usage", JSON::object({{"total_tokens", 1234}})}}))});
        body.replace("\n", lineEnd);
        Fixture f;
        f.serveStream(body, chunkSize);
        const auto result = f.ask();
        QVERIFY2(!result.error, qPrintable(result.description()));
        QCOMPARE(result.value->text, QStringLiteral("Grüße, привет 👋🏽 日本"));
        QCOMPARE(result.value->model, QStringLiteral("gpt-6.1-sol-served"));
        QCOMPARE(result.value->tokens, std::optional<qint64>(1234));
        QVERIFY(result.value->sources.isEmpty());
    }

    // Without a model in the completion the asked name is reported; a usage of 9.9 reads as 9, and
    // a completion with no usage gives no token count.
    void completedWithoutModelOrUsage()
    {
        Fixture f;
        f.serveStream(stream({delta(" hi "), completed(JSON::object({{"usage", JSON::object({{"total_tokens", JSON::number(9.9)}})}}))}));
        const auto result = f.ask();
        QVERIFY2(!result.error, qPrintable(result.description()));
        QCOMPARE(result.value->text, QStringLiteral(" hi "));
        QCOMPARE(result.value->model, QStringLiteral("gpt-asked"));
        QCOMPARE(result.value->tokens, std::optional<qint64>(9));

        f.serveStream(stream({delta("x"), completed(JSON::object({}))}));
        QCOMPARE(f.ask().value->tokens, std::nullopt);
    }

    // The streamed citation and the first completed one share a URL once utm_source=openai is
    // dropped, so they merge into one source keeping the first title; citations inside the
    // web_search_call item are skipped, and the message text is not used because deltas already
    // gave the text.
    void streamedAndCompletedCitationsGiveOneSourceEach()
    {
        const JSON streamed = citation("https://crm.example/review?utm_source=openai", "Streamed title");
        const JSON repeated = citation("https://crm.example/review?utm_source=openai", "Completed title");
        const JSON other = citation("https://other.example/", "Other");
        const JSON message = JSON::object(
            {{"type", "message"},
             {"content", JSON::array({JSON::object({{"type", "output_text"},
                                                     {"text", "ignored"},
                                                     {"annotations", JSON::array({repeated, other})}})})}});
        const JSON skipped = JSON::object(
            {{"type", "web_search_call"},
             {"content", JSON::array({JSON::object({{"annotations", JSON::array({citation("https://no.example/", "")})}})})}});
        Fixture f;
        f.serveStream(stream({delta("Answer"),
                              JSON::object({{"type", "response.output_text.annotation.added"}, {"annotation", streamed}}),
                              completed(JSON::object({{"output", JSON::array({skipped, message})}}))}));
        const auto result = f.ask();
        QVERIFY2(!result.error, qPrintable(result.description()));
        QCOMPARE(result.value->text, QStringLiteral("Answer"));
        QCOMPARE(result.value->sources, (QList<Source>{{"https://crm.example/review", "Streamed title"},
                                                      {"https://other.example/", "Other"}}));
    }

    // Comment lines, an event line alone, non-JSON data, [DONE], a bare number, a non-string type,
    // an unknown type and a non-string delta are all skipped; a tab after data: and a trailing
    // space still parse, and the last line counts even without a line end.
    void linesThatAreNotEventsAreSkipped()
    {
        Fixture f;
        f.serveStream(": keep-alive\n"
                      "event: response.output_text.delta\n"
                      "data: not json\n"
                      "data: [DONE]\n"
                      "data: 42\n"
                      "data: {\"type\":7,\"delta\":\"no\"}\n"
                      "data: {\"type\":\"response.in_progress\"}\n"
                      "data: {\"type\":\"response.output_text.delta\",\"delta\":5}\n"
                      "data:\t{\"type\":\"response.output_text.delta\",\"delta\":\"kept\"} \n"
                      "\n"
                      "data: " + completed().encode());
        const auto result = f.ask();
        QVERIFY2(!result.error, qPrintable(result.description()));
        QCOMPARE(result.value->text, QStringLiteral("kept"));
        QCOMPARE(result.value->model, QStringLiteral("gpt-served"));
    }

    // Shows the message formats: failures read "ChatGPT plan error <code>. <message>", with
    // unknown_error or error as the code and an empty message when fields are missing.
    // Whitespace-only deltas count as no text, although " hi " elsewhere keeps its spaces. An
    // error event wins over a later completion, and its own code and message come before the
    // nested error's.
    void streamFailures_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("description");
        const QString cutOff = QStringLiteral("ChatGPT's answer was cut off before it finished.");
        QTest::newRow("ends without completion") << stream({delta("Half an ans")}) << cutOff;
        QTest::newRow("completion cut inside its line")
            << stream({delta("a")}) + completed().encode().left(20) << cutOff;
        QTest::newRow("plain JSON body") << QByteArray(R"({"output":[{"type":"message"}]})") << cutOff;
        QTest::newRow("empty body") << QByteArray() << cutOff;
        QTest::newRow("only blank deltas") << stream({delta(" \n "), delta("\t"), completed()})
                                           << QStringLiteral("ChatGPT returned no text.");
        QTest::newRow("text only in the completed response")
            << stream({completed(JSON::object(
                   {{"output", JSON::array({JSON::object(
                                   {{"type", "message"},
                                    {"content", JSON::array({JSON::object({{"type", "output_text"}, {"text", "Hi"}})})}})})}}))})
            << QStringLiteral("ChatGPT returned no text.");
        QTest::newRow("incomplete with reason")
            << stream({delta("a"), JSON::object({{"type", "response.incomplete"},
                                                 {"response", JSON::object({{"incomplete_details",
                                                                             JSON::object({{"reason", "max_output_tokens"}})}})}})})
            << QStringLiteral("ChatGPT stopped early (max_output_tokens).");
        QTest::newRow("incomplete without reason")
            << stream({JSON::object({{"type", "response.incomplete"}})}) << QStringLiteral("ChatGPT stopped early (incomplete).");
        QTest::newRow("failed with code")
            << stream({JSON::object({{"type", "response.failed"},
                                     {"response", JSON::object({{"error", JSON::object({{"code", "server_error"},
                                                                                        {"message", "Try later"}})}})}})})
            << QStringLiteral("ChatGPT plan error server_error. Try later");
        QTest::newRow("failed without error")
            << stream({JSON::object({{"type", "response.failed"}})}) << QStringLiteral("ChatGPT plan error unknown_error. ");
        QTest::newRow("failed on the usage limit")
            << stream({JSON::object({{"type", "response.failed"},
                                     {"response", JSON::object({{"error", JSON::object({{"code",
                                                                                         "subscription_sharing_usage_limit_exceeded"}})}})}})})
            << ProviderError::planLimit().description();
        QTest::newRow("error event with message only")
            << stream({JSON::object({{"type", "error"}, {"message", "M"}})}) << QStringLiteral("ChatGPT plan error error. M");
        QTest::newRow("error event with nothing") << stream({JSON::object({{"type", "error"}})})
                                                  << QStringLiteral("ChatGPT plan error error. ");
        QTest::newRow("error event with nested code")
            << stream({JSON::object({{"type", "error"}, {"error", JSON::object({{"code", "c1"}, {"message", "m1"}})}})})
            << QStringLiteral("ChatGPT plan error c1. m1");
        QTest::newRow("error event: own fields first")
            << stream({JSON::object({{"type", "error"},
                                     {"code", "c0"},
                                     {"message", "m0"},
                                     {"error", JSON::object({{"code", "c1"}, {"message", "m1"}})}})})
            << QStringLiteral("ChatGPT plan error c0. m0");
        QTest::newRow("error after text and before completion")
            << stream({delta("partial"), JSON::object({{"type", "error"}, {"code", "x"}}), completed()})
            << QStringLiteral("ChatGPT plan error x. ");
    }
    void streamFailures()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, description);
        Fixture f;
        // Pieces of 4 bytes split every body in this table, so each failure must also be found
        // across piece borders.
        f.serveStream(body, 4);
        const auto result = f.ask();
        QVERIFY(result.error);
        QCOMPARE(result.description(), description);
    }

    // The 502 row sends 6 + 1994 = 2000 bytes and expects the first 300: "<html>" plus 294 x. The
    // 500 row is 299 a plus the two-byte é, so the 300-byte cut keeps only its lead byte. A detail
    // that is not a string falls back to the raw body.
    void httpFailures_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<ProviderError>("error");
        QTest::newRow("usage limit")
            << 429 << QByteArray(R"({"error":{"code":"subscription_sharing_usage_limit_exceeded","message":"limit"}})")
            << ProviderError::planLimit();
        QTest::newRow("code without message")
            << 400 << QByteArray(R"({"error":{"code":"bad_thing"}})") << ProviderError::plan("bad_thing", "");
        QTest::newRow("401 with detail")
            << 401 << QByteArray(R"({"detail":"D"})")
            << ProviderError::plan("401", "ChatGPT did not accept this sign-in. Sign in again. D");
        QTest::newRow("403 with text")
            << 403 << QByteArray("nope")
            << ProviderError::plan("403", "ChatGPT plan use is blocked for this account or region. nope");
        QTest::newRow("502 keeps 300 bytes")
            << 502 << QByteArray("<html>") + QByteArray(1994, 'x')
            << ProviderError::http("ChatGPT", 502, QString::fromUtf8(QByteArray("<html>") + QByteArray(294, 'x')));
        // The cut falls inside "é": the broken sequence reads as one replacement character.
        QTest::newRow("300 bytes cut inside a character")
            << 500 << QByteArray(299, 'a') + "\xc3\xa9"
            << ProviderError::http("ChatGPT", 500, QString(299, u'a') + QChar(0xFFFD));
        QTest::newRow("detail that is not text")
            << 500 << QByteArray(R"({"detail":5})") << ProviderError::http("ChatGPT", 500, R"({"detail":5})");
    }
    // Checks the error both through a full answer and through planHTTPError directly, so both
    // paths must give the same ProviderError.
    void httpFailures()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(ProviderError, error);
        Fixture f;
        f.serve(StubNetwork::Response::json(status, body));
        const auto result = f.ask();
        const auto thrown = result.errorAs<ProviderError>();
        QVERIFY2(thrown, qPrintable(result.description()));
        QCOMPARE(*thrown, error);
        QCOMPARE(ChatGPTPlanProvider::planHTTPError(status, body), error);
    }

    // Codes match exactly and case-sensitively; the capability text embeds the given message in
    // parentheses, both unavailable codes share one text, and any other code keeps the message as
    // given.
    void planErrors_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<ProviderError>("error");
        QTest::newRow("limit") << "subscription_sharing_usage_limit_exceeded" << ProviderError::planLimit();
        QTest::newRow("not eligible") << "subscription_sharing_user_not_eligible"
                                      << ProviderError::plan("subscription_sharing_user_not_eligible",
                                                             "This ChatGPT account or workspace can't share its plan "
                                                             "with apps. Use an OpenAI API key instead.");
        QTest::newRow("capability") << "subscription_sharing_unsupported_capability"
                                    << ProviderError::plan("subscription_sharing_unsupported_capability",
                                                           "ChatGPT rejected part of the request (msg). Try turning "
                                                           "off web search in Settings.");
        for (const char *code : {"subscription_sharing_usage_unavailable", "subscription_sharing_user_unavailable"})
            QTest::newRow(code) << code
                                << ProviderError::plan(code, "ChatGPT couldn't check plan usage right now. Try again "
                                                             "shortly.");
        QTest::newRow("case matters") << "SUBSCRIPTION_SHARING_USAGE_LIMIT_EXCEEDED"
                                      << ProviderError::plan("SUBSCRIPTION_SHARING_USAGE_LIMIT_EXCEEDED", "msg");
        QTest::newRow("other") << "rate_limited" << ProviderError::plan("rate_limited", "msg");
    }
    void planErrors()
    {
        QFETCH(QString, code);
        QFETCH(ProviderError, error);
        QCOMPARE(ChatGPTPlanProvider::planError(code, QStringLiteral("msg")), error);
    }

    // A null tools value stands for no web search, in which case the request must carry no tools
    // key at all; with web search the country given to the provider appears as an approximate user
    // location.
    void requestCarriesTheBearerTokenAndTheBody_data()
    {
        QTest::addColumn<bool>("webSearch");
        QTest::addColumn<JSON>("tools");
        QTest::newRow("no web search") << false << JSON();
        QTest::newRow("web search") << true
                                    << JSON::array({JSON::object({{"type", "web_search"},
                                                                  {"user_location", JSON::object({{"type", "approximate"},
                                                                                                  {"country", "DE"}})}})});
    }
    // Two answers on one provider, with the token changed between them, show that a token is
    // fetched for each answer (calls reaches 2) and the second header carries the new one. Only
    // the first body is compared: store false, stream true, the question as a user input. The
    // transfer timeout is 300000 ms and redirects are limited to the same origin.
    void requestCarriesTheBearerTokenAndTheBody()
    {
        QFETCH(bool, webSearch);
        QFETCH(JSON, tools);
        Fixture f;
        f.serveStream(stream({delta("ok"), completed()}));
        const auto provider = f.provider(webSearch, QStringLiteral("DE"));
        QVERIFY(!outcome(provider.answer(QStringLiteral("Q1"))).error);
        f.tokens.token = QStringLiteral("tok-second");
        QVERIFY(!outcome(provider.answer(QStringLiteral("Q2"))).error);
        QCOMPARE(f.tokens.calls, 2);

        const auto requests = f.network.requests();
        QCOMPARE(requests.size(), 2);
        QCOMPARE(requests[0].url, QUrl("https://api.openai.com/v1/responses"));
        QCOMPARE(requests[0].method, QByteArray("POST"));
        QCOMPARE(requests[0].header("Authorization"), QByteArray("Bearer tok-abc-123"));
        QCOMPARE(requests[1].header("Authorization"), QByteArray("Bearer tok-second"));
        QCOMPARE(requests[0].header("Content-Type"), QByteArray("application/json"));
        QCOMPARE(requests[0].request.transferTimeout(), 300000);
        QCOMPARE(requests[0].request.attribute(QNetworkRequest::RedirectPolicyAttribute).toInt(),
                 int(QNetworkRequest::SameOriginRedirectPolicy));
        JSON::Object expected{
            {"model", JSON("gpt-asked")},
            {"input", JSON::array({JSON::object({{"role", "user"}, {"content", "Q1"}})})},
            {"store", JSON(false)},
            {"stream", JSON(true)},
        };
        if (!tools.isNull())
            expected.insert("tools", tools);
        QCOMPARE(JSON::decode(requests[0].body), JSON(expected));
    }

    // The token source's error text reaches the caller unchanged and no request is sent.
    void aFailingTokenSourceSendsNothing()
    {
        Fixture f;
        f.serveStream(stream({delta("ok"), completed()}));
        const ChatGPTPlanProvider provider("gpt-asked", false, std::nullopt, [] { return failToken(); }, &f.network);
        const auto result = outcome(provider.answer("Q"));
        QCOMPARE(result.description(), QStringLiteral("Sign in with ChatGPT first."));
        QVERIFY(f.network.requests().isEmpty());
    }

    // The stored account expires an hour from now and holds the plan scope, so after loading,
    // accessTokenOf must hand its access token to the provider. Signing out, and then destroying
    // the auth object while the provider lives on, must both give the sign-in message without
    // sending a request, so the count stays at 1.
    void theSignedInAccountGivesTheToken()
    {
        QTemporaryDir dir;
        Defaults defaults(dir.filePath("defaults.json"));
        MemoryCredentialStore store;
        ChatGPTAccount account;
        account.subject = "user-1";
        account.clientID = "client";
        account.accessToken = "account-access-token";
        account.refreshToken = "refresh";
        account.expiresAt = Clock::now().addSecs(3600);
        account.scopes = {ChatGPTAccount::planScope()};
        store.setAccount(account);

        Fixture f;
        f.serveStream(stream({delta("ok"), completed()}));
        auto auth = std::make_unique<ChatGPTAuth>(store, f.network, defaults, [](const QUrl &) {}, [] {});
        testing::await(auth->loadAccount());
        const ChatGPTPlanProvider provider("gpt-asked", false, std::nullopt, ChatGPTPlanProvider::accessTokenOf(*auth),
                                           &f.network);
        QVERIFY(!outcome(provider.answer("Q")).error);
        QCOMPARE(f.network.requests().value(0).header("Authorization"), QByteArray("Bearer account-access-token"));

        auth->setAccount(std::nullopt);
        QCOMPARE(outcome(provider.answer("Q")).description(), QStringLiteral("Sign in with ChatGPT first."));
        auth.reset();
        QCOMPARE(outcome(provider.answer("Q")).description(), QStringLiteral("Sign in with ChatGPT first."));
        QCOMPARE(f.network.requests().size(), 1);
    }

    // A 401 detail that echoes the token must lose the token but keep the rest of its text.
    void theTokenNeverReachesAnErrorText()
    {
        Fixture f;
        f.serve(StubNetwork::Response::json(401, QByteArray(R"({"detail":"token tok-abc-123 is revoked"})")));
        const auto result = f.ask();
        QVERIFY(result.error);
        QVERIFY(!result.description().contains("tok-abc-123"));
        QVERIFY(result.description().contains("is revoked"));
    }

    // Redaction covers the incomplete reason as well: the token inside it becomes [redacted].
    void aStreamStoppedEarlyTellsNoSecret()
    {
        Fixture f;
        f.serveStream(stream({delta("partial"),
                              JSON::object({{"type", "response.incomplete"},
                                            {"response", JSON::object({{"incomplete_details",
                                                                        JSON::object({{"reason", "tok-abc-123 over quota"}})}})}})}));
        QCOMPARE(f.ask().description(), QStringLiteral("ChatGPT stopped early ([redacted] over quota)."));
    }

    // With token "e", replacing it in the raw body would also change the error key and the limit
    // code, so redaction has to happen after the reply is read.
    void theTokenIsTakenOutOfErrorsOnly_data()
    {
        QTest::addColumn<QString>("token");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<ProviderError>("error");
        // A token that happens to occur in the reply's syntax must not spoil its reading.
        QTest::newRow("short token, limit body")
            << "e" << 429 << QByteArray(R"({"error":{"code":"subscription_sharing_usage_limit_exceeded"}})")
            << ProviderError::planLimit();
        // A token echoed in an HTTP error message is replaced while the code stays as sent.
        QTest::newRow("echoed in a plan error")
            << "tok-xyz" << 400 << QByteArray(R"({"error":{"code":"bad","message":"token tok-xyz"}})")
            << ProviderError::plan("bad", "token [redacted]");
        // Status 200 with an error event takes the stream path, and redaction applies there too.
        QTest::newRow("echoed in an error event")
            << "tok-xyz" << 200
            << stream({JSON::object({{"type", "error"}, {"code", "bad"}, {"message", "token tok-xyz"}})})
            << ProviderError::plan("bad", "token [redacted]");
    }
    void theTokenIsTakenOutOfErrorsOnly()
    {
        QFETCH(QString, token);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(ProviderError, error);
        Fixture f;
        f.tokens.token = token;
        f.serve(StubNetwork::Response::json(status, body));
        const auto thrown = f.ask().errorAs<ProviderError>();
        QVERIFY(thrown);
        QCOMPARE(*thrown, error);
    }

    // The body comes in 10-byte pieces and the connection fails after two of them, before the
    // completion; the network error code must come back as a TransportError, not as a cut-off
    // answer.
    void aLostConnectionIsPassedOn()
    {
        Fixture f;
        auto response = StubNetwork::Response::text(200, stream({delta("a"), delta("b"), completed()}), "text/event-stream");
        response.chunkSize = 10;
        response.failure = QNetworkReply::RemoteHostClosedError;
        response.failAfterChunks = 2;
        f.serve(response);
        const auto error = f.ask().errorAs<TransportError>();
        QVERIFY(error);
        QCOMPARE(error->code(), QNetworkReply::RemoteHostClosedError);
    }

    // The stub delays its answer by 100 ms and splits it into 8-byte pieces, and the cancel fires
    // at 250 ms; the provider must end with CancelledError. The lambda calls cancel() on a copy of
    // the token, so copies of a CancelToken must share their state.
    void cancellingStopsTheStream()
    {
        Fixture f;
        auto response = StubNetwork::Response::text(200, stream({delta("a"), delta("b"), completed()}), "text/event-stream");
        response.chunkSize = 8;
        response.delay = std::chrono::milliseconds(100);
        f.serve(response);
        CancelToken cancel;
        QTimer::singleShot(250, [cancel] { cancel.cancel(); });
        const auto result = outcome(f.provider().answer("Q", cancel));
        QVERIFY(result.errorAs<CancelledError>());
    }
};

// Runs without a GUI application; the event loop still drives the stub network and the cancel
// timer.
QTEST_GUILESS_MAIN(TestChatGPTPlanProvider)
#include "TestChatGPTPlanProvider.moc"
