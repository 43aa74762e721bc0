#include "AppModel.h"

#include "Notifier.h"
#include "SecretWriter.h"
#include "analysis/DailyReport.h"
#include "analysis/WidgetHost.h"
#include "assistants/Analyzer.h"
#include "assistants/ChatGPTAuth.h"
#include "matching/Detector.h"
#include "base/AppError.h"
#include "base/Coroutines.h"
#include "model/Clock.h"
#include "model/CloudSync.h"
#include "model/FolderCloudDatabase.h"
#include "model/Store.h"

#include <QFileInfo>
#include <utility>

namespace corvane {

size_t qHash(const AppModel::SidebarItem &item, size_t seed)
{
    return qHashMulti(seed, int(item.kind), item.kind == AppModel::SidebarItem::Kind::project ? item.id : QUuid());
}

QList<AppModel::ProjectTab> AppModel::allProjectTabs()
{
    return {ProjectTab::forecast, ProjectTab::matrix, ProjectTab::answers, ProjectTab::prompts};
}

QString AppModel::rawValue(ProjectTab tab)
{
    switch (tab) {
    case ProjectTab::forecast:
        return QStringLiteral("Forecast");
    case ProjectTab::matrix:
        return QStringLiteral("Matrix");
    case ProjectTab::answers:
        return QStringLiteral("Answers");
    case ProjectTab::prompts:
        return QStringLiteral("Prompts");
    }
    return {};
}

std::optional<AppModel::ProjectTab> AppModel::projectTab(const QString &raw)
{
    for (const ProjectTab tab : allProjectTabs()) {
        if (rawValue(tab) == raw)
            return tab;
    }
    return std::nullopt;
}

AppModel::AppModel(Store &store, ChatGPTAuth &chatGPT, AppServices services, QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_chatGPT(chatGPT)
    , m_services(std::move(services))
    , m_settings(std::make_unique<Settings>(m_services.defaults))
    , m_autostart(m_services.autostartFolder, m_services.autostartProgram)
    , m_secretWriter(new SecretWriter(m_services.secrets, this))
    , m_checks(std::make_unique<CheckSession>(m_store, checkHooks()))
    , m_reports(m_store)
{
    m_planToday = loadPlanUsage(Clock::now());

    if (m_store.isDefaultStore()) {
        m_cloudDatabase = std::make_shared<FolderCloudDatabase>(m_services.defaults);
        m_sync = std::make_unique<CloudSync>(m_store, m_cloudDatabase, m_services.defaults);
        // The sync's keys go with the settings' one write, off the window's thread; the settings
        // outlive the sync.
        m_sync->setStagedWrite([settings = m_settings.get()] { settings->writeStaged(); });
        m_widgetConnection = WidgetHost::connectStore(m_store);
        // The app's own file is written off the GUI thread; the store waits
        // for the last write when it goes at quit.
        m_store.setSavingInBackground(true);
    }
    m_syncStatus = new SyncStatus(m_sync.get(), [this](const QString &sentence) { setNotice(sentence); }, this);
    // A write that failed after the operation returned still tells the user.
    connect(&m_store, &Store::saveFailed, this, &AppModel::holdProjectsFailure);
    // Once the file is written again, a sentence saying it couldn't be would mislead.
    connect(&m_store, &Store::saved, this, [this] { withdrawFailures(m_projectsFailures); });
    m_scheduler = makeScheduler();

    // A settings write fails after the change that asked for it has returned, so it is held like
    // the store's until dismissed, or until the file is written again.
    connect(m_settings.get(), &Settings::writeFailed, this,
            [this](const QString &sentence) { holdFailureOf(m_settingsFailures, sentence); });
    connect(m_settings.get(), &Settings::written, this, [this] { withdrawFailures(m_settingsFailures); });
    // The sign-in's keys go with the settings' one write too; the sign-in outlives the model.
    m_chatGPT.setStagedWrite([settings = m_settings.get()] { settings->writeStaged(); });
    m_planAvailable = m_chatGPT.account() && m_chatGPT.account()->canUsePlan();
    connect(&m_chatGPT, &ChatGPTAuth::accountChanged, this, &AppModel::followAccount);

    connect(m_secretWriter, &SecretWriter::written, this, &AppModel::keyWritten);
    // What the reports remember of answers' texts leaves memory with the
    // projects the store lets go, and with the store itself, which outlives
    // the model: the second connection has no receiver that could end it.
    connect(&m_store, &Store::projectsRemoved, this, [this] {
        // Letting go of a brand's texts is long work for a large brand: where the store keeps the
        // GUI thread free, so does this.
        if (m_store.savesInBackground())
            Metrics::Detector::forgetTextsLetGoInBackground();
        else
            Metrics::Detector::forgetTextsLetGo();
    });
    connect(&m_store, &QObject::destroyed, &Metrics::Detector::forgetTextsLetGo);

    // A settings file that did not read was set aside; the user hears of it before anything else but
    // a projects file that did not read, and then of the files an earlier start kept aside that no
    // screen showed before its quit.
    QList<Settings::SetAsideNote> setAside;
    if (!m_settings->loadProblem().isEmpty())
        setAside.append({m_settings->loadProblem(), m_settings->keptAs()});
    for (const Settings::SetAsideNote &note : m_settings->untoldSetAside()) {
        // A kept file the user has removed since is not told of as if it were still there.
        if (QFileInfo::exists(note.keptAs) && !setAside.contains(note))
            setAside.append(note);
    }
    tellSetAside(setAside);

    if (m_store.isLoading()) {
        connect(&m_store, &Store::loaded, this, [this] {
            followLoad();
            Q_EMIT loadingProjectsChanged();
        });
    } else {
        followLoad();
    }
    // Brands that arrive while nothing is shown (the first sync of an empty computer) bring the
    // Briefing up. Queued, so a change that selects a project itself (a save, an import) has done
    // so by then, and a first save that failed and was taken back shows nothing.
    connect(
        &m_store, &Store::projectsChanged, this,
        [this] {
            if (!m_sidebar && !m_store.projects().isEmpty())
                setSidebar(SidebarItem::briefing());
        },
        Qt::QueuedConnection);

    // Made last, so that what the screens hear through them comes after the model has followed
    // the same change (the plan's availability, the selection).
    m_projectList = new ProjectList(m_store, this);
    m_chatGPTConnection = new ChatGPTConnection(m_chatGPT, this);
}

bool AppModel::loadingProjects() const
{
    return m_store.isLoading();
}

void AppModel::followLoad()
{
    const QList<Project> &projects = m_store.projects();
    setSelectedProjectID(projects.isEmpty() ? std::nullopt : std::optional(projects.first().id));
    setSidebar(projects.isEmpty() ? std::nullopt : std::optional(SidebarItem::briefing()));
    // A projects file that did not read was set aside; the user hears of it before anything else,
    // the settings file's sentence following while it is still there.
    const QString problem = m_store.loadProblem();
    if (!problem.isEmpty())
        tellSetAside(QList<Settings::SetAsideNote>{{problem, m_store.keptAs()}} + m_setAside);
}

AppModel::~AppModel()
{
    m_chatGPT.setStagedWrite({});
    // What the brands let go leaves memory before the app goes.
    Metrics::Detector::waitForSweeps();
    QObject::disconnect(m_widgetConnection);
    // The widget's last snapshot is written whole before the app goes.
    WidgetHost::waitForWrites();
}

template <typename T, typename Signal>
bool AppModel::assign(T &field, const T &value, Signal changed)
{
    if (field == value)
        return false;
    field = value;
    Q_EMIT(this->*changed)();
    return true;
}

void AppModel::setDailyEmailStatus(const std::optional<QString> &status)
{
    assign(m_dailyEmailStatus, status, &AppModel::dailyEmailStatusChanged);
}

// Keys --------------------------------------------------------------------

QCoro::Task<KeychainStatus> AppModel::loadSecrets()
{
    QPointer<AppModel> self(this);
    KeychainStatus outcome = KeychainStatus::done;
    const auto note = [&outcome](KeychainStatus status) {
        if (outcome == KeychainStatus::done)
            outcome = status;
    };
    assign(m_loadingSecrets, true, &AppModel::loadingSecretsChanged);

    const SecretRead openAI = co_await m_services.secrets.read(openAIAccount);
    if (!self)
        co_return KeychainStatus::unavailable;
    note(openAI.status);
    takeReadKey(m_openAIKey, openAI, &AppModel::openAIKeyChanged);

    const SecretRead anthropic = co_await m_services.secrets.read(anthropicAccount);
    if (!self)
        co_return KeychainStatus::unavailable;
    note(anthropic.status);
    takeReadKey(m_anthropicKey, anthropic, &AppModel::anthropicKeyChanged);
    // A keyring that could not be read will not keep a typed key either.
    setKeyringUnavailable(!openAI.done() || !anthropic.done());

    const KeychainStatus account = co_await m_chatGPT.loadAccount();
    note(account);
    if (self)
        assign(m_loadingSecrets, false, &AppModel::loadingSecretsChanged);
    co_return outcome;
}

void AppModel::takeReadKey(Key &key, const SecretRead &read, void (AppModel::*changed)())
{
    // A key written since the read was asked for is newer than what it found.
    if (!read.done() || key.assigned)
        return;
    key.known = true;
    assign(key.value, read.value, changed);
}

void AppModel::setOpenAIKey(const QString &key)
{
    setKey(m_openAIKey, openAIAccount, key, &AppModel::openAIKeyChanged);
}

void AppModel::setAnthropicKey(const QString &key)
{
    setKey(m_anthropicKey, anthropicAccount, key, &AppModel::anthropicKeyChanged);
}

void AppModel::setKey(Key &key, const QString &account, const QString &value, void (AppModel::*changed)())
{
    // Spaces alone over a key are a key pressed by mistake, not a new key: they replace no key
    // saved. An empty value still removes the key.
    if (!key.value.isEmpty() && !value.isEmpty() && value.trimmed().isEmpty()) {
        const QString name = account == openAIAccount ? QStringLiteral("OpenAI") : QStringLiteral("Anthropic");
        setNotice(QStringLiteral("The saved %1 API key stays: spaces alone don't replace it.").arg(name));
        return;
    }
    assign(key.value, value, changed);
    // An empty field over a stored key that could not be read says nothing
    // about that key; deleting it would lose it.
    if (value.isEmpty() && !key.known)
        return;
    key.assigned = true;
    m_secretWriter->write(account, value);
}

void AppModel::keyWritten(const QString &account, KeychainStatus status, bool removal)
{
    Key &key = account == openAIAccount ? m_openAIKey : m_anthropicKey;
    key.known = status == KeychainStatus::done;
    setKeyringUnavailable(status != KeychainStatus::done);
    if (status == KeychainStatus::done)
        return;
    const QString name = account == openAIAccount ? QStringLiteral("OpenAI") : QStringLiteral("Anthropic");
    setNotice(removal ? QStringLiteral("Couldn't remove the %1 API key from your keyring.").arg(name)
                      : QStringLiteral("Couldn't store the %1 API key in your keyring, so it lasts only until "
                                       "Corvane quits.")
                            .arg(name));
}

void AppModel::setKeyringUnavailable(bool unavailable)
{
    assign(m_keyringUnavailable, unavailable, &AppModel::keyringUnavailableChanged);
}

// Cloud folder ------------------------------------------------------------

void AppModel::setCloudFolder(const QString &folder)
{
    m_settings->setCloudFolder(folder);
    if (!m_sync || folder.isEmpty())
        return;
    // The database reads the folder at every request; only what the sync
    // knows of the old folder has to go.
    m_sync->databaseMoved();
    try {
        m_sync->setEnabled(true);
    } catch (const AppError &error) {
        setNotice(error.description());
    }
    startDetached(m_sync->sync(), *this, [this](const QString &sentence) { setNotice(sentence); });
}

// ChatGPT account ---------------------------------------------------------

void AppModel::followAccount()
{
    const std::optional<ChatGPTAccount> &account = m_chatGPT.account();
    assign(m_planAvailable, account && account->canUsePlan(), &AppModel::planAvailableChanged);
}

// Selection ---------------------------------------------------------------

void AppModel::setSidebar(const std::optional<SidebarItem> &item)
{
    assign(m_sidebar, item, &AppModel::sidebarChanged);
    if (item && item->kind == SidebarItem::Kind::project)
        setSelectedProjectID(item->id);
}

void AppModel::setTab(ProjectTab tab)
{
    assign(m_tab, tab, &AppModel::tabChanged);
}

void AppModel::setEvidencePromptID(const std::optional<QUuid> &id)
{
    assign(m_evidencePromptID, id, &AppModel::evidencePromptIDChanged);
}

void AppModel::setEvidenceAnswer(const std::optional<EvidenceAnswer> &answer)
{
    assign(m_evidenceAnswer, answer, &AppModel::evidenceAnswerChanged);
}

void AppModel::setSelectedProjectID(const std::optional<QUuid> &id)
{
    if (assign(m_selectedProjectID, id, &AppModel::selectedProjectIDChanged))
        setFilter(Report::Filter());
}

void AppModel::setFilter(const Report::Filter &filter)
{
    assign(m_filter, filter, &AppModel::filterChanged);
}

// Observed state ----------------------------------------------------------

void AppModel::setPlanToday(const PlanUsage &usage)
{
    assign(m_planToday, usage, &AppModel::planTodayChanged);
}

void AppModel::setAnalyzing(bool analyzing)
{
    assign(m_analyzing, analyzing, &AppModel::analyzingChanged);
}

void AppModel::setNotice(const std::optional<QString> &notice, const QList<QUuid> &about)
{
    // Until the user has been shown where their file was kept, no later notice takes it away (the
    // introduction may create a brand before any screen showed it); after that it goes as any does.
    if (m_setAsideSeen)
        forgetSetAside();
    m_latestNotice = notice;
    m_latestNoticeAbout = notice ? about : QList<QUuid>();
    showNotice();
}

void AppModel::holdFailure(const QString &sentence)
{
    if (!m_heldFailures.contains(sentence))
        m_heldFailures.append(sentence);
    showNotice();
}

void AppModel::holdProjectsFailure(const QString &sentence)
{
    holdFailureOf(m_projectsFailures, sentence);
}

void AppModel::holdFailureOf(QStringList &file, const QString &sentence)
{
    if (!file.contains(sentence))
        file.append(sentence);
    holdFailure(sentence);
}

void AppModel::withdrawFailures(QStringList &file)
{
    const QStringList stale = std::exchange(file, {});
    for (const QString &sentence : stale)
        withdrawFailure(sentence);
}

void AppModel::tellSetAside(const QList<Settings::SetAsideNote> &notes)
{
    m_setAside = notes;
    m_setAsideSeen = false;
    // Only a file moved aside is told again after a quit: one that couldn't be moved is still in
    // the way at the next start, which tells of it itself.
    QList<Settings::SetAsideNote> kept;
    for (const Settings::SetAsideNote &note : notes) {
        if (!note.keptAs.isEmpty())
            kept.append(note);
    }
    m_settings->setUntoldSetAside(kept);
    showNotice();
}

void AppModel::forgetSetAside()
{
    m_setAside.clear();
    m_settings->setUntoldSetAside({});
}

void AppModel::noticeSeen()
{
    if (m_setAside.isEmpty() || m_setAsideSeen)
        return;
    m_setAsideSeen = true;
    // Shown once, it is not told again at the next start.
    m_settings->setUntoldSetAside({});
}

void AppModel::dismissNotice()
{
    m_heldFailures.clear();
    forgetSetAside();
    setNotice(std::nullopt);
}

void AppModel::withdrawFailure(const QString &sentence)
{
    m_heldFailures.removeAll(sentence);
    if (m_latestNotice == sentence)
        setNotice(std::nullopt);
    else
        showNotice();
}

void AppModel::showNotice()
{
    QStringList shown;
    for (const Settings::SetAsideNote &note : std::as_const(m_setAside))
        shown.append(note.sentence);
    for (const QString &failure : std::as_const(m_heldFailures)) {
        if (!shown.contains(failure))
            shown.append(failure);
    }
    if (m_latestNotice && !shown.contains(*m_latestNotice))
        shown.append(*m_latestNotice);
    assign(m_notice, shown.isEmpty() ? std::nullopt : std::optional(shown.join(u' ')), &AppModel::noticeChanged);
}

void AppModel::setAvailableModels(const QList<ChatGPTModel> &models)
{
    assign(m_availableModels, models, &AppModel::availableModelsChanged);
}

// Open at Login -----------------------------------------------------------

bool AppModel::openAtLogin() const
{
    return m_autostart.isEnabled();
}

void AppModel::setOpenAtLogin(bool open)
{
    const bool before = m_autostart.isEnabled();
    try {
        m_autostart.setEnabled(open);
    } catch (const AppError &error) {
        setNotice(QStringLiteral("Couldn't change Open at Login: ") + error.description());
    }
    if (m_autostart.isEnabled() != before)
        Q_EMIT openAtLoginChanged();
}

// The on-device model and the desktop's notifications --------------------

std::optional<QString> AppModel::onDeviceUnavailableReason() const
{
    return Analyzer::unavailableReason(m_services.onDevice->availability());
}

void AppModel::requestNotificationPermission()
{
    m_services.notifier.requestPermission();
}

// Plan usage --------------------------------------------------------------

PlanUsage AppModel::loadPlanUsage(const QDateTime &date) const
{
    const QString day = DailyReport::dayKey(date, m_services.timeZone);
    const PlanUsage stored = m_settings->planUsage();
    return stored.day == day ? stored : PlanUsage{day};
}

PlanUsage AppModel::addPlanUsage(qint64 requests, qint64 tokens)
{
    PlanUsage usage = loadPlanUsage(Clock::now());
    usage.requests += requests;
    usage.tokens += tokens;
    m_settings->setPlanUsage(usage);
    return usage;
}

} // namespace corvane
