/*
 * Decides light or dark from three sources in this order: an override, the portal's colour-scheme,
 * then the palette's window lightness. The constructor reads the portal once with a short blocking
 * call and subscribes to its change signal, and an application-wide event filter catches palette
 * changes. Every change path goes through refresh, which recomputes the result and emits
 * appearanceChanged only when it differs from m_current. instance() makes a single watcher
 * parented to the application that repaints all widgets on each change.
 */
#include "ui/theme/AppearanceWatcher.h"

#include <QApplication>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPalette>
#include <QPointer>
#include <QWidget>

namespace corvane {

namespace {
const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString settingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString appearanceGroup = QStringLiteral("org.freedesktop.appearance");
const QString colorSchemeKey = QStringLiteral("color-scheme");
// The portal answers at once when it runs; a missing or starting one must not hold up the first paint.
constexpr int portalTimeoutMs = 500;

Appearance paletteAppearance()
{
    if (!qGuiApp)
        return Appearance::light;
    // Lightness runs 0 to 255; a window colour with lightness 40, for example, reads as dark.
    return QGuiApplication::palette().color(QPalette::Window).lightness() < 128 ? Appearance::dark : Appearance::light;
}

// Portal implementations wrap the value once or twice in a variant.
QVariant unwrap(QVariant value)
{
    // The exact type check stops the loop at a plain value. For example, a variant inside a
    // variant around 1 gives 1 after two passes, and there are at most three passes.
    for (int i = 0; i < 3 && value.canConvert<QDBusVariant>() && value.userType() == qMetaTypeId<QDBusVariant>(); ++i)
        value = value.value<QDBusVariant>().variant();
    return value;
}
} // namespace

AppearanceWatcher::AppearanceWatcher(const QDBusConnection &bus, QObject *parent) : QObject(parent)
{
    if (bus.isConnected()) {
        QDBusMessage read = QDBusMessage::createMethodCall(portalService, portalPath, settingsInterface, QStringLiteral("Read"));
        read << appearanceGroup << colorSchemeKey;
        // On an error, a timeout or an empty reply, m_portal stays unset and the palette decides.
        const QDBusMessage reply = QDBusConnection(bus).call(read, QDBus::Block, portalTimeoutMs);
        if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
            m_portal = fromColorScheme(reply.arguments().constFirst());
        // The SLOT signature must match settingChanged exactly. The subscription is made whether
        // or not Read answered.
        QDBusConnection(bus).connect(portalService, portalPath, settingsInterface, QStringLiteral("SettingChanged"), this,
                                     SLOT(settingChanged(QString, QString, QDBusVariant)));
    }
    // Watching the application object is how ApplicationPaletteChange reaches eventFilter.
    if (qApp)
        qApp->installEventFilter(this);
    // Construction sets the starting value without emitting; no override exists yet.
    m_current = m_portal.value_or(paletteAppearance());
}

// The session bus when the desktop has one. Without an address libdbus would try to launch a bus
// of its own, which only leaves a stray daemon behind (headless runs, tests).
static QDBusConnection desktopBus()
{
    const QString runtimeDir = qEnvironmentVariable("XDG_RUNTIME_DIR");
    // A bus counts as present when an address is set or the runtime directory holds a "bus"
    // socket.
    const bool hasBus = !qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")
        || (!runtimeDir.isEmpty() && QFileInfo::exists(runtimeDir + QStringLiteral("/bus")));
    // A connection by a name that was never opened is not connected, so the constructor skips the
    // portal.
    return hasBus ? QDBusConnection::sessionBus() : QDBusConnection(QStringLiteral("no desktop bus"));
}

AppearanceWatcher *AppearanceWatcher::instance()
{
    // QPointer turns null if the watcher is destroyed with the application, so a later application
    // gets a new one.
    static QPointer<AppearanceWatcher> watcher;
    if (!watcher && qApp) {
        watcher = new AppearanceWatcher(desktopBus(), qApp);
        connect(watcher, &AppearanceWatcher::appearanceChanged, qApp, [] {
            // A plain QGuiApplication has no widgets to update.
            if (qobject_cast<QApplication *>(qApp)) {
                for (QWidget *widget : QApplication::allWidgets())
                    widget->update();
            }
        });
    }
    return watcher;
}

void AppearanceWatcher::setOverride(std::optional<Appearance> appearance)
{
    m_override = appearance;
    refresh();
}

std::optional<Appearance> AppearanceWatcher::fromColorScheme(const QVariant &value)
{
    bool ok = false;
    const uint scheme = unwrap(value).toUInt(&ok);
    // A value that is not a number, such as a string, gives no preference.
    if (!ok)
        return std::nullopt;
    if (scheme == 1)
        return Appearance::dark;
    if (scheme == 2)
        return Appearance::light;
    return std::nullopt;
}

bool AppearanceWatcher::eventFilter(QObject *watched, QEvent *event)
{
    // Only palette changes on the application object count; every event is passed on.
    if (watched == qApp && event->type() == QEvent::ApplicationPaletteChange)
        refresh();
    return QObject::eventFilter(watched, event);
}

void AppearanceWatcher::settingChanged(const QString &group, const QString &key, const QDBusVariant &value)
{
    // The portal signals every setting change; anything but the colour-scheme is ignored.
    if (group != appearanceGroup || key != colorSchemeKey)
        return;
    // A value of 0 clears the portal's preference, which hands the decision back to the palette.
    m_portal = fromColorScheme(value.variant());
    refresh();
}

void AppearanceWatcher::refresh()
{
    const Appearance next = m_override.value_or(m_portal.value_or(paletteAppearance()));
    // Nothing is emitted when the result is unchanged, so repeated palette events cause no
    // repaint.
    if (next == m_current)
        return;
    m_current = next;
    emit appearanceChanged(next);
}

} // namespace corvane
