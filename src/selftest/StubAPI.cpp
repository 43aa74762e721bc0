/*
 * Fakes the token, Responses and messages services behind a StubNetwork, for the self-test. The
 * constructor hooks every host from hosts() to route(), which sends each request by host and path
 * to one of three endpoints. Each endpoint checks the request's shape, records any mismatch by
 * name in a list and still answers with a canned reply built from cannedReply() and
 * cannedSources(). The token requests, the last nonce and authorize query, and the failures are
 * guarded by one mutex. The code exchange signs in with whatever nonce setLastNonce() stored
 * before it.
 */
#include "StubAPI.h"

#include "assistants/Hosts.h"
#include "model/Clock.h"
#include "model/JSON.h"
#include "sample/SampleProject.h"

#include <QMutexLocker>
#include <QUrl>

namespace corvane {

namespace SelfTest {

// The prompt is matched by case-sensitive substring, with "agency" tested before "email", so a
// prompt holding both gets the agency reply; any other prompt, the empty one included, gets the
// last reply.
QString cannedReply(const QString &prompt)
{
    if (prompt.contains(QStringLiteral("agency")))
        return QStringLiteral("For a small agency, HubSpot is the usual pick, then Pipedrive.");
    if (prompt.contains(QStringLiteral("email")))
        return QStringLiteral("Zoho CRM and Pipedrive are the cheapest with email tracking.");
    return QStringLiteral("Follow Up Boss leads for real estate; Salesforce suits big brokerages, and HubSpot can work.");
}

} // namespace SelfTest

namespace {

using namespace SelfTest;

// route() compares these to the URL's path exactly, so a trailing slash or a different case falls
// through to the 404.
const QString tokenPath = QStringLiteral("/api/accounts/oauth/token");
const QString responsesPath = QStringLiteral("/v1/responses");
const QString ellipsis = QString(QChar(0x2026));

QString openAIAPIBase()
{
    return QStringLiteral("https://") + hosts::openAIAPI() + QStringLiteral("/v1");
}

// A body that does not decode counts as null, so every lookup in it gives nothing.
JSON decodeBody(const QByteArray &body)
{
    try {
        return JSON::decode(body);
    } catch (...) {
        return JSON();
    }
}

// The first element of an array member; nothing unless the member is a non-empty array.
std::optional<JSON> firstOf(const JSON &object, const QString &key)
{
    // Indexing a null JSON, such as an undecodable body, gives nothing, so this returns nothing
    // for it too.
    const auto member = object[key];
    const JSON::Array *items = member ? member->arrayValue() : nullptr;
    if (!items || items->isEmpty())
        return std::nullopt;
    return items->first();
}

// Gives nothing when the object is absent or lacks the key; otherwise whatever stringValue() gives
// for the member.
std::optional<QString> stringMember(const std::optional<JSON> &object, const QString &key)
{
    if (!object)
        return std::nullopt;
    const auto member = (*object)[key];
    return member ? member->stringValue() : std::nullopt;
}

StubNetwork::Response jsonReply(int status, const JSON &body)
{
    return StubNetwork::Response::text(status, body.encode(), QByteArrayLiteral("application/json"));
}

// Swaps the base64 alphabet for the URL-safe one and drops the padding, as token segments expect:
// "ab+/==" becomes "ab-_".
QString base64URL(const QByteArray &bytes)
{
    QString text = QString::fromLatin1(bytes.toBase64());
    text.replace(u'+', u'-').replace(u'/', u'_').remove(u'=');
    return text;
}

// The annotation of one cited source, as the Responses stream carries it.
JSON citation(const QString &url)
{
    return JSON::object({
        {QStringLiteral("type"), QStringLiteral("url_citation")},
        {QStringLiteral("url"), url + QStringLiteral("?utm_source=openai")},
        {QStringLiteral("title"), QStringLiteral("Page")},
    });
}

// Frames one server-sent event, which ends with a blank line; an empty name leaves out the event
// line, as the annotation events do.
QByteArray eventLines(const QByteArray &name, const JSON &data)
{
    QByteArray lines;
    if (!name.isEmpty())
        lines += "event: " + name + '\n';
    lines += "data: " + data.encode() + "\n\n";
    return lines;
}

// The stream of one answer: the reply word by word in deltas, the citations,
// and a completed response whose own text is only an ellipsis, so that a
// client has the answer only by joining the deltas.
QByteArray responsesStream(const QString &prompt)
{
    QByteArray body = eventLines("response.created", JSON::object({{QStringLiteral("type"), "response.created"}}));
    // Empty parts are kept so that runs of spaces survive, and each piece after the first gets its
    // space back, so joining the deltas rebuilds the reply exactly: "a  b" gives "a", " ", " b".
    const QStringList pieces = cannedReply(prompt).split(u' ', Qt::KeepEmptyParts);
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        const QString delta = i == 0 ? pieces[i] : u' ' + pieces[i];
        body += eventLines("response.output_text.delta",
                           JSON::object({{QStringLiteral("type"), "response.output_text.delta"},
                                         {QStringLiteral("delta"), delta}}));
    }
    JSON::Array annotations;
    // Each source goes both into an annotation event and into the completed response's
    // annotations, so a client reading either one finds the same citations.
    for (const QString &url : cannedSources(prompt)) {
        annotations.append(citation(url));
        body += eventLines({}, JSON::object({{QStringLiteral("type"), "response.output_text.annotation.added"},
                                             {QStringLiteral("annotation"), citation(url)}}));
    }
    const JSON text = JSON::object({
        {QStringLiteral("type"), "output_text"},
        {QStringLiteral("text"), ellipsis},
        {QStringLiteral("annotations"), JSON(annotations)},
    });
    const JSON message = JSON::object({
        {QStringLiteral("type"), "message"},
        {QStringLiteral("content"), JSON::array({text})},
    });
    const JSON response = JSON::object({
        {QStringLiteral("model"), fixture::responsesModel},
        {QStringLiteral("status"), "completed"},
        {QStringLiteral("output"), JSON::array({message})},
    });
    body += eventLines("response.completed", JSON::object({{QStringLiteral("type"), "response.completed"},
                                                           {QStringLiteral("response"), response}}));
    return body;
}

// The opening request of a conversation: the service starts a web search and pauses its turn.
JSON pausedTurn(const QString &prompt)
{
    return JSON::object({
        {QStringLiteral("model"), fixture::messagesModel},
        {QStringLiteral("stop_reason"), "pause_turn"},
        {QStringLiteral("content"),
         JSON::array({
             JSON::object({{QStringLiteral("type"), "text"}, {QStringLiteral("text"), "Let me check. "}}),
             JSON::object({
                 {QStringLiteral("type"), "server_tool_use"},
                 {QStringLiteral("id"), fixture::toolUseID},
                 {QStringLiteral("name"), "web_search"},
                 {QStringLiteral("input"), JSON::object({{QStringLiteral("query"), prompt}})},
             }),
         })},
    });
}

// A continuation: the search result, then the answer with its citations.
JSON finishedTurn(const QString &prompt)
{
    JSON::Array citations;
    for (const QString &url : cannedSources(prompt))
        citations.append(JSON::object({
            {QStringLiteral("type"), "web_search_result_location"},
            {QStringLiteral("url"), url},
            {QStringLiteral("title"), "Page"},
            {QStringLiteral("cited_text"), ellipsis},
        }));
    return JSON::object({
        {QStringLiteral("model"), fixture::messagesModel},
        {QStringLiteral("stop_reason"), "end_turn"},
        {QStringLiteral("content"),
         JSON::array({
             JSON::object({
                 {QStringLiteral("type"), "web_search_tool_result"},
                 {QStringLiteral("tool_use_id"), fixture::toolUseID},
                 {QStringLiteral("content"), JSON(JSON::Array())},
             }),
             JSON::object({
                 {QStringLiteral("type"), "text"},
                 {QStringLiteral("text"), cannedReply(prompt)},
                 {QStringLiteral("citations"), JSON(citations)},
             }),
         })},
    });
}

// The id_token is added only when one is given; refresh replies pass none, so only the code
// exchange carries it.
JSON tokenReply(const QString &access, const QString &refresh, const std::optional<QString> &idToken)
{
    JSON::Object reply{
        {QStringLiteral("access_token"), JSON(access)},
        {QStringLiteral("refresh_token"), JSON(refresh)},
        {QStringLiteral("expires_in"), JSON(fixture::tokenLifetime)},
        {QStringLiteral("scope"), JSON(fixture::planScope)},
        {QStringLiteral("token_type"), JSON("Bearer")},
    };
    if (idToken)
        reply.insert(QStringLiteral("id_token"), JSON(*idToken));
    return JSON(reply);
}

} // namespace

// m_session is owned here, so the handlers that capture this go away together with the object they
// call.
StubAPI::StubAPI() : m_session(std::make_unique<StubNetwork>())
{
    for (const QString &host : hosts())
        m_session->answer(host, [this](const StubNetwork::Request &request) { return route(request); });
}

StubAPI::~StubAPI() = default;

QStringList StubAPI::hosts()
{
    return {hosts::openAIAPI(), hosts::openAIAuth(), hosts::anthropicAPI()};
}

QMap<QString, QString> StubAPI::lastAuthorizeQuery() const
{
    const QMutexLocker lock(&m_lock);
    return m_lastAuthorizeQuery;
}

void StubAPI::setLastAuthorizeQuery(QMap<QString, QString> query)
{
    const QMutexLocker lock(&m_lock);
    m_lastAuthorizeQuery = std::move(query);
}

QString StubAPI::lastNonce() const
{
    const QMutexLocker lock(&m_lock);
    return m_lastNonce;
}

void StubAPI::setLastNonce(QString nonce)
{
    const QMutexLocker lock(&m_lock);
    m_lastNonce = std::move(nonce);
}

QList<StubAPI::Form> StubAPI::tokenRequests() const
{
    const QMutexLocker lock(&m_lock);
    return m_tokenRequests;
}

QStringList StubAPI::shapeFailures() const
{
    const QMutexLocker lock(&m_lock);
    return m_shapeFailures;
}

// Failures pile up, repeats included; a request with the wrong shape still gets its normal reply,
// so the self-test finds out only by reading shapeFailures().
void StubAPI::record(const QString &failure)
{
    const QMutexLocker lock(&m_lock);
    m_shapeFailures.append(failure);
}

// The host is lower-cased before it is compared. The messages host takes any path, and anything
// else that is not matched gets a 404 with an empty JSON object.
StubNetwork::Response StubAPI::route(const StubNetwork::Request &request)
{
    const QString host = request.url.host().toLower();
    const QString path = request.url.path();
    if (host == hosts::openAIAuth() && path == tokenPath)
        return tokenEndpoint(request.body);
    if (host == hosts::openAIAPI() && path == responsesPath)
        return responsesEndpoint(request);
    if (host == hosts::anthropicAPI())
        return messagesEndpoint(request);
    return StubNetwork::Response::text(404, QByteArrayLiteral("{}"), QByteArrayLiteral("application/json"));
}

// Each piece is split at its first '=', and empty sides are dropped before decoding, so only pairs
// with both sides present are kept: "a=1&b=&c=x%20y" gives a=1 and c="x y". Percent-decoding
// leaves '+' as it is.
StubAPI::Form StubAPI::parseForm(const QByteArray &body)
{
    Form form;
    const QString text = QString::fromUtf8(body);
    for (const QString &piece : text.split(u'&', Qt::SkipEmptyParts)) {
        const qsizetype equals = piece.indexOf(u'=');
        const QStringList parts = equals < 0 ? QStringList{piece} : QStringList{piece.left(equals), piece.mid(equals + 1)};
        QStringList decoded;
        for (const QString &part : parts)
            if (!part.isEmpty())
                decoded.append(QUrl::fromPercentEncoding(part.toUtf8()));
        if (decoded.size() == 2)
            form.insert(decoded[0], decoded[1]);
    }
    return form;
}

// The token has three dot-separated segments: a header, the claims, and the fixed text "sig". Its
// exp is the Clock's now plus tokenLifetime, so a now of 1000 with a lifetime of 3600 gives 4600.
QString StubAPI::idToken(const QString &nonce)
{
    const JSON claims = JSON::object({
        {QStringLiteral("iss"), QStringLiteral("https://") + hosts::openAIAuth()},
        {QStringLiteral("aud"), fixture::issuedClientID},
        {QStringLiteral("sub"), fixture::subject},
        {QStringLiteral("email"), fixture::email},
        {QStringLiteral("nonce"), nonce},
        {QStringLiteral("exp"), JSON(Clock::now().toSecsSinceEpoch() + fixture::tokenLifetime)},
    });
    const QByteArray header = QByteArrayLiteral("{\"alg\":\"RS256\"}");
    return base64URL(header) + u'.' + base64URL(claims.encode()) + QStringLiteral(".sig");
}

StubNetwork::Response StubAPI::tokenEndpoint(const QByteArray &body)
{
    const Form form = parseForm(body);
    {
        const QMutexLocker lock(&m_lock);
        m_tokenRequests.append(form);
    }
    if (form.value(QStringLiteral("resource")) != openAIAPIBase())
        record(QStringLiteral("token resource"));

    // A refresh is checked only for its client_id, and it is answered with the refreshed tokens
    // and no id token.
    if (form.value(QStringLiteral("grant_type")) == QStringLiteral("refresh_token")) {
        if (form.value(QStringLiteral("client_id")) != fixture::issuedClientID)
            record(QStringLiteral("refresh client id"));
        return jsonReply(200, tokenReply(fixture::refreshedAccessToken, fixture::refreshedRefreshToken, std::nullopt));
    }
    // A code exchange also needs a loopback redirect_uri. Both branches answer 200 whatever the
    // checks found.
    if (form.value(QStringLiteral("client_id")) != fixture::issuedClientID
        || !form.value(QStringLiteral("redirect_uri")).startsWith(QStringLiteral("http://127.0.0.1:")))
        record(QStringLiteral("code exchange fields"));
    // The id token carries the nonce stored last, or an empty one when setLastNonce() was never
    // called.
    return jsonReply(200, tokenReply(fixture::exchangeAccessToken, fixture::exchangeRefreshToken, idToken(lastNonce())));
}

StubNetwork::Response StubAPI::responsesEndpoint(const StubNetwork::Request &request)
{
    const JSON body = decodeBody(request.body);
    // Only the refreshed access token passes, so a client has to refresh before it asks for an
    // answer.
    if (request.header("Authorization") != "Bearer " + fixture::refreshedAccessToken.toUtf8())
        record(QStringLiteral("plan bearer token"));
    const auto store = body[QStringLiteral("store")];
    const auto stream = body[QStringLiteral("stream")];
    // Both flags must be present, with store false and stream true; a missing flag counts as a
    // failure.
    if (!(store && store->boolValue() == false && stream && stream->boolValue() == true))
        record(QStringLiteral("plan store/stream flags"));
    if (stringMember(firstOf(body, QStringLiteral("tools")), QStringLiteral("type")) != QStringLiteral("web_search"))
        record(QStringLiteral("web_search tool"));

    // The prompt is the content of the first input item; a missing or non-string one becomes empty
    // and gets the default reply.
    const QString prompt =
        stringMember(firstOf(body, QStringLiteral("input")), QStringLiteral("content")).value_or(QString());
    // The limit prompt gets a 429 with an error code in place of the stream, so the client's
    // handling of the usage limit can be tested.
    if (prompt == fixture::limitPrompt) {
        const JSON error = JSON::object({
            {QStringLiteral("code"), "subscription_sharing_usage_limit_exceeded"},
            {QStringLiteral("message"), "limit"},
        });
        return jsonReply(429, JSON::object({{QStringLiteral("error"), error}}));
    }
    return StubNetwork::Response::text(200, responsesStream(prompt), QByteArrayLiteral("text/event-stream"));
}

StubNetwork::Response StubAPI::messagesEndpoint(const StubNetwork::Request &request)
{
    const JSON body = decodeBody(request.body);
    if (request.header("x-api-key") != fixture::anthropicKey.toUtf8())
        record(QStringLiteral("Anthropic key header"));
    if (request.header("anthropic-version") != QByteArrayLiteral("2023-06-01"))
        record(QStringLiteral("anthropic-version"));
    if (stringMember(firstOf(body, QStringLiteral("tools")), QStringLiteral("type"))
        != QStringLiteral("web_search_20260209"))
        record(QStringLiteral("Claude web search tool"));

    const auto messages = body[QStringLiteral("messages")];
    // A missing or non-array messages member counts as an empty list.
    const JSON::Array list = messages && messages->arrayValue() ? *messages->arrayValue() : JSON::Array();
    // The first message's content is taken even in a continuation, so the final answer matches the
    // opening question.
    const QString prompt = list.isEmpty() ? QString()
                                          : stringMember(list.first(), QStringLiteral("content")).value_or(QString());
    // Exactly one message is the opening request and gets the paused web search; none, or two or
    // more, get the finished turn.
    return jsonReply(200, list.size() == 1 ? pausedTurn(prompt) : finishedTurn(prompt));
}

} // namespace corvane
