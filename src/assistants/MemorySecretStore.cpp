/*
 * Keeps secrets in memory, keyed by account, and ends every request at once with the status that
 * was set.
 */
#include "MemorySecretStore.h"

namespace corvane {

QCoro::Task<SecretRead> MemorySecretStore::read(QString account)
{
    SecretRead found;
    found.status = m_status;
    if (m_status == KeychainStatus::done)
        found.value = m_items.value(account);
    co_return found;
}

QCoro::Task<KeychainStatus> MemorySecretStore::write(QString value, QString account)
{
    if (m_status != KeychainStatus::done)
        co_return m_status;
    // Removing first and inserting only non-empty values makes writing an empty value delete the
    // item, so a later read returns an empty string.
    m_items.remove(account);
    if (!value.isEmpty())
        m_items.insert(account, value);
    co_return KeychainStatus::done;
}

} // namespace corvane
