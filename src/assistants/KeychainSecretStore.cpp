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
    , m_thread(new QThread)
    , m_context(new QObject)
{
    m_thread->setObjectName(QStringLiteral("corvane.keychain"));
    m_context->moveToThread(m_thread);
    QObject::connect(m_thread, &QThread::finished, m_context, &QObject::deleteLater);
    m_thread->start();
}

KeychainSecretStore::~KeychainSecretStore()
{
    m_thread->quit();
    m_thread->wait();
    delete m_thread;
}

QString KeychainSecretStore::read(const QString &account)
{
    auto outcome = std::make_shared<Outcome>();
    QMetaObject::invokeMethod(m_context, [service = m_service, account, outcome] {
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
    QMetaObject::invokeMethod(m_context, [service = m_service, value, account, outcome] {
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
