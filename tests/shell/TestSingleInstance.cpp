/*
 * Tests the single-instance socket. A primary SingleInstance listens in a scratch runtime folder,
 * and a later run of the program sends it either a link or a bare activation. The running
 * CorvaneApp acts on what arrives once it has been hooked to the instance with listen. RunningApp
 * builds the whole chain in that order. The other tests talk to the socket directly through
 * QLocalSocket: bad messages are dropped without blocking later connections, the socket is shut to
 * group and others, and a file left at the socket's path does not stop a new primary from
 * starting.
 */
#include "ProgramRuns.h"
#include "app/AppTesting.h"
#include "base/Text.h"
#include "shell/CorvaneApp.h"
#include "shell/SingleInstance.h"

#include <QLocalSocket>

using namespace corvane;
using namespace corvane::testing;

// The running app over scratch files, listening in a scratch runtime folder.
struct RunningApp {
    // The store has to be open before makeModel, and the app must exist before it can listen. The
    // instance itself is already built by its member initializer when this body runs.
    RunningApp()
    {
        // The store holds two projects made from the same fixture, and the links aim at the second
        // one. That way a link that opens can be told apart from simply landing on the first
        // project.
        Store &store = app.openStore({acme(anvils), acme(anvils)});
        brand = store.projects().at(1).id;
        AppModel &model = app.makeModel();
        corvane = std::make_unique<CorvaneApp>(model, CorvaneApp::Options{false, [](const QList<Project> &) {}});
        // Nothing else holds this scratch runtime folder, so start has to report the primary role.
        // Only then is the app told to listen on the instance.
        QCOMPARE(instance.start(), SingleInstance::Role::primary);
        QVERIFY(instance.isListening());
        corvane->listen(instance);
        // This is a known starting view of briefing and matrix. A link that must not open is
        // checked to leave the view exactly as it is here.
        model.setSidebar(AppModel::SidebarItem::briefing());
        model.setTab(AppModel::ProjectTab::matrix);
    }

    // app.model is set by the makeModel call in the constructor, so this is valid once a
    // RunningApp exists.
    AppModel &model() { return *app.model; }

    ProgramFixture program;
    AppFixture app;
    QUuid brand;
    std::unique_ptr<CorvaneApp> corvane;
    // Members are built in declaration order, so program exists before this initializer reads its
    // runtimeDir.
    SingleInstance instance{program.runtimeDir()};
};

class TestSingleInstance : public QObject {
    Q_OBJECT
private slots:
    // brandLink fills the placeholders with the running brand's id. The row names tell which form
    // each placeholder stands for. Only a lower-case brand host with the known id is expected to
    // open a project.
    void aLaterLaunchHandsItsLinkToTheRunningApp_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("opens");
        QTest::newRow("upper case") << QStringLiteral("corvane://brand/%1") << true;
        QTest::newRow("lower case") << QStringLiteral("corvane://brand/%2") << true;
        QTest::newRow("another host") << QStringLiteral("corvane://project/%1") << false;
        QTest::newRow("the host in capitals") << QStringLiteral("corvane://BRAND/%1") << false;
        QTest::newRow("an unknown brand") << QStringLiteral("corvane://brand/%3") << false;
        QTest::newRow("no UUID") << QStringLiteral("corvane://brand/acme") << false;
    }

    // linkReceived fires exactly once with the link as sent, even for rows that must not open.
    // Telling good links from bad happens in the app after receipt, and the second launch still
    // exits with 0 and writes nothing to stderr.
    void aLaterLaunchHandsItsLinkToTheRunningApp()
    {
        QFETCH(QString, link);
        QFETCH(bool, opens);
        RunningApp running;
        link = brandLink(link, running.brand);
        QSignalSpy received(&running.instance, &SingleInstance::linkReceived);

        QProcessEnvironment env = running.program.environment();
        // The second run is given the offscreen platform so it needs no display.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        const ProgramRun second = running.program.run({link}, env);
        QCOMPARE(second.exitCode, 0);
        QCOMPARE(second.err, QString());
        // The message reaches the primary through this process's event loop, so the count is
        // retried until it arrives.
        QTRY_COMPARE(received.count(), 1);
        QCOMPARE(received.first().first().toString(), link);

        if (opens) {
            QCOMPARE(running.model().sidebar(), std::optional(AppModel::SidebarItem::project(running.brand)));
            QCOMPARE(running.model().tab(), AppModel::ProjectTab::forecast);
        } else {
            QCOMPARE(running.model().sidebar(), std::optional(AppModel::SidebarItem::briefing()));
            QCOMPARE(running.model().tab(), AppModel::ProjectTab::matrix);
        }
        // Either way the running app was brought forward, as the desktop does for a link.
        QVERIFY(running.corvane->mainWindow()->isVisible());
    }

    void aBareLaunchBringsTheRunningAppForward()
    {
        RunningApp running;
        QSignalSpy activated(&running.instance, &SingleInstance::activateRequested);
        QProcessEnvironment env = running.program.environment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        const ProgramRun second = running.program.run({}, env);
        QCOMPARE(second.exitCode, 0);
        QTRY_COMPARE(activated.count(), 1);
        QVERIFY(running.corvane->mainWindow()->isVisible());
    }

    // Each row breaks one rule: an unknown command, a scheme other than corvane, text that is not
    // a URL, no closing newline, more than maxMessageSize bytes (16 bytes of prefix, then
    // maxMessageSize more, then the newline), or an invalid UTF-8 byte.
    void onlyActivateOrOneLinkIsHeard_data()
    {
        QTest::addColumn<QByteArray>("message");
        QTest::newRow("another command") << QByteArray("quit\n");
        QTest::newRow("another scheme") << QByteArray("https://example.com/\n");
        QTest::newRow("not a URL") << QByteArray("corvane://brand/a b\n");
        QTest::newRow("no line end") << QByteArray("activate");
        QTest::newRow("too long") << QByteArray("corvane://brand/" + QByteArray(SingleInstance::maxMessageSize, 'a') + "\n");
        QTest::newRow("not UTF-8") << QByteArray("corvane://brand/\xff\n");
    }

    void onlyActivateOrOneLinkIsHeard()
    {
        QFETCH(QByteArray, message);
        ProgramFixture folders;
        SingleInstance instance(folders.runtimeDir());
        QCOMPARE(instance.start(), SingleInstance::Role::primary);
        QSignalSpy activated(&instance, &SingleInstance::activateRequested);
        QSignalSpy links(&instance, &SingleInstance::linkReceived);

        QLocalSocket peer;
        peer.connectToServer(instance.socketPath());
        QVERIFY(peer.waitForConnected());
        peer.write(message);
        QVERIFY(peer.waitForBytesWritten());
        // Without a newline the test hangs up itself. With one, it waits for the server to drop
        // the connection after the rejected line.
        if (!message.endsWith('\n'))
            peer.disconnectFromServer();
        else
            QTRY_COMPARE(peer.state(), QLocalSocket::UnconnectedState);
        // Then a proper message on a new connection is heard, and it is the only thing heard.
        QLocalSocket next;
        next.connectToServer(instance.socketPath());
        QVERIFY(next.waitForConnected());
        next.write("activate\n");
        QTRY_COMPARE(activated.count(), 1);
        QCOMPARE(links.count(), 0);
    }

    // The socket file must grant nothing to group or others, and a peer connected from this same
    // process must pass peerIsThisUser.
    void theSocketIsTheUsersAlone()
    {
        ProgramFixture folders;
        SingleInstance instance(folders.runtimeDir());
        QCOMPARE(instance.start(), SingleInstance::Role::primary);
        const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
            | QFile::WriteOther | QFile::ExeOther;
        QCOMPARE(QFileInfo(instance.socketPath()).permissions() & others, QFile::Permissions());
        QLocalSocket peer;
        peer.connectToServer(instance.socketPath());
        QVERIFY(peer.waitForConnected());
        QVERIFY(SingleInstance::peerIsThisUser(peer.socketDescriptor()));
    }

    // start must still come out primary and listening when a plain file sits where the socket
    // goes.
    void aSocketLeftByACrashedRunIsReplaced()
    {
        ProgramFixture folders;
        // Something left at the socket's path, and no lock.
        QFile stale(QDir(folders.runtimeDir()).filePath(QStringLiteral("corvane.socket")));
        QVERIFY(stale.open(QIODevice::WriteOnly));
        stale.close();
        SingleInstance instance(folders.runtimeDir());
        QCOMPARE(instance.start(), SingleInstance::Role::primary);
        QVERIFY(instance.isListening());
    }
};

QTEST_MAIN(TestSingleInstance)
#include "TestSingleInstance.moc"
