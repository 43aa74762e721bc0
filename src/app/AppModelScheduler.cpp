// The check scheduler: while the app runs, projects on a schedule are checked
// on ChatGPT again once their interval has passed, and the projects are synced
// at the same rhythm. Nothing runs while the app is closed; a project that
// fell due meanwhile is checked on the first pass after the next start.

#include "AppModel.h"

#include "model/Clock.h"
#include "model/CloudSync.h"
#include "model/Coroutines.h"
#include "model/Store.h"

namespace corvane {

namespace {

// The interval of a schedule, compared exactly; none for "off" and anything else.
std::optional<std::chrono::seconds> intervalOf(const std::optional<QString> &schedule)
{
    if (schedule == QStringLiteral("daily"))
        return AppModel::dailyInterval;
    if (schedule == QStringLiteral("weekly"))
        return AppModel::weeklyInterval;
    return std::nullopt;
}

// The newest ChatGPT check, whatever its model and mode; Claude's do not count.
std::optional<QDateTime> lastChatGPTCheck(const Project &project)
{
    std::optional<QDateTime> last;
    for (const Run &run : project.runs) {
        if (run.host == QStringLiteral("chatgpt") && (!last || run.at > *last))
            last = run.at;
    }
    return last;
}

} // namespace

void AppModel::startScheduler()
{
    if (m_schedulerStarted)
        return;
    m_schedulerStarted = true;
    Q_EMIT schedulerStartedChanged();
    startDetached(schedulerLoop(QPointer<AppModel>(this), m_services.sleep));
}

QCoro::Task<> AppModel::schedulerLoop(QPointer<AppModel> self, std::function<QCoro::Task<>(std::chrono::seconds)> sleep)
{
    // The first pass runs at once; each wait is counted from the end of a
    // pass, so a pass with long checks puts the next one off.
    while (self) {
        if (CloudSync *sync = self->sync()) {
            co_await sync->sync();
            if (!self)
                break;
        }
        co_await self->runDueChecks();
        if (!self)
            break;
        co_await sleep(schedulerPeriod);
    }
}

QCoro::Task<> AppModel::runDueChecks()
{
    QPointer<AppModel> self(this);
    // Projects added during the pass wait for the next; one deleted meanwhile
    // is still visited, and the check engine passes it over.
    const QList<Project> projects = m_store.projects();
    for (const Project &project : projects) {
        const std::optional<std::chrono::seconds> interval = intervalOf(project.schedule);
        if (!interval)
            continue;
        if (const std::optional<QDateTime> last = lastChatGPTCheck(project)) {
            const qint64 since = last->msecsTo(Clock::now());
            if (since < std::chrono::milliseconds(*interval).count())
                continue;
        }
        // Without the plan or an OpenAI key the project simply stays due, unannounced.
        if (!billingPath())
            continue;
        co_await startCheck(QStringLiteral("chatgpt"), project.id, true, false);
        if (!self)
            co_return;
    }
}

} // namespace corvane
