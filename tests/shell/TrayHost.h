#pragma once

// A tray of the desktop for tests: the StatusNotifierWatcher service on the
// session bus, which tells Qt that a tray shows icons, hears which icons
// register, and clicks their menu items through the D-Bus menu protocol as a
// panel does. It answers from a thread of its own, so a program that asks
// about the tray from the test's own thread never waits on itself.

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QHash>
#include <QMutex>
#include <QObject>
#include <QStringList>
#include <QTest>
#include <QThread>

#include <memory>

namespace corvane::testing {

class TrayWatcher : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ isStatusNotifierHostRegistered)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ registeredItems)
public:
    bool isStatusNotifierHostRegistered() const { return true; }
    int protocolVersion() const { return 0; }
    QStringList registeredItems() const
    {
        QStringList names;
        for (const auto &item : items())
            names.append(item.first);
        return names;
    }
    // The registered icons: their bus names with the processes that own them.
    QList<QPair<QString, qint64>> items() const
    {
        const QMutexLocker lock(&m_mutex);
        return m_items;
    }

public Q_SLOTS:
    void RegisterStatusNotifierItem(const QString &service, const QDBusMessage &message)
    {
        // An item names its bus name, or only its object path on the caller's connection.
        const QString name = service.startsWith(u'/') ? message.service() : service;
        const qint64 pid = QDBusConnection(QStringLiteral("tray-host")).interface()->servicePid(name).value();
        const QMutexLocker lock(&m_mutex);
        m_items.append({name, pid});
    }
    void RegisterStatusNotifierHost(const QString &) {}

private:
    mutable QMutex m_mutex;
    QList<QPair<QString, qint64>> m_items;
};

class TrayHost {
public:
    static inline const QString watcherService = QStringLiteral("org.kde.StatusNotifierWatcher");

    TrayHost() : m_connection(QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("tray-host")))
    {
        m_thread.start();
        m_watcher.moveToThread(&m_thread);
        m_ready = m_connection.isConnected()
            && m_connection.registerObject(QStringLiteral("/StatusNotifierWatcher"), &m_watcher,
                                           QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties)
            && m_connection.registerService(watcherService);
    }

    ~TrayHost()
    {
        m_connection.unregisterService(watcherService);
        m_connection.unregisterObject(QStringLiteral("/StatusNotifierWatcher"));
        m_thread.quit();
        m_thread.wait();
        QDBusConnection::disconnectFromBus(QStringLiteral("tray-host"));
    }

    bool isReady() const { return m_ready; }
    QList<QPair<QString, qint64>> items() const { return m_watcher.items(); }

    // The bus name of the icon the process `pid` registered last, leaving out the first `since`
    // icons registered; "" when there is none.
    QString itemOf(qint64 pid, qsizetype since = 0) const
    {
        const auto registered = items();
        for (qsizetype i = registered.size() - 1; i >= since; --i) {
            if (registered.at(i).second == pid)
                return registered.at(i).first;
        }
        return {};
    }

    // The labels of the item's menu entries with their ids; empty when the menu did not answer.
    QHash<QString, int> menu(const QString &item) const
    {
        QDBusMessage call = QDBusMessage::createMethodCall(item, QStringLiteral("/MenuBar"),
                                                           QStringLiteral("com.canonical.dbusmenu"),
                                                           QStringLiteral("GetLayout"));
        call << 0 << -1 << QStringList();
        const QDBusMessage reply = await(m_connection.asyncCall(call));
        QHash<QString, int> entries;
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() < 2)
            return entries;
        collect(qvariant_cast<QDBusArgument>(reply.arguments().at(1)), entries);
        return entries;
    }

    // Clicks the menu entry as a panel does, without waiting for the program to act on it.
    void click(const QString &item, int id) const
    {
        QDBusMessage call = QDBusMessage::createMethodCall(item, QStringLiteral("/MenuBar"),
                                                           QStringLiteral("com.canonical.dbusmenu"),
                                                           QStringLiteral("Event"));
        call << id << QStringLiteral("clicked") << QVariant::fromValue(QDBusVariant(0)) << 0u;
        m_connection.send(call);
    }

private:
    // Waits while the caller's own loop keeps running, so a program in this process can answer.
    static QDBusMessage await(const QDBusPendingCall &pending)
    {
        const QDeadlineTimer deadline(10000);
        while (!pending.isFinished() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return pending.isFinished() ? pending.reply() : QDBusMessage();
    }

    static void collect(const QDBusArgument &layout, QHash<QString, int> &entries)
    {
        int id = 0;
        QVariantMap properties;
        layout.beginStructure();
        layout >> id >> properties;
        entries.insert(properties.value(QStringLiteral("label")).toString(), id);
        layout.beginArray();
        while (!layout.atEnd()) {
            QDBusVariant child;
            layout >> child;
            collect(qvariant_cast<QDBusArgument>(child.variant()), entries);
        }
        layout.endArray();
        layout.endStructure();
    }

    QDBusConnection m_connection;
    QThread m_thread;
    TrayWatcher m_watcher;
    bool m_ready = false;
};

// The tests of the tray: each runs on the virtual display, where the stand-in panel holds the
// tray's name from the first test on.
class TrayTestCase : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        m_tray = std::make_unique<TrayHost>();
        QVERIFY2(m_tray->isReady(), "the stand-in panel could not take the tray's name on the session bus");
    }

protected:
    std::unique_ptr<TrayHost> m_tray;
};

} // namespace corvane::testing
