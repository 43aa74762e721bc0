#pragma once

#include "SecretStore.h"

#include <QHash>

namespace corvane {

// Secrets kept only in memory, for tests and the self-test. Every request ends
// at once, with the status set by `setStatus` (done unless told otherwise); a
// request that is not done reads and changes nothing.
class MemorySecretStore : public SecretStore {
public:
    QCoro::Task<SecretRead> read(QString account) override;
    QCoro::Task<KeychainStatus> write(QString value, QString account) override;

    void setStatus(KeychainStatus status) { m_status = status; }

    // The items as they are now, without a request.
    bool contains(const QString &account) const { return m_items.contains(account); }
    QString value(const QString &account) const { return m_items.value(account); }

private:
    KeychainStatus m_status = KeychainStatus::done;
    QHash<QString, QString> m_items;
};

} // namespace corvane
