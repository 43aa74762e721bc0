#pragma once

#include "ChatGPTAccount.h"
#include "SecretStore.h"

#include <QCoroTask>
#include <optional>

namespace corvane {

// What a load of the stored account found. The account is meaningful only
// when the store answered (`done`): nothing usable stored gives none.
struct StoredAccount {
    KeychainStatus status = KeychainStatus::done;
    std::optional<ChatGPTAccount> account;
};

// Where the ChatGPT sign-in keeps its account between launches. Requests
// suspend their caller rather than block it, and land in the order made.
class CredentialStore {
public:
    virtual ~CredentialStore() = default;

    // Never throws; an unreadable record loads as none.
    virtual QCoro::Task<StoredAccount> load() = 0;
    // Stores `account` in place of whatever was stored; none erases.
    virtual QCoro::Task<KeychainStatus> save(std::optional<ChatGPTAccount> account) = 0;
};

} // namespace corvane
