#pragma once

#include "widget/ForecastProvider.h"

#include <QFileSystemWatcher>
#include <QObject>
#include <QTimer>

#include <functional>

namespace corvane {

// Keeps the widget's one entry current: it reads the file at start, again reloadInterval seconds
// after every read, and at once whenever the file's folder changes, which is how an atomic
// replacement of the file shows (the new file arrives by a rename in the folder).
class WidgetTimeline : public QObject {
    Q_OBJECT
public:
    // Arranges for reload() to run at `when`; the default waits on a timer against the clock.
    using Scheduler = std::function<void(const QDateTime &when)>;

    explicit WidgetTimeline(ForecastProvider provider, QObject *parent = nullptr);

    void setScheduler(Scheduler scheduler);

    // Reads now and starts following the file.
    void start();

    const ForecastEntry &entry() const { return m_entry; }
    const QDateTime &nextReload() const { return m_nextReload; }
    // The timer of the default scheduler.
    const QTimer &reloadTimer() const { return m_reloadTimer; }
    // The folders and files followed for changes.
    QStringList watchedPaths() const;

public slots:
    void reload();

signals:
    void entryChanged();

private:
    void watch();

    ForecastProvider m_provider;
    ForecastEntry m_entry;
    QDateTime m_nextReload;
    Scheduler m_scheduler;
    QTimer m_reloadTimer;
    QTimer m_changeTimer;
    QFileSystemWatcher m_watcher;
};

} // namespace corvane
