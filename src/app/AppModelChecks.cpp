// The app model's side of a check: choosing the back end, and what the check
// session asks of the rest of the model.

#include "AppModel.h"
#include "SecretWriter.h"

#include "analysis/Catalogue.h"
#include "assistants/AnthropicProvider.h"
#include "assistants/ChatGPTAuth.h"
#include "assistants/ChatGPTPlanProvider.h"
#include "assistants/OpenAIKeyProvider.h"
#include "matching/Detector.h"
#include "base/AppError.h"
#include "model/Assistant.h"
#include "model/Store.h"

#include <QCoroSignal>
#include <QDeadlineTimer>
#include <QTimer>

namespace corvane {

std::shared_ptr<const AnswerProvider> AppModel::makeProvider(const QString &assistant, std::optional<bool> webSearch,
                                                             const std::optional<QString> &country,
                                                             const std::optional<QString> &model) const
{
    ProviderChoice choice;
    choice.webSearch = webSearch.value_or(m_settings->webSearch());
    choice.country = country;
    if (assistant == toRaw(Assistant::chatGPT)) {
        choice.model = model.value_or(m_settings->chatGPTModel());
        if (m_planAvailable) {
            choice.kind = ProviderChoice::Kind::chatGPTPlan;
        } else if (!m_openAIKey.value.isEmpty()) {
            choice.kind = ProviderChoice::Kind::openAIKey;
            choice.apiKey = m_openAIKey.value;
        } else {
            return nullptr;
        }
    } else if (assistant == toRaw(Assistant::claude)) {
        if (m_anthropicKey.value.isEmpty())
            return nullptr;
        choice.kind = ProviderChoice::Kind::anthropicKey;
        choice.model = m_settings->anthropicModel();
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
    return m_checks->start(std::move(assistant), project ? project : m_selectedProjectID, background, firstCheck);
}

void AppModel::stopCheck()
{
    // A check of all brands ends with the check it is on, rather than going on to the next brand.
    ++m_stopsAsked;
    m_checks->stop();
}

namespace {

// Fires `wake` at once each time the check's task ends, an import ends, the store's writes settle,
// a settings write ends or the keyring has taken a key's last value, so a wait on it looks again at
// what is left.
void wakeOnProgress(QTimer &wake, const AppModel &model, const CheckSession &checks, const Store &store,
                    const Settings &settings, const SecretWriter &keys)
{
    QObject::connect(&checks, &CheckSession::ended, &wake, [&wake] { wake.start(0); });
    QObject::connect(&model, &AppModel::importEnded, &wake, [&wake] { wake.start(0); });
    QObject::connect(&store, &Store::writesSettled, &wake, [&wake] { wake.start(0); });
    QObject::connect(&settings, &Settings::writeEnded, &wake, [&wake] { wake.start(0); });
    QObject::connect(&keys, &SecretWriter::settled, &wake, [&wake] { wake.start(0); });
}

} // namespace

QCoro::Task<> AppModel::prepareToQuit(std::chrono::milliseconds limit)
{
    QPointer<AppModel> self(this);
    m_quitting = true;
    ++m_stopsAsked;
    m_checks->close();
    // Only the check is bounded, so a back end that never lets go cannot hold the quit. The rest
    // is work on local files, which ends however long a large one takes: an import is waited for
    // until its write has ended, as are the store's writes and the settings'. A key typed just
    // before (the quit hands it on) is waited for in the keyring the same way: each request to it
    // gives up after the keyring's own patience, so a keyring that never answers holds no quit for ever,
    // and one that is not there refuses it at once.
    const QDeadlineTimer deadline(limit);
    QTimer wake;
    wake.setSingleShot(true);
    wakeOnProgress(wake, *this, *m_checks, m_store, *m_settings, *m_secretWriter);
    // The window stays up meanwhile, and says why.
    const QString finishing = QStringLiteral("Finishing the import before quitting\u2026");
    // The settings go once the check has counted its last plan use: one write, not waiting for
    // the pause that gathers changes.
    bool settingsAsked = false;
    while (self) {
        if (m_importsUnderway > 0 && m_latestNotice != finishing)
            setNotice(finishing);
        const bool checkLetGo = !m_checks->hasTask() || deadline.hasExpired();
        if (!settingsAsked && !m_checks->hasTask()) {
            settingsAsked = true;
            m_settings->writeNow();
        }
        if (checkLetGo && m_importsUnderway == 0 && !m_store.isWriting() && !m_settings->writing()
            && !m_secretWriter->writing())
            break;
        if (!checkLetGo)
            wake.start(int(deadline.remainingTime()));
        co_await qCoro(&wake, &QTimer::timeout);
    }
    // The import's own outcome has replaced the sentence unless it failed; then the failure stands alone.
    if (self && m_latestNotice == finishing)
        setNotice(std::nullopt);
}

CheckSession::Hooks AppModel::checkHooks()
{
    CheckSession::Hooks hooks;
    hooks.provider = [this](const QString &assistant, const std::optional<QString> &country,
                            const std::optional<QString> &model) {
        return makeProvider(assistant, std::nullopt, country, model);
    };
    hooks.chatGPTModel = [this] { return m_settings->chatGPTModel(); };
    hooks.previousVisibility = [this](const Project &project, const QString &assistant) {
        return lastVisibility(project, assistant);
    };
    hooks.notice = [this](const std::optional<QString> &notice) { setNotice(notice); };
    hooks.planRequest = [this](qint64 tokens) { setPlanToday(addPlanUsage(1, tokens)); };
    hooks.saved = [this](QUuid project, QString assistant) { return afterSavedRun(project, std::move(assistant)); };
    return hooks;
}

QFuture<std::optional<int>> AppModel::lastVisibility(const Project &project, const QString &assistant)
{
    Report::Filter onAssistant;
    onAssistant.host = assistant;
    return m_reports.reportLater(project, onAssistant).then([](const ReportCache::Latest<Report> &built) {
        // Without a report (the names could not be searched) the sheet shows no earlier figure.
        if (!built.value || built.value->trend.isEmpty())
            return std::optional<int>();
        return std::optional(built.value->trend.last().visibility);
    });
}

QCoro::Task<> AppModel::afterSavedRun(QUuid project, QString assistant)
{
    QPointer<AppModel> self(this);
    co_await readStoredAnswers(project);
    if (!self)
        co_return;
    co_await notifyVisibilityMove(project, assistant);
}

} // namespace corvane
