#include "KeychainSecretStore.h"

#include <QCoroSignal>
#include <QObject>
#include <qt6keychain/keychain.h>

namespace corvane {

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

QCoro::Task<SecretRead> KeychainSecretStore::read(QString account)
{
    const std::chrono::milliseconds patience = m_patience;
    auto *job = makeJob<QKeychain::ReadPasswordJob>(m_service, account);
    JobEnd end;
    end.watch(job);
    job->start();
    co_await waitFor(end, patience);

    SecretRead found;
    found.status = end.status(true);
    if (found.done())
        found.value = QString::fromUtf8(end.data);
    co_return found;
}

QCoro::Task<KeychainStatus> KeychainSecretStore::write(QString value, QString account)
{
    const std::chrono::milliseconds patience = m_patience;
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
