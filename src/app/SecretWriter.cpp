/*
 * Serializes keyring writes per account. write records the newest value in m_waiting and, unless a
 * drain already runs for that account, marks it in m_busy and starts one. drain takes and writes
 * values until none waits, emitting written after each, then clears m_busy and emits settled.
 */
#include "SecretWriter.h"

#include "base/Coroutines.h"

namespace corvane {

SecretWriter::SecretWriter(SecretStore &store, QObject *parent)
    : QObject(parent)
    , m_store(store)
{
}

void SecretWriter::write(const QString &account, const QString &value)
{
    // Overwrites any earlier waiting value: "x" then "y" queued while busy leaves only "y" to be
    // written.
    m_waiting.insert(account, value);
    if (m_busy.contains(account))
        return;
    m_busy.insert(account, value.isEmpty());
    // A write that failed on its way frees the account for the next one and is told as the
    // keyring's refusal.
    startDetached(drain(QPointer<SecretWriter>(this), account), *this, [this, account](const QString &) {
        if (!m_busy.contains(account))
            return;
        const bool removal = m_busy.take(account);
        m_waiting.remove(account);
        Q_EMIT written(account, KeychainStatus::unavailable, removal);
        Q_EMIT settled(account);
    });
}

QCoro::Task<> SecretWriter::drain(QPointer<SecretWriter> self, QString account)
{
    while (self && self->m_waiting.contains(account)) {
        // Taken before the await, so a value queued during the write makes the loop run again.
        const QString value = self->m_waiting.take(account);
        self->m_busy.insert(account, value.isEmpty());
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
