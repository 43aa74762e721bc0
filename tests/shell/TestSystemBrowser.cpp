// Opening the sign-in page: xdg-open's failure (nothing opens web links) is told as a refusal, and
// only web addresses are handed on at all.

#include "shell/SystemBrowser.h"

#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

using namespace corvane;

// Puts a scripted xdg-open at the front of PATH for the whole case, so SystemBrowser runs it in
// place of any real launcher.
class TestSystemBrowser : public QObject {
    Q_OBJECT

    QTemporaryDir m_bin;
    // This keeps PATH as it was before initTestCase, so cleanupTestCase can put it back.
    QByteArray m_path;

    // An xdg-open of our own, first on the path: it notes the address it was given and ends with `status`.
    void installLauncher(int status)
    {
        // Truncate replaces the previous script, so each test's exit status is the one in force.
        // The script writes its first argument, with no newline, into openedFile.
        QFile script(m_bin.filePath(QStringLiteral("xdg-open")));
        QVERIFY(script.open(QIODevice::WriteOnly | QIODevice::Truncate));
        script.write(QStringLiteral("#!/bin/sh\nprintf '%s' \"$1\" > '%1'\nexit %2\n")
                         .arg(openedFile(), QString::number(status))
                         .toUtf8());
        script.close();
        QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        // The record from an earlier test is deleted so it cannot pass for this one.
        QFile::remove(openedFile());
    }
    QString openedFile() const { return m_bin.filePath(QStringLiteral("opened")); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_bin.isValid());
        m_path = qgetenv("PATH");
        // Putting the scratch folder first means its xdg-open is found before any on the system
        // path.
        qputenv("PATH", QFile::encodeName(m_bin.path()) + ':' + m_path);
    }
    void cleanupTestCase() { qputenv("PATH", m_path); }

    void aLauncherThatFailsIsARefusal_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("refused");
        QTest::newRow("a browser opened") << 0 << false;
        QTest::newRow("nothing opens web links") << 3 << true;
        QTest::newRow("the browser failed to start") << 4 << true;
    }
    // Right after open the refusal callback has not run; it waits for the launcher to finish. Exit
    // 0 gives no refusal, and 3 or 4 give exactly one. The script must have received the address
    // fully encoded, so %2F arrives as sent. Once the launcher has finished, the QPointer to the
    // process becomes null.
    void aLauncherThatFailsIsARefusal()
    {
        QFETCH(int, status);
        QFETCH(bool, refused);
        installLauncher(status);
        const QUrl address(QStringLiteral("https://auth.openai.com/api/accounts/authorize?state=a%2Fb&scope=openid"));
        int refusals = 0;
        QPointer<QProcess> launcher = SystemBrowser::open(address, [&refusals] { ++refusals; });
        QVERIFY(launcher);
        QCOMPARE(refusals, 0);
        QSignalSpy ended(launcher.data(), &QProcess::finished);
        QVERIFY(ended.wait(30000));
        QCOMPARE(refusals, refused ? 1 : 0);
        QFile opened(openedFile());
        QVERIFY(opened.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(opened.readAll()), address.toString(QUrl::FullyEncoded));
        // It goes once it has ended.
        QTRY_VERIFY(!launcher);
    }

    void onlyWebAddressesAreHandedOn_data()
    {
        QTest::addColumn<QString>("address");
        QTest::newRow("a file") << "file:///etc/passwd";
        QTest::newRow("a command") << "x-terminal:run";
        QTest::newRow("no scheme") << "auth.openai.com";
    }
    // For a file URL, a custom scheme or a bare host, open returns nullptr and calls the refusal
    // callback once before it returns. The script never runs, so openedFile does not exist.
    void onlyWebAddressesAreHandedOn()
    {
        QFETCH(QString, address);
        installLauncher(0);
        int refusals = 0;
        QCOMPARE(SystemBrowser::open(QUrl(address), [&refusals] { ++refusals; }), nullptr);
        QCOMPARE(refusals, 1);
        QVERIFY(!QFile::exists(openedFile()));
    }
};

QTEST_MAIN(TestSystemBrowser)
#include "TestSystemBrowser.moc"
