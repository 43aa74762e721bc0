#include "widget/WidgetTimeline.h"

#include "model/Clock.h"

#include <QDir>
#include <QFileInfo>

namespace corvane {

WidgetTimeline::WidgetTimeline(ForecastProvider provider, QObject *parent)
    : QObject(parent), m_provider(std::move(provider))
{
    m_reloadTimer.setSingleShot(true);
    connect(&m_reloadTimer, &QTimer::timeout, this, &WidgetTimeline::reload);
    m_scheduler = [this](const QDateTime &when) {
        m_reloadTimer.start(std::max<qint64>(0, Clock::now().msecsTo(when)));
    };
    // A replacement touches the folder several times (temporary file, rename); one read follows
    // them all.
    m_changeTimer.setSingleShot(true);
    m_changeTimer.setInterval(0);
    connect(&m_changeTimer, &QTimer::timeout, this, &WidgetTimeline::reload);
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, &m_changeTimer, qOverload<>(&QTimer::start));
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, &m_changeTimer, qOverload<>(&QTimer::start));
}

void WidgetTimeline::setScheduler(Scheduler scheduler)
{
    m_reloadTimer.stop();
    m_scheduler = std::move(scheduler);
}

void WidgetTimeline::start()
{
    reload();
}

void WidgetTimeline::reload()
{
    m_changeTimer.stop();
    Timeline timeline = m_provider.timeline();
    m_entry = timeline.entries.constFirst();
    m_nextReload = timeline.reloadAfter;
    watch();
    m_scheduler(m_nextReload);
    emit entryChanged();
}

QStringList WidgetTimeline::watchedPaths() const
{
    return m_watcher.directories() + m_watcher.files();
}

void WidgetTimeline::watch()
{
    if (!m_provider.file())
        return;
    // The folder may not exist before the app's first save: then its nearest existing parent is
    // followed, and the folder itself once it appears.
    const QFileInfo file(*m_provider.file());
    QString folder = file.absolutePath();
    while (!QFileInfo(folder).isDir()) {
        const QString parent = QFileInfo(folder).absolutePath();
        if (parent == folder)
            return;
        folder = parent;
    }
    const QStringList directories = m_watcher.directories();
    for (const QString &path : directories) {
        if (path != folder)
            m_watcher.removePath(path);
    }
    if (!directories.contains(folder))
        m_watcher.addPath(folder);
    // The file itself for writes in place; after a replacement the path names a new file, so it
    // is followed afresh.
    if (!m_watcher.files().isEmpty())
        m_watcher.removePaths(m_watcher.files());
    if (file.absolutePath() == folder && file.exists())
        m_watcher.addPath(file.absoluteFilePath());
}

} // namespace corvane
