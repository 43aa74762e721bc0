// The vendor's report service: the day's report, e-mailed to the signed-in
// account, and the one-time sign-up of that account. The service's address
// is the setting "reportServer", an https:// base address; without one
// nothing is posted. The account's ID token goes nowhere else.

#include "AppModel.h"

#include "assistants/ChatGPTAuth.h"
#include "assistants/ReplyReader.h"
#include "model/AppError.h"
#include "model/Defaults.h"
#include "model/JSON.h"

#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QUrl>

namespace corvane {

namespace {

// A POST of JSON to the service that keeps the token on the service's own origin.
QNetworkRequest jsonPost(const QUrl &url, std::chrono::seconds timeout)
{
    QNetworkRequest request(url);
    request.setTransferTimeout(std::chrono::milliseconds(timeout).count());
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    return request;
}

} // namespace

QUrl AppModel::reportServiceURL(const QString &path) const
{
    const QString base = m_services.defaults.string(reportServerKey).value_or(QString()).trimmed();
    if (base.isEmpty())
        throw AppError(QStringLiteral("no report server is set."));
    QUrl url(base, QUrl::StrictMode);
    // A base address only: the service's origin and perhaps a folder on it.
    if (!url.isValid() || url.scheme() != QStringLiteral("https") || url.host().isEmpty()
        || !url.userInfo().isEmpty() || url.hasQuery() || url.hasFragment())
        throw AppError(QStringLiteral("the report server must be an https:// address."));
    QString folder = url.path();
    while (folder.endsWith(u'/'))
        folder.chop(1);
    url.setPath(folder + path);
    return url;
}

QCoro::Task<> AppModel::registerSignup()
{
    QPointer<AppModel> self(this);
    const std::optional<ChatGPTAccount> account = m_chatGPT.account();
    if (!account || !account->email || account->email->isEmpty())
        co_return;
    const QString key = signupSentKey + account->email->toLower();
    if (m_services.defaults.boolValue(key, false))
        co_return;
    QUrl url;
    try {
        url = reportServiceURL(QStringLiteral("/api/signup"));
    } catch (const AppError &) {
        co_return; // no service to register with
    }

    const QByteArray body = JSON::object({{QStringLiteral("idToken"), account->idToken},
                                          {QStringLiteral("platform"), QStringLiteral("direct")}})
                                .encode();
    ReplyReader reader(m_services.network.post(jsonPost(url, signupTimeout), body), CancelToken());
    co_await reader.readAll();
    if (!self || reader.failure() || reader.status() != 200)
        co_return;
    try {
        m_services.defaults.setBool(key, true);
    } catch (const AppError &) {
        // Not kept: the next refresh of the model list registers again.
    }
}

} // namespace corvane
