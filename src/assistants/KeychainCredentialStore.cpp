#include "KeychainCredentialStore.h"

#include "Keychain.h"

namespace corvane {

QCoro::Task<StoredAccount> KeychainCredentialStore::load()
{
    const SecretRead stored = co_await keychainRead(accountName());
    StoredAccount loaded;
    loaded.status = stored.status;
    // An unreadable record stays in place; the next save replaces it.
    if (stored.done() && !stored.value.isEmpty())
        loaded.account = ChatGPTAccount::fromJson(stored.value.toUtf8());
    co_return loaded;
}

QCoro::Task<KeychainStatus> KeychainCredentialStore::save(std::optional<ChatGPTAccount> account)
{
    return keychainWrite(account ? QString::fromUtf8(account->toJson()) : QString(), accountName());
}

} // namespace corvane
