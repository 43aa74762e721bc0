#pragma once

#include "SecretStore.h"

#include <chrono>

namespace corvane {

// Secrets as generic passwords of the freedesktop Secret Service (GNOME Keyring,
// KWallet) through QtKeychain, under one service name. The plain-text fallback
// of QtKeychain stays off: without a Secret Service nothing is stored at all.
//
// QtKeychain works asynchronously; callers here expect a plain call. Each call
// therefore runs its jobs on a private thread of the process and blocks until
// they finish (at most `patience`, after which a read gives the empty string).
// The caller's own event loop is not spun meanwhile, so nothing else of the
// caller runs in between.
class KeychainSecretStore : public SecretStore {
public:
    static QString defaultService();

    explicit KeychainSecretStore(QString service = defaultService(),
                                 std::chrono::milliseconds patience = std::chrono::seconds(60));

    const QString &service() const { return m_service; }

    QString read(const QString &account) override;
    void write(const QString &value, const QString &account) override;

private:
    QString m_service;
    std::chrono::milliseconds m_patience;
};

} // namespace corvane
