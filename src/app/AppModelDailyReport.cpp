// The check of all brands, and the vendor's report service: the day's report,
// e-mailed to the signed-in account, and the one-time sign-up of that
// account. The service's address is the setting "reportServer", an https://
// base address; without one nothing is posted. The account's ID token goes
// nowhere else.

#include "AppModel.h"

#include "analysis/DailyReport.h"
#include "assistants/ChatGPTAuth.h"
#include "assistants/ReplyReader.h"
#include "model/AppError.h"
#include "model/Clock.h"
#include "model/Dates.h"
#include "model/Defaults.h"
#include "model/JSON.h"
#include "model/Store.h"

#include <QLocale>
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

bool hasEmail(const std::optional<ChatGPTAccount> &account)
{
    return account && account->email && !account->email->isEmpty();
}

// Whether the project had a ChatGPT check on the calendar day of `now`.
bool checkedOnChatGPT(const Project &project, const QDate &day, const QTimeZone &zone)
{
    return std::any_of(project.runs.cbegin(), project.runs.cend(), [&](const Run &run) {
        return run.host == QStringLiteral("chatgpt") && run.at.toTimeZone(zone).date() == day;
    });
}

// Why the service turned the report down: its own "error" text when it gave one.
QString refusal(const QByteArray &body, int status)
{
    try {
        if (const std::optional<QString> error = JSON::decode(body).stringAt({QStringLiteral("error")}))
            return *error;
    } catch (const Error &) {
        // Not JSON: the status says it.
    }
    return QStringLiteral("The report server answered %1.").arg(status);
}

} // namespace

QCoro::Task<> AppModel::checkAllBrands()
{
    QPointer<AppModel> self(this);
    const QList<Project> projects = m_store.projects();
    for (const Project &project : projects) {
        // A brand without an active prompt has nothing to ask; its schedule does not matter.
        if (project.activePrompts().isEmpty())
            continue;
        co_await startCheck(QStringLiteral("chatgpt"), project.id, true, false);
        if (!self)
            co_return;
    }
    co_await sendDailyReportIfDue(Clock::now());
}

QCoro::Task<> AppModel::sendDailyReportIfDue(QDateTime now)
{
    if (!m_dailyEmail || !hasEmail(m_chatGPT.account()))
        co_return;
    const QTimeZone &zone = m_services.timeZone;
    if (m_services.defaults.string(dailyEmailDayKey) == DailyReport::dayKey(now, zone))
        co_return; // at most one report a day
    const QDateTime local = now.toTimeZone(zone);
    int daily = 0;
    int checked = 0;
    for (const Project &project : m_store.projects()) {
        if (project.schedule != QStringLiteral("daily"))
            continue;
        ++daily;
        if (checkedOnChatGPT(project, local.date(), zone))
            ++checked;
    }
    if (checked == 0)
        co_return;
    // Until 20:00 the report waits for every daily brand; from then on it goes with what there is.
    if (checked < daily && local.time().hour() < 20)
        co_return;
    co_await sendDailyReport(now);
}

QCoro::Task<> AppModel::sendDailyReport(QDateTime now)
{
    QPointer<AppModel> self(this);
    const std::optional<ChatGPTAccount> signedIn = m_chatGPT.account();
    if (!hasEmail(signedIn)) {
        setDailyEmailStatus(QStringLiteral("Sign in with ChatGPT to get the daily email."));
        co_return;
    }
    const QString email = *signedIn->email;
    const QTimeZone zone = m_services.timeZone;
    const auto failed = [this](const QString &reason) {
        setDailyEmailStatus(QStringLiteral("Couldn't send: ") + reason);
    };

    std::optional<DailyReport> report;
    QUrl url;
    try {
        report = DailyReport::build(m_store.projects(), now, zone);
        if (!report) {
            setDailyEmailStatus(QStringLiteral("No checks today yet, so there's nothing to send."));
            co_return;
        }
        url = reportServiceURL(QStringLiteral("/api/report"));
    } catch (const Error &error) {
        failed(error.description());
        co_return;
    }

    // Renews the sign-in when it is about to expire; the ID token comes with it.
    std::exception_ptr renewal;
    try {
        co_await m_chatGPT.validAccessToken();
    } catch (...) {
        renewal = std::current_exception();
    }
    if (!self)
        co_return;
    if (renewal) {
        failed(describe(renewal, QStringLiteral("The sign-in couldn't be renewed.")));
        co_return;
    }
    const std::optional<ChatGPTAccount> account = m_chatGPT.account();
    if (!account || account->idToken.isEmpty()) {
        failed(QStringLiteral("Sign in with ChatGPT again."));
        co_return;
    }

    const QByteArray body = QByteArrayLiteral("{\"idToken\":") + JSON(account->idToken).encode()
                            + QByteArrayLiteral(",\"report\":") + report->encode() + '}';
    ReplyReader reader(m_services.network.post(jsonPost(url, reportTimeout), body), CancelToken());
    const QByteArray reply = co_await reader.readAll();
    if (!self)
        co_return;
    if (const std::exception_ptr transport = reader.failure()) {
        failed(describe(transport, QStringLiteral("The report couldn't be sent.")));
        co_return;
    }
    const int status = reader.status().value_or(0);
    if (status != 200) {
        failed(refusal(reply, status));
        co_return;
    }
    try {
        m_services.defaults.setString(dailyEmailDayKey, DailyReport::dayKey(now, zone));
    } catch (const AppError &) {
        // Sent all the same; the day stays open, so a later check of all brands may send again.
    }
    setDailyEmailStatus(QStringLiteral("Sent to ") + email + QStringLiteral(" at ")
                        + Dates::hourMinute(now, QLocale(), zone) + u'.');
}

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
