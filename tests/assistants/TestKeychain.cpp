// Runs only inside run-with-keyring.sh, against a Secret Service of its own.

#include "assistants/ChatGPTAccount.h"
#include "assistants/Keychain.h"
#include "assistants/KeychainCredentialStore.h"
#include "assistants/KeychainSecretStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

using namespace corvane;

namespace {

// What another program of the session finds in the Secret Service under the app's service.
QString lookUp(const QString &service, const QString &account)
{
    QProcess tool;
    tool.start(QStringLiteral("secret-tool"),
               {QStringLiteral("lookup"), QStringLiteral("server"), service, QStringLiteral("user"), account});
    if (!tool.waitForFinished(30000))
        return QStringLiteral("<secret-tool hung>");
    return QString::fromUtf8(tool.readAllStandardOutput());
}

ChatGPTAccount sampleAccount()
{
    ChatGPTAccount a;
    a.email = QStringLiteral("zoë@example.org");
    a.subject = QStringLiteral("user-1");
    a.clientID = QStringLiteral("client-1");
    a.idToken = QStringLiteral("header.payload.sig");
    a.accessToken = QStringLiteral("access");
    a.refreshToken = QStringLiteral("refresh");
    a.expiresAt = QDateTime::fromSecsSinceEpoch(1790812800, Qt::UTC);
    a.scopes = {QStringLiteral("openid"), ChatGPTAccount::planScope()};
    return a;
}

} // namespace

class TestKeychain : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Never the user's own keyring: without the private session this test fails.
        QVERIFY2(qEnvironmentVariableIsSet("CORVANE_PRIVATE_KEYRING"),
                 "run this test through tests/assistants/run-with-keyring.sh");
        QStandardPaths::setTestModeEnabled(true);
    }

    void valuesRoundTripAndEmptyDeletes()
    {
        KeychainSecretStore store(QStringLiteral("com.ostenwhyte.corvane.test"));
        const QString account = QStringLiteral("openai");
        QCOMPARE(store.read(account), QString());

        store.write(QStringLiteral("sk-first"), account);
        QCOMPARE(store.read(account), QStringLiteral("sk-first"));
        QCOMPARE(lookUp(store.service(), account), QStringLiteral("sk-first"));

        // Writing again replaces the item rather than adding a second one.
        store.write(QStringLiteral("sk-ßecond ✓"), account);
        QCOMPARE(store.read(account), QStringLiteral("sk-ßecond ✓"));
        QCOMPARE(KeychainSecretStore(store.service()).read(account), QStringLiteral("sk-ßecond ✓"));

        store.write(QString(), account);
        QCOMPARE(store.read(account), QString());
        QCOMPARE(lookUp(store.service(), account), QString());
    }

    void accountsAndServicesStayApart()
    {
        KeychainSecretStore mine(QStringLiteral("com.ostenwhyte.corvane.test"));
        KeychainSecretStore other(QStringLiteral("org.example.other"));
        mine.write(QStringLiteral("a-key"), QStringLiteral("anthropic"));
        other.write(QStringLiteral("foreign"), QStringLiteral("anthropic"));
        QCOMPARE(mine.read(QStringLiteral("anthropic")), QStringLiteral("a-key"));
        QCOMPARE(mine.read(QStringLiteral("openai")), QString());
        mine.write(QString(), QStringLiteral("anthropic"));
        QCOMPARE(other.read(QStringLiteral("anthropic")), QStringLiteral("foreign"));
    }

    void accountRoundTripsThroughTheAppKeychain()
    {
        setKeychain(nullptr);
        KeychainCredentialStore store;
        store.save(sampleAccount());
        const auto loaded = store.load();
        QVERIFY(loaded);
        QCOMPARE(*loaded, sampleAccount());
        // Kept under the app's service and the fixed account name, as JSON text.
        const QString stored = lookUp(QStringLiteral("com.ostenwhyte.corvane"), QStringLiteral("chatgpt-account"));
        QCOMPARE(ChatGPTAccount::fromJson(stored.toUtf8()), std::optional(sampleAccount()));
        QCOMPARE(keychainRead(QStringLiteral("chatgpt-account")), stored);

        store.save(std::nullopt);
        QCOMPARE(store.load(), std::nullopt);
        QCOMPARE(lookUp(QStringLiteral("com.ostenwhyte.corvane"), QStringLiteral("chatgpt-account")), QString());
    }

    void nothingFallsBackToPlainText()
    {
        KeychainSecretStore store(QStringLiteral("com.ostenwhyte.corvane.test"));
        store.write(QStringLiteral("sk-secret-value"), QStringLiteral("openai"));
        // QtKeychain's insecure fallback would write an INI file below the config folder.
        const QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
        QDir dir(config);
        const QStringList files = dir.entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
        for (const QString &file : files) {
            QFile f(dir.filePath(file));
            QVERIFY(f.open(QIODevice::ReadOnly));
            QVERIFY(!f.readAll().contains("sk-secret-value"));
        }
        store.write(QString(), QStringLiteral("openai"));
    }

    void withoutASessionBusReadsGiveNothing()
    {
        // A child of this program with no reachable bus: reads give "" and writes return.
        if (qEnvironmentVariableIsSet("CORVANE_KEYCHAIN_NO_BUS")) {
            KeychainSecretStore store(QStringLiteral("com.ostenwhyte.corvane.test"), std::chrono::seconds(20));
            store.write(QStringLiteral("value"), QStringLiteral("openai"));
            QCOMPARE(store.read(QStringLiteral("openai")), QString());
            return;
        }
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("CORVANE_KEYCHAIN_NO_BUS"), QStringLiteral("1"));
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=/nonexistent/corvane-bus"));
        env.remove(QStringLiteral("DISPLAY"));
        QProcess child;
        child.setProcessEnvironment(env);
        QElapsedTimer clock;
        clock.start();
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("withoutASessionBusReadsGiveNothing")});
        QVERIFY(child.waitForFinished(60000));
        QVERIFY2(child.exitCode() == 0, child.readAllStandardOutput().constData());
        // The failure is reported by the service layer at once, not by giving up after a wait.
        QVERIFY2(clock.elapsed() < 15000, "the keychain waited instead of failing");
    }
};

QTEST_GUILESS_MAIN(TestKeychain)
#include "TestKeychain.moc"
