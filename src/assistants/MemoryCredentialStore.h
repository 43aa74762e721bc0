#pragma once

#include "CredentialStore.h"

namespace corvane {

// An account kept only in memory, for tests and the self-test; several sign-in
// objects may share one. Requests end at once with the status set by
// `setStatus` (done unless told otherwise); one that is not done reads and
// changes nothing.
class MemoryCredentialStore : public CredentialStore {
public:
    QCoro::Task<StoredAccount> load() override;
    QCoro::Task<KeychainStatus> save(std::optional<ChatGPTAccount> account) override;

    void setStatus(KeychainStatus status) { m_status = status; }

    // The stored account as it is now, without a request, and a way to put one there.
    const std::optional<ChatGPTAccount> &account() const { return m_account; }
    void setAccount(std::optional<ChatGPTAccount> account) { m_account = std::move(account); }

private:
    KeychainStatus m_status = KeychainStatus::done;
    std::optional<ChatGPTAccount> m_account;
};

} // namespace corvane
