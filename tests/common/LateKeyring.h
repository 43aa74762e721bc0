#pragma once

// A keyring that answers only when told, as one still unlocking at login does: the API keys and the
// ChatGPT account it holds are read once answer() has been called. Writes land at once, unless
// answerWritesLate() makes the keys' writes wait for answer() too, as a keyring slow to take them.

#include "assistants/CredentialStore.h"
#include "assistants/MemoryCredentialStore.h"
#include "assistants/MemorySecretStore.h"
#include "assistants/SecretStore.h"

#include <QCoroSignal>
#include <QCoroTask>
#include <QTimer>

namespace corvane::testing {

class LateKeyring {
public:
    LateKeyring() { m_answer.setSingleShot(true); }
    LateKeyring(const LateKeyring &) = delete;
    LateKeyring &operator=(const LateKeyring &) = delete;

    // Lets the reads (and late writes) asked for so far through on the next turn of the event loop,
    // and later ones at once.
    void answer()
    {
        m_answered = true;
        m_answer.start(0);
    }
    void answerWritesLate() { m_lateWrites = true; }

    // What it holds.
    MemorySecretStore secrets;
    MemoryCredentialStore credentials;

    // The stores to give the model and the sign-in.
    SecretStore &secretStore() { return m_secretStore; }
    CredentialStore &credentialStore() { return m_credentialStore; }

private:
    QCoro::Task<> answered()
    {
        if (!m_answered)
            co_await qCoro(&m_answer, &QTimer::timeout);
    }

    class Secrets : public SecretStore {
    public:
        explicit Secrets(LateKeyring &keyring) : m_keyring(keyring) {}
        QCoro::Task<SecretRead> read(QString account) override
        {
            co_await m_keyring.answered();
            co_return co_await m_keyring.secrets.read(account);
        }
        QCoro::Task<KeychainStatus> write(QString value, QString account) override
        {
            if (m_keyring.m_lateWrites)
                co_await m_keyring.answered();
            co_return co_await m_keyring.secrets.write(std::move(value), std::move(account));
        }

    private:
        LateKeyring &m_keyring;
    };

    class Credentials : public CredentialStore {
    public:
        explicit Credentials(LateKeyring &keyring) : m_keyring(keyring) {}
        QCoro::Task<StoredAccount> load() override
        {
            co_await m_keyring.answered();
            co_return co_await m_keyring.credentials.load();
        }
        QCoro::Task<KeychainStatus> save(std::optional<ChatGPTAccount> account) override
        {
            return m_keyring.credentials.save(std::move(account));
        }

    private:
        LateKeyring &m_keyring;
    };

    QTimer m_answer;
    bool m_answered = false;
    bool m_lateWrites = false;
    Secrets m_secretStore{*this};
    Credentials m_credentialStore{*this};
};

} // namespace corvane::testing
