#pragma once

#include "CredentialStore.h"

namespace corvane {

// The account as JSON text in the keychain item "chatgpt-account". It keeps no
// state of its own; a missing, empty or unreadable item means no account.
class KeychainCredentialStore : public CredentialStore {
public:
    static QString accountName() { return QStringLiteral("chatgpt-account"); }

    QCoro::Task<StoredAccount> load() override;
    QCoro::Task<KeychainStatus> save(std::optional<ChatGPTAccount> account) override;
};

} // namespace corvane
