#include "KeychainSecretStore.h"

#include <QObject>
#include <QSemaphore>
#include <QThread>
#include <memory>
#include <qt6keychain/keychain.h>

namespace corvane {

namespace {

// What a call waits for; shared with the jobs, which may finish after the caller gave up.
struct Outcome {
    QSemaphore done;
    QByteArray data;
};

// QtKeychain queues its jobs through one process-wide executor that belongs to
// the thread of the first job, so every job of the process runs on this one
// thread. It lives as long as the process: the executor could not move to another.
QObject *keychainThread()
{
    static QObject *context = [] {
        auto *thread = new QThread;
        thread->setObjectName(QStringLiteral("corvane.keychain"));
        auto *object = new QObject;
        object->moveToThread(thread);
        thread->start();
        return object;
    }();
    return context;
}

template<typename JobType>
JobType *makeJob(const QString &service, const QString &account)
{
    auto *job = new JobType(service);
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    job->setKey(account);
    return job;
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

QString KeychainSecretStore::read(const QString &account)
{
    auto outcome = std::make_shared<Outcome>();
    QMetaObject::invokeMethod(keychainThread(), [service = m_service, account, outcome] {
        auto *job = makeJob<QKeychain::ReadPasswordJob>(service, account);
        QObject::connect(job, &QKeychain::Job::finished, [outcome, job] {
            if (job->error() == QKeychain::NoError)
                outcome->data = job->binaryData();
            outcome->done.release();
        });
        job->start();
    });
    if (!outcome->done.tryAcquire(1, int(m_patience.count())))
        return {};
    return QString::fromUtf8(outcome->data);
}

void KeychainSecretStore::write(const QString &value, const QString &account)
{
    auto outcome = std::make_shared<Outcome>();
    QMetaObject::invokeMethod(keychainThread(), [service = m_service, value, account, outcome] {
        auto *removal = makeJob<QKeychain::DeletePasswordJob>(service, account);
        // The result of either step is not looked at: a missing item is fine to delete,
        // and a failed add simply leaves no item.
        QObject::connect(removal, &QKeychain::Job::finished, [service, value, account, outcome] {
            if (value.isEmpty()) {
                outcome->done.release();
                return;
            }
            auto *addition = makeJob<QKeychain::WritePasswordJob>(service, account);
            addition->setTextData(value);
            QObject::connect(addition, &QKeychain::Job::finished, [outcome] { outcome->done.release(); });
            addition->start();
        });
        removal->start();
    });
    outcome->done.tryAcquire(1, int(m_patience.count()));
}

} // namespace corvane
