/*
 * Asks ChatGPT for an answer under the signed-in account's plan: `answer` builds a streaming
 * Responses request, posts it with a bearer token got from the access-token function, and reads
 * the reply as server-sent events. LineSplitter cuts the received pieces into lines, and
 * handleLine folds text deltas and annotations into a StreamState until a completed event lets
 * `finish` build the answer. Failure events and non-200 replies become ProviderErrors through
 * planError and planHTTPError. Every error thrown from `answer` has the token removed from its
 * text first.
 */
#include "ChatGPTPlanProvider.h"

#include "ChatGPTAuth.h"
#include "OutsideJSON.h"
#include "Redaction.h"
#include "ReplyReader.h"
#include "TransportError.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>

namespace corvane {

namespace {

// Splits a byte stream into lines at LF, CR or CR LF, wherever the pieces of
// the stream were cut. Line ends never occur inside a UTF-8 sequence, so lines
// are decoded only once they are whole.
class LineSplitter {
public:
    // Returns only the lines finished by this piece; the unfinished rest waits in m_partial for
    // the next call. Example: "a\r" gives ["a"], then "\nb" gives [] and leaves "b" pending. Blank
    // lines come out as empty arrays.
    QList<QByteArray> feed(const QByteArray &bytes)
    {
        QList<QByteArray> lines;
        for (const char byte : bytes) {
            // The flag lasts for one byte only, so just an LF directly after a CR is taken as part
            // of that line break.
            const bool afterCR = std::exchange(m_afterCR, false);
            if (byte == '\n') {
                if (!afterCR)
                    lines.append(std::exchange(m_partial, {}));
            } else if (byte == '\r') {
                lines.append(std::exchange(m_partial, {}));
                m_afterCR = true;
            } else {
                m_partial.append(byte);
            }
        }
        return lines;
    }

    // The last line when the stream did not end with a line break.
    std::optional<QByteArray> finish()
    {
        // A stream that ended with a line break leaves nothing here.
        if (m_partial.isEmpty())
            return std::nullopt;
        return std::exchange(m_partial, {});
    }

private:
    QByteArray m_partial;
    // Kept across calls to feed, so a CR LF cut between two pieces still counts as one break.
    bool m_afterCR = false;
};

// A refusal without a "detail" quotes this much of its body.
constexpr qsizetype detailBytes = 300;

// What one asking has gathered from the stream so far.
struct StreamState {
    QString model; // the model asked for, until the service names another
    QString text;
    JSON::Array annotations;
};

// Gives nullptr when the key is absent or holds no array, so callers simply skip that part.
const JSON::Array *arrayAt(const JSON &json, const QString &key)
{
    const auto value = json[key];
    return value ? value->arrayValue() : nullptr;
}

// Annotations found in the completed response's message parts are added after those that came as
// events. The text comes only from the deltas.
ProviderAnswer finish(StreamState &state, const JSON &response)
{
    ProviderAnswer answer;
    answer.model = response.stringAt({QStringLiteral("model")}).value_or(state.model);
    if (const JSON::Array *output = arrayAt(response, QStringLiteral("output"))) {
        for (const JSON &item : *output) {
            // Output items that are not objects, or not of type "message", carry no annotations
            // for the answer.
            if (!item.objectValue() || item.stringAt({QStringLiteral("type")}) != QStringLiteral("message"))
                continue;
            const JSON::Array *content = arrayAt(item, QStringLiteral("content"));
            if (!content)
                continue;
            for (const JSON &part : *content)
                if (const JSON::Array *annotations = arrayAt(part, QStringLiteral("annotations")))
                    state.annotations.append(*annotations);
        }
    }
    // Only the deltas make the text: text present only in the completed response is not used.
    if (state.text.trimmed().isEmpty())
        throw ProviderError::empty(QStringLiteral("ChatGPT"));
    answer.text = state.text;
    answer.sources = sources(state.annotations);
    answer.tokens = totalTokens(response);
    return answer;
}

// Handles one line of the event stream; gives the answer once the response is
// complete, throws the failure an event reports, and ignores everything else.
std::optional<ProviderAnswer> handleLine(StreamState &state, const QByteArray &line)
{
    // Event names, comments and blank separator lines are skipped; only data lines carry events.
    if (!line.startsWith("data:"))
        return std::nullopt;
    // Drops the five bytes of "data:" and then spaces and tabs at both ends, so "data: {…}" leaves
    // "{…}".
    QByteArray payload = line.mid(5);
    while (!payload.isEmpty() && (payload.front() == ' ' || payload.front() == '\t'))
        payload.remove(0, 1);
    while (!payload.isEmpty() && (payload.back() == ' ' || payload.back() == '\t'))
        payload.chop(1);

    JSON event;
    try {
        // Invalid UTF-8 is repaired, as for any text read from the stream.
        event = decodeOutsideJSON(QString::fromUtf8(payload).toUtf8());
    } catch (const DecodingError &) {
        // A payload that is not JSON is skipped rather than ending the stream.
        return std::nullopt;
    }
    if (!event.objectValue())
        return std::nullopt;
    const auto type = event.stringAt({QStringLiteral("type")});
    if (!type)
        return std::nullopt;

    // Deltas are appended in arrival order; a delta without text adds nothing.
    if (*type == QLatin1String("response.output_text.delta")) {
        state.text += event.stringAt({QStringLiteral("delta")}).value_or(QString());
    } else if (*type == QLatin1String("response.output_text.annotation.added")) {
        if (const auto annotation = event[QStringLiteral("annotation")])
            state.annotations.append(*annotation);
    } else if (*type == QLatin1String("response.completed")) {
        // A completed event without a "response" object still finishes, with the model asked for
        // and no extra annotations.
        return finish(state, event[QStringLiteral("response")].value_or(JSON()));
    } else if (*type == QLatin1String("response.failed")) {
        // Without a code the failure maps as "unknown_error", which planError passes through with
        // the message.
        const QString code = event.stringAt({QStringLiteral("response"), QStringLiteral("error"), QStringLiteral("code")})
                                 .value_or(QStringLiteral("unknown_error"));
        const QString message =
            event.stringAt({QStringLiteral("response"), QStringLiteral("error"), QStringLiteral("message")})
                .value_or(QString());
        throw ChatGPTPlanProvider::planError(code, message);
    } else if (*type == QLatin1String("response.incomplete")) {
        const QString reason =
            event.stringAt({QStringLiteral("response"), QStringLiteral("incomplete_details"), QStringLiteral("reason")})
                .value_or(QStringLiteral("incomplete"));
        throw AppError(QStringLiteral("ChatGPT stopped early (") + reason + QStringLiteral(")."));
    } else if (*type == QLatin1String("error")) {
        // The code is looked for at the top level first, then under "error", and is "error" when
        // neither has one; the message is looked up the same way.
        const QString code = event.stringAt({QStringLiteral("code")})
                                 .value_or(event.stringAt({QStringLiteral("error"), QStringLiteral("code")})
                                               .value_or(QStringLiteral("error")));
        const QString message =
            event.stringAt({QStringLiteral("message")})
                .value_or(event.stringAt({QStringLiteral("error"), QStringLiteral("message")}).value_or(QString()));
        throw ChatGPTPlanProvider::planError(code, message);
    }
    return std::nullopt;
}

RequestHeaders bearer(const QString &token)
{
    return {{QByteArrayLiteral("Authorization"), QByteArrayLiteral("Bearer ") + token.toUtf8()}};
}

} // namespace

ChatGPTPlanProvider::ChatGPTPlanProvider(QString model, bool webSearch, std::optional<QString> country,
                                         AccessToken accessToken, QNetworkAccessManager *session)
    : m_model(std::move(model))
    , m_webSearch(webSearch)
    , m_country(std::move(country))
    , m_accessToken(std::move(accessToken))
    , m_session(session)
{
}

// The returned function keeps only a guarded pointer, so once the auth object is destroyed it
// throws, asking the user to sign in, instead of calling into a deleted object.
ChatGPTPlanProvider::AccessToken ChatGPTPlanProvider::accessTokenOf(ChatGPTAuth &auth)
{
    return [guarded = QPointer<ChatGPTAuth>(&auth)] {
        if (!guarded)
            throw AppError(QStringLiteral("Sign in with ChatGPT first."));
        return guarded->validAccessToken();
    };
}

// With "store" false and "stream" true the reply arrives as events; the tools list is present only
// when web search is on.
JSON ChatGPTPlanProvider::requestBody(const QString &prompt) const
{
    const JSON::Object message{{QStringLiteral("role"), JSON("user")}, {QStringLiteral("content"), JSON(prompt)}};
    JSON::Object body{
        {QStringLiteral("model"), JSON(m_model)},
        {QStringLiteral("input"), JSON(JSON::Array{JSON(message)})},
        {QStringLiteral("store"), JSON(false)},
        {QStringLiteral("stream"), JSON(true)},
    };
    if (m_webSearch)
        body.insert(QStringLiteral("tools"), JSON(JSON::Array{webSearchTool(m_country)}));
    return JSON(body);
}

// The answer comes only from a completed event. A stream that ends without one throws a cut-off
// error, and cancellation is checked both before and after the token is fetched.
QCoro::Task<ProviderAnswer> ChatGPTPlanProvider::answer(QString prompt, CancelToken cancel) const
{
    // Everything the asking needs is taken now, so it does not depend on the
    // provider after its first suspension.
    const QByteArray payload = requestBody(prompt).encode();
    const QPointer<QNetworkAccessManager> session = m_session;
    StreamState state;
    state.model = m_model;
    cancel.throwIfCancelled();

    // Fetching the token may first wait for a refresh.
    const QString token = co_await m_accessToken();
    cancel.throwIfCancelled();
    // The session may have been destroyed while the token was awaited; this is reported like a
    // closed connection.
    if (!session)
        throw TransportError(QNetworkReply::RemoteHostClosedError);

    ReplyReader reader(session->post(providerRequest(openAIResponsesURL(), bearer(token)), payload), cancel);
    QByteArray piece = co_await reader.next();

    const std::optional<int> status = reader.status();
    // A reply without any status counts as a failure too and is reported with status 0.
    if (status != 200) {
        // The whole body is read for the error text, but a failure of the transfer itself is
        // thrown before the body is read as an HTTP error.
        piece += co_await reader.readAll();
        reader.throwIfFailed();
        // A server may quote the credential back: it never reaches an error text.
        throw planHTTPError(status.value_or(0), piece).withoutCredential(token);
    }

    LineSplitter lines;
    try {
        for (;;) {
            // The answer is returned as soon as its completed event arrives, even if bytes remain
            // unread.
            for (const QByteArray &line : lines.feed(piece))
                if (auto answer = handleLine(state, line))
                    co_return *answer;
            if (reader.atEnd())
                break;
            piece = co_await reader.next();
        }
        // Only after a clean end is a last line without a line break handled.
        reader.throwIfFailed();
        if (const auto last = lines.finish())
            if (auto answer = handleLine(state, *last))
                co_return *answer;
    } catch (const ProviderError &error) {
        // Rebuilt without the token, keeping the error's own kind.
        throw error.withoutCredential(token);
    } catch (const AppError &error) {
        // The reason a stream stopped early is the server's own text.
        throw AppError(withoutCredentials(error.message(), QStringList(token)));
    }
    // Reached when the stream ended without a completed, failed or incomplete event.
    throw AppError(QStringLiteral("ChatGPT's answer was cut off before it finished."));
}

// Known plan codes get fixed advice; for unsupported_capability the server's message is quoted
// inside it, and any other code passes the message through unchanged.
ProviderError ChatGPTPlanProvider::planError(const QString &code, const QString &message)
{
    if (code == QLatin1String("subscription_sharing_usage_limit_exceeded"))
        return ProviderError::planLimit();
    if (code == QLatin1String("subscription_sharing_user_not_eligible"))
        return ProviderError::plan(code, QStringLiteral("This ChatGPT account or workspace can't share its plan "
                                                        "with apps. Use an OpenAI API key instead."));
    if (code == QLatin1String("subscription_sharing_unsupported_capability"))
        return ProviderError::plan(code, QStringLiteral("ChatGPT rejected part of the request (") + message
                                             + QStringLiteral("). Try turning off web search in Settings."));
    if (code == QLatin1String("subscription_sharing_usage_unavailable")
        || code == QLatin1String("subscription_sharing_user_unavailable"))
        return ProviderError::plan(code,
                                   QStringLiteral("ChatGPT couldn't check plan usage right now. Try again shortly."));
    return ProviderError::plan(code, message);
}

// A body that is not JSON leaves `json` empty, so only the status and the raw body decide.
// Example: status 500 with body "oops" gives an HTTP error for ChatGPT with detail "oops".
ProviderError ChatGPTPlanProvider::planHTTPError(int status, const QByteArray &body)
{
    JSON json;
    try {
        json = decodeOutsideJSON(body);
    } catch (const DecodingError &) {
    }
    // An error code in the body takes precedence over the status, whatever the status is.
    if (const auto code = json.stringAt({QStringLiteral("error"), QStringLiteral("code")}))
        return planError(*code, json.stringAt({QStringLiteral("error"), QStringLiteral("message")}).value_or(QString()));

    // The body is cut at 300 bytes; a UTF-8 sequence split there is repaired by the decoding.
    const QString detail = json.stringAt({QStringLiteral("detail")}).value_or(QString::fromUtf8(body.left(detailBytes)));
    if (status == 403)
        return ProviderError::plan(QStringLiteral("403"),
                                   QStringLiteral("ChatGPT plan use is blocked for this account or region. ") + detail);
    if (status == 401)
        return ProviderError::plan(QStringLiteral("401"),
                                   QStringLiteral("ChatGPT did not accept this sign-in. Sign in again. ") + detail);
    return ProviderError::http(QStringLiteral("ChatGPT"), status, detail);
}

} // namespace corvane
