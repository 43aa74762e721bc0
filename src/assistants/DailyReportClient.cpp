/*
 * Turns the configured base address into the report service's URLs and posts JSON to them. Both
 * posts go through jsonPost, which sets a transfer timeout, the JSON content type and a redirect
 * policy that stays on the same origin. sendReport builds its body from the ID token and the
 * encoded report and throws with a reason when the post is not taken. signUp sends the ID token
 * with the platform "direct" and only returns whether the service answered 200.
 */
#include "DailyReportClient.h"

#include "ReplyReader.h"
#include "base/AppError.h"
#include "model/JSON.h"

#include <QNetworkAccessManager>
#include <QNetworkRequest>

namespace corvane {

namespace {

// A POST of JSON to the service that keeps the token on the service's own origin.
QNetworkRequest jsonPost(const QUrl &url, std::chrono::seconds timeout)
{
    QNetworkRequest request(url);
    // The setter takes milliseconds, so reportTimeout's 60 seconds becomes 60000 and
    // signupTimeout's 20 becomes 20000.
    request.setTransferTimeout(std::chrono::milliseconds(timeout).count());
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    return request;
}

// Why the service turned the report down: its own "error" text when it gave one.
QString refusal(const QByteArray &body, int status)
{
    try {
        // A JSON body without a string "error" falls through to the status sentence, and a body
        // that fails to decode throws Error, which is caught just below.
        if (const std::optional<QString> error = JSON::decode(body).stringAt({QStringLiteral("error")}))
            return *error;
    } catch (const Error &) {
        // Not JSON: the status says it.
    }
    // A reply that never gave a status reaches here as 0, giving "The report server answered 0."
    return QStringLiteral("The report server answered %1.").arg(status);
}

} // namespace

// A missing server becomes an empty string, so serviceURL later throws "no report server is set."
// rather than building a URL.
DailyReportClient::DailyReportClient(QNetworkAccessManager &network, std::optional<QString> server)
    : m_network(&network), m_server(server.value_or(QString()).trimmed())
{
}

QUrl DailyReportClient::reportURL() const
{
    return serviceURL(QStringLiteral("/api/report"));
}

QUrl DailyReportClient::signupURL() const
{
    return serviceURL(QStringLiteral("/api/signup"));
}

bool DailyReportClient::usableAddress(const QString &server)
{
    const QUrl url(server.trimmed(), QUrl::StrictMode);
    // A base address only: the service's origin and perhaps a folder on it.
    return url.isValid() && url.scheme() == QStringLiteral("https") && !url.host().isEmpty()
        && url.userInfo().isEmpty() && !url.hasQuery() && !url.hasFragment();
}

QUrl DailyReportClient::serviceURL(const QString &path) const
{
    if (m_server.isEmpty())
        throw AppError(QStringLiteral("no report server is set."));
    if (!usableAddress(m_server))
        throw AppError(QStringLiteral("the report server must be an https:// address."));
    QUrl url(m_server, QUrl::StrictMode);
    QString folder = url.path();
    while (folder.endsWith(u'/'))
        folder.chop(1);
    url.setPath(folder + path);
    return url;
}

QCoro::Task<> DailyReportClient::sendReport(QUrl url, QString idToken, DailyReport report) const
{
    // The token goes through JSON encoding so quotes and backslashes in it are escaped, and the
    // report's own encoding is spliced in as the "report" value.
    const QByteArray body = QByteArrayLiteral("{\"idToken\":") + JSON(idToken).encode()
                            + QByteArrayLiteral(",\"report\":") + report.encode() + '}';
    // A fresh CancelToken means nothing outside can stop this post; only the transfer timeout ends
    // a stalled one.
    ReplyReader reader(m_network->post(jsonPost(url, reportTimeout), body), CancelToken());
    const QByteArray reply = co_await reader.readAll();
    if (const std::exception_ptr transport = reader.failure())
        throw AppError(describe(transport, QStringLiteral("The report couldn't be sent.")));
    // A missing status counts as 0, which fails the 200 check below.
    const int status = reader.status().value_or(0);
    if (status != 200)
        throw AppError(refusal(reply, status));
}

QCoro::Task<bool> DailyReportClient::signUp(QUrl url, QString idToken) const
{
    const QByteArray body =
        JSON::object({{QStringLiteral("idToken"), idToken}, {QStringLiteral("platform"), QStringLiteral("direct")}})
            .encode();
    ReplyReader reader(m_network->post(jsonPost(url, signupTimeout), body), CancelToken());
    co_await reader.readAll();
    // Nothing is thrown here: a transport failure and a non-200 status both give false, and the
    // reply body is ignored.
    co_return !reader.failure() && reader.status() == 200;
}

} // namespace corvane
