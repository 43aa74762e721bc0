/*
 * Tells whether a tray is up, and says when one comes up, by two routes: a status notifier watcher
 * registered on the session bus, or an owner of any X screen's tray selection. The constructor
 * watches the bus for the watcher's registration. Under X, it also adds structure notifications to
 * each root window and installs itself as a native event filter, whose MANAGER message check
 * queues cameUp. isUp asks both routes directly, with no state from the constructor.
 */
#include "DesktopTray.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusServiceWatcher>
#include <QGuiApplication>
#include <QMetaObject>

#include <cstdlib>
#include <xcb/xcb.h>

namespace corvane {

namespace {

const QString watcherService = QStringLiteral("org.kde.StatusNotifierWatcher");

xcb_connection_t *xConnection()
{
    // With no Qt GUI application, or outside X11, there is no connection, and every X check
    // answers no.
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t atom(xcb_connection_t *connection, const QByteArray &name)
{
    // A blocking round trip; the reply is allocated by xcb and freed here, and a failed request
    // yields XCB_ATOM_NONE.
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, false, uint16_t(name.size()), name.constData()), nullptr);
    const xcb_atom_t value = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return value;
}

// The tray selection of each screen of the display.
QList<xcb_atom_t> traySelections(xcb_connection_t *connection)
{
    QList<xcb_atom_t> selections;
    xcb_screen_iterator_t screen = xcb_setup_roots_iterator(xcb_get_setup(connection));
    // Screens are numbered from 0 in setup order, giving one selection name per root:
    // _NET_SYSTEM_TRAY_S0, _NET_SYSTEM_TRAY_S1 and so on.
    for (int number = 0; screen.rem; xcb_screen_next(&screen), ++number)
        selections.append(atom(connection, "_NET_SYSTEM_TRAY_S" + QByteArray::number(number)));
    return selections;
}

bool watcherOnBus()
{
    const QDBusConnection bus = QDBusConnection::sessionBus();
    return bus.isConnected() && bus.interface() && bus.interface()->isServiceRegistered(watcherService).value();
}

bool xTrayManaged()
{
    xcb_connection_t *connection = xConnection();
    if (!connection)
        return false;
    for (const xcb_atom_t selection : traySelections(connection)) {
        xcb_get_selection_owner_reply_t *reply =
            xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, selection), nullptr);
        // A failed request counts as unowned; one owned selection on any screen is enough.
        const bool owned = reply && reply->owner != XCB_WINDOW_NONE;
        std::free(reply);
        if (owned)
            return true;
    }
    return false;
}

} // namespace

DesktopTray::DesktopTray(QObject *parent) : QObject(parent)
{
    auto *watcher = new QDBusServiceWatcher(watcherService, QDBusConnection::sessionBus(),
                                            QDBusServiceWatcher::WatchForRegistration, this);
    connect(watcher, &QDBusServiceWatcher::serviceRegistered, this, &DesktopTray::cameUp);

    xcb_connection_t *connection = xConnection();
    // Without X only the bus is watched; m_manager stays 0, so the filter passes everything by.
    if (!connection)
        return;
    m_manager = atom(connection, "MANAGER");
    m_selections = traySelections(connection);
    // A new manager tells the root window's structure listeners; the mask Qt chose stays.
    xcb_screen_iterator_t screen = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (; screen.rem; xcb_screen_next(&screen)) {
        xcb_get_window_attributes_reply_t *attributes = xcb_get_window_attributes_reply(
            connection, xcb_get_window_attributes(connection, screen.data->root), nullptr);
        const uint32_t mask = (attributes ? attributes->your_event_mask : 0) | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        std::free(attributes);
        xcb_change_window_attributes(connection, screen.data->root, XCB_CW_EVENT_MASK, &mask);
    }
    // Sends the mask changes now rather than with the next request Qt happens to flush.
    xcb_flush(connection);
    QCoreApplication::instance()->installNativeEventFilter(this);
}

DesktopTray::~DesktopTray()
{
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool DesktopTray::isUp()
{
    return watcherOnBus() || xTrayManaged();
}

bool DesktopTray::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (eventType != "xcb_generic_event_t" || !m_manager)
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    // The high bit marks an event sent by another client, as a manager's announcement is, so it is
    // masked off before comparing.
    if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE)
        return false;
    const auto *client = static_cast<const xcb_client_message_event_t *>(message);
    // In a MANAGER message the second 32-bit field names the selection just taken, so only tray
    // selections count.
    if (client->type == m_manager && client->format == 32 && m_selections.contains(client->data.data32[1]))
        // Qt hears the message after this filter; the icon is made once it has.
        QMetaObject::invokeMethod(this, &DesktopTray::cameUp, Qt::QueuedConnection);
    // Never consumes the event, so Qt still handles it.
    return false;
}

} // namespace corvane
