/*
 * Wraps an optional CloudSync for the screens. With none, the getters return false or empty and
 * the actions do nothing; with one, its enabled and state signals are forwarded as changed.
 */
#include "SyncStatus.h"

#include "base/AppError.h"
#include "model/CloudSync.h"

namespace corvane {

namespace {
// An already finished task, so syncNow has something to return without a sync.
QCoro::Task<> nothingToSync()
{
    co_return;
}
} // namespace

SyncStatus::SyncStatus(CloudSync *sync, std::function<void(const QString &)> failed, QObject *parent)
    : QObject(parent), m_sync(sync), m_failed(std::move(failed))
{
    if (m_sync) {
        connect(m_sync, &CloudSync::enabledChanged, this, &SyncStatus::changed);
        connect(m_sync, &CloudSync::stateChanged, this, &SyncStatus::changed);
    }
}

bool SyncStatus::enabled() const
{
    return m_sync && m_sync->enabled();
}

QString SyncStatus::text() const
{
    return m_sync ? m_sync->state().text() : QString();
}

void SyncStatus::setEnabled(bool enabled)
{
    if (!m_sync || m_sync->enabled() == enabled)
        return;
    try {
        m_sync->setEnabled(enabled);
    } catch (const AppError &error) {
        m_failed(error.description());
    }
}

QCoro::Task<> SyncStatus::syncNow()
{
    return m_sync ? m_sync->sync() : nothingToSync();
}

} // namespace corvane
