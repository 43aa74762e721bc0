#pragma once

#include "ChatGPTAccount.h"

#include <optional>

namespace corvane {

// Where the ChatGPT sign-in keeps its account between launches.
class CredentialStore {
public:
    virtual ~CredentialStore() = default;

    // The stored account, or nothing when nothing usable is stored. Never fails.
    virtual std::optional<ChatGPTAccount> load() = 0;
    // Stores `account` in place of whatever was stored; nothing erases. Reports nothing.
    virtual void save(const std::optional<ChatGPTAccount> &account) = 0;
};

} // namespace corvane
