#include "widget/WidgetTimeline.h"

#include "model/Clock.h"

#include <QDir>
#include <QFileInfo>

namespace corvane {

namespace {
// `folder`, or its nearest parent that exists; empty when none does.
QString nearestFolder(QString folder)
{
    while (!QFileInfo(folder).isDir()) {
        const QString parent = QFileInfo(folder).absolutePath();
        if (parent == folder)
            return QString();
        folder = parent;
    }
    return folder;
}
} // namespace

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
    // Followed before the read: a file or folder the app makes while the widget reads is then a
    // change, not missed until the app's next save.
    watch();
    Timeline timeline = m_provider.timeline();
    m_entry = timeline.entries.constFirst();
    m_nextReload = timeline.reloadAfter;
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
    // followed, and each folder below it once it appears. One that appears while the watch is set
    // makes no change the watch can see, so the nearest is sought again until it holds still.
    const QFileInfo file(*m_provider.file());
    QString folder;
    for (QString nearest = nearestFolder(file.absolutePath()); !nearest.isEmpty() && nearest != folder;
         nearest = nearestFolder(file.absolutePath())) {
        folder = nearest;
        const QStringList directories = m_watcher.directories();
        for (const QString &path : directories) {
            if (path != folder)
                m_watcher.removePath(path);
        }
        if (!directories.contains(folder))
            m_watcher.addPath(folder);
    }
    // The file itself for writes in place; after a replacement the path names a new file, so it
    // is followed afresh.
    if (!m_watcher.files().isEmpty())
        m_watcher.removePaths(m_watcher.files());
    if (file.absolutePath() == folder && file.exists())
        m_watcher.addPath(file.absoluteFilePath());
}

} // namespace corvane
