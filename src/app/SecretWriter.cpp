#include "SecretWriter.h"

#include "model/Coroutines.h"

namespace corvane {

SecretWriter::SecretWriter(SecretStore &store, QObject *parent)
    : QObject(parent)
    , m_store(store)
{
}

void SecretWriter::write(const QString &account, const QString &value)
{
    m_waiting.insert(account, value);
    if (m_busy.contains(account))
        return;
    m_busy.insert(account);
    startDetached(drain(QPointer<SecretWriter>(this), account));
}

QCoro::Task<> SecretWriter::drain(QPointer<SecretWriter> self, QString account)
{
    while (self && self->m_waiting.contains(account)) {
        const QString value = self->m_waiting.take(account);
        const KeychainStatus status = co_await self->m_store.write(value, account);
        if (!self)
            co_return;
        Q_EMIT self->written(account, status, value.isEmpty());
    }
    if (!self)
        co_return;
    self->m_busy.remove(account);
    Q_EMIT self->settled(account);
}

} // namespace corvane
