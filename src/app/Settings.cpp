/*
 * Typed getters and setters over a Defaults store, with a debounced save. Each setter stages its
 * change with Save::later and then calls noteChange, which starts the timer. writeNow takes a
 * snapshot and runs m_writer on a worker thread. writeDone reports the outcome and reruns the save
 * if changes came in meanwhile. m_behind (memory ahead of disk), m_writing and m_writeAgain link
 * these steps; flush awaits the save, and the destructor makes one last synchronous attempt.
 */
#include "Settings.h"

#include "assistants/DailyReportClient.h"
#include "base/AppError.h"
#include "model/FolderCloudDatabase.h"

#include <QCoroSignal>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

namespace corvane {

// The same key the folder database uses, so both read and write one setting.
const QString Settings::cloudFolderKey = FolderCloudDatabase::folderKey;

Settings::Settings(Defaults &defaults, QObject *parent) : QObject(parent), m_defaults(defaults)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &Settings::writeNow);
    // writeDone runs on this object's thread once the worker's future has finished.
    connect(&m_write, &QFutureWatcher<QString>::finished, this, &Settings::writeDone);
}

Settings::~Settings()
{
    m_write.waitForFinished();
    // A write that ended without being heard of yet may have failed.
    const bool lastFailed = m_writing && !m_write.result().isEmpty();
    if (!m_behind && !lastFailed)
        return;
    // The last chance for what is still in memory only; nobody is left to hear of a failure.
    try {
        // Runs synchronously on this thread.
        m_writer(m_defaults.snapshot());
    } catch (const std::exception &) {
    }
}

const QString &Settings::loadProblem() const
{
    return m_defaults.loadProblem();
}

const QString &Settings::keptAs() const
{
    return m_defaults.keptAs();
}

// Typed values ---------------------------------------------------------------

void Settings::setString(const QString &key, const QString &value, QString (Settings::*read)() const,
                         void (Settings::*changed)())
{
    // Compared through the getter, so setting a key to what the getter already returns, including
    // its default, stores it but emits no change signal.
    const QString before = (this->*read)();
    // noteChange stages a write only when the store's generation moved across the setter call.
    const quint64 generation = m_defaults.generation();
    m_defaults.setString(key, value, Defaults::Save::later);
    noteChange(generation);
    if ((this->*read)() != before)
        Q_EMIT(this->*changed)();
}

void Settings::setBool(const QString &key, bool value, bool (Settings::*read)() const, void (Settings::*changed)())
{
    const bool before = (this->*read)();
    const quint64 generation = m_defaults.generation();
    m_defaults.setBool(key, value, Defaults::Save::later);
    noteChange(generation);
    if ((this->*read)() != before)
        Q_EMIT(this->*changed)();
}

QString Settings::chatGPTModel() const
{
    return m_defaults.string(chatGPTModelKey, defaultChatGPTModel);
}

void Settings::setChatGPTModel(const QString &model)
{
    setString(chatGPTModelKey, model, &Settings::chatGPTModel, &Settings::chatGPTModelChanged);
}

QString Settings::anthropicModel() const
{
    return m_defaults.string(anthropicModelKey, defaultAnthropicModel);
}

void Settings::setAnthropicModel(const QString &model)
{
    setString(anthropicModelKey, model, &Settings::anthropicModel, &Settings::anthropicModelChanged);
}

// Only a stored Boolean counts; any other value is as good as none.
bool Settings::webSearch() const
{
    return m_defaults.boolValue(webSearchKey, true);
}

void Settings::setWebSearch(bool on)
{
    setBool(webSearchKey, on, &Settings::webSearch, &Settings::webSearchChanged);
}

bool Settings::dailyEmail() const
{
    return m_defaults.boolValue(dailyEmailKey, true);
}

void Settings::setDailyEmail(bool on)
{
    setBool(dailyEmailKey, on, &Settings::dailyEmail, &Settings::dailyEmailChanged);
}

QString Settings::cloudFolder() const
{
    return m_defaults.string(cloudFolderKey, QString());
}

void Settings::setCloudFolder(const QString &folder)
{
    setString(cloudFolderKey, folder, &Settings::cloudFolder, &Settings::cloudFolderChanged);
}

QString Settings::promptSort() const
{
    return m_defaults.string(promptSortKey, QString());
}

void Settings::setPromptSort(const QString &sort)
{
    setString(promptSortKey, sort, &Settings::promptSort, &Settings::promptSortChanged);
}

bool Settings::shownPlanWelcome() const
{
    return m_defaults.boolValue(shownPlanWelcomeKey, false);
}

void Settings::setShownPlanWelcome(bool shown)
{
    setBool(shownPlanWelcomeKey, shown, &Settings::shownPlanWelcome, &Settings::shownPlanWelcomeChanged);
}

bool Settings::introDone() const
{
    return m_defaults.boolValue(introDoneKey, false);
}

void Settings::setIntroDone(bool done)
{
    setBool(introDoneKey, done, &Settings::introDone, &Settings::introDoneChanged);
}

QString Settings::introSell() const
{
    return m_defaults.string(introSellKey, QString());
}

void Settings::setIntroSell(const QString &key)
{
    setString(introSellKey, key, &Settings::introSell, &Settings::introSellChanged);
}

QString Settings::introTracking() const
{
    return m_defaults.string(introTrackingKey, QString());
}

void Settings::setIntroTracking(const QString &key)
{
    setString(introTrackingKey, key, &Settings::introTracking, &Settings::introTrackingChanged);
}

QString Settings::introWorries() const
{
    return m_defaults.string(introWorriesKey, QString());
}

void Settings::setIntroWorries(const QString &keys)
{
    setString(introWorriesKey, keys, &Settings::introWorries, &Settings::introWorriesChanged);
}

PlanUsage Settings::planUsage() const
{
    // Absent keys give an empty day and zero counts.
    PlanUsage usage;
    usage.day = m_defaults.string(planUsageDayKey, QString());
    usage.requests = m_defaults.integer(planUsageRequestsKey, 0);
    usage.tokens = m_defaults.integer(planUsageTokensKey, 0);
    return usage;
}

void Settings::setPlanUsage(const PlanUsage &usage)
{
    // One generation check covers all three keys, so the three stage one write.
    const quint64 generation = m_defaults.generation();
    m_defaults.setString(planUsageDayKey, usage.day, Defaults::Save::later);
    m_defaults.setInteger(planUsageRequestsKey, usage.requests, Defaults::Save::later);
    m_defaults.setInteger(planUsageTokensKey, usage.tokens, Defaults::Save::later);
    noteChange(generation);
}

std::optional<QString> Settings::dailyEmailDay() const
{
    // None when the key is absent; unlike the typed getters, there is no fallback.
    return m_defaults.string(dailyEmailDayKey);
}

void Settings::setDailyEmailDay(const QString &day)
{
    const quint64 generation = m_defaults.generation();
    m_defaults.setString(dailyEmailDayKey, day, Defaults::Save::later);
    noteChange(generation);
}

std::optional<QString> Settings::reportServer() const
{
    return m_defaults.string(reportServerKey);
}

bool Settings::setReportServer(const QString &address)
{
    // Trimmed before the check; an unusable address stores nothing and returns false, while a
    // usable but unchanged one still returns true.
    const QString trimmed = address.trimmed();
    if (!DailyReportClient::usableAddress(trimmed))
        return false;
    const std::optional<QString> before = reportServer();
    const quint64 generation = m_defaults.generation();
    m_defaults.setString(reportServerKey, trimmed, Defaults::Save::later);
    noteChange(generation);
    if (reportServer() != before)
        Q_EMIT reportServerChanged();
    return true;
}

QList<Settings::SetAsideNote> Settings::untoldSetAside() const
{
    const QStringList stored = m_defaults.stringList(untoldSetAsideKey).value_or(QStringList());
    QList<SetAsideNote> notes;
    // Stored flat as keptAs, sentence pairs; a trailing odd element is ignored, so ["a", "s1",
    // "b"] yields one note with keptAs "a" and sentence "s1".
    for (qsizetype i = 0; i + 1 < stored.size(); i += 2)
        notes.append({stored.at(i + 1), stored.at(i)});
    return notes;
}

void Settings::setUntoldSetAside(const QList<SetAsideNote> &notes)
{
    QStringList stored;
    for (const SetAsideNote &note : notes)
        stored << note.keptAs << note.sentence;
    const quint64 generation = m_defaults.generation();
    // An empty list removes the key rather than storing an empty one.
    if (stored.isEmpty())
        m_defaults.remove(untoldSetAsideKey, Defaults::Save::later);
    else
        m_defaults.setStringList(untoldSetAsideKey, stored, Defaults::Save::later);
    noteChange(generation);
}

bool Settings::signupSent(const QString &email) const
{
    // One key per lower-cased email, so addresses differing only in case share the flag.
    return m_defaults.boolValue(signupSentKey + email.toLower(), false);
}

void Settings::setSignupSent(const QString &email)
{
    const quint64 generation = m_defaults.generation();
    m_defaults.setBool(signupSentKey + email.toLower(), true, Defaults::Save::later);
    noteChange(generation);
}

// Writing --------------------------------------------------------------------

void Settings::noteChange(quint64 generationBefore)
{
    if (m_defaults.generation() != generationBefore)
        writeStaged();
}

void Settings::writeStaged()
{
    // Memory is now ahead of disk until a write takes a snapshot.
    m_behind = true;
    // Each change puts the write off a little, but never past the longest wait from the first.
    if (!m_timer.isActive())
        m_latest = QDeadlineTimer(longestWait);
    // The deadline is set only when the timer is idle, which means the first change since the last
    // write. Each later change restarts the timer with the shorter of the delay and what remains
    // of the deadline. Changes arriving every half delay would otherwise push the write back
    // forever.
    m_timer.start(std::min(writeDelay, std::chrono::milliseconds(m_latest.remainingTime())));
}

void Settings::writeNow()
{
    m_timer.stop();
    // The worker holds its own snapshot, so later changes wait for writeDone to call writeNow
    // again.
    if (m_writing) {
        m_writeAgain = true;
        return;
    }
    if (!m_behind)
        return;
    Defaults::Snapshot snapshot;
    try {
        // On failure m_behind stays true, so a later change or the destructor tries again.
        snapshot = m_defaults.snapshot();
    } catch (const Error &error) {
        Q_EMIT writeFailed(error.description());
        Q_EMIT writeEnded();
        return;
    }
    // Cleared before the worker starts, so any change made during the write sets it again.
    m_behind = false;
    m_writing = true;
    // The lambda captures copies of m_writer and the snapshot, so the worker touches no member of
    // Settings.
    m_write.setFuture(QtConcurrent::run([writer = m_writer, snapshot = std::move(snapshot)] {
        // Nothing may leave the worker: what went wrong comes back as its sentence.
        try {
            writer(snapshot);
            return QString();
        } catch (const Error &error) {
            return error.description();
        } catch (const std::exception &error) {
            return QString::fromLocal8Bit(error.what());
        }
    }));
}

void Settings::writeDone()
{
    m_writing = false;
    // An empty sentence means the write succeeded.
    const QString failure = m_write.result();
    if (!failure.isEmpty()) {
        // What the write carried is still only in memory; the next change (or the quit) tries again.
        m_behind = true;
        // Dropped so a failure does not trigger an immediate rerun.
        m_writeAgain = false;
        Q_EMIT writeFailed(failure);
    } else {
        Q_EMIT written();
        if (m_writeAgain) {
            m_writeAgain = false;
            // Returns at once when nothing changed since the snapshot.
            writeNow();
        }
    }
    Q_EMIT writeEnded();
}

QCoro::Task<> Settings::flush()
{
    // Guards against this object being destroyed while suspended; the loop ends once self is null.
    QPointer<Settings> self(this);
    writeNow();
    // When writeNow starts nothing, this returns at once. A rerun from writeDone sets m_writing
    // again before writeEnded fires, so the loop keeps waiting.
    while (self && m_writing)
        co_await qCoro(this, &Settings::writeEnded);
}

} // namespace corvane
