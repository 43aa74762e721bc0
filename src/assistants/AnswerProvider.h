#pragma once

// An assistant back end behind one small interface, and the pieces the back
// ends share: the JSON POST of the two non-streamed ones, OpenAI's web-search
// tool, and the reading of OpenAI's citation annotations into sources.

#include "CancelToken.h"
#include "ProviderError.h"
#include "model/Assistant.h"
#include "model/JSON.h"
#include "model/Project.h"

#include <QCoroTask>
#include <QList>
#include <QMap>
#include <QNetworkRequest>
#include <QString>
#include <QUrl>
#include <chrono>
#include <optional>

class QNetworkAccessManager;

namespace corvane {

// One answer of one asking.
struct ProviderAnswer {
    QString text;  // as assembled, not trimmed
    QString model; // as the service reported it, else the model asked for
    QList<Source> sources; // in order, at most one per URL
    std::optional<qint64> tokens; // total the service reported for the request

    friend bool operator==(const ProviderAnswer &, const ProviderAnswer &) = default;
};

class AnswerProvider {
public:
    virtual ~AnswerProvider() = default;

    // The assistant ("chatgpt", "claude"); becomes the run's host.
    virtual QString host() const = 0;
    // The billing path ("plan", "api"); becomes the run's mode.
    virtual QString mode() const = 0;
    // The name used in messages.
    virtual QString name() const = 0;

    // Asks one prompt as a fresh conversation. Calls may overlap; each keeps its
    // own state, and the provider must outlive them (hold it by shared pointer).
    // Cancelling the token aborts the request in flight and throws CancelledError.
    virtual QCoro::Task<ProviderAnswer> answer(QString prompt, CancelToken cancel = CancelToken()) const = 0;
};

using RequestHeaders = QMap<QByteArray, QByteArray>;

// The transfer time-out of every provider request: an answer with web search may take minutes.
inline constexpr std::chrono::seconds providerTimeout{300};

// The request every provider sends: JSON over HTTP/1.1, a 300-second transfer
// time-out, and redirects followed only within the origin, since it carries a
// credential.
QNetworkRequest providerRequest(const QUrl &url, const RequestHeaders &headers);

// Posts `body` and returns the reply decoded as JSON. A status other than 200
// throws ProviderError::http(name, status, body text); a 200 body that is not
// JSON throws the decoder's DecodingError; transport failures, a time-out and
// the cancellation pass through as TransportError and CancelledError.
QCoro::Task<JSON> postJSON(QUrl url, RequestHeaders headers, JSON body, QString name, QNetworkAccessManager *session,
                           CancelToken cancel = CancelToken());

// OpenAI's Responses endpoint, for the ChatGPT plan and for an API key.
QUrl openAIResponsesURL();

// OpenAI's web-search tool, located in `country` when one is given.
JSON webSearchTool(const std::optional<QString> &country);
// Where a web-search tool places the user: roughly in `country`, when one is
// given and not empty.
std::optional<JSON> approximateLocation(const std::optional<QString> &country);

// The url_citation annotations as sources: tracking item removed, the first of
// each URL kept with its title.
QList<Source> sources(const JSON::Array &annotations);

// The reply's "usage" → "total_tokens" when it is a number, its fraction
// dropped; nothing when absent or beyond the 64-bit range.
std::optional<qint64> totalTokens(const JSON &reply);

} // namespace corvane
