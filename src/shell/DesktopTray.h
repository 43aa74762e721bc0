#pragma once

// Whether the desktop shows tray icons, and when a tray comes up: a status notifier watcher
// taking its name on the session bus, or an X tray manager taking its selection. Asked without
// Qt, which settles once per process whether icons go to a tray over the bus: an icon made
// before the desktop's panel is up (autostart racing it at login) would stay out of that tray
// for the whole session.

#include <QAbstractNativeEventFilter>
#include <QList>
#include <QObject>

namespace corvane {

class DesktopTray : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT
public:
    explicit DesktopTray(QObject *parent = nullptr);
    ~DesktopTray() override;

    // Whether a tray is up now.
    static bool isUp();

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

signals:
    // A tray came up; told from the event loop.
    void cameUp();

private:
    // The X atoms a tray manager announces itself with: MANAGER, then each screen's tray selection.
    quint32 m_manager = 0;
    QList<quint32> m_selections;
};

} // namespace corvane
