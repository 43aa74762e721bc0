#include "MemorySecretStore.h"

namespace corvane {

QString MemorySecretStore::read(const QString &account)
{
    const QMutexLocker lock(&m_mutex);
    return m_items.value(account);
}

void MemorySecretStore::write(const QString &value, const QString &account)
{
    const QMutexLocker lock(&m_mutex);
    m_items.remove(account);
    if (!value.isEmpty())
        m_items.insert(account, value);
}

bool MemorySecretStore::contains(const QString &account) const
{
    const QMutexLocker lock(&m_mutex);
    return m_items.contains(account);
}

} // namespace corvane
