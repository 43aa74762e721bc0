#include "KeychainSecretStore.h"

#include "base/Coroutines.h"

#include <QCoreApplication>
#include <QCoroSignal>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QObject>
#include <QPointer>
#include <qt6keychain/keychain.h>

namespace corvane {

// Whether a keyring that QtKeychain can talk to is on the session bus: the Secret Service, a
// wallet or the older keyring daemon. Learned once, then followed as the names come and go.
class KeyringPresence : public QObject {
    Q_OBJECT
public:
    KeyringPresence(std::chrono::milliseconds startPatience, QObject *parent)
        : QObject(parent)
        , m_startPatience(startPatience)
    {
    }

    // done when a keyring is there, unavailable when none is, timedOut when that is still being
    // learned after `patience`.
    QCoro::Task<KeychainStatus> ask(std::chrono::milliseconds patience)
    {
        if (m_state == State::unknown)
            startDetached(learn());
        if (m_state == State::learning) {
            QPointer<KeyringPresence> self(this);
            co_await qCoro(this, &KeyringPresence::learned, patience);
            if (!self)
                co_return KeychainStatus::unavailable;
        }
        if (m_state == State::present)
            co_return KeychainStatus::done;
        co_return m_state == State::absent ? KeychainStatus::unavailable : KeychainStatus::timedOut;
    }

Q_SIGNALS:
    void learned();

private:
    enum class State { unknown, learning, present, absent };

    static QStringList names()
    {
        return {QStringLiteral("org.freedesktop.secrets"), QStringLiteral("org.kde.kwalletd6"),
                QStringLiteral("org.kde.kwalletd5"), QStringLiteral("org.kde.kwalletd"),
                QStringLiteral("org.gnome.keyring")};
    }

    static QDBusPendingCall askBus(const QDBusConnection &bus, const QString &method, const QVariantList &arguments,
                                   std::chrono::milliseconds timeout)
    {
        QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
                                                           QStringLiteral("/org/freedesktop/DBus"),
                                                           QStringLiteral("org.freedesktop.DBus"), method);
        call.setArguments(arguments);
        return bus.asyncCall(call, int(timeout.count()));
    }

    static QCoro::Task<QDBusMessage> answer(QDBusPendingCall call)
    {
        QDBusPendingCallWatcher watcher(call);
        if (!watcher.isFinished())
            co_await qCoro(&watcher, &QDBusPendingCallWatcher::finished);
        co_return watcher.reply();
    }

    static QStringList ours(const QDBusMessage &listed)
    {
        QStringList found;
        if (listed.type() == QDBusMessage::ReplyMessage && !listed.arguments().isEmpty()) {
            const QStringList all = listed.arguments().constFirst().toStringList();
            for (const QString &name : names()) {
                if (all.contains(name))
                    found.append(name);
            }
        }
        return found;
    }

    void follow(const QDBusConnection &bus)
    {
        if (m_watcher)
            return;
        m_watcher = new QDBusServiceWatcher(this);
        m_watcher->setConnection(bus);
        m_watcher->setWatchedServices(names());
        // A keyring that comes up late is used from then on; one that goes is learned anew.
        connect(m_watcher, &QDBusServiceWatcher::serviceRegistered, this, [this] {
            m_state = State::present;
            Q_EMIT learned();
        });
        connect(m_watcher, &QDBusServiceWatcher::serviceUnregistered, this, [this] {
            if (m_state == State::present)
                m_state = State::unknown;
        });
    }

    QCoro::Task<> learn()
    {
        QPointer<KeyringPresence> self(this);
        m_state = State::learning;
        const QDBusConnection bus = QDBusConnection::sessionBus();
        bool found = false;
        if (bus.isConnected()) {
            follow(bus);
            const QDBusPendingCall running = askBus(bus, QStringLiteral("ListNames"), {}, m_startPatience);
            const QDBusMessage runningNames = co_await answer(running);
            if (!self)
                co_return;
            found = !ours(runningNames).isEmpty();
            if (!found) {
                // A keyring the bus starts on demand is started now, each with the same short wait.
                const QDBusPendingCall activatable =
                    askBus(bus, QStringLiteral("ListActivatableNames"), {}, m_startPatience);
                const QDBusMessage activatableNames = co_await answer(activatable);
                if (!self)
                    co_return;
                const QStringList startable = ours(activatableNames);
                QList<QDBusPendingCall> starts;
                for (const QString &name : startable)
                    starts.append(askBus(bus, QStringLiteral("StartServiceByName"), {name, 0u}, m_startPatience));
                for (const QDBusPendingCall &start : starts) {
                    const QDBusMessage started = co_await answer(start);
                    if (!self)
                        co_return;
                    found = found || started.type() == QDBusMessage::ReplyMessage;
                }
            }
        }
        // A keyring that registered meanwhile has already been told.
        if (m_state != State::learning)
            co_return;
        m_state = found ? State::present : State::absent;
        Q_EMIT learned();
    }

    std::chrono::milliseconds m_startPatience;
    State m_state = State::unknown;
    QDBusServiceWatcher *m_watcher = nullptr;
};

namespace {

// How one job ended, kept by the request that waits for it. It is dropped
// with the request, which disconnects it from a job that outlives the wait.
class JobEnd : public QObject {
    Q_OBJECT
public:
    bool finished = false;
    QKeychain::Error error = QKeychain::NoError;
    QByteArray data;

    void watch(QKeychain::Job *job)
    {
        connect(job, &QKeychain::Job::finished, this, [this](QKeychain::Job *ended) {
            finished = true;
            error = ended->error();
            if (auto *read = qobject_cast<QKeychain::ReadPasswordJob *>(ended))
                data = read->binaryData();
            Q_EMIT done();
        });
    }

    // What the job came to; a missing item counts as done when `missingIsDone`.
    KeychainStatus status(bool missingIsDone) const
    {
        if (!finished)
            return KeychainStatus::timedOut;
        if (error == QKeychain::NoError || (missingIsDone && error == QKeychain::EntryNotFound))
            return KeychainStatus::done;
        return KeychainStatus::unavailable;
    }

Q_SIGNALS:
    void done();
};

template <typename JobType>
JobType *makeJob(const QString &service, const QString &account)
{
    auto *job = new JobType(service);
    job->setAutoDelete(true);
    // Never a plain-text file in place of the keyring.
    job->setInsecureFallback(false);
    job->setKey(account);
    return job;
}

QCoro::Task<> waitFor(JobEnd &end, std::chrono::milliseconds patience)
{
    if (!end.finished)
        co_await qCoro(&end, &JobEnd::done, patience);
}

} // namespace

QString KeychainSecretStore::defaultService()
{
    return QStringLiteral("com.ostenwhyte.corvane");
}

KeychainSecretStore::KeychainSecretStore(QString service, std::chrono::milliseconds patience)
    : m_service(std::move(service))
    , m_patience(patience)
{
}

KeychainSecretStore::~KeychainSecretStore()
{
    delete m_presence.data();
}

KeyringPresence &KeychainSecretStore::presence()
{
    // Made at the first request, on the thread that makes them all.
    if (!m_presence)
        m_presence = new KeyringPresence(startPatience, QCoreApplication::instance());
    return *m_presence;
}

QCoro::Task<SecretRead> KeychainSecretStore::read(QString account)
{
    const std::chrono::milliseconds patience = m_patience;
    SecretRead found;
    found.status = co_await presence().ask(patience);
    if (!found.done())
        co_return found;
    auto *job = makeJob<QKeychain::ReadPasswordJob>(m_service, account);
    JobEnd end;
    end.watch(job);
    job->start();
    co_await waitFor(end, patience);

    found.status = end.status(true);
    if (found.done())
        found.value = QString::fromUtf8(end.data);
    co_return found;
}

QCoro::Task<KeychainStatus> KeychainSecretStore::write(QString value, QString account)
{
    const std::chrono::milliseconds patience = m_patience;
    const KeychainStatus keyring = co_await presence().ask(patience);
    if (keyring != KeychainStatus::done)
        co_return keyring;
    // Both jobs are queued now, back to back, so no later request comes between
    // them; the last one ends only after the first.
    JobEnd removed;
    auto *deletion = makeJob<QKeychain::DeletePasswordJob>(m_service, account);
    removed.watch(deletion);
    deletion->start();
    if (value.isEmpty()) {
        co_await waitFor(removed, patience);
        // A missing item is fine to delete.
        co_return removed.status(true);
    }
    JobEnd added;
    auto *addition = makeJob<QKeychain::WritePasswordJob>(m_service, account);
    addition->setTextData(value);
    added.watch(addition);
    addition->start();
    co_await waitFor(added, patience);
    co_return added.status(false);
}

} // namespace corvane

#include "KeychainSecretStore.moc"
