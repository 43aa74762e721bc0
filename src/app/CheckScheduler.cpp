#include "CheckScheduler.h"

#include "base/Coroutines.h"
#include "model/Assistant.h"
#include "model/Clock.h"
#include "model/Schedule.h"
#include "model/Store.h"

namespace corvane {

CheckScheduler::CheckScheduler(const Store &store, Hooks hooks, Sleep sleep, QObject *parent)
    : QObject(parent), m_store(store), m_hooks(std::move(hooks)), m_sleep(std::move(sleep))
{
}

std::optional<std::chrono::seconds> CheckScheduler::interval(const std::optional<QString> &schedule)
{
    switch (scheduleFromRaw(schedule).value_or(Schedule::off)) {
    case Schedule::daily:
        return dailyInterval;
    case Schedule::weekly:
        return weeklyInterval;
    case Schedule::off:
        break;
    }
    return std::nullopt;
}

bool CheckScheduler::isDue(const Project &project, const QDateTime &now)
{
    const std::optional<std::chrono::seconds> every = interval(project.schedule);
    if (!every)
        return false;
    const QString chatGPT = toRaw(Assistant::chatGPT);
    std::optional<QDateTime> last;
    for (const Run &run : project.runs) {
        if (run.host == chatGPT && (!last || run.at > *last))
            last = run.at;
    }
    return !last || last->msecsTo(now) >= std::chrono::milliseconds(*every).count();
}

void CheckScheduler::start()
{
    if (m_started)
        return;
    m_started = true;
    Q_EMIT startedChanged();
    startDetached(loop(QPointer<CheckScheduler>(this), m_sleep), *this, m_hooks.failed);
}

QCoro::Task<> CheckScheduler::loop(QPointer<CheckScheduler> self, Sleep sleep)
{
    // The first pass runs at once; each wait is counted from the end of a
    // pass, so a pass with long checks puts the next one off. A pass that
    // fails is told, and the one after it comes all the same.
    while (self) {
        co_await tellingFailure(pass(self), self.data(), self->m_hooks.failed);
        if (!self)
            break;
        co_await sleep(period);
    }
}

QCoro::Task<> CheckScheduler::pass(QPointer<CheckScheduler> self)
{
    if (self->m_hooks.sync) {
        co_await self->m_hooks.sync();
        if (!self)
            co_return;
    }
    co_await self->runDueChecks();
}

QCoro::Task<> CheckScheduler::runDueChecks()
{
    QPointer<CheckScheduler> self(this);
    // Projects added during the pass wait for the next; one deleted meanwhile
    // is still visited, and the check passes it over.
    const QList<Project> projects = m_store.projects();
    for (const Project &project : projects) {
        if (!isDue(project, Clock::now()))
            continue;
        // Without the plan or an OpenAI key the project simply stays due, unannounced.
        if (!m_hooks.canCheck())
            continue;
        co_await m_hooks.check(project.id);
        if (!self)
            co_return;
    }
}

} // namespace corvane
