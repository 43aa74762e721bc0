/*
 * Builds the request every provider sends and posts JSON bodies, turning a non-200 reply into a
 * ProviderError with credentials scrubbed from its text. Also holds the shared OpenAI helpers: the
 * web-search tool and its location, citation annotations read into deduplicated sources, and the
 * reply's total token count.
 */
#include "AnswerProvider.h"

#include "Hosts.h"
#include "OutsideJSON.h"
#include "ReplyReader.h"
#include "TransportError.h"
#include "analysis/Sources.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSet>
#include <cmath>

namespace corvane {

namespace {

// The headers whose values are credentials, lower-case.
bool isCredentialHeader(const QByteArray &name)
{
    const QByteArray lower = name.toLower();
    // Compared lower-cased, so header name case does not matter.
    return lower == "authorization" || lower == "x-api-key";
}

QString credentialOf(const QByteArray &value)
{
    QString credential = QString::fromUtf8(value);
    // Strips the seven-character "Bearer " prefix so the bare key is scrubbed; other values, such
    // as x-api-key's, are kept whole.
    if (credential.startsWith(QLatin1String("Bearer ")))
        credential.remove(0, 7);
    return credential;
}

} // namespace

QNetworkRequest providerRequest(const QUrl &url, const RequestHeaders &headers)
{
    QNetworkRequest request(url);
    // Same-origin redirects only.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    request.setTransferTimeout(int(std::chrono::milliseconds(providerTimeout).count()));
    // HTTP/1.1 only: Qt's HTTP/2 connection keeps its unsent requests by
    // priority, and one that ends unsent (its host not found, an abort) drops
    // the others of that priority, which then never end before the transfer
    // time-out; a check sends three at once.
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    request.setRawHeader(QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json"));
    // Applied after Content-Type, so a caller header of that name replaces it, since setRawHeader
    // overwrites.
    for (auto it = headers.cbegin(); it != headers.cend(); ++it)
        request.setRawHeader(it.key(), it.value());
    return request;
}

QCoro::Task<JSON> postJSON(QUrl url, RequestHeaders headers, JSON body, QString name, QNetworkAccessManager *session,
                           CancelToken cancel)
{
    const QByteArray payload = body.encode();
    // Checked before any network call is made.
    cancel.throwIfCancelled();
    if (!session)
        throw TransportError(QNetworkReply::RemoteHostClosedError);

    ReplyReader reader(session->post(providerRequest(url, headers), payload), cancel);
    const QByteArray reply = co_await reader.readAll();
    // The reader's own failure surfaces before the status is looked at.
    reader.throwIfFailed();

    // A missing status becomes 0 and is reported as an HTTP error with status 0.
    const int status = reader.status().value_or(0);
    if (status == 200)
        co_return decodeOutsideJSON(reply);

    ProviderError error = ProviderError::http(name, status, QString::fromUtf8(reply));
    // A server may quote the credential back: it never reaches an error text.
    for (auto it = headers.cbegin(); it != headers.cend(); ++it)
        if (isCredentialHeader(it.key()))
            error = error.withoutCredential(credentialOf(it.value()));
    throw error;
}

QUrl openAIResponsesURL()
{
    return QUrl(QStringLiteral("https://") + hosts::openAIAPI() + QStringLiteral("/v1/responses"));
}

std::optional<JSON> approximateLocation(const std::optional<QString> &country)
{
    // An empty country counts as none.
    if (!country || country->isEmpty())
        return std::nullopt;
    return JSON::object({{QStringLiteral("type"), JSON("approximate")}, {QStringLiteral("country"), JSON(*country)}});
}

JSON webSearchTool(const std::optional<QString> &country)
{
    JSON::Object tool{{QStringLiteral("type"), JSON("web_search")}};
    if (const auto location = approximateLocation(country))
        tool.insert(QStringLiteral("user_location"), *location);
    return JSON(tool);
}

QList<Source> sources(const JSON::Array &annotations)
{
    QList<Source> found;
    QSet<QString> taken;
    // Deduplicated by the cleaned URL: two annotations that differ only in what cleanCitedURL
    // strips give one source, with the first one's title.
    for (const JSON &annotation : annotations) {
        if (!annotation.objectValue())
            continue;
        const auto type = annotation[QStringLiteral("type")];
        // Annotations of any other type are skipped.
        if (!type || type->stringValue() != QStringLiteral("url_citation"))
            continue;
        const auto url = annotation[QStringLiteral("url")];
        const auto address = url ? url->stringValue() : std::nullopt;
        if (!address)
            continue;
        const QString cleaned = Sources::cleanCitedURL(*address);
        if (taken.contains(cleaned))
            continue;
        taken.insert(cleaned);
        const auto title = annotation[QStringLiteral("title")];
        // The title is kept only when it is a string.
        found.append(Source{cleaned, title ? title->stringValue() : std::nullopt});
    }
    return found;
}

std::optional<qint64> totalTokens(const JSON &reply)
{
    const auto usage = reply[QStringLiteral("usage")];
    const auto total = usage ? (*usage)[QStringLiteral("total_tokens")] : std::nullopt;
    const auto number = total ? total->numberValue() : std::nullopt;
    if (!number)
        return std::nullopt;
    // Truncates toward zero: 12.9 gives 12, and -3.7 gives -3.
    const double whole = std::trunc(*number);
    // 2^63 itself is already out of range.
    if (!(whole >= -9223372036854775808.0 && whole < 9223372036854775808.0))
        return std::nullopt;
    return qint64(whole);
}

} // namespace corvane
