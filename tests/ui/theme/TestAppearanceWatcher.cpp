/*
 * Tests the appearance watcher against a private session bus started for the test case, where a
 * fake settings portal answers reads from its own thread and the test broadcasts change signals.
 * initTestCase starts dbus-daemon, reads its address and registers the portal on a connection
 * named "portal". Each test builds its watchers on a second connection named "watcher", so signals
 * pass through the daemon. announce stores the new scheme in the portal before sending the signal,
 * so a later read and the signal agree.
 */
#include "ui/theme/AppearanceWatcher.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

using namespace corvane;

namespace {
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString settingsInterface = QStringLiteral("org.freedesktop.portal.Settings");

// A desktop portal that knows one setting, answering from its own thread so that the watcher's
// blocking read gets its reply.
class FakePortal : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public:
    // The value Read hands out; per the data rows below, 1 means dark, 2 light and 0 no
    // preference.
    uint scheme = 1;

public slots:
    // Group and key are ignored, so every setting read gets the current scheme.
    QDBusVariant Read(const QString &group, const QString &key)
    {
        Q_UNUSED(group);
        Q_UNUSED(key);
        // Implementations answer with the value wrapped in a second variant.
        return QDBusVariant(QVariant::fromValue(QDBusVariant(scheme)));
    }
};

QColor windowOf(const QPalette &p) { return p.color(QPalette::Window); }
} // namespace

class TestAppearanceWatcher : public QObject {
    Q_OBJECT
private:
    QProcess m_daemon;
    QString m_address;
    QThread m_portalThread;
    FakePortal *m_portal = nullptr;

    // Connecting with an existing name returns the same connection, so all watchers in one test
    // share it.
    QDBusConnection watcherBus() { return QDBusConnection::connectToBus(m_address, QStringLiteral("watcher")); }

    void announce(uint scheme)
    {
        // The assignment runs on the portal thread and the call waits for it, so the field is
        // never written from two threads and a watcher built next reads the new value.
        QMetaObject::invokeMethod(m_portal, [this, scheme] { m_portal->scheme = scheme; }, Qt::BlockingQueuedConnection);
        QDBusMessage changed = QDBusMessage::createSignal(portalPath, settingsInterface, QStringLiteral("SettingChanged"));
        changed << QStringLiteral("org.freedesktop.appearance") << QStringLiteral("color-scheme")
                << QVariant::fromValue(QDBusVariant(scheme));
        // Sent from the portal connection so the daemon delivers it to the watcher connection as a
        // broadcast.
        QVERIFY(QDBusConnection(QStringLiteral("portal")).send(changed));
    }

private slots:
    void initTestCase()
    {
        // --print-address writes the bus address as the first output line; --nofork keeps the
        // daemon as this child process, so terminate stops it.
        m_daemon.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                                       QStringLiteral("--print-address")});
        QVERIFY2(m_daemon.waitForStarted(), "dbus-daemon is needed for this test (scripts/setup installs it)");
        // The daemon prints its address asynchronously, so the event loop is spun until a line is
        // ready.
        QTRY_VERIFY(m_daemon.canReadLine());
        m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();

        QDBusConnection portalBus = QDBusConnection::connectToBus(m_address, QStringLiteral("portal"));
        QVERIFY(portalBus.isConnected());
        m_portal = new FakePortal;
        // On its own thread the portal can answer while the main thread blocks in the watcher's
        // read; on the main thread that call could not be served.
        m_portal->moveToThread(&m_portalThread);
        m_portalThread.start();
        QVERIFY(portalBus.registerObject(portalPath, m_portal, QDBusConnection::ExportAllSlots));
        QVERIFY(portalBus.registerService(QStringLiteral("org.freedesktop.portal.Desktop")));
    }

    void cleanupTestCase()
    {
        // Connections are dropped before the portal thread stops and the portal is deleted.
        QDBusConnection::disconnectFromBus(QStringLiteral("portal"));
        QDBusConnection::disconnectFromBus(QStringLiteral("watcher"));
        m_portalThread.quit();
        m_portalThread.wait();
        delete m_portal;
        m_daemon.terminate();
        m_daemon.waitForFinished();
    }

    void followsThePortalsColourScheme()
    {
        announce(1);
        AppearanceWatcher watcher(watcherBus());
        QCOMPARE(watcher.appearance(), Appearance::dark);

        QSignalSpy changed(&watcher, &AppearanceWatcher::appearanceChanged);
        announce(2);
        // Delivery is asynchronous, so this waits until the spy has recorded one emission.
        QTRY_COMPARE(changed.size(), 1);
        QCOMPARE(watcher.appearance(), Appearance::light);
        QCOMPARE(changed.first().first().value<Appearance>(), Appearance::light);

        announce(1);
        QTRY_COMPARE(watcher.appearance(), Appearance::dark);
    }

    void overrideWinsOverThePortal()
    {
        announce(1);
        AppearanceWatcher watcher(watcherBus());
        watcher.setOverride(Appearance::light);
        QCOMPARE(watcher.appearance(), Appearance::light);
        // A second watcher on the same connection follows the portal; once it has
        // heard of the change, so has the first.
        announce(2);
        // Built after announce(2), this watcher reads light at construction.
        AppearanceWatcher witness(watcherBus());
        QCOMPARE(witness.appearance(), Appearance::light);
        announce(1);
        // Once the witness shows dark, the signal has reached the shared connection; flushing
        // posted events then lets the overridden watcher see it too, and the override still holds.
        QTRY_COMPARE(witness.appearance(), Appearance::dark);
        QCoreApplication::sendPostedEvents();
        QCOMPARE(watcher.appearance(), Appearance::light);
        watcher.setOverride(std::nullopt);
        // With the override cleared, the watcher falls back to the dark value it heard from the
        // portal.
        QCOMPARE(watcher.appearance(), Appearance::dark);
    }

    // With no preference from the portal, or no portal at all, the palette's window decides.
    void withoutAPreferenceThePaletteDecides()
    {
        const QPalette original = QGuiApplication::palette();
        announce(0);
        AppearanceWatcher withPortal(watcherBus());
        // A connection name that was never connected gives a watcher with no bus at all.
        AppearanceWatcher withoutBus(QDBusConnection(QStringLiteral("never connected")));
        QVERIFY(!withPortal.portalAppearance());
        // The default palette is expected to have a light window here.
        QCOMPARE(withPortal.appearance(), Appearance::light);
        QCOMPARE(withoutBus.appearance(), Appearance::light);

        QPalette dark = original;
        dark.setColor(QPalette::Window, QColor(30, 30, 30));
        QGuiApplication::setPalette(dark);
        // The palette change is confirmed first, so a failure below points at the watchers, not
        // setPalette.
        QCOMPARE(windowOf(QGuiApplication::palette()), QColor(30, 30, 30));
        QCOMPARE(withPortal.appearance(), Appearance::dark);
        QCOMPARE(withoutBus.appearance(), Appearance::dark);

        QGuiApplication::setPalette(original);
        QCOMPARE(withoutBus.appearance(), Appearance::light);
    }

    void colourSchemeValues_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<int>("expected");
        QTest::newRow("dark") << QVariant(uint(1)) << int(Appearance::dark);
        QTest::newRow("light") << QVariant(uint(2)) << int(Appearance::light);
        // The column is an int, so -1 marks "no appearance".
        QTest::newRow("no preference") << QVariant(uint(0)) << -1;
        QTest::newRow("unknown") << QVariant(uint(7)) << -1;
        // Nested variants, as Read returns, still decode to dark.
        QTest::newRow("wrapped twice") << QVariant::fromValue(QDBusVariant(QVariant::fromValue(QDBusVariant(uint(1)))))
                                       << int(Appearance::dark);
        QTest::newRow("text") << QVariant(QStringLiteral("dark")) << -1;
    }
    void colourSchemeValues()
    {
        QFETCH(QVariant, value);
        QFETCH(int, expected);
        const std::optional<Appearance> a = AppearanceWatcher::fromColorScheme(value);
        // The optional is folded to -1 when empty so it compares against the int column.
        QCOMPARE(a ? int(*a) : -1, expected);
    }
};

QTEST_MAIN(TestAppearanceWatcher)
#include "TestAppearanceWatcher.moc"
