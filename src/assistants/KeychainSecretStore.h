#pragma once

#include "SecretStore.h"

#include <QPointer>

#include <chrono>

namespace corvane {

class KeyringPresence;

// Secrets as generic passwords of the freedesktop Secret Service (GNOME Keyring,
// KWallet) through QtKeychain, under one service name. The plain-text fallback
// of QtKeychain stays off: without a Secret Service nothing is stored at all.
//
// Each request runs as QtKeychain jobs on the caller's thread and suspends the
// caller until they end, or until `patience` has passed (then it is timedOut;
// the jobs still run). QtKeychain runs the jobs of a process one at a time in
// the order they were started, and a write starts its deletion and its
// addition together, so requests land in the order they were made. Every
// request of the process comes from the GUI thread, where QtKeychain's queue
// then lives.
//
// Before its first request the store learns whether a keyring is on the session
// bus at all. A keyring the bus starts on demand gets `startPatience` to come
// up; without one, every request is unavailable at once instead of waiting for
// the bus to give up on starting it. A keyring that turns up later is used from
// then on. A request whose patience runs out while this is still being learned
// is timedOut and starts no job.
class KeychainSecretStore : public SecretStore {
public:
    // Long enough for the user to unlock a locked keyring when it asks.
    static constexpr std::chrono::seconds defaultPatience{60};
    // Long enough for a keyring to start at login, far shorter than the bus's own wait.
    static constexpr std::chrono::seconds startPatience{5};

    static QString defaultService();

    explicit KeychainSecretStore(QString service = defaultService(),
                                 std::chrono::milliseconds patience = defaultPatience);
    ~KeychainSecretStore() override;

    const QString &service() const { return m_service; }

    QCoro::Task<SecretRead> read(QString account) override;
    QCoro::Task<KeychainStatus> write(QString value, QString account) override;

private:
    KeyringPresence &presence();

    QString m_service;
    std::chrono::milliseconds m_patience;
    // Owned by the application as well, so that it goes while the bus still can.
    QPointer<KeyringPresence> m_presence;
};

} // namespace corvane
