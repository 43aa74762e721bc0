#pragma once

// The sync through a folder as the screens show and switch it. Only the default projects file
// syncs; for any other there is no sync, and nothing here does anything.

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <functional>

namespace corvane {

class CloudSync;

class SyncStatus : public QObject {
    Q_OBJECT

public:
    // Follows `sync` (none: there is no sync), which must outlive it; a failed switch is told
    // through `failed`.
    SyncStatus(CloudSync *sync, std::function<void(const QString &sentence)> failed, QObject *parent = nullptr);

    bool available() const { return m_sync != nullptr; }
    bool enabled() const;
    // The status line of the last or the running pass.
    QString text() const;
    // Writes the setting; a write that fails keeps the switch for this session and says why.
    void setEnabled(bool enabled);
    // One pass now; it never fails, its outcome lands in the status line.
    QCoro::Task<> syncNow();

Q_SIGNALS:
    // The switch or the status line changed.
    void changed();

private:
    CloudSync *m_sync;
    std::function<void(const QString &)> m_failed;
};

} // namespace corvane
