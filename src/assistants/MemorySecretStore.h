#pragma once

#include "SecretStore.h"

#include <QHash>
#include <QMutex>

namespace corvane {

// Secrets kept only in memory, for tests and the self-test.
class MemorySecretStore : public SecretStore {
public:
    QString read(const QString &account) override;
    void write(const QString &value, const QString &account) override;

    bool contains(const QString &account) const;

private:
    mutable QMutex m_mutex;
    QHash<QString, QString> m_items;
};

} // namespace corvane
