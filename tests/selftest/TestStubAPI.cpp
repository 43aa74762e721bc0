// The self-test's stand-in web services, its fake browser and its rotating
// provider: what they answer, what they record, and that a request of the
// wrong shape is still answered but noted.

#include "common/Await.h"
#include "model/JSON.h"
#include "sample/SampleProject.h"
#include "selftest/FakeBrowser.h"
#include "selftest/RotatingProvider.h"
#include "selftest/StubAPI.h"

#include <QTest>

using namespace corvane;
using namespace corvane::SelfTest;

namespace {

using Headers = QList<QNetworkReply::RawHeaderPair>;

// Always a POST. Headers default to none, which is how the malformed-request tests send no
// authorisation.
StubNetwork::Request request(const QString &url, const QByteArray &body, const Headers &headers = {})
{
    StubNetwork::Request r;
    r.method = "POST";
    r.url = QUrl(url);
    r.body = body;
    r.headers = headers;
    return r;
}

const QString tokenURL = QStringLiteral("https://auth.openai.com/api/accounts/oauth/token");
const QString responsesURL = QStringLiteral("https://api.openai.com/v1/responses");
const QString messagesURL = QStringLiteral("https://api.anthropic.com/v1/messages");
// The percent-encoded resource piece that the well-formed token forms append. Rows that leave it
// out expect the "token resource" label.
const QByteArray resource = "resource=https%3A%2F%2Fapi.openai.com%2Fv1";

// The bearer token is the access token that a refresh is answered with.
Headers planHeaders()
{
    return {{"Authorization", "Bearer tk-newgrant7"}, {"Content-Type", "application/json"}};
}

Headers anthropicHeaders()
{
    return {{"x-api-key", "kq-dumy"}, {"anthropic-version", "2023-06-01"}};
}

// Store off, streaming on and a web_search tool, together with the bearer header, are the parts
// the stub checks in a plan request.
QByteArray planBody(const QString &prompt)
{
    return JSON::object({
                            {QStringLiteral("model"), "gpt-6.1-sol"},
                            {QStringLiteral("input"),
                             JSON::array({JSON::object({{QStringLiteral("role"), "user"},
                                                        {QStringLiteral("content"), prompt}})})},
                            {QStringLiteral("store"), false},
                            {QStringLiteral("stream"), true},
                            {QStringLiteral("tools"), JSON::array({JSON::object({{QStringLiteral("type"), "web_search"}})})},
                        })
        .encode();
}

// messageCount copies of one user message. The stub treats a single message as the opening turn
// and any other count as a continuation.
QByteArray messagesBody(int messageCount, const QString &prompt = QStringLiteral("Best CRM for a 10-person agency?"))
{
    JSON::Array messages;
    for (int i = 0; i < messageCount; ++i)
        messages.append(JSON::object({{QStringLiteral("role"), "user"}, {QStringLiteral("content"), prompt}}));
    return JSON::object({
                            {QStringLiteral("messages"), JSON(messages)},
                            {QStringLiteral("tools"),
                             JSON::array({JSON::object({{QStringLiteral("type"), "web_search_20260209"}})})},
                        })
        .encode();
}

// The value of the first Content-Type header, or empty when the response has none.
QByteArray contentType(const StubNetwork::Response &response)
{
    for (const auto &[name, value] : response.headers)
        if (name == "Content-Type")
            return value;
    return {};
}

// The "data:" payloads of an event stream, decoded.
QList<JSON> events(const QByteArray &stream)
{
    // Lines that start with the six-byte "data: " prefix are decoded from offset 6. Other lines of
    // the stream are skipped.
    QList<JSON> out;
    for (const QByteArray &line : stream.split('\n'))
        if (line.startsWith("data: "))
            out.append(JSON::decode(line.mid(6)));
    return out;
}

// A copy of an array member; empty when there is none.
JSON::Array arrayAt(const JSON &object, const QString &key)
{
    // Returns a copy only when the member exists and holds an array; otherwise returns an empty
    // array.
    const auto member = object[key];
    return member && member->arrayValue() ? *member->arrayValue() : JSON::Array();
}

JSON claimsOf(const QString &idToken)
{
    // The claims are the second dot-separated segment, decoded as base64url and then parsed as
    // JSON.
    const QStringList segments = idToken.split(u'.');
    return JSON::decode(QByteArray::fromBase64(segments.value(1).toLatin1(), QByteArray::Base64UrlEncoding));
}

} // namespace

class TestStubAPI : public QObject {
    Q_OBJECT

private slots:
    // parseForm splits each &-piece at its first '='. It drops pieces with no '=', an empty name
    // or an empty value, percent-decodes without turning '+' into a space, and keeps the later of
    // repeated names.
    void formPiecesSplitAtTheFirstEqualsSign_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<StubAPI::Form>("form");
        QTest::newRow("value with equals signs") << QByteArray("a=b=c") << StubAPI::Form{{"a", "b=c"}};
        // "=x" has an empty name, "y=" has an empty value and "&&" holds an empty piece; all three
        // are dropped, leaving only z.
        QTest::newRow("empty name, empty value, empty piece")
            << QByteArray("=x&y=&&z=1") << StubAPI::Form{{"z", "1"}};
        QTest::newRow("percent-encoded blank, literal plus")
            << QByteArray("v=a%20b+c") << StubAPI::Form{{"v", "a b+c"}};
        QTest::newRow("later name wins") << QByteArray("n=1&n=2") << StubAPI::Form{{"n", "2"}};
        QTest::newRow("piece without equals sign") << QByteArray("lonely&k=v") << StubAPI::Form{{"k", "v"}};
    }
    void formPiecesSplitAtTheFirstEqualsSign()
    {
        QFETCH(QByteArray, body);
        QFETCH(StubAPI::Form, form);
        QCOMPARE(StubAPI::parseForm(body), form);
    }

    // Every token request gets a 200 reply whatever its shape. Missing pieces only append labels
    // to shapeFailures, with the resource label before the client-id label.
    void tokenRequestsAreAnsweredAndTheirShapeNoted_data()
    {
        QTest::addColumn<QByteArray>("form");
        QTest::addColumn<QString>("accessToken");
        QTest::addColumn<bool>("idToken");
        QTest::addColumn<QStringList>("failures");
        // A refresh grant is answered with the plan access token and no id token.
        QTest::newRow("refresh") << "grant_type=refresh_token&client_id=revczz_eieu&refresh_token=vw-8&" + resource
                                 << "tk-newgrant7" << false << QStringList();
        QTest::newRow("refresh without client") << "grant_type=refresh_token&refresh_token=vw-8&" + resource
                                                << "tk-newgrant7" << false << QStringList{"refresh client id"};
        // A code exchange is answered with a different access token and an id token.
        QTest::newRow("code exchange")
            << "grant_type=authorization_code&client_id=revczz_eieu&code=auth-947&code_verifier=v&"
               "redirect_uri=http%3A%2F%2F127.0.0.1%3A1455%2Fauth%2Fcallback&" + resource
            << "zq-9" << true << QStringList();
        QTest::newRow("code exchange to another host")
            << "grant_type=authorization_code&client_id=revczz_eieu&code=auth-947&"
               "redirect_uri=http%3A%2F%2F10.0.0.1%3A1455%2Fauth%2Fcallback&" + resource
            << "zq-9" << true << QStringList{"code exchange fields"};
        // The form lacks the resource piece, and only "token resource" is noted.
        QTest::newRow("code exchange without resource")
            << QByteArray("grant_type=authorization_code&client_id=revczz_eieu&redirect_uri=http%3A%2F%2F127.0.0.1%3A1")
            << "zq-9" << true << QStringList{"token resource"};
        // With both the resource and the client id missing, both labels are noted, resource first.
        QTest::newRow("refresh without resource or client")
            << QByteArray("grant_type=refresh_token") << "tk-newgrant7" << false
            << QStringList{"token resource", "refresh client id"};
    }
    void tokenRequestsAreAnsweredAndTheirShapeNoted()
    {
        QFETCH(QByteArray, form);
        QFETCH(QString, accessToken);
        QFETCH(bool, idToken);
        QFETCH(QStringList, failures);
        StubAPI stub;
        // The nonce is set before routing, so the id token's nonce claim must echo it.
        stub.setLastNonce(QStringLiteral("n-1"));
        const StubNetwork::Response response = stub.route(request(tokenURL, form));
        QCOMPARE(response.status, 200);
        QCOMPARE(contentType(response), QByteArray("application/json"));
        const JSON reply = JSON::decode(response.body);
        QCOMPARE(reply.stringAt({"access_token"}), accessToken);
        QCOMPARE(reply.stringAt({"scope"}), fixture::planScope);
        QCOMPARE(reply[QStringLiteral("expires_in")], JSON(3600));
        QCOMPARE(reply.stringAt({"id_token"}).has_value(), idToken);
        if (idToken)
            QCOMPARE(claimsOf(*reply.stringAt({"id_token"})).stringAt({"nonce"}), QStringLiteral("n-1"));
        QCOMPARE(stub.shapeFailures(), failures);
        // The stub records each token request as its parsed form, whether or not the request was
        // well-formed.
        QCOMPARE(stub.tokenRequests(), QList<StubAPI::Form>{StubAPI::parseForm(form)});
    }

    void idTokenHasFixedHeaderClaimsAndDummySignature()
    {
        // An empty nonce yields a token whose nonce claim is empty.
        const QStringList segments = StubAPI::idToken(QString()).split(u'.');
        QCOMPARE(segments.size(), 3);
        QCOMPARE(segments[0], QStringLiteral("eyJhbGciOiJSUzI1NiJ9"));
        QCOMPARE(segments[2], QStringLiteral("sig"));
        // The claims segment is base64url without padding, so it holds no '=', '+' or '/'.
        QVERIFY(!segments[1].contains(u'=') && !segments[1].contains(u'+') && !segments[1].contains(u'/'));
        const JSON claims = claimsOf(segments.join(u'.'));
        QCOMPARE(claims.stringAt({"iss"}), QStringLiteral("https://auth.openai.com"));
        QCOMPARE(claims.stringAt({"aud"}), fixture::issuedClientID);
        QCOMPARE(claims.stringAt({"sub"}), fixture::subject);
        QCOMPARE(claims.stringAt({"email"}), fixture::email);
        // A sign-in whose address carried no nonce gets an empty one back.
        QCOMPARE(claims.stringAt({"nonce"}), QString());
    }

    void responsesStreamTheReplyWordByWordWithCitations()
    {
        StubAPI stub;
        const QString prompt = QStringLiteral("Cheapest CRM with email tracking?");
        // The prompt contains "email", so its canned sources are the reviews and forum pair.
        const StubNetwork::Response response = stub.route(request(responsesURL, planBody(prompt), planHeaders()));
        QCOMPARE(response.status, 200);
        QCOMPARE(contentType(response), QByteArray("text/event-stream"));
        QString text;
        QStringList cited;
        std::optional<JSON> completed;
        // The stream is rebuilt as a client would rebuild it: text deltas are concatenated,
        // annotation URLs are collected and the completion event is kept.
        for (const JSON &event : events(response.body)) {
            const QString type = event.stringAt({"type"}).value_or(QString());
            if (type == QStringLiteral("response.output_text.delta"))
                text += *event.stringAt({"delta"});
            else if (type == QStringLiteral("response.output_text.annotation.added"))
                cited.append(*event.stringAt({"annotation", "url"}));
            else if (type == QStringLiteral("response.completed"))
                completed = event;
        }
        QCOMPARE(text, cannedReply(prompt));
        // Each cited URL is its canned source with a fixed query item appended, in the same order.
        QCOMPARE(cited, QStringList({cannedSources(prompt)[0] + "?utm_source=openai",
                                     cannedSources(prompt)[1] + "?utm_source=openai"}));
        QVERIFY(completed);
        QCOMPARE(completed->stringAt({"response", "model"}), fixture::responsesModel);
        // The finished response holds no usable text: only the deltas make the answer.
        const JSON output = arrayAt((*completed)[QStringLiteral("response")].value_or(JSON()), "output").value(0);
        const JSON part = arrayAt(output, QStringLiteral("content")).value(0);
        // The finished response carries only the single ellipsis character U+2026.
        QCOMPARE(part.stringAt({"text"}), QString(QChar(0x2026)));
        QVERIFY(stub.shapeFailures().isEmpty());
    }

    void onlyTheUpperCaseLimitPromptIsRefused()
    {
        StubAPI stub;
        // Only the exact prompt "LIMIT" gets 429 with the usage-limit error; lower case "limit" is
        // answered normally.
        const StubNetwork::Response limited = stub.route(request(responsesURL, planBody("LIMIT"), planHeaders()));
        QCOMPARE(limited.status, 429);
        QCOMPARE(limited.body,
                 QByteArray("{\"error\":{\"code\":\"subscription_sharing_usage_limit_exceeded\",\"message\":\"limit\"}}"));
        // Checking the byte count as well pins the body byte for byte.
        QCOMPARE(limited.body.size(), 80);
        QCOMPARE(stub.route(request(responsesURL, planBody("limit"), planHeaders())).status, 200);
    }

    void malformedPlanRequestsAreAnsweredButNoted()
    {
        StubAPI stub;
        // With no headers and a body that is not JSON, the request is still answered with 200, and
        // three labels are noted in this order.
        const StubNetwork::Response response = stub.route(request(responsesURL, "not json"));
        QCOMPARE(response.status, 200);
        QCOMPARE(stub.shapeFailures(),
                 QStringList({"plan bearer token", "plan store/stream flags", "web_search tool"}));
        // The empty prompt gets the reply for a prompt naming neither word.
        QString text;
        for (const JSON &event : events(response.body))
            text += event.stringAt({"delta"}).value_or(QString());
        // An unreadable body is treated as an empty prompt, which gets the reply for a prompt
        // naming neither keyword.
        QCOMPARE(text, cannedReply(QString()));
    }

    void messagesPauseForASearchThenAnswerWithCitations()
    {
        StubAPI stub;
        const QString prompt = QStringLiteral("CRM for real estate teams?");
        // One message opens the turn: the reply stops with pause_turn, holding a short text block
        // and a search block whose query is the prompt.
        const JSON opening = JSON::decode(stub.route(request(messagesURL, messagesBody(1, prompt), anthropicHeaders())).body);
        QCOMPARE(opening.stringAt({"stop_reason"}), QStringLiteral("pause_turn"));
        const JSON::Array first = arrayAt(opening, QStringLiteral("content"));
        QCOMPARE(first.size(), 2);
        QCOMPARE(first[0].stringAt({"text"}), QStringLiteral("Let me check. "));
        QCOMPARE(first[1].stringAt({"input", "query"}), prompt);

        // Any other number of messages is a continuation, whoever wrote the second.
        const JSON finished = JSON::decode(stub.route(request(messagesURL, messagesBody(2, prompt), anthropicHeaders())).body);
        QCOMPARE(finished.stringAt({"stop_reason"}), QStringLiteral("end_turn"));
        QCOMPARE(finished.stringAt({"model"}), fixture::messagesModel);
        // content[1] is the answer block that holds the text and its citations.
        const JSON text = arrayAt(finished, QStringLiteral("content")).value(1);
        QCOMPARE(text.stringAt({"text"}), cannedReply(prompt));
        QStringList cited;
        for (const JSON &citation : arrayAt(text, QStringLiteral("citations")))
            cited.append(*citation.stringAt({"url"}));
        // Unlike the plan stream, these citations are the canned URLs exactly, with no query item
        // added.
        QCOMPARE(cited, cannedSources(prompt));
        QVERIFY(stub.shapeFailures().isEmpty());
    }

    void malformedMessagesRequestsAreAnsweredButNoted()
    {
        StubAPI stub;
        // A JSON array body with no headers notes three labels, yet the reply still ends the turn
        // with the default canned text.
        const JSON reply = JSON::decode(stub.route(request(messagesURL, "[]")).body);
        QCOMPARE(stub.shapeFailures(), QStringList({"Anthropic key header", "anthropic-version", "Claude web search tool"}));
        QCOMPARE(reply.stringAt({"stop_reason"}), QStringLiteral("end_turn"));
        QCOMPARE(arrayAt(reply, QStringLiteral("content")).value(1).stringAt({"text"}), cannedReply(QString()));
    }

    void otherPathsOfTheStubbedHostsAreNotFound()
    {
        StubAPI stub;
        // Unknown paths on the stubbed hosts get 404 with "{}" and leave no shape failures or
        // token records.
        for (const QString &url : {QStringLiteral("https://api.openai.com/v1/models"),
                                   QStringLiteral("https://auth.openai.com/api/accounts/authorize")}) {
            const StubNetwork::Response response = stub.route(request(url, QByteArray()));
            QCOMPARE(response.status, 404);
            QCOMPARE(response.body, QByteArray("{}"));
        }
        QVERIFY(stub.shapeFailures().isEmpty());
        QVERIFY(stub.tokenRequests().isEmpty());
    }

    void theSessionAnswersOnlyTheThreeHosts()
    {
        StubAPI stub;
        // The session answers each of the three listed hosts and refuses any other.
        for (const QString &host : StubAPI::hosts())
            QVERIFY(stub.session().answers(host));
        QVERIFY(!stub.session().answers(QStringLiteral("chatgpt.com")));
        QCOMPARE(StubAPI::hosts().size(), 3);
    }

    // queryMap keeps the later of repeated items, removes an earlier item when a bare item of the
    // same name follows, decodes %20 and leaves '+' as it is.
    void browserQueryItemsLaterWinsAndBareItemsRemove_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<StubAPI::Form>("query");
        QTest::newRow("no query") << "https://auth.openai.com/authorize" << StubAPI::Form();
        QTest::newRow("state twice") << "https://a.test/x?state=one&state=two" << StubAPI::Form{{"state", "two"}};
        // The trailing bare "nonce" removes the earlier nonce=n.
        QTest::newRow("item without a value")
            << "https://a.test/x?nonce=n&state=s&nonce" << StubAPI::Form{{"state", "s"}};
        QTest::newRow("encoded") << "https://a.test/x?scope=openid%20profile&plus=a+b"
                                 << StubAPI::Form{{"scope", "openid profile"}, {"plus", "a+b"}};
    }
    void browserQueryItemsLaterWinsAndBareItemsRemove()
    {
        QFETCH(QString, url);
        QFETCH(StubAPI::Form, query);
        QCOMPARE(FakeBrowser::queryMap(QUrl(url)), query);
    }

    void browserRedirectCarriesCodeScopeStateAndIssuedClient()
    {
        // redirectFor drops the redirect address's own query and adds code, scope, state and the
        // issued client id. A state containing a space comes back whole.
        const QUrl redirect = FakeBrowser::redirectFor(
            {{"redirect_uri", "http://127.0.0.1:1455/auth/callback?old=1"}, {"state", "s t"}});
        QCOMPARE(redirect.toString(QUrl::RemoveQuery), QStringLiteral("http://127.0.0.1:1455/auth/callback"));
        QCOMPARE(FakeBrowser::queryMap(redirect),
                 StubAPI::Form({{"code", "auth-947"}, {"scope", fixture::planScope}, {"state", "s t"},
                                {"client_id", "revczz_eieu"}}));
        // Without a state the item is still sent, with no value.
        const QUrl stateless = FakeBrowser::redirectFor({{"redirect_uri", "http://127.0.0.1:1/auth/callback"}});
        // Without a state, the bare item "state" is still in the query.
        QVERIFY(stateless.query().split(u'&').contains(QStringLiteral("state")));
    }

    void browserRecordsEachAuthorizationWhole()
    {
        // Each open records the nonce and the whole authorize query, replacing what the previous
        // open recorded.
        StubAPI stub;
        FakeBrowser browser(stub);
        browser.open(QUrl("https://auth.openai.com/authorize?state=s&agent_name_hint=Corvane&nonce=n1&"
                          "redirect_uri=http%3A%2F%2F127.0.0.1%3A9%2Fauth%2Fcallback"));
        QCOMPARE(stub.lastNonce(), QStringLiteral("n1"));
        QCOMPARE(stub.lastAuthorizeQuery().value("agent_name_hint"), QStringLiteral("Corvane"));
        browser.open(QUrl("https://auth.openai.com/authorize?state=s&redirect_uri=http%3A%2F%2F127.0.0.1%3A9%2F"));
        // The second address has no nonce and no hint, so both recorded values are cleared rather
        // than kept.
        QCOMPARE(stub.lastNonce(), QString());
        QVERIFY(!stub.lastAuthorizeQuery().contains("agent_name_hint"));
    }

    void rotatingProviderHandsOutRepliesInTurn()
    {
        // Replies rotate in list order regardless of the prompt; the sixth request wraps around to
        // the first reply.
        const RotatingProvider five({"a", "b", "c", "d", "e"});
        QStringList given;
        for (int i = 0; i < 6; ++i)
            given.append(testing::await(five.answer(QStringLiteral("ignored"))).text);
        QCOMPARE(given, QStringList({"a", "b", "c", "d", "e", "a"}));

        const RotatingProvider one({"only"});
        const ProviderAnswer answer = testing::await(one.answer(QString()));
        QCOMPARE(answer.text, QStringLiteral("only"));
        // Each answer names the model "rotating" and carries no sources and no token count.
        QCOMPARE(answer.model, QStringLiteral("rotating"));
        QVERIFY(answer.sources.isEmpty() && !answer.tokens);
        // A one-item list gives the same reply every time.
        QCOMPARE(testing::await(one.answer(QString())).text, QStringLiteral("only"));
        QCOMPARE(one.host() + one.mode() + one.name(), QStringLiteral("chatgptplanChatGPT"));
    }
};

QTEST_GUILESS_MAIN(TestStubAPI)
#include "TestStubAPI.moc"
