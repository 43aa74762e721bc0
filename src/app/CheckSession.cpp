/*
 * Runs one check at a time. start claims the session with a cancel token, run plans the model
 * passes and asks each model through ask, and save records the gathered answers as one run in the
 * store. The runner's ticks travel through deliverTick into apply, which rewrites the status line,
 * the progress fraction and the live record. Each observed field changes only through its setter,
 * which signals only on a real change. After every co_await the code re-checks a QPointer to
 * itself, because the session may be destroyed while it waits.
 */
#include "CheckSession.h"

#include "analysis/Catalogue.h"
#include "matching/Detector.h"
#include "base/AppError.h"
#include "model/Assistant.h"
#include "model/Clock.h"
#include "model/Store.h"

#include <QFutureWatcher>
#include <qcoro/qcorofuture.h>

#include <algorithm>

namespace corvane {

namespace {

// What a check asks, worked out once before the first request. Built outside
// the coroutine, whose braced lists GCC 12 gets wrong.
struct CheckPlan {
    QList<std::optional<QString>> slugs; // none: ask the check's own back end
    QStringList displayNames;
    int samples = 1;
    int requestsPerModel = 0;
};

// ChatGPT asks each model the project lists, else the app's chosen ChatGPT model; any other
// assistant gets one pass with no slug. For example, with models {a, b}, 4 active prompts and a
// sample count of 3, there are 2 slugs and 12 requests per model, so 24 requests in all. A first
// check keeps only a and one sample, so 4 requests.
CheckPlan planCheck(const QString &assistant, const Project &project, const QString &chatGPTModel,
                    const AnswerProvider &provider, bool firstCheck)
{
    CheckPlan plan;
    if (assistant == toRaw(Assistant::chatGPT)) {
        if (project.models && !project.models->isEmpty()) {
            for (const QString &slug : *project.models)
                plan.slugs.append(slug);
        } else {
            plan.slugs.append(chatGPTModel);
        }
    } else {
        plan.slugs.append(std::nullopt);
    }
    // mid keeps at most the first slug, so an empty list stays empty.
    if (firstCheck)
        plan.slugs = plan.slugs.mid(0, 1);
    // displayNames runs parallel to slugs, so index i of both describes the same pass in run.
    for (const auto &slug : plan.slugs)
        plan.displayNames.append(slug ? modelName(*slug) : provider.name());
    plan.samples = firstCheck ? 1 : project.sampleCount();
    plan.requestsPerModel = int(project.activePrompts().size()) * plan.samples;
    return plan;
}

LiveCheck newLiveCheck(const Project &project, const AnswerProvider &provider, const CheckPlan &plan,
                       std::optional<int> previous)
{
    LiveCheck live;
    live.projectID = project.id;
    live.brand = project.brand;
    live.assistant = provider.name();
    live.usesPlan = provider.mode() == QStringLiteral("plan");
    live.models = plan.displayNames;
    // Total requests across all passes: the number of slugs times the requests per model.
    live.total = int(plan.slugs.size()) * plan.requestsPerModel;
    live.previous = previous;
    live.startedAt = Clock::now();
    return live;
}

// " · model 2 of 3" when a check asks several models.
QString modelSuffix(int index, int count)
{
    // A single-model check has no suffix. For index 1 and count 3 this gives " · model 2 of 3".
    if (count <= 1)
        return {};
    return QStringLiteral(" · model %1 of %2").arg(index + 1).arg(count);
}

// What an ended future holds; none while it runs or when it ended without a value.
std::optional<int> known(const QFuture<std::optional<int>> &future)
{
    // result() is read only once the future has finished and holds a value, so this never blocks.
    return future.isFinished() && future.resultCount() > 0 ? future.result() : std::nullopt;
}

Run newRun(const QString &assistant, const QString &mode, const std::optional<QString> &model,
           const QList<Answer> &answers)
{
    Run run;
    run.host = assistant;
    run.mode = mode;
    run.model = model;
    run.answers = answers;
    return run;
}

} // namespace

CheckSession::CheckSession(Store &store, Hooks hooks, QObject *parent)
    : QObject(parent), m_store(store), m_hooks(std::move(hooks))
{
}

void CheckSession::Collected::add(const PassEnd &end)
{
    // A pass that failed as a whole adds only its sentence. A pass that completed adds its answers
    // and its per-request failures. mode follows the latest completed pass, and model keeps the
    // first one reported.
    if (!end.outcome) {
        failures.append(end.failure);
        return;
    }
    answers.append(end.outcome->run.answers);
    failures.append(end.outcome->failed);
    mode = end.outcome->run.mode;
    if (!model)
        model = end.outcome->run.model;
}

QCoro::Task<> CheckSession::start(QString assistant, std::optional<QUuid> projectID, bool background, bool firstCheck)
{
    // A check already running, a task still held, or a closed session all turn the call away.
    if (m_closed || m_running || m_task)
        co_return;
    const std::optional<Project> project = m_store.project(projectID);
    if (!project)
        co_return;
    QPointer<CheckSession> self(this);
    const CancelToken cancel;
    // stop() cancels through this stored token; it is cleared only after run returns and only
    // while the session lives.
    m_task = cancel;
    co_await run(assistant, *project, background, firstCheck, cancel);
    // The session may have been destroyed during the check, so nothing of it is touched then.
    if (!self)
        co_return;
    m_task.reset();
    Q_EMIT ended();
}

QCoro::Task<> CheckSession::run(QString assistant, Project project, bool background, bool firstCheck,
                                CancelToken cancel)
{
    QPointer<CheckSession> self(this);
    const auto provider = m_hooks.provider(assistant, project.country, std::nullopt);
    // With no back end, a foreground check shows how to enable the assistant; a background one
    // ends silently.
    if (!provider) {
        if (!background) {
            notice(assistant == toRaw(Assistant::chatGPT)
                       ? QStringLiteral("Continue with ChatGPT in Settings, or add an OpenAI API key.")
                       : QStringLiteral("Add an Anthropic API key in Settings to check Claude."));
        }
        co_return;
    }
    // A foreground check clears any earlier notice before it starts.
    if (!background)
        notice(std::nullopt);
    setRunning(QStringLiteral("Asking ") + provider->name() + QStringLiteral("…"));
    setCheckProgress(0.0);

    const CheckPlan plan = planCheck(assistant, project, m_hooks.chatGPTModel(), *provider, firstCheck);
    // The earlier figure comes from the report cache's threads: the check does not wait for it.
    ++m_checksBegun;
    const QFuture<std::optional<int>> previous =
        m_hooks.previousVisibility ? m_hooks.previousVisibility(project, assistant) : QFuture<std::optional<int>>();
    setLive(newLiveCheck(project, *provider, plan, known(previous)));
    // A future already finished was read by known() above; only a pending one needs a watcher.
    if (!previous.isFinished())
        takePrevious(previous);
    // The sheet opens only for a foreground check that is not a first check.
    if (!background && !firstCheck)
        setShowCheck(true);

    const int modelCount = int(plan.slugs.size());
    const QList<Prompt> prompts = project.activePrompts();
    // One detector is shared by every pass and tick of this check.
    const auto detector = std::make_shared<const Metrics::Detector>(project.nameSet());
    Collected collected;
    collected.mode = provider->mode();
    // Cancellation is tested before each pass. A model whose back end cannot be built is skipped.
    for (int i = 0; i < modelCount && !cancel.isCancelled(); ++i) {
        // A pass without a slug reuses the provider already obtained for the assistant's own
        // setting.
        std::shared_ptr<const AnswerProvider> passProvider = provider;
        if (plan.slugs.at(i)) {
            passProvider = m_hooks.provider(assistant, project.country, plan.slugs.at(i));
            if (!passProvider)
                continue;
        }
        Pass pass;
        pass.displayName = plan.displayNames.at(i);
        pass.suffix = modelSuffix(i, modelCount);
        pass.index = i;
        pass.modelCount = modelCount;
        pass.requestsPerModel = plan.requestsPerModel;
        pass.project = project;
        pass.detector = detector;
        updateLive([i](LiveCheck &live) { live.modelIndex = i; });

        const PassEnd end = co_await ask(self, pass, passProvider, prompts, plan.samples, cancel);
        if (!self)
            co_return;
        // A pass ended by cancellation contributes nothing, and no later pass runs. Earlier passes
        // are still saved.
        if (end.stopped)
            break;
        collected.add(end);
    }

    // finish runs only while the session lives; save reports false otherwise.
    const bool alive = co_await save(assistant, project, collected, provider->name(), cancel.isCancelled());
    if (alive)
        finish();
}

QCoro::Task<CheckSession::PassEnd> CheckSession::ask(QPointer<CheckSession> self, Pass pass,
                                                     std::shared_ptr<const AnswerProvider> provider,
                                                     QList<Prompt> prompts, int samples, CancelToken cancel)
{
    // Each tick is forwarded with its own copy of self and pass, so a tick arriving after the
    // session is gone is dropped.
    const CheckRunner runner(std::move(provider));
    const CheckRunner::OnTick onTick = [self, pass](const CheckRunner::Tick &tick) {
        return deliverTick(self, pass, tick);
    };
    PassEnd end;
    try {
        CheckRunner::Outcome result = co_await runner.run(prompts, samples, onTick, cancel);
        end.outcome = std::move(result);
    } catch (const CancelledError &) {
        end.stopped = true;
    } catch (...) {
        // Any other failure becomes a "model: reason" sentence, so one failing model does not stop
        // the others.
        end.failure = pass.displayName + QStringLiteral(": ") + CheckRunner::describe(std::current_exception());
    }
    co_return end;
}

QCoro::Task<> CheckSession::deliverTick(QPointer<CheckSession> self, Pass pass, CheckRunner::Tick tick)
{
    if (self)
        self->apply(tick, pass);
    co_return;
}

void CheckSession::apply(const CheckRunner::Tick &tick, const Pass &pass)
{
    // Once stopping, the "Stopping…" line stays rather than being overwritten by progress.
    if (!(m_live && m_live->stopping)) {
        setRunning(QStringLiteral("Asking %1… %2 of %3").arg(pass.displayName).arg(tick.done).arg(tick.total)
                   + pass.suffix);
    }
    // Overall fraction across passes. For example, pass index 1 of 2 at tick 3 of 6 gives (0.5 +
    // 1) / 2 = 0.75. max() guards a zero total.
    setCheckProgress((double(tick.done) / double(std::max(tick.total, 1)) + pass.index) / pass.modelCount);
    updateLive([&](LiveCheck &live) {
        // For example, pass index 1 with 12 requests per model at tick 5 gives 17 requests done.
        live.done = pass.index * pass.requestsPerModel + tick.done;
        LiveCheck::Line line;
        line.prompt = tick.prompt;
        line.model = pass.displayName;
        if (tick.answer) {
            ++live.answers;
            try {
                line.named = pass.detector->detect(tick.answer->text).namesBrand();
            } catch (const AppError &) {
                // The names could not be searched: neither named nor missed.
            }
            // An answer whose names could not be searched has no reading, and value_or(false)
            // keeps it out of the named count.
            if (line.named.value_or(false))
                ++live.named;
            const qint64 tokens = tick.answer->tokens.value_or(0);
            live.tokens += tokens;
            // Token usage is reported to the owner only for checks on the ChatGPT plan.
            if (live.usesPlan && m_hooks.planRequest)
                m_hooks.planRequest(tokens);
        } else {
            ++live.failed;
            line.failure = tick.failure;
        }
        live.addRecent(std::move(line));
    });
}

QCoro::Task<bool> CheckSession::save(QString assistant, Project project, Collected collected, QString providerName,
                                     bool cancelled)
{
    const QList<Answer> &answers = collected.answers;
    const QStringList &failures = collected.failures;
    // With no answers nothing is recorded; the notice says whether the check was stopped, shows
    // the first failure, or says nothing came back. true lets the caller finish.
    if (answers.isEmpty()) {
        if (cancelled)
            notice(QStringLiteral("Check stopped before any answers came back."));
        else if (!failures.isEmpty())
            notice(failures.first());
        else
            notice(providerName + QStringLiteral(" answered nothing."));
        co_return true;
    }
    QPointer<CheckSession> self(this);
    // The run counts as saved once it is in the file; a run whose write fails is taken back.
    std::optional<QString> failure;
    try {
        // Both recording and awaiting the write can throw AppError; either is turned into the
        // notice below.
        m_store.record(newRun(assistant, collected.mode, collected.model, answers), project.id);
        const QFuture<void> write = m_store.lastWrite();
        co_await write;
    } catch (const AppError &error) {
        failure = error.description();
    }
    if (!self)
        co_return false;
    if (failure) {
        notice(*failure);
        co_return true;
    }
    updateLive([&answers](LiveCheck &live) { live.saved = int(answers.size()); });
    if (cancelled) {
        notice(QStringLiteral("Check stopped. Saved the %1 answers that came back.").arg(answers.size()));
    } else if (!failures.isEmpty()) {
        // For example, "Saved 10 answers; 2 failed. " followed by the first failure's sentence.
        notice(QStringLiteral("Saved %1 answers; %2 failed. ").arg(answers.size()).arg(failures.size())
               + failures.first());
    }
    if (!m_hooks.saved)
        co_return true;
    co_await m_hooks.saved(project.id, assistant);
    // The saved hook may outlive the session, so the result says whether it still exists.
    co_return !self.isNull();
}

void CheckSession::takePrevious(const QFuture<std::optional<int>> &previous)
{
    // The watcher is parented to the session and deleted after it fires. The connection's context
    // is the session, so nothing runs once the session is gone.
    auto *watcher = new QFutureWatcher<std::optional<int>>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, check = m_checksBegun] {
        watcher->deleteLater();
        // A later check has a record of its own.
        if (check != m_checksBegun)
            return;
        const std::optional<int> visibility = known(watcher->future());
        updateLive([&visibility](LiveCheck &live) { live.previous = visibility; });
    });
    watcher->setFuture(previous);
}

void CheckSession::stop()
{
    // Nothing happens without a task, or once the record is already marked finished.
    if (!m_task || (m_live && m_live->finishedAt))
        return;
    updateLive([](LiveCheck &live) { live.stopping = true; });
    setRunning(QStringLiteral("Stopping…"));
    m_task->cancel();
}

void CheckSession::close()
{
    m_closed = true;
    stop();
}

void CheckSession::runInBackground()
{
    setShowCheck(false);
    // A running check keeps its record; a finished one is dropped with the sheet.
    if (m_live && m_live->finishedAt)
        setLive(std::nullopt);
}

void CheckSession::finish()
{
    setRunning(std::nullopt);
    setCheckProgress(std::nullopt);
    // With the sheet shown, the record is kept and stamped so the sheet can show the result;
    // otherwise it is dropped.
    if (m_showCheck)
        updateLive([](LiveCheck &live) { live.finishedAt = Clock::now(); });
    else
        setLive(std::nullopt);
}

void CheckSession::updateLive(const std::function<void(LiveCheck &)> &edit)
{
    if (!m_live)
        return;
    // Editing a copy and assigning it goes through setLive, which compares and emits liveChanged.
    LiveCheck live = *m_live;
    edit(live);
    setLive(live);
}

void CheckSession::notice(const std::optional<QString> &text) const
{
    if (m_hooks.notice)
        m_hooks.notice(text);
}

void CheckSession::setRunning(const std::optional<QString> &running)
{
    // Each setter emits its signal only when the value actually changes.
    if (m_running == running)
        return;
    m_running = running;
    Q_EMIT runningChanged();
}

void CheckSession::setCheckProgress(const std::optional<double> &progress)
{
    if (m_checkProgress == progress)
        return;
    m_checkProgress = progress;
    Q_EMIT checkProgressChanged();
}

void CheckSession::setLive(const std::optional<LiveCheck> &live)
{
    if (m_live == live)
        return;
    m_live = live;
    Q_EMIT liveChanged();
}

void CheckSession::setShowCheck(bool show)
{
    if (m_showCheck == show)
        return;
    m_showCheck = show;
    Q_EMIT showCheckChanged();
}

} // namespace corvane
