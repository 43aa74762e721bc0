// The check engine of the app model: choosing the back end, asking each model,
// following the progress, saving the run and reporting the outcome.

#include "AppModel.h"

#include "analysis/Catalogue.h"
#include "assistants/AnthropicProvider.h"
#include "assistants/ChatGPTAuth.h"
#include "assistants/ChatGPTPlanProvider.h"
#include "assistants/OpenAIKeyProvider.h"
#include "matching/Detector.h"
#include "model/AppError.h"
#include "model/Clock.h"
#include "model/Store.h"

#include <algorithm>

namespace corvane {

namespace {

const QString chatGPTHost = QStringLiteral("chatgpt");
const QString claudeHost = QStringLiteral("claude");

// What a check asks, worked out once before the first request. Built outside
// the coroutine, whose braced lists GCC 12 gets wrong.
struct CheckPlan {
    QList<std::optional<QString>> slugs; // none: ask the check's own back end
    QStringList displayNames;
    int samples = 1;
    int requestsPerModel = 0;
};

CheckPlan planCheck(const QString &assistant, const Project &project, const QString &chatGPTModel,
                    const AnswerProvider &provider, bool firstCheck)
{
    CheckPlan plan;
    if (assistant == chatGPTHost) {
        if (project.models && !project.models->isEmpty()) {
            for (const QString &slug : *project.models)
                plan.slugs.append(slug);
        } else {
            plan.slugs.append(chatGPTModel);
        }
    } else {
        plan.slugs.append(std::nullopt);
    }
    if (firstCheck)
        plan.slugs = plan.slugs.mid(0, 1);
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
    live.total = int(plan.slugs.size()) * plan.requestsPerModel;
    live.previous = previous;
    live.startedAt = Clock::now();
    return live;
}

// " · model 2 of 3" when a check asks several models.
QString modelSuffix(int index, int count)
{
    if (count <= 1)
        return {};
    return QStringLiteral(" · model %1 of %2").arg(index + 1).arg(count);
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

std::shared_ptr<const AnswerProvider> AppModel::makeProvider(const QString &assistant, std::optional<bool> webSearch,
                                                             const std::optional<QString> &country,
                                                             const std::optional<QString> &model) const
{
    ProviderChoice choice;
    choice.webSearch = webSearch.value_or(m_webSearch);
    choice.country = country;
    if (assistant == chatGPTHost) {
        choice.model = model.value_or(m_chatGPTModel);
        const auto &account = m_chatGPT.account();
        if (account && account->canUsePlan()) {
            choice.kind = ProviderChoice::Kind::chatGPTPlan;
        } else if (!m_openAIKey.value.isEmpty()) {
            choice.kind = ProviderChoice::Kind::openAIKey;
            choice.apiKey = m_openAIKey.value;
        } else {
            return nullptr;
        }
    } else if (assistant == claudeHost) {
        if (m_anthropicKey.value.isEmpty())
            return nullptr;
        choice.kind = ProviderChoice::Kind::anthropicKey;
        choice.model = m_anthropicModel;
        choice.apiKey = m_anthropicKey.value;
    } else {
        return nullptr;
    }
    return m_services.providers ? m_services.providers(choice) : realProvider(choice);
}

std::shared_ptr<const AnswerProvider> AppModel::realProvider(const ProviderChoice &choice) const
{
    switch (choice.kind) {
    case ProviderChoice::Kind::chatGPTPlan:
        return std::make_shared<ChatGPTPlanProvider>(choice.model, choice.webSearch, choice.country,
                                                     ChatGPTPlanProvider::accessTokenOf(m_chatGPT),
                                                     &m_services.network);
    case ProviderChoice::Kind::openAIKey:
        return std::make_shared<OpenAIKeyProvider>(choice.apiKey, choice.model, choice.webSearch, choice.country,
                                                   &m_services.network);
    case ProviderChoice::Kind::anthropicKey:
        return std::make_shared<AnthropicProvider>(choice.apiKey, choice.model, choice.webSearch, choice.country,
                                                   &m_services.network);
    }
    return nullptr;
}

QCoro::Task<> AppModel::startCheck(QString assistant, std::optional<QUuid> project, bool background, bool firstCheck)
{
    if (m_running || m_checkTask)
        co_return;
    const std::optional<QUuid> id = project ? project : m_selectedProjectID;
    if (!m_store.project(id))
        co_return;
    QPointer<AppModel> self(this);
    const CancelToken cancel;
    m_checkTask = cancel;
    co_await runCheck(assistant, id, background, firstCheck, cancel);
    if (self)
        m_checkTask.reset();
}

QCoro::Task<> AppModel::runCheck(QString assistant, std::optional<QUuid> projectID, bool background, bool firstCheck,
                                 CancelToken cancel)
{
    QPointer<AppModel> self(this);
    const std::optional<Project> found = m_store.project(projectID);
    if (!found)
        co_return;
    const Project project = *found;

    const auto provider = makeProvider(assistant, std::nullopt, project.country, std::nullopt);
    if (!provider) {
        if (!background) {
            setNotice(assistant == chatGPTHost
                          ? QStringLiteral("Continue with ChatGPT in Settings, or add an OpenAI API key.")
                          : QStringLiteral("Add an Anthropic API key in Settings to check Claude."));
        }
        co_return;
    }
    if (!background)
        setNotice(std::nullopt);
    setRunning(QStringLiteral("Asking ") + provider->name() + QStringLiteral("…"));
    setCheckProgress(0.0);

    const CheckPlan plan = planCheck(assistant, project, m_chatGPTModel, *provider, firstCheck);
    std::optional<int> previous;
    try {
        Report::Filter onAssistant;
        onAssistant.host = assistant;
        const Report report = this->report(project, onAssistant);
        if (!report.trend.isEmpty())
            previous = report.trend.last().visibility;
    } catch (const AppError &) {
        // The names could not be searched; the sheet shows no earlier figure.
    }
    setLive(newLiveCheck(project, *provider, plan, previous));
    if (!background && !firstCheck)
        setShowCheck(true);

    const int modelCount = int(plan.slugs.size());
    const QList<Prompt> prompts = project.activePrompts();
    QList<Answer> answers;
    QStringList failures;
    QString mode = provider->mode();
    std::optional<QString> runModel;
    for (int i = 0; i < modelCount; ++i) {
        if (cancel.isCancelled())
            break;
        std::shared_ptr<const AnswerProvider> passProvider = provider;
        if (plan.slugs.at(i)) {
            passProvider = makeProvider(assistant, std::nullopt, project.country, plan.slugs.at(i));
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
        if (m_live) {
            LiveCheck live = *m_live;
            live.modelIndex = i;
            setLive(live);
        }

        const CheckRunner runner(passProvider);
        const CheckRunner::OnTick onTick = [self, pass](const CheckRunner::Tick &tick) {
            return deliverTick(self, pass, tick);
        };
        std::optional<CheckRunner::Outcome> outcome;
        bool stopped = false;
        QString failure;
        try {
            CheckRunner::Outcome result = co_await runner.run(prompts, plan.samples, onTick, cancel);
            outcome = std::move(result);
        } catch (const CancelledError &) {
            stopped = true;
        } catch (...) {
            failure = pass.displayName + QStringLiteral(": ") + CheckRunner::describe(std::current_exception());
        }
        if (!self)
            co_return;
        if (stopped)
            break;
        if (!outcome) {
            failures.append(failure);
            continue;
        }
        answers.append(outcome->run.answers);
        failures.append(outcome->failed);
        mode = outcome->run.mode;
        if (!runModel)
            runModel = outcome->run.model;
    }

    const bool cancelled = cancel.isCancelled();
    if (!answers.isEmpty()) {
        bool stored = true;
        try {
            m_store.record(newRun(assistant, mode, runModel, answers), project.id);
        } catch (const AppError &error) {
            setNotice(error.description());
            stored = false;
        }
        if (stored) {
            if (m_live) {
                LiveCheck live = *m_live;
                live.saved = int(answers.size());
                setLive(live);
            }
            if (cancelled) {
                setNotice(QStringLiteral("Check stopped. Saved the %1 answers that came back.").arg(answers.size()));
            } else if (!failures.isEmpty()) {
                setNotice(QStringLiteral("Saved %1 answers; %2 failed. ").arg(answers.size()).arg(failures.size())
                          + failures.first());
            }
            co_await readStoredAnswers(project.id);
            if (!self)
                co_return;
            notifyVisibilityMove(project.id, assistant);
        }
    } else if (cancelled) {
        setNotice(QStringLiteral("Check stopped before any answers came back."));
    } else if (!failures.isEmpty()) {
        setNotice(failures.first());
    } else {
        setNotice(provider->name() + QStringLiteral(" answered nothing."));
    }
    finishCheck();
}

QCoro::Task<> AppModel::deliverTick(QPointer<AppModel> self, Pass pass, CheckRunner::Tick tick)
{
    if (self)
        self->apply(tick, pass);
    co_return;
}

void AppModel::apply(const CheckRunner::Tick &tick, const Pass &pass)
{
    if (!(m_live && m_live->stopping)) {
        setRunning(QStringLiteral("Asking %1… %2 of %3").arg(pass.displayName).arg(tick.done).arg(tick.total)
                   + pass.suffix);
    }
    setCheckProgress((double(tick.done) / double(std::max(tick.total, 1)) + pass.index) / pass.modelCount);
    if (!m_live)
        return;

    LiveCheck live = *m_live;
    live.done = pass.index * pass.requestsPerModel + tick.done;
    LiveCheck::Line line;
    line.prompt = tick.prompt;
    line.model = pass.displayName;
    if (tick.answer) {
        ++live.answers;
        try {
            line.named = Metrics::detect(tick.answer->text, pass.project).namesBrand();
        } catch (const AppError &) {
            // The names could not be searched: neither named nor missed.
        }
        if (line.named.value_or(false))
            ++live.named;
        const qint64 tokens = tick.answer->tokens.value_or(0);
        live.tokens += tokens;
        if (live.usesPlan)
            setPlanToday(addPlanUsage(1, tokens));
    } else {
        ++live.failed;
        line.failure = tick.failure;
    }
    live.addRecent(std::move(line));
    setLive(live);
}

void AppModel::stopCheck()
{
    if (!m_checkTask || (m_live && m_live->finishedAt))
        return;
    if (m_live) {
        LiveCheck live = *m_live;
        live.stopping = true;
        setLive(live);
    }
    setRunning(QStringLiteral("Stopping…"));
    m_checkTask->cancel();
}

void AppModel::runInBackground()
{
    setShowCheck(false);
    if (m_live && m_live->finishedAt)
        setLive(std::nullopt);
}

void AppModel::finishCheck()
{
    setRunning(std::nullopt);
    setCheckProgress(std::nullopt);
    if (m_showCheck && m_live) {
        LiveCheck live = *m_live;
        live.finishedAt = Clock::now();
        setLive(live);
    } else {
        setLive(std::nullopt);
    }
}

} // namespace corvane
