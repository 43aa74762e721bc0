#include "assistants/AnswerProvider.h"
#include "assistants/AnthropicProvider.h"
#include "assistants/ChatGPTPlanProvider.h"
#include "assistants/OpenAIKeyProvider.h"
#include "assistants/StubNetwork.h"
#include "assistants/TransportError.h"
#include "common/Await.h"

#include <QTest>

using namespace corvane;
using namespace corvane::testing;

namespace {

const QUrl endpoint(QStringLiteral("https://api.example.test/v1/things"));

JSON annotation(const QString &url, const std::optional<JSON> &title = std::nullopt)
{
    JSON::Object o{{QStringLiteral("type"), JSON("url_citation")}, {QStringLiteral("url"), JSON(url)}};
    if (title)
        o.insert(QStringLiteral("title"), *title);
    return JSON(o);
}

using Provider = std::shared_ptr<const AnswerProvider>;

QCoro::Task<QString> noToken()
{
    co_return QString();
}

Outcome<JSON> post(StubNetwork &network, const RequestHeaders &headers = {}, CancelToken cancel = CancelToken())
{
    return outcome(postJSON(endpoint, headers, JSON::object({{"q", "hello"}}), QStringLiteral("Service"), &network,
                            std::move(cancel)));
}

} // namespace

Q_DECLARE_METATYPE(ProviderError)
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(JSON)
Q_DECLARE_METATYPE(QList<JSON>)
Q_DECLARE_METATYPE(QList<Source>)
Q_DECLARE_METATYPE(std::shared_ptr<const corvane::AnswerProvider>)

class TestAnswerProvider : public QObject {
    Q_OBJECT

    StubNetwork m_network;

private slots:
    // Where a provider's answers come from, how they are billed, and its name.
    void identity_data()
    {
        QTest::addColumn<Provider>("provider");
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("name");
        const Provider plan = std::make_shared<ChatGPTPlanProvider>(QStringLiteral("gpt-asked"), false, std::nullopt,
                                                                    noToken, &m_network);
        const Provider openAI = std::make_shared<OpenAIKeyProvider>(QStringLiteral("sk-test-key"),
                                                                    QStringLiteral("gpt-asked"), false, std::nullopt,
                                                                    &m_network);
        const Provider anthropic = std::make_shared<AnthropicProvider>(QStringLiteral("sk-ant-key"),
                                                                       QStringLiteral("claude-x"), false, std::nullopt,
                                                                       &m_network);
        QTest::newRow("ChatGPT plan") << plan << "chatgpt" << "plan" << "ChatGPT";
        QTest::newRow("OpenAI API key") << openAI << "chatgpt" << "api" << "OpenAI API (gpt-asked)";
        QTest::newRow("Anthropic API key") << anthropic << "claude" << "api" << "Claude (claude-x)";
    }
    void identity()
    {
        QFETCH(Provider, provider);
        QFETCH(QString, host);
        QFETCH(QString, mode);
        QFETCH(QString, name);
        QCOMPARE(provider->host(), host);
        QCOMPARE(provider->mode(), mode);
        QCOMPARE(provider->name(), name);
    }

    void errorDescriptions_data()
    {
        QTest::addColumn<ProviderError>("error");
        QTest::addColumn<QString>("description");
        const QString longBody = QString(299, u'a') + QStringLiteral("\U0001F44D\U0001F3FD") + QString(700, u'z');
        QTest::newRow("http keeps 300 characters, a cluster whole")
            << ProviderError::http("OpenAI", 500, longBody)
            << QStringLiteral("OpenAI returned HTTP 500: ") + QString(299, u'a') + QStringLiteral("\U0001F44D\U0001F3FD");
        QTest::newRow("http short body") << ProviderError::http("Anthropic", 0, "down")
                                         << QStringLiteral("Anthropic returned HTTP 0: down");
        QTest::newRow("refused") << ProviderError::refused("Claude") << QStringLiteral("Claude declined to answer.");
        QTest::newRow("empty") << ProviderError::empty("ChatGPT") << QStringLiteral("ChatGPT returned no text.");
        QTest::newRow("plan") << ProviderError::plan("401", "m") << QStringLiteral("ChatGPT plan error 401. m");
        QTest::newRow("apple") << ProviderError::apple("Model busy.") << QStringLiteral("Model busy.");
        QTest::newRow("plan limit") << ProviderError::planLimit()
                                    << QStringLiteral("Your ChatGPT plan's limit for Corvane is used up. "
                                                      "Check ChatGPT Settings \u2192 Usage.");
    }
    void errorDescriptions()
    {
        QFETCH(ProviderError, error);
        QFETCH(QString, description);
        QCOMPARE(error.description(), description);
        QCOMPARE(QString::fromUtf8(error.what()), description);
    }

    void httpErrorKeepsTheWholeBody()
    {
        const QString body(1000, u'x');
        const ProviderError error = ProviderError::http("OpenAI", 500, body);
        QCOMPARE(error.kind(), ProviderError::Case::http);
        QCOMPARE(error.body(), body);
        QCOMPARE(error.description().size(), QStringLiteral("OpenAI returned HTTP 500: ").size() + 300);
    }

    void webSearchTool_data()
    {
        QTest::addColumn<std::optional<QString>>("country");
        QTest::addColumn<JSON>("tool");
        const JSON plain = JSON::object({{"type", "web_search"}});
        QTest::newRow("no country") << std::optional<QString>() << plain;
        QTest::newRow("empty country") << std::optional<QString>(QString()) << plain;
        QTest::newRow("country") << std::optional<QString>("DE")
                                 << JSON::object({{"type", "web_search"},
                                                  {"user_location", JSON::object({{"type", "approximate"},
                                                                                  {"country", "DE"}})}});
        QTest::newRow("a blank is a country") << std::optional<QString>(" ")
                                              << JSON::object({{"type", "web_search"},
                                                               {"user_location", JSON::object({{"type", "approximate"},
                                                                                               {"country", " "}})}});
    }
    void webSearchTool()
    {
        QFETCH(std::optional<QString>, country);
        QFETCH(JSON, tool);
        QCOMPARE(corvane::webSearchTool(country), tool);
    }

    void sourcesFromAnnotations_data()
    {
        QTest::addColumn<QList<JSON>>("annotations");
        QTest::addColumn<QList<Source>>("expected");
        QTest::newRow("tracking item dropped, first title wins")
            << QList<JSON>{annotation("https://a.example/p?utm_source=openai", JSON("First")),
                           annotation("https://a.example/p", JSON("Second"))}
            << QList<Source>{{"https://a.example/p", "First"}};
        QTest::newRow("other items stay")
            << QList<JSON>{annotation("https://a.example/p?x=1&utm_source=openai")}
            << QList<Source>{{"https://a.example/p?x=1", std::nullopt}};
        QTest::newRow("not citations")
            << QList<JSON>{JSON::object({{"type", "url_citation"}}),
                           JSON::object({{"type", "file_citation"}, {"url", "https://b.example/"}}),
                           JSON::object({{"type", "url_citation"}, {"url", 5}}), JSON("https://c.example/"), JSON()}
            << QList<Source>{};
        QTest::newRow("title that is not text") << QList<JSON>{annotation("https://d.example/", JSON(7))}
                                                << QList<Source>{{"https://d.example/", std::nullopt}};
        QTest::newRow("order kept")
            << QList<JSON>{annotation("https://b.example/"), annotation("https://a.example/"),
                           annotation("https://b.example/")}
            << QList<Source>{{"https://b.example/", std::nullopt}, {"https://a.example/", std::nullopt}};
    }
    void sourcesFromAnnotations()
    {
        QFETCH(QList<JSON>, annotations);
        QFETCH(QList<Source>, expected);
        QCOMPARE(corvane::sources(annotations), expected);
    }

    void postSendsJSONAndReadsTheReply()
    {
        StubNetwork network;
        network.answer("api.example.test", [](const StubNetwork::Request &) {
            return StubNetwork::Response::json(200, QByteArray(R"({"ok":true,"n":[1,2]})"));
        });
        const auto result = post(network, {{"X-Extra", "1"}});
        QVERIFY2(!result.error, qPrintable(result.description()));
        QCOMPARE(*result.value, JSON::object({{"ok", true}, {"n", JSON::array({1, 2})}}));

        const auto requests = network.requests();
        QCOMPARE(requests.size(), 1);
        const auto &request = requests.first();
        QCOMPARE(request.method, QByteArray("POST"));
        QCOMPARE(request.url, endpoint);
        QCOMPARE(request.header("Content-Type"), QByteArray("application/json"));
        QCOMPARE(request.header("X-Extra"), QByteArray("1"));
        QCOMPARE(JSON::decode(request.body), JSON::object({{"q", "hello"}}));
        QCOMPARE(request.request.transferTimeout(), 300000);
        QCOMPARE(request.request.attribute(QNetworkRequest::RedirectPolicyAttribute).toInt(),
                 int(QNetworkRequest::SameOriginRedirectPolicy));
    }

    void postFailures_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("errorBody");
        QTest::newRow("server error") << 500 << QByteArray(1000, 'e') << QString(1000, u'e');
        QTest::newRow("not HTTP") << 0 << QByteArray("?") << QStringLiteral("?");
        QTest::newRow("invalid UTF-8 replaced") << 502 << QByteArray("a\xff" "b") << QStringLiteral("a\uFFFDb");
        QTest::newRow("redirect status") << 302 << QByteArray() << QString();
    }
    void postFailures()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, errorBody);
        StubNetwork network;
        network.answer("api.example.test",
                       [&](const StubNetwork::Request &) { return StubNetwork::Response::text(status, body); });
        const auto error = post(network).errorAs<ProviderError>();
        QVERIFY(error);
        QCOMPARE(*error, ProviderError::http("Service", status, errorBody));
    }

    void credentialEchoedByTheServerIsRedacted()
    {
        StubNetwork network;
        network.answer("api.example.test", [](const StubNetwork::Request &) {
            return StubNetwork::Response::json(401, QByteArray(R"({"error":"bad key sk-secret-123 and tok-456"})"));
        });
        const auto result = post(network, {{"x-api-key", "sk-secret-123"}, {"Authorization", "Bearer tok-456"}});
        const auto error = result.errorAs<ProviderError>();
        QVERIFY(error);
        QVERIFY(!error->body().contains("sk-secret-123"));
        QVERIFY(!error->body().contains("tok-456"));
        QVERIFY(error->body().contains("bad key"));
    }

    void postOfANonJSONReplyFailsWithTheDecoder()
    {
        StubNetwork network;
        network.answer("api.example.test",
                       [](const StubNetwork::Request &) { return StubNetwork::Response::text(200, "<html>"); });
        QVERIFY(post(network).errorAs<DecodingError>());
    }

    void postPassesTransportFailuresOn()
    {
        StubNetwork network;
        network.answer("api.example.test", [](const StubNetwork::Request &) {
            return StubNetwork::Response::transportFailure(QNetworkReply::HostNotFoundError);
        });
        const auto error = post(network).errorAs<TransportError>();
        QVERIFY(error);
        QCOMPARE(error->code(), QNetworkReply::HostNotFoundError);
    }

    void cancellingAbortsThePostInFlight()
    {
        StubNetwork network;
        network.answer("api.example.test", [](const StubNetwork::Request &) {
            auto response = StubNetwork::Response::json(200, QByteArray("{}"));
            response.delay = std::chrono::seconds(30);
            return response;
        });
        CancelToken cancel;
        auto posting = captured(postJSON(endpoint, {}, JSON::object({{"q", "hello"}}), QStringLiteral("Service"), &network,
                                         cancel));
        QCOMPARE(network.requests().size(), 1);
        cancel.cancel();
        QTRY_VERIFY(posting.isReady());
        QVERIFY(QCoro::waitFor(std::move(posting)).errorAs<CancelledError>());
        // Stopped where it was, not waited out.
        QCOMPARE(network.failures(), QList<QNetworkReply::NetworkError>{QNetworkReply::OperationCanceledError});
    }

    void loneSurrogatesOfAReplyBecomeReplacementCharacters()
    {
        StubNetwork network;
        network.answer("api.example.test", [](const StubNetwork::Request &) {
            return StubNetwork::Response::json(
                200, QByteArray(R"({"text":"Acme\ud800 and \udc00","pair":"\ud83d\ude00","\udbffkey":[" \ud800"]})"));
        });
        const auto reply = post(network);
        QVERIFY2(reply.value, qPrintable(reply.description()));
        QCOMPARE(reply.value->stringAt({"text"}), std::optional<QString>(QStringLiteral("Acme\uFFFD and \uFFFD")));
        QCOMPARE(reply.value->stringAt({"pair"}), std::optional<QString>(QStringLiteral("\U0001F600")));
        QCOMPARE((*reply.value)[QStringLiteral("\uFFFDkey")], std::optional(JSON::array({QStringLiteral(" \uFFFD")})));
    }

    void cancelledTokenSendsNothing()
    {
        StubNetwork network;
        network.answer("api.example.test",
                       [](const StubNetwork::Request &) { return StubNetwork::Response::json(200, QByteArray("{}")); });
        CancelToken cancel;
        cancel.cancel();
        QVERIFY(post(network, {}, cancel).errorAs<CancelledError>());
        QVERIFY(network.requests().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestAnswerProvider)
#include "TestAnswerProvider.moc"
