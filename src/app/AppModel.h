#pragma once

// The app's one state object, on the GUI thread: the settings, the window's
// selection, the running check, the reading of stored answers on the device,
// the visibility alerts and the report caches. It is the root that owns the
// parts; the command line stands on it, and each screen takes the part it uses.
//
// Every observed field is a property whose change signal is emitted only when
// the value differs. An assignment's own effect (writing a key, following the
// selection) runs on every assignment, equal or not. The settings are the
// model's Settings part, which the screens that need nothing else take alone.
//
// The jobs with a state and a lifetime of their own are classes the model
// owns and gives what they need of the rest of it: the check session, the
// check scheduler and the report cache. The screens read the store, the
// ChatGPT sign-in and the sync through faces of their own (the project list,
// the ChatGPT connection, the sync status); every change they ask for is a
// call on the model or a face that reports its failure. The store, the
// sign-in, the sync and the services the model was made with are handed to
// nobody (AppModelInternals, which no screen may include, reaches the sync).
//
// One class, split over files by job:
//   AppModel.cpp         state, keys, plan usage, Open at Login
//   AppModelChecks.cpp   checks: the back end, and the check session's hooks
//   AppModelReading.cpp  reading stored answers on the device; visibility alerts
//   AppModelDrafts.cpp   creating, editing and deleting projects
//   AppModelFiles.cpp    importing an earlier version's data; the CSV export
//   AppModelChatGPT.cpp  the ChatGPT connection and its model list
//   AppModelResearch.cpp drafting a brand from its website; prompt ideas
//   AppModelReports.cpp  the selected project's report
//   AppModelScheduler.cpp  what the check scheduler syncs and checks
//   AppModelDailyReport.cpp  when the daily report is due, and its status
//   AppModelLinks.cpp    bringing a project's tab or a prompt's answers into view

#include "AppServices.h"
#include "Autostart.h"
#include "ChatGPTConnection.h"
#include "ChatGPTModel.h"
#include "CheckScheduler.h"
#include "CheckSession.h"
#include "EvidenceAnswer.h"
#include "LiveCheck.h"
#include "PlanUsage.h"
#include "ProjectDraft.h"
#include "ProjectList.h"
#include "ReportCache.h"
#include "Settings.h"
#include "SyncStatus.h"
#include "analysis/Briefing.h"
#include "analysis/Report.h"
#include "assistants/BrandProfile.h"
#include "assistants/CancelToken.h"
#include "assistants/DailyReportClient.h"
#include "assistants/SecretStore.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QUuid>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace corvane {

class AnswerProvider;
class ChatGPTAuth;
class CloudSync;
class CloudDatabase;
class SecretWriter;
class Store;

class AppModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(std::optional<QString> dailyEmailStatus READ dailyEmailStatus WRITE setDailyEmailStatus NOTIFY
                   dailyEmailStatusChanged)
    Q_PROPERTY(QString openAIKey READ openAIKey WRITE setOpenAIKey NOTIFY openAIKeyChanged)
    Q_PROPERTY(QString anthropicKey READ anthropicKey WRITE setAnthropicKey NOTIFY anthropicKeyChanged)
    Q_PROPERTY(std::optional<corvane::AppModel::SidebarItem> sidebar READ sidebar WRITE setSidebar NOTIFY
                   sidebarChanged)
    Q_PROPERTY(corvane::AppModel::ProjectTab tab READ tab WRITE setTab NOTIFY tabChanged)
    Q_PROPERTY(std::optional<QUuid> evidencePromptID READ evidencePromptID WRITE setEvidencePromptID NOTIFY
                   evidencePromptIDChanged)
    Q_PROPERTY(std::optional<corvane::EvidenceAnswer> evidenceAnswer READ evidenceAnswer WRITE
                   setEvidenceAnswer NOTIFY evidenceAnswerChanged)
    Q_PROPERTY(std::optional<QUuid> selectedProjectID READ selectedProjectID WRITE setSelectedProjectID NOTIFY
                   selectedProjectIDChanged)
    Q_PROPERTY(corvane::Report::Filter filter READ filter WRITE setFilter NOTIFY filterChanged)
    Q_PROPERTY(corvane::PlanUsage planToday READ planToday NOTIFY planTodayChanged)
    Q_PROPERTY(bool analyzing READ analyzing NOTIFY analyzingChanged)
    Q_PROPERTY(std::optional<QString> notice READ notice WRITE setNotice NOTIFY noticeChanged)
    Q_PROPERTY(QList<corvane::ChatGPTModel> availableModels READ availableModels NOTIFY availableModelsChanged)
    Q_PROPERTY(bool schedulerStarted READ schedulerStarted NOTIFY schedulerStartedChanged)
    // Asks the autostart folder on every read; the signal follows the model's own changes.
    Q_PROPERTY(bool openAtLogin READ openAtLogin WRITE setOpenAtLogin NOTIFY openAtLoginChanged)
    Q_PROPERTY(bool keyringUnavailable READ keyringUnavailable NOTIFY keyringUnavailableChanged)
    Q_PROPERTY(bool loadingSecrets READ loadingSecrets NOTIFY loadingSecretsChanged)
    Q_PROPERTY(bool loadingProjects READ loadingProjects NOTIFY loadingProjectsChanged)
    Q_PROPERTY(bool planAvailable READ planAvailable NOTIFY planAvailableChanged)

public:
    // The sidebar's selection: one project, or the briefing.
    struct SidebarItem {
        enum class Kind { project, briefing };

        Kind kind = Kind::briefing;
        QUuid id; // the project's; null for the briefing

        static SidebarItem project(const QUuid &id) { return {Kind::project, id}; }
        static SidebarItem briefing() { return {Kind::briefing, QUuid()}; }
        std::optional<QUuid> projectID() const
        {
            return kind == Kind::project ? std::optional(id) : std::nullopt;
        }

        friend bool operator==(const SidebarItem &a, const SidebarItem &b)
        {
            return a.kind == b.kind && (a.kind == Kind::briefing || a.id == b.id);
        }
    };

    // The tabs of a project's detail, in the order shown.
    enum class ProjectTab { forecast, matrix, answers, prompts };
    Q_ENUM(ProjectTab)
    static QList<ProjectTab> allProjectTabs();
    // "Forecast", "Matrix", "Answers", "Prompts".
    static QString rawValue(ProjectTab tab);
    // Matches the raw values exactly; none for any other text.
    static std::optional<ProjectTab> projectTab(const QString &raw);

    // The answer opened as evidence on the Answers tab.
    using EvidenceAnswer = corvane::EvidenceAnswer;

    static constexpr std::chrono::seconds modelListTimeout{60};
    static constexpr std::chrono::seconds reportTimeout = DailyReportClient::reportTimeout;
    static constexpr std::chrono::seconds signupTimeout = DailyReportClient::signupTimeout;
    // The scheduler's wait after each pass, and how long after its last
    // ChatGPT check a project on a schedule is due again (ten minutes early,
    // so a pass a little before the same time of day still catches it).
    static constexpr std::chrono::seconds schedulerPeriod = CheckScheduler::period;
    static constexpr std::chrono::seconds dailyInterval = CheckScheduler::dailyInterval;
    static constexpr std::chrono::seconds weeklyInterval = CheckScheduler::weeklyInterval;
    // Keychain accounts of the API keys.
    static inline const QString openAIAccount = QStringLiteral("openai");
    static inline const QString anthropicAccount = QStringLiteral("anthropic");

    // Gives the fields their first values, reads the settings (writing nothing
    // back) and selects the first project; a projects or settings file that
    // did not read and was set aside is told in `notice`. A store on the default projects
    // file also gets cloud sync and keeps the desktop widget's snapshot up to
    // date. The keys and the ChatGPT account are read by loadSecrets().
    // `store`, `chatGPT` and everything in `services` must outlive the model.
    AppModel(Store &store, ChatGPTAuth &chatGPT, AppServices services, QObject *parent = nullptr);
    ~AppModel() override;

    // Every setting of the app; a failed write of the file shows in `notice`
    // until dismissed.
    Settings &settings() const { return *m_settings; }

    // The parts the screens take.
    const ProjectList &projectList() const { return *m_projectList; }
    const ChatGPTConnection &chatGPTConnection() const { return *m_chatGPTConnection; }
    SyncStatus &syncStatus() const { return *m_syncStatus; }
    // The running check, its progress and the check sheet's live record.
    CheckSession &checks() const { return *m_checks; }
    // The reports, matrices and briefing, each cached for one revision of its project and, with
    // the app's own store, built in the background: the project list's revisionChanged (with the
    // selection and filter signals) and the cache's own signals are when to draw them again.
    ReportCache &reports() { return m_reports; }

    // Reads the two API keys and the ChatGPT account from the keyring without
    // blocking the window. A key read while nobody has assigned one meanwhile
    // is taken as it is, without writing it back; a keyring that does not
    // answer leaves the key empty in memory and the stored item untouched.
    // Gives `done` when all three reads were answered, else the first other status.
    QCoro::Task<KeychainStatus> loadSecrets();
    // Whether loadSecrets() is under way: until it ends, the keys and the
    // ChatGPT account are not known yet, so nothing should conclude from their absence.
    bool loadingSecrets() const { return m_loadingSecrets; }
    // Whether the store is still loading its file on a worker: until it ends there is nothing to
    // show, and every change is refused. The model has selected and told what the load found
    // before loadingProjectsChanged().
    bool loadingProjects() const;

    const std::optional<QString> &dailyEmailStatus() const { return m_dailyEmailStatus; }
    void setDailyEmailStatus(const std::optional<QString> &status);

    // The API keys: the value in memory changes at once, the keyring follows in
    // order, the last assigned value winning. Clearing a key whose stored item
    // could not be read at start writes nothing, so an unread key is never lost.
    const QString &openAIKey() const { return m_openAIKey.value; }
    void setOpenAIKey(const QString &key);
    const QString &anthropicKey() const { return m_anthropicKey.value; }
    void setAnthropicKey(const QString &key);
    // Whether the keyring last failed to answer a read of the keys at start or
    // a write of one: typed keys then last only until the app quits. A later
    // write that the keyring takes clears it.
    bool keyringUnavailable() const { return m_keyringUnavailable; }

    // Chooses the folder that cloud sync goes through (the setting
    // "cloudFolder"): a folder switches sync on and starts a pass against it at once.
    void setCloudFolder(const QString &folder);

    // Whether ChatGPT can be checked on the plan: an account is signed in
    // that allows plan use.
    bool planAvailable() const { return m_planAvailable; }

    // The selection.
    const std::optional<SidebarItem> &sidebar() const { return m_sidebar; }
    // A project's row also selects that project.
    void setSidebar(const std::optional<SidebarItem> &item);
    ProjectTab tab() const { return m_tab; }
    void setTab(ProjectTab tab);
    const std::optional<QUuid> &evidencePromptID() const { return m_evidencePromptID; }
    void setEvidencePromptID(const std::optional<QUuid> &id);
    const std::optional<EvidenceAnswer> &evidenceAnswer() const { return m_evidenceAnswer; }
    void setEvidenceAnswer(const std::optional<EvidenceAnswer> &answer);
    const std::optional<QUuid> &selectedProjectID() const { return m_selectedProjectID; }
    // Another project (or none after one) empties the filter.
    void setSelectedProjectID(const std::optional<QUuid> &id);
    const Report::Filter &filter() const { return m_filter; }
    void setFilter(const Report::Filter &filter);

    // Selects the project (through the sidebar) and shows `tab`.
    void openProject(const QUuid &project, ProjectTab tab);
    // Shows the Answers tab of the project on `prompt` (none clears it), with
    // no answer open; an assistant narrows the filter to it, keeping its other members.
    void openAnswers(const QUuid &project, const std::optional<QUuid> &prompt,
                     const std::optional<QString> &host = std::nullopt);

    const PlanUsage &planToday() const { return m_planToday; }
    bool analyzing() const { return m_analyzing; }
    // The one line of feedback. A failed change the user asked for (create,
    // edit, a prompt or competitor change, delete, import) and a failed write
    // in the background stay until the user dismisses them: a later notice
    // shows after them, and clearing the notice clears only that one.
    // A notice that tells of certain brands goes when one of them is deleted,
    // and a notice goes when a new brand is created, so none stands on a page it isn't about.
    // Where a projects or settings file that did not read at start was kept comes first, and
    // stays through every later notice until a screen has shown it (noticeSeen()); then it goes
    // as any notice goes. A quit before that keeps it for the next start, unless the user has
    // removed the kept file meanwhile.
    const std::optional<QString> &notice() const { return m_notice; }
    void setNotice(const std::optional<QString> &notice, const QList<QUuid> &about = {});
    // A screen the user looks at has shown the notice as it stands. Changes nothing on screen.
    void noticeSeen();
    // The user's Dismiss: clears the notice, a failure held in it included.
    void dismissNotice();
    // Takes one failure's sentence out of the notice, once a retry of what failed has succeeded;
    // every other failure held and the latest notice stay.
    void withdrawFailure(const QString &sentence);

    // Whether the desktop opens the app at login. Changing it writes or
    // removes the autostart entry; a failure shows "Couldn't change Open at
    // Login: " and the reason in `notice`.
    bool openAtLogin() const;
    void setOpenAtLogin(bool open);

    // Where a day begins and ends for the plan usage and the daily report; the times a screen
    // shows are told in it.
    const QTimeZone &timeZone() const { return m_services.timeZone; }
    // Why stored answers can't be read on this computer now; none when the on-device model can read them.
    std::optional<QString> onDeviceUnavailableReason() const;
    // Asks the desktop to let the app show its visibility alerts.
    void requestNotificationPermission();

    // The plan usage of the day of `date` in the model's time zone; a stored
    // record of another day counts as none.
    PlanUsage loadPlanUsage(const QDateTime &date) const;
    // Adds to today's record, stores it and returns it; the caller assigns it.
    PlanUsage addPlanUsage(qint64 requests, qint64 tokens);

    // Checks -----------------------------------------------------------------

    // Asks one assistant ("chatgpt", "claude") every active prompt of a project
    // (none: the selected one) and stores the answers as one run; returns when
    // the check has ended. Does nothing while a check runs or when the project
    // is not stored. A background check opens no sheet and shows no notice
    // when no back end is available; the introduction's first check asks one
    // model once per prompt and opens no sheet either.
    QCoro::Task<> startCheck(QString assistant, std::optional<QUuid> project = std::nullopt, bool background = false,
                             bool firstCheck = false);
    // Asks the running check to stop; the answers back so far are saved. A check of all brands
    // then ends with that check.
    void stopCheck();
    // Readies the model for the app's end: no check starts any more, and a running one (with
    // a check of all brands, which then sends no report) stops as Stop stops it. Returns once
    // that check has stored what came back (or `limit` has passed, whichever comes first), an
    // import under way has read its file and stored what it brings however long that takes,
    // every save handed to the store's writer has told its outcome, the settings not yet
    // written have been and the keyring has taken (or refused) every key assigned. While an import
    // is under way, `notice` says the quit is finishing it.
    QCoro::Task<> prepareToQuit(std::chrono::milliseconds limit);
    // The back end for an assistant: ChatGPT on the plan when the signed-in
    // account allows it, else on the OpenAI key; Claude on the Anthropic key;
    // else none. No web-search flag means the setting, no model the ChatGPT
    // model setting (Claude always asks the Claude model setting).
    std::shared_ptr<const AnswerProvider> makeProvider(const QString &assistant,
                                                       std::optional<bool> webSearch = std::nullopt,
                                                       const std::optional<QString> &country = std::nullopt,
                                                       const std::optional<QString> &model = std::nullopt) const;

    // Reading and alerts -----------------------------------------------------

    // Reads the project's unread answers on the device, one after another,
    // saving each reading at once. Returns at once while another pass runs,
    // when the on-device model is unavailable, or when the project is gone.
    QCoro::Task<> readStoredAnswers(QUuid project);
    // Posts a notification when the brand's visibility on the assistant moved
    // by 10 points or more between its last two checks; the figures come from
    // the report cache's threads, so the window never waits on them.
    QCoro::Task<> notifyVisibilityMove(QUuid project, QString assistant);

    // Drafts -----------------------------------------------------------------

    using ProjectDraft = corvane::ProjectDraft;

    // Each of these awaits its own write without blocking the thread; none
    // throws.

    // Cleans the draft into the project being edited (none: a new one),
    // stores it, awaits its write, then selects it and, when it is to be
    // checked on a schedule, asks for leave to post notifications. False when
    // nothing was stored, with the reason in `notice`, and in `*reason` when
    // given (it must last until the call returns): the write failed (a new
    // project then leaves the list again, so a retry adds one copy), or the
    // project edited is no longer there.
    QCoro::Task<bool> save(ProjectDraft draft, std::optional<QUuid> editing = std::nullopt, QString *reason = nullptr);
    // Deletes the project, awaits the write and moves the selection off it; a
    // failed write shows in `notice` and leaves both the project and the
    // selection as they were. A deletion or import started meanwhile waits.
    QCoro::Task<> deleteProject(QUuid project);
    // Tracks one more competitor of the project, marking it edited even when
    // the name was already tracked; false with the reason in `notice` when the
    // write failed.
    QCoro::Task<bool> addCompetitor(const QUuid &project, const QString &name);
    // The prompts tab's edit, renaming a prompt in place when only its
    // wording changed; false with the reason in `notice` when the write failed.
    QCoro::Task<bool> updatePromptLines(const QUuid &project, const QStringList &lines);

    // Scheduler --------------------------------------------------------------

    // Starts the loop that, every 15 minutes from the end of the previous
    // pass, runs one cloud sync pass and then the due checks; the first pass
    // runs at once. Later calls do nothing. The loop never keeps the model
    // alive, and ends once it is gone.
    void startScheduler();
    bool schedulerStarted() const { return m_scheduler->started(); }
    // Checks each project on a "daily" or "weekly" schedule whose last
    // ChatGPT check is at least its interval old, one after another in store
    // order, in the background, while ChatGPT can be checked at all.
    QCoro::Task<> runDueChecks();

    // Research ---------------------------------------------------------------
    // Asked of ChatGPT (the plan, else an OpenAI key), else of Claude (an
    // Anthropic key), else of the on-device model where there is one.
    // Cancelling the token abandons the work.

    // Drafts a new brand from its website, letting the assistant search the
    // web. Never throws: what went wrong is in the profile's problem text.
    QCoro::Task<BrandProfile> research(QString website, CancelToken cancel = CancelToken());
    // The same for a screen that shows it: `done` gets the profile, unless
    // the token was cancelled meanwhile or `screen` or the model went.
    void startResearch(QObject &screen, QString website, CancelToken cancel, std::function<void(BrandProfile)> done);
    // Who a research started now would ask (its display name); none when nobody can be asked.
    std::optional<QString> researcherName() const;
    // Further prompt lines for a stored project; none when it is gone. Throws
    // when nobody can be asked or the assistant fails.
    QCoro::Task<QStringList> suggestPrompts(QUuid project, CancelToken cancel = CancelToken());
    // The same for the editor's form as it stands, saved or not.
    QCoro::Task<QStringList> researchSuggestions(ProjectDraft draft, CancelToken cancel = CancelToken());

    // ChatGPT connection -----------------------------------------------------

    // How ChatGPT would be checked: "on your ChatGPT plan" when the signed-in
    // account allows plan use, else "on your OpenAI API key" when one is set;
    // none when ChatGPT cannot be checked.
    std::optional<QString> billingPath() const;
    // The browser sign-in; a failure shows in `notice`, an account without
    // plan use gets a warning there. Then reloads the model list.
    QCoro::Task<> signInWithChatGPT();
    // Opens the plan's usage page in the browser the sign-in uses. When no browser opens, the
    // reason shows in `notice` and goes to `refused`, for a sheet that covers the notice.
    void openUsagePage(std::function<void(const QString &)> refused = {});
    // Signs the ChatGPT account out, then empties the model list.
    QCoro::Task<> signOutOfChatGPT();
    // Loads the models the signed-in account may use (empty without an
    // account or when loading fails), keeps the chosen model among them, then
    // registers the account with the report service once.
    QCoro::Task<> refreshModels();
    const QList<ChatGPTModel> &availableModels() const { return m_availableModels; }

    // Check of all brands and the report service -----------------------------

    // Checks every brand with an active prompt on ChatGPT, one after another
    // in the background, then sends the day's report when it is due. A stop
    // asked meanwhile ends the pass with the check it stopped.
    QCoro::Task<> checkAllBrands();
    // Sends the report of `now`'s day unless it was sent already that day;
    // only when the daily e-mail is on, an account with an e-mail address is
    // signed in and a "daily" brand had a ChatGPT check that day, and, before
    // 20:00, only once every "daily" brand had one.
    QCoro::Task<> sendDailyReportIfDue(QDateTime now);
    // Posts the report of `now`'s day to the report service, which e-mails it
    // to the account; the outcome is the line in `dailyEmailStatus`.
    QCoro::Task<> sendDailyReport(QDateTime now);
    // Registers the signed-in account's e-mail address with the report
    // service, once per address (in lower case). Shows nothing.
    QCoro::Task<> registerSignup();

    // Import and export ------------------------------------------------------

    // Adds the projects of an earlier version's data folder (or its
    // projects.json) that the store does not have, reading the file on a
    // worker and awaiting the write; the outcome shows in `notice`. With
    // nothing selected, opens the first project afterwards. Waits for a
    // deletion or import started before it. Never throws.
    QCoro::Task<> importEarlierData(QString path);
    // Writes every stored answer of project `projectID` as CSV to `path`,
    // atomically, building and writing the text on a worker. The caller names
    // the project it asked the path for, so a selection that changes while the
    // save panel is open cannot put another brand's answers under that name.
    // False with the reason in `notice` when the write failed; false and
    // nothing else when the store has no such project. Never throws.
    QCoro::Task<bool> exportAnswersCSV(QUuid projectID, QString path);
    // The name the save panel suggests: the brand followed by " answers.csv".
    static QString answersFileName(const Project &project);
    // The CSV text: a header line, then one line per stored answer in run and
    // answer order, every field quoted. Throws AppError when the names could
    // not be searched.
    static QString answersCSV(const Project &project);

    // The selected project's report under the current filter, from the report
    // cache; none without one. Throws AppError as Report does.
    std::optional<Report> selectedReport();

Q_SIGNALS:
    void dailyEmailStatusChanged();
    void openAIKeyChanged();
    void anthropicKeyChanged();
    void sidebarChanged();
    void tabChanged();
    void evidencePromptIDChanged();
    void evidenceAnswerChanged();
    void selectedProjectIDChanged();
    void filterChanged();
    void planTodayChanged();
    void analyzingChanged();
    void noticeChanged();
    void openAtLoginChanged();
    void keyringUnavailableChanged();
    void loadingSecretsChanged();
    void loadingProjectsChanged();
    void planAvailableChanged();
    void availableModelsChanged();
    void schedulerStartedChanged();
    // An import has ended, whatever came of it.
    void importEnded();

private:
    friend class AppModelInternals;

    // One API key: its value, whether the stored item is known (read at start,
    // or written since), and whether anyone assigned it before the start-up read ended.
    struct Key {
        QString value;
        bool known = false;
        bool assigned = false;
    };

    template <typename T, typename Signal>
    bool assign(T &field, const T &value, Signal changed);

    void setKey(Key &key, const QString &account, const QString &value, void (AppModel::*changed)());
    static QCoro::Task<SecretRead> readKey(QPointer<AppModel> self, QString account);
    void takeReadKey(Key &key, const SecretRead &read, void (AppModel::*changed)());
    void keyWritten(const QString &account, KeychainStatus status, bool removal);

    void setPlanToday(const PlanUsage &usage);
    void setKeyringUnavailable(bool unavailable);
    void followAccount();
    void setAnalyzing(bool analyzing);
    void setAvailableModels(const QList<ChatGPTModel> &models);
    // The report service at the address set now.
    DailyReportClient reportService() const;

    std::shared_ptr<const AnswerProvider> realProvider(const ProviderChoice &choice) const;
    // ChatGPT, else Claude, without a country; none when neither can be asked.
    std::shared_ptr<const AnswerProvider> researchProvider(bool webSearch) const;
    // What a check asks of the model.
    CheckSession::Hooks checkHooks();
    // The assistant's visibility in the project's last check; none without one. Built on the
    // report cache's threads: the future ends once it is known.
    QFuture<std::optional<int>> lastVisibility(const Project &project, const QString &assistant);
    // What follows a stored run: reading its answers on the device, then the visibility alert.
    QCoro::Task<> afterSavedRun(QUuid project, QString assistant);

    // Takes a new project whose first save failed back out of the store.
    void dropUnsavedProject(const QUuid &id);
    std::unique_ptr<CheckScheduler> makeScheduler();
    // Selects what the loaded store holds and tells what did not read.
    void followLoad();

    // A store update, touching the project, and its write; a failed one shows in `notice`.
    QCoro::Task<bool> updateProject(QUuid project, std::function<void(Project &)> edit);
    // Shows a failure that stays until dismissed, after those held already.
    void holdFailure(const QString &sentence);
    // The same for a failed write of the projects file, which goes once the file is written again.
    void holdProjectsFailure(const QString &sentence);
    // Holds a failure to write a file, remembered in `file` so that it goes once the file is written.
    void holdFailureOf(QStringList &file, const QString &sentence);
    void withdrawFailures(QStringList &file);
    // Tells where the files in `notes` were kept, until a screen has shown it, across quits.
    void tellSetAside(const QList<Settings::SetAsideNote> &notes);
    void forgetSetAside();
    void showNotice();

    // Writes one reading back when the answer read is still where it was.
    void storeReading(const QUuid &project, const QUuid &run, qsizetype position, const Answer &read,
                      const std::optional<QString> &sentiment, const QStringList &brands);

    Store &m_store;
    ChatGPTAuth &m_chatGPT;
    AppServices m_services;
    // Before the parts that read it, and gone after them.
    std::unique_ptr<Settings> m_settings;
    Autostart m_autostart;
    std::shared_ptr<CloudDatabase> m_cloudDatabase;
    std::unique_ptr<CloudSync> m_sync;
    ProjectList *m_projectList = nullptr;
    ChatGPTConnection *m_chatGPTConnection = nullptr;
    SyncStatus *m_syncStatus = nullptr;
    QMetaObject::Connection m_widgetConnection;
    SecretWriter *m_secretWriter = nullptr;
    std::unique_ptr<CheckSession> m_checks;
    // Stops asked so far; a check of all brands ends when one comes during it.
    quint64 m_stopsAsked = 0;
    bool m_quitting = false;
    // Imports that have not ended yet: a quit waits for their read and their write.
    int m_importsUnderway = 0;
    std::unique_ptr<CheckScheduler> m_scheduler;

    std::optional<QString> m_dailyEmailStatus;
    Key m_openAIKey;
    Key m_anthropicKey;
    std::optional<SidebarItem> m_sidebar;
    ProjectTab m_tab = ProjectTab::forecast;
    std::optional<QUuid> m_evidencePromptID;
    std::optional<EvidenceAnswer> m_evidenceAnswer;
    std::optional<QUuid> m_selectedProjectID;
    Report::Filter m_filter;
    PlanUsage m_planToday;
    bool m_analyzing = false;
    std::optional<QString> m_notice;
    // What the notice shows: the failures held until dismissed, then the latest notice.
    QStringList m_heldFailures;
    // Those of them that a later write of the projects file makes stale.
    QStringList m_projectsFailures;
    // The same for the settings file.
    QStringList m_settingsFailures;
    std::optional<QString> m_latestNotice;
    // Where the files that did not read at start (this one's, or an earlier one's that no screen
    // showed) were kept, and whether a screen has shown it.
    QList<Settings::SetAsideNote> m_setAside;
    bool m_setAsideSeen = false;
    // The brands the latest notice tells of.
    QList<QUuid> m_latestNoticeAbout;
    QList<ChatGPTModel> m_availableModels;
    bool m_keyringUnavailable = false;
    bool m_loadingSecrets = false;
    bool m_planAvailable = false;

    ReportCache m_reports;
};

size_t qHash(const AppModel::SidebarItem &item, size_t seed = 0);

} // namespace corvane
