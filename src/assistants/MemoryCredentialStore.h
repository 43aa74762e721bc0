#pragma once

#include "CredentialStore.h"

namespace corvane {

// An account kept only in memory, for tests and the self-test; several sign-in
// objects may share one.
class MemoryCredentialStore : public CredentialStore {
public:
    std::optional<ChatGPTAccount> load() override { return m_account; }
    void save(const std::optional<ChatGPTAccount> &account) override { m_account = account; }

private:
    std::optional<ChatGPTAccount> m_account;
};

} // namespace corvane
