// Runs only inside run-with-keyring.sh, against a Secret Service of its own.

#include "assistants/ChatGPTAccount.h"
#include "assistants/Keychain.h"
#include "assistants/KeychainCredentialStore.h"
#include "assistants/KeychainSecretStore.h"
#include "common/Await.h"
#include "common/ChildRuns.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace corvane;
using namespace std::chrono_literals;
using testing::await;
using testing::inChild;
using testing::runChild;
using testing::StalledKeyringBus;

// Registers KeychainStatus with Qt's meta-type system so it can be a column of the data-driven
// test below and be read back with QFETCH.
Q_DECLARE_METATYPE(corvane::KeychainStatus)

namespace {

// The service every store in these tests writes under. Tests that write here mostly finish by
// writing an empty value, which deletes the item, so a later test reading the same account finds
// nothing.
const QString testService = QStringLiteral("com.ostenwhyte.corvane.test");

// What another program of the session finds in the Secret Service under the app's service.
QString lookUp(const QString &service, const QString &account)
{
    // Reads through secret-tool, a separate process, so the check sees what the Secret Service
    // itself holds rather than what the store reports.
    QProcess tool;
    // The lookup finds the item by two attributes, the service as server and the account as user.
    tool.start(QStringLiteral("secret-tool"),
               {QStringLiteral("lookup"), QStringLiteral("server"), service, QStringLiteral("user"), account});
    // Waits up to 30 seconds. A hung tool yields a marker text that no comparison expects, so the
    // test fails instead of blocking.
    if (!tool.waitForFinished(30000))
        return QStringLiteral("<secret-tool hung>");
    // An item that does not exist gives empty output, which the tests compare with an empty
    // QString.
    return QString::fromUtf8(tool.readAllStandardOutput());
}

// One account with every field set, including a non-ASCII email, so a round trip that dropped or
// mangled a field fails the comparison.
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

// Collapses a read into its value, or a marker when it is not done, so one QCOMPARE checks both
// the status and the text.
QString valueOf(const SecretRead &read)
{
    return read.done() ? read.value : QStringLiteral("<not done>");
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
        // Test mode points QStandardPaths at separate test locations, so settings written during
        // the run stay out of the user's own folders.
        QStandardPaths::setTestModeEnabled(true);
    }

    // An account never written reads back as done with an empty value, not as a failure. Writing
    // an empty value deletes the item, as both the store and secret-tool then show.
    void valuesRoundTripAndEmptyDeletes()
    {
        KeychainSecretStore store(testService);
        const QString account = QStringLiteral("openai");
        const SecretRead missing = await(store.read(account));
        QCOMPARE(missing.status, KeychainStatus::done);
        QCOMPARE(missing.value, QString());

        QCOMPARE(await(store.write(QStringLiteral("sk-first"), account)), KeychainStatus::done);
        QCOMPARE(valueOf(await(store.read(account))), QStringLiteral("sk-first"));
        QCOMPARE(lookUp(store.service(), account), QStringLiteral("sk-first"));

        // Writing again replaces the item rather than adding a second one.
        QCOMPARE(await(store.write(QStringLiteral("sk-ßecond ✓"), account)), KeychainStatus::done);
        QCOMPARE(valueOf(await(store.read(account))), QStringLiteral("sk-ßecond ✓"));
        // A fresh store on the same service finds the value, so it lives in the keyring and not
        // only in the first store object.
        QCOMPARE(valueOf(await(KeychainSecretStore(store.service()).read(account))), QStringLiteral("sk-ßecond ✓"));

        // An empty value deletes the item: afterwards the read is empty and secret-tool finds
        // nothing.
        QCOMPARE(await(store.write(QString(), account)), KeychainStatus::done);
        QCOMPARE(valueOf(await(store.read(account))), QString());
        QCOMPARE(lookUp(store.service(), account), QString());
    }

    // Five requests are queued before any is awaited, and they are awaited out of order. The read
    // placed between the second and third writes must see the second value, and the keyring must
    // end with the last.
    void requestsLandInTheOrderTheyWereMade()
    {
        KeychainSecretStore store(testService);
        const QString account = QStringLiteral("anthropic");
        // Nobody waits for the first two before the next request is made.
        auto first = store.write(QStringLiteral("a-first"), account);
        auto second = store.write(QStringLiteral("a-second"), account);
        auto between = store.read(account);
        auto erased = store.write(QString(), account);
        auto last = store.write(QStringLiteral("a-last"), account);
        QCOMPARE(await(std::move(last)), KeychainStatus::done);
        // Had the read overtaken the writes it would give empty or a-first. Had it come after the
        // erase it would give empty.
        QCOMPARE(valueOf(await(std::move(between))), QStringLiteral("a-second"));
        QCOMPARE(await(std::move(first)), KeychainStatus::done);
        QCOMPARE(await(std::move(second)), KeychainStatus::done);
        QCOMPARE(await(std::move(erased)), KeychainStatus::done);
        QCOMPARE(lookUp(store.service(), account), QStringLiteral("a-last"));
        // Erases the item so later tests start without it.
        await(store.write(QString(), account));
    }

    // The same account name is used under two services. Reads from one never see the other, and
    // deleting from one leaves the other's item in place.
    void accountsAndServicesStayApart()
    {
        KeychainSecretStore mine(testService);
        KeychainSecretStore other(QStringLiteral("org.example.other"));
        await(mine.write(QStringLiteral("a-key"), QStringLiteral("anthropic")));
        await(other.write(QStringLiteral("foreign"), QStringLiteral("anthropic")));
        QCOMPARE(valueOf(await(mine.read(QStringLiteral("anthropic")))), QStringLiteral("a-key"));
        QCOMPARE(valueOf(await(mine.read(QStringLiteral("openai")))), QString());
        await(mine.write(QString(), QStringLiteral("anthropic")));
        // The delete under testService did not touch the other service's item.
        QCOMPARE(valueOf(await(other.read(QStringLiteral("anthropic")))), QStringLiteral("foreign"));
    }

    // The keychain is reset through setKeychain(nullptr) before the credential store is made. The
    // saved account is then found under the app's own service name, not the test service.
    void accountRoundTripsThroughTheAppKeychain()
    {
        setKeychain(nullptr);
        KeychainCredentialStore store;
        QCOMPARE(await(store.save(sampleAccount())), KeychainStatus::done);
        const StoredAccount loaded = await(store.load());
        QCOMPARE(loaded.status, KeychainStatus::done);
        // Comparing with a fresh sampleAccount() relies on ChatGPTAccount's equality covering
        // every field set there.
        QCOMPARE(loaded.account, std::optional(sampleAccount()));
        // Kept under the app's service and the fixed account name, as JSON text.
        const QString stored = lookUp(QStringLiteral("com.ostenwhyte.corvane"), QStringLiteral("chatgpt-account"));
        QCOMPARE(ChatGPTAccount::fromJson(stored.toUtf8()), std::optional(sampleAccount()));
        // keychainRead, the app-level read, returns the very same text secret-tool saw.
        QCOMPARE(valueOf(await(keychainRead(QStringLiteral("chatgpt-account")))), stored);

        // Saving nullopt removes the account: load gives nullopt and the keyring item is gone.
        await(store.save(std::nullopt));
        QCOMPARE(await(store.load()).account, std::nullopt);
        QCOMPARE(lookUp(QStringLiteral("com.ostenwhyte.corvane"), QStringLiteral("chatgpt-account")), QString());
    }

    // Each row names a desktop for the child and the status that both its write and its read must
    // report.
    void noSecretIsEverWrittenInClear_data()
    {
        QTest::addColumn<QString>("desktop");
        QTest::addColumn<QString>("kdeVersion");
        QTest::addColumn<KeychainStatus>("status");
        // A desktop that names a wallet while no wallet runs: QtKeychain's
        // plain-text fallback would write the secret into a settings file.
        QTest::newRow("KDE 4 wallet, none running") << "KDE" << "4" << KeychainStatus::unavailable;
        QTest::newRow("Plasma 5 wallet, none running") << "KDE" << "5" << KeychainStatus::done;
        QTest::newRow("no desktop named") << "" << "" << KeychainStatus::done;
    }

    // The keychain work runs in a child whose home and XDG folders point into a temporary
    // directory. The parent then searches every file there, hidden ones included, for the secret's
    // bytes.
    void noSecretIsEverWrittenInClear()
    {
        QFETCH(QString, desktop);
        QFETCH(QString, kdeVersion);
        QFETCH(KeychainStatus, status);
        // A distinctive value, so finding its bytes in a file can only mean it was written there.
        const QString secret = QStringLiteral("sk-secret-value-7f3a");
        // In the child, both calls must report the row's status, and a refused read carries no
        // value.
        if (inChild()) {
            KeychainSecretStore store(testService);
            QCOMPARE(await(store.write(secret, QStringLiteral("openai"))), status);
            const SecretRead read = await(store.read(QStringLiteral("openai")));
            QCOMPARE(read.status, status);
            QCOMPARE(read.value, status == KeychainStatus::done ? secret : QString());
            return;
        }

        // A home and settings folders of its own, to search afterwards.
        QTemporaryDir scratch;
        QVERIFY(scratch.isValid());
        QMap<QString, QString> environment;
        // Each of these folders is redirected into scratch, so a file written under any of them is
        // searched below.
        for (const char *folder : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"}) {
            const QString path = scratch.filePath(QString::fromLatin1(folder));
            QVERIFY(QDir().mkpath(path));
            environment.insert(QString::fromLatin1(folder), path);
        }
        // Only rows that name a desktop add the two desktop variables.
        if (!desktop.isEmpty()) {
            environment.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), desktop);
            environment.insert(QStringLiteral("KDE_SESSION_VERSION"), kdeVersion);
        }
        // The child runs this same slot, picked by the function name plus the row's data tag after
        // a colon.
        const auto [exitCode, printed] =
            runChild(QStringLiteral("noSecretIsEverWrittenInClear:") + QString::fromUtf8(QTest::currentDataTag()),
                     environment);
        // The files are searched before the exit code is checked, so a file holding the secret is
        // reported even when the child also failed.
        QDirIterator files(scratch.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile file(files.next());
            QVERIFY(file.open(QIODevice::ReadOnly));
            QVERIFY2(!file.readAll().contains(secret.toUtf8()), qPrintable(file.fileName() + QStringLiteral(" holds the secret")));
        }
        QVERIFY2(exitCode == 0, printed.constData());
        // Clears the item in case the row's child stored it.
        await(KeychainSecretStore(testService).write(QString(), QStringLiteral("openai")));
    }

    void withoutASessionBusTheKeychainIsUnavailable()
    {
        // A child of this program with no reachable bus.
        if (inChild()) {
            // A one-hour time-out, so the child finishes promptly only if the refusal comes from
            // the bus and not from waiting.
            KeychainSecretStore store(testService, 1h);
            QCOMPARE(await(store.write(QStringLiteral("value"), QStringLiteral("openai"))), KeychainStatus::unavailable);
            // Reported by the service layer at once: the hour of patience is never used up.
            const SecretRead read = await(store.read(QStringLiteral("openai")));
            QCOMPARE(read.status, KeychainStatus::unavailable);
            QCOMPARE(read.value, QString());
            return;
        }
        // The bus address names a socket path that does not exist, so no connection can be made.
        const auto [exitCode, printed] =
            runChild(QStringLiteral("withoutASessionBusTheKeychainIsUnavailable"),
                     {{QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=/nonexistent/corvane-bus")}},
                     {QStringLiteral("DISPLAY")});
        QVERIFY2(exitCode == 0, printed.constData());
    }

    // The child waits 300 ms against a bus the parent keeps stalled. The read must end as
    // timedOut, and a zero-delay timer queued first must have fired during the wait.
    void aKeyringThatDoesNotAnswerTimesOutWithoutBlocking()
    {
        if (inChild()) {
            KeychainSecretStore store(testService, 300ms);
            QStringList order;
            // The event loop keeps running while the keyring is waited for.
            QTimer::singleShot(0, [&order] { order.append(QStringLiteral("timer")); });
            const SecretRead read = await(store.read(QStringLiteral("openai")));
            order.append(QStringLiteral("read"));
            QCOMPARE(read.status, KeychainStatus::timedOut);
            // Had the wait blocked the event loop, only "read" would be in the list here, because
            // the timer could not fire before this check.
            QCOMPARE(order, (QStringList{QStringLiteral("timer"), QStringLiteral("read")}));
            // A write to the stalled keyring times out the same way.
            QCOMPARE(await(store.write(QStringLiteral("value"), QStringLiteral("openai"))), KeychainStatus::timedOut);
            return;
        }
        // A keyring that is still being started: every request to it waits.
        StalledKeyringBus bus;
        QVERIFY(bus.isValid());
        // The child is started with the stalled bus's launcher and the desktop variables the bus
        // provides.
        const auto [exitCode, printed] = runChild(QStringLiteral("aKeyringThatDoesNotAnswerTimesOutWithoutBlocking"),
                                                  {}, StalledKeyringBus::desktopVariables(), bus.launcher());
        QVERIFY2(exitCode == 0, printed.constData());
    }

    // The bus starts a keyring on demand that never comes up: requests are refused within a few
    // seconds, not once the bus gives up on it (and the patience here never runs out).
    void aKeyringThatNeverStartsIsUnavailableSoon()
    {
        // The read is followed through then() and polled with its own 15-second limit instead of
        // await, since the store's patience is an hour.
        if (inChild()) {
            KeychainSecretStore store(testService, 1h);
            std::optional<SecretRead> read;
            auto reading = store.read(QStringLiteral("openai")).then([&read](const SecretRead &found) { read = found; });
            QTRY_VERIFY_WITH_TIMEOUT(read.has_value(), 15000);
            QCOMPARE(read->status, KeychainStatus::unavailable);
            // Known by now: a write is refused at once.
            std::optional<KeychainStatus> written;
            auto writing = store.write(QStringLiteral("value"), QStringLiteral("openai"))
                               .then([&written](KeychainStatus status) { written = status; });
            QTRY_VERIFY_WITH_TIMEOUT(written.has_value(), 5000);
            QCOMPARE(*written, KeychainStatus::unavailable);
            return;
        }
        StalledKeyringBus bus;
        QVERIFY(bus.isValid());
        const auto [exitCode, printed] = runChild(QStringLiteral("aKeyringThatNeverStartsIsUnavailableSoon"), {},
                                                  StalledKeyringBus::desktopVariables(), bus.launcher());
        QVERIFY2(exitCode == 0, printed.constData());
    }
};

// Runs the tests with a QCoreApplication and no GUI; keyring replies and timers need only its
// event loop.
QTEST_GUILESS_MAIN(TestKeychain)
#include "TestKeychain.moc"
