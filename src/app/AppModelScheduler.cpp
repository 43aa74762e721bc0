// The app model's side of the check scheduler: the sync pass and the checks it runs.

#include "AppModel.h"

#include "model/Assistant.h"
#include "model/CloudSync.h"

namespace corvane {

// Builds the scheduler's hooks from this model. The sync hook is set only when a cloud sync
// exists; the other hooks call back into this model through the captured this.
std::unique_ptr<CheckScheduler> AppModel::makeScheduler()
{
    CheckScheduler::Hooks hooks;
    if (CloudSync *sync = m_sync.get())
        hooks.sync = [sync] { return sync->syncUntilUnanswered(); };
    // Checks are allowed only while billingPath() yields a value.
    hooks.canCheck = [this] { return billingPath().has_value(); };
    // Every scheduled check goes to ChatGPT for the given project.
    hooks.check = [this](QUuid project) { return startCheck(toRaw(Assistant::chatGPT), project, true, false); };
    hooks.failed = [this](const QString &sentence) { setNotice(sentence); };
    auto scheduler = std::make_unique<CheckScheduler>(m_store, std::move(hooks), m_services.sleep);
    connect(scheduler.get(), &CheckScheduler::startedChanged, this, &AppModel::schedulerStartedChanged);
    return scheduler;
}

void AppModel::startScheduler()
{
    m_scheduler->start();
}

QCoro::Task<> AppModel::runDueChecks()
{
    return m_scheduler->runDueChecks();
}

} // namespace corvane
