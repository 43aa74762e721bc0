/*
 * Tests the key-based answer provider against a stub network. The helpers build reply bodies in
 * the shape the provider reads: an output list of items, message items holding content parts, and
 * output_text parts carrying annotations. Fixture points a provider at the stub and serves one
 * canned response for the API host. Each slot feeds a body through Fixture::ask, or calls answer
 * directly, then compares the joined text, model, tokens, sources or error. requestShape and
 * httpFailuresKeepTheBody read what the stub captured or returned.
 */
#include "assistants/OpenAIKeyProvider.h"
#include "assistants/StubNetwork.h"
#include "common/Await.h"

#include <QTest>

using namespace corvane;
using namespace corvane::testing;

namespace {

// A message output item; only items of this type are read for text.
JSON message(const QList<JSON> &parts)
{
    return JSON::object({{"type", "message"}, {"content", JSON(JSON::Array(parts))}});
}

// Annotations default to an empty array, so a part without citations still carries the key.
JSON outputText(const QString &text, const QList<JSON> &annotations = {})
{
    return JSON::object({{"type", "output_text"}, {"text", text}, {"annotations", JSON(JSON::Array(annotations))}});
}

// A url_citation annotation, the shape that sources are taken from.
JSON citation(const QString &url, const QString &title)
{
    return JSON::object({{"type", "url_citation"}, {"url", url}, {"title", title}});
}

// The model "gpt-served" differs from the asked "gpt-asked", so the tests can tell which name the
// answer reports.
JSON reply(const QList<JSON> &output)
{
    return JSON::object({{"model", "gpt-served"}, {"output", JSON(JSON::Array(output))}});
}

// Each provider made here gets the address of this stub as its session, so the fixture must
// outlive every answer it awaits.
struct Fixture {
    StubNetwork network;

    // A fresh provider with a fixed key and model; webSearch and country vary only in
    // requestShape.
    OpenAIKeyProvider provider(bool webSearch = false, std::optional<QString> country = std::nullopt)
    {
        return OpenAIKeyProvider(QStringLiteral("sk-test-key"), QStringLiteral("gpt-asked"), webSearch,
                                 std::move(country), &network);
    }

    // Every request to the API host gets the same response.
    void serve(const StubNetwork::Response &response)
    {
        network.answer("api.openai.com", [response](const StubNetwork::Request &) { return response; });
    }

    // Serves the body as a 200 JSON reply and awaits one answer to a fixed question. A second ask
    // on one fixture serves its own body again first.
    Outcome<ProviderAnswer> ask(const JSON &body)
    {
        serve(StubNetwork::Response::json(200, body));
        return outcome(provider().answer(QStringLiteral("Which CRM?")));
    }
};

} // namespace

// Lets JSON and optional QString values be used as QFETCH columns.
Q_DECLARE_METATYPE(JSON)
Q_DECLARE_METATYPE(std::optional<QString>)

class TestOpenAIKeyProvider : public QObject {
    Q_OBJECT
private slots:
    void textPartsJoinWithLineFeeds_data()
    {
        QTest::addColumn<JSON>("body");
        QTest::addColumn<QString>("text");
        // A non-message item whose content holds an output_text part; its "no" must not reach the
        // result.
        const JSON otherItem = JSON::object({{"type", "web_search_call"}, {"content", JSON::array({outputText("no")})}});
        QTest::newRow("two parts after other items")
            << reply({otherItem, JSON::object({{"type", "reasoning"}}), message({outputText("A"), outputText("B")})})
            << QStringLiteral("A\nB");
        // Parts keep their own spaces: "One " and " Two" join to "One \n Two".
        QTest::newRow("two messages") << reply({message({outputText("One ")}), message({outputText(" Two")})})
                                      << QStringLiteral("One \n Two");
        // A refusal part and an output_text whose text is the number 5 are skipped without failing
        // the answer.
        QTest::newRow("other part types and non-text skipped")
            << reply({message({JSON::object({{"type", "refusal"}, {"refusal", "no"}}),
                               JSON::object({{"type", "output_text"}, {"text", 5}}), outputText("kept")})})
            << QStringLiteral("kept");
        // A message whose content is a string is passed over, and the next message is still read.
        QTest::newRow("message without content array")
            << reply({JSON::object({{"type", "message"}, {"content", "x"}}), message({outputText("y")})})
            << QStringLiteral("y");
    }
    void textPartsJoinWithLineFeeds()
    {
        QFETCH(JSON, body);
        QFETCH(QString, text);
        Fixture f;
        const auto result = f.ask(body);
        QVERIFY2(!result.error, qPrintable(result.description()));
        QCOMPARE(result.value->text, text);
        QCOMPARE(result.value->model, QStringLiteral("gpt-served"));
    }

    // Every row lacks usable text, whether it holds only a refusal, only whitespace, no output, a
    // non-array output, or no object at all. All must end in the same empty error for the
    // provider.
    void replyWithoutText_data()
    {
        QTest::addColumn<JSON>("body");
        QTest::newRow("only a refusal part")
            << reply({message({JSON::object({{"type", "refusal"}, {"refusal", "I can't"}})})});
        QTest::newRow("blank text") << reply({message({outputText(" \n\t")})});
        QTest::newRow("no output") << JSON::object({{"model", "m"}});
        QTest::newRow("output not an array") << JSON::object({{"output", "text"}});
        QTest::newRow("not an object") << JSON::array({1, 2});
    }
    void replyWithoutText()
    {
        QFETCH(JSON, body);
        Fixture f;
        const auto error = f.ask(body).errorAs<ProviderError>();
        QVERIFY(error);
        QCOMPARE(*error, ProviderError::empty("OpenAI"));
    }

    // The first body has no model or usage, so the model falls back to the asked name and tokens
    // stay empty.
    void modelTokensAndSources()
    {
        Fixture f;
        auto result = f.ask(JSON::object({{"output", JSON::array({message({outputText("t")})})}}));
        QCOMPARE(result.value->model, QStringLiteral("gpt-asked"));
        QCOMPARE(result.value->tokens, std::nullopt);

        // The URL with utm_source and the bare URL become one source titled T1, the first one
        // seen. The citation on a part of type "other" is ignored, and first-seen order is kept.
        JSON::Object body = *reply({message({outputText("a", {citation("https://x.example/p?utm_source=openai", "T1")}),
                                             JSON::object({{"type", "other"},
                                                           {"annotations", JSON::array({citation("https://no.example/", "")})}}),
                                             outputText("b", {citation("https://x.example/p", "T2"),
                                                              citation("https://y.example/", "Y")})})})
                                .objectValue();
        // usage.total_tokens becomes the answer's tokens.
        body.insert("usage", JSON::object({{"total_tokens", 1234}}));
        result = f.ask(JSON(body));
        QVERIFY2(!result.error, qPrintable(result.description()));
        QCOMPARE(result.value->tokens, std::optional<qint64>(1234));
        QCOMPARE(result.value->sources,
                 (QList<Source>{{"https://x.example/p", "T1"}, {"https://y.example/", "Y"}}));
    }

    void requestShape_data()
    {
        QTest::addColumn<bool>("webSearch");
        QTest::addColumn<std::optional<QString>>("country");
        QTest::addColumn<JSON>("tools");
        // With web search off, no tools key is sent even though a country is given; a null JSON
        // means no tools.
        QTest::newRow("no web search") << false << std::optional<QString>("DE") << JSON();
        // With web search on and no country, the tool object holds only its type.
        QTest::newRow("web search, no country") << true << std::optional<QString>()
                                                << JSON::array({JSON::object({{"type", "web_search"}})});
    }
    void requestShape()
    {
        QFETCH(bool, webSearch);
        QFETCH(std::optional<QString>, country);
        QFETCH(JSON, tools);
        Fixture f;
        f.serve(StubNetwork::Response::json(200, reply({message({outputText("ok")})})));
        QVERIFY(!outcome(f.provider(webSearch, country).answer("Q")).error);
        // value(0) yields a default Request when nothing was sent, so the comparisons fail instead
        // of reading out of range.
        const auto request = f.network.requests().value(0);
        QCOMPARE(request.url, QUrl("https://api.openai.com/v1/responses"));
        QCOMPARE(request.header("Authorization"), QByteArray("Bearer sk-test-key"));
        // Every request sends store set to false.
        JSON::Object expected{{"model", JSON("gpt-asked")}, {"input", JSON("Q")}, {"store", JSON(false)}};
        if (!tools.isNull())
            expected.insert("tools", tools);
        QCOMPARE(JSON::decode(request.body), JSON(expected));
    }

    // A 401 keeps its body in the error, but the API key inside it is replaced with "[redacted]".
    void httpFailuresKeepTheBody()
    {
        Fixture f;
        const QByteArray body = R"({"error":{"message":"Incorrect API key provided: sk-test-key"}})";
        f.serve(StubNetwork::Response::json(401, body));
        const auto error = outcome(f.provider().answer("Q")).errorAs<ProviderError>();
        QVERIFY(error);
        QCOMPARE(error->kind(), ProviderError::Case::http);
        QCOMPARE(error->name(), QStringLiteral("OpenAI"));
        QCOMPARE(error->status(), 401);
        QCOMPARE(error->body(), QStringLiteral(R"({"error":{"message":"Incorrect API key provided: [redacted]"}})"));
    }
};

QTEST_GUILESS_MAIN(TestOpenAIKeyProvider)
#include "TestOpenAIKeyProvider.moc"
