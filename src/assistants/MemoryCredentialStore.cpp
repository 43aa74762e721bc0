/*
 * Serves load and save from one in-memory account; only while the set status is done is that
 * account read or replaced.
 */
#include "MemoryCredentialStore.h"

namespace corvane {

QCoro::Task<StoredAccount> MemoryCredentialStore::load()
{
    StoredAccount loaded;
    loaded.status = m_status;
    if (m_status == KeychainStatus::done)
        loaded.account = m_account;
    co_return loaded;
}

QCoro::Task<KeychainStatus> MemoryCredentialStore::save(std::optional<ChatGPTAccount> account)
{
    // While done, saving nullopt clears the stored account.
    if (m_status == KeychainStatus::done)
        m_account = std::move(account);
    co_return m_status;
}

} // namespace corvane
