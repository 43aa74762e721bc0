#pragma once

#include "SecretStore.h"

#include <chrono>

namespace corvane {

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
class KeychainSecretStore : public SecretStore {
public:
    // Long enough for the user to unlock a locked keyring when it asks.
    static constexpr std::chrono::seconds defaultPatience{60};

    static QString defaultService();

    explicit KeychainSecretStore(QString service = defaultService(),
                                 std::chrono::milliseconds patience = defaultPatience);

    const QString &service() const { return m_service; }

    QCoro::Task<SecretRead> read(QString account) override;
    QCoro::Task<KeychainStatus> write(QString value, QString account) override;

private:
    QString m_service;
    std::chrono::milliseconds m_patience;
};

} // namespace corvane
