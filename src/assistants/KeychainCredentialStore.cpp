#include "KeychainCredentialStore.h"

#include "Keychain.h"

namespace corvane {

std::optional<ChatGPTAccount> KeychainCredentialStore::load()
{
    const QString stored = keychainRead(accountName());
    if (stored.isEmpty())
        return std::nullopt;
    // An unreadable record stays in place; the next save replaces it.
    return ChatGPTAccount::fromJson(stored.toUtf8());
}

void KeychainCredentialStore::save(const std::optional<ChatGPTAccount> &account)
{
    keychainWrite(account ? QString::fromUtf8(account->toJson()) : QString(), accountName());
}

} // namespace corvane
