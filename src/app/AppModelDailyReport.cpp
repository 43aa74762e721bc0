// The check of all brands, and what the model keeps of the vendor's report
// service: when the day's report is due, the status line of the last send, the
// day it went and the addresses already signed up. The posts themselves are
// the report service client's.

#include "AppModel.h"

#include "analysis/DailyReport.h"
#include "assistants/ChatGPTAuth.h"
#include "assistants/DailyReportClient.h"
#include "base/AppError.h"
#include "model/Assistant.h"
#include "model/Clock.h"
#include "model/Dates.h"
#include "model/Schedule.h"
#include "model/Store.h"

#include <QLocale>
#include <QUrl>

namespace corvane {

namespace {

bool hasEmail(const std::optional<ChatGPTAccount> &account)
{
    return account && account->email && !account->email->isEmpty();
}

// Whether the project had a ChatGPT check on the calendar day of `now`.
bool checkedOnChatGPT(const Project &project, const QDate &day, const QTimeZone &zone)
{
    return std::any_of(project.runs.cbegin(), project.runs.cend(), [&](const Run &run) {
        return run.host == toRaw(Assistant::chatGPT) && run.at.toTimeZone(zone).date() == day;
    });
}

} // namespace

QCoro::Task<> AppModel::checkAllBrands()
{
    QPointer<AppModel> self(this);
    const quint64 stops = m_stopsAsked;
    const QList<Project> projects = m_store.projects();
    for (const Project &project : projects) {
        // A brand without an active prompt has nothing to ask; its schedule does not matter.
        if (project.activePrompts().isEmpty())
            continue;
        co_await startCheck(toRaw(Assistant::chatGPT), project.id, true, false);
        if (!self)
            co_return;
        // Stop ends the whole pass; the report below still goes when what was checked makes it due.
        if (m_stopsAsked != stops)
            break;
    }
    // The app is ending: a post begun now would be cut off; the next pass sends it.
    if (m_quitting)
        co_return;
    co_await sendDailyReportIfDue(Clock::now());
}

QCoro::Task<> AppModel::sendDailyReportIfDue(QDateTime now)
{
    if (!m_settings->dailyEmail() || !hasEmail(m_chatGPT.account()))
        co_return;
    const QTimeZone &zone = m_services.timeZone;
    if (m_settings->dailyEmailDay() == DailyReport::dayKey(now, zone))
        co_return; // at most one report a day
    const QDateTime local = now.toTimeZone(zone);
    int daily = 0;
    int checked = 0;
    for (const Project &project : m_store.projects()) {
        if (scheduleFromRaw(project.schedule) != Schedule::daily)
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

    const DailyReportClient service = reportService();
    std::optional<DailyReport> report;
    QUrl url;
    try {
        report = DailyReport::build(m_store.projects(), now, zone);
        if (!report) {
            setDailyEmailStatus(QStringLiteral("No checks today yet, so there's nothing to send."));
            co_return;
        }
        url = service.reportURL();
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

    std::optional<QString> refused;
    try {
        co_await service.sendReport(url, account->idToken, *report);
    } catch (const Error &error) {
        refused = error.description();
    }
    if (!self)
        co_return;
    if (refused) {
        failed(*refused);
        co_return;
    }
    m_settings->setDailyEmailDay(DailyReport::dayKey(now, zone));
    setDailyEmailStatus(QStringLiteral("Sent to ") + email + QStringLiteral(" at ")
                        + Dates::hourMinute(now, QLocale(), zone) + u'.');
}

DailyReportClient AppModel::reportService() const
{
    return DailyReportClient(m_services.network, m_settings->reportServer());
}

QCoro::Task<> AppModel::registerSignup()
{
    QPointer<AppModel> self(this);
    const std::optional<ChatGPTAccount> account = m_chatGPT.account();
    if (!account || !account->email || account->email->isEmpty())
        co_return;
    const QString email = *account->email;
    if (m_settings->signupSent(email))
        co_return;
    const DailyReportClient service = reportService();
    QUrl url;
    try {
        url = service.signupURL();
    } catch (const AppError &) {
        co_return; // no service to register with
    }

    const bool taken = co_await service.signUp(url, account->idToken);
    if (!self || !taken)
        co_return;
    m_settings->setSignupSent(email);
}

} // namespace corvane
