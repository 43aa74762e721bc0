#pragma once

// Writes to a secret store one at a time per account, so that the value
// assigned last is the one that stays: while a write is under way, further
// values for that account wait, and only the newest of them is written next.
// Nothing relies on the store keeping the order of requests itself.

#include "assistants/SecretStore.h"

#include <QHash>
#include <QObject>
#include <QPointer>

namespace corvane {

class SecretWriter : public QObject {
    Q_OBJECT
public:
    // `store` must outlive this object.
    explicit SecretWriter(SecretStore &store, QObject *parent = nullptr);

    // Queues `value` for `account` ("" deletes) and returns at once.
    void write(const QString &account, const QString &value);
    // Whether a write of the account is under way or waiting.
    bool isBusy(const QString &account) const { return m_busy.contains(account); }
    // Whether a write of any account is under way or waiting.
    bool writing() const { return !m_busy.isEmpty(); }

Q_SIGNALS:
    // One write ended; `status` says whether the keyring took it. `removal`:
    // the write was of "" (deleting the item).
    void written(const QString &account, corvane::KeychainStatus status, bool removal);
    // The account's last queued value has been written (or refused).
    void settled(const QString &account);

private:
    static QCoro::Task<> drain(QPointer<SecretWriter> self, QString account);

    SecretStore &m_store;
    QHash<QString, QString> m_waiting;
    // The accounts being written, each with whether the value under way is "" (a removal).
    QHash<QString, bool> m_busy;
};

} // namespace corvane
