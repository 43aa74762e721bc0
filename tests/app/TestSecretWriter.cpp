/*
 * Checks that SecretWriter recovers when its store's write throws. The failure is reported through
 * the written signal as KeychainStatus::unavailable, settled follows, and the account no longer
 * counts as busy. ThrowingSecrets is the store, and Heard turns each signal into text so the rows
 * compare plain strings.
 */
#include "app/SecretWriter.h"

#include <QCoroTimer>
#include <QTest>
#include <stdexcept>

using namespace corvane;
using namespace std::chrono_literals;

namespace {

// A keyring whose writes throw, after a turn of the loop, while `throws` is set.
class ThrowingSecrets : public SecretStore {
public:
    bool throws = true;
    QStringList stored;

    QCoro::Task<SecretRead> read(QString) override { co_return SecretRead{}; }
    QCoro::Task<KeychainStatus> write(QString value, QString account) override
    {
        // The sleep makes the throw happen after the coroutine resumes, not inside the call to
        // write itself.
        co_await QCoro::sleepFor(1ms);
        if (throws)
            throw std::runtime_error("the keyring went away");
        stored.append(account + QStringLiteral("=") + value);
        co_return KeychainStatus::done;
    }
};

// What the writer told.
struct Heard {
    QStringList written;
    QStringList settled;

    explicit Heard(SecretWriter &writer)
    {
        QObject::connect(&writer, &SecretWriter::written,
                         [this](const QString &account, KeychainStatus status, bool removal) {
                             // Each signal is recorded as "account status", with " removal" added
                             // for removals, where status is the enum's integer value.
                             written.append(QStringLiteral("%1 %2%3").arg(account).arg(int(status)).arg(
                                 removal ? QStringLiteral(" removal") : QString()));
                         });
        QObject::connect(&writer, &SecretWriter::settled, [this](const QString &account) { settled.append(account); });
    }
};

} // namespace

class TestSecretWriter : public QObject {
    Q_OBJECT
private slots:
    void aWriteThatThrowsIsToldAsRefusedAndFreesTheAccount_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("told");
        QTest::newRow("a key") << "sk-one" << QStringLiteral("openai %1").arg(int(KeychainStatus::unavailable));
        // An empty value is a removal, and it is reported as one even when the write fails.
        QTest::newRow("a removal") << "" << QStringLiteral("openai %1 removal").arg(int(KeychainStatus::unavailable));
    }

    void aWriteThatThrowsIsToldAsRefusedAndFreesTheAccount()
    {
        QFETCH(QString, value);
        QFETCH(QString, told);
        ThrowingSecrets store;
        SecretWriter writer(store);
        Heard heard(writer);

        writer.write(QStringLiteral("openai"), value);
        // The write finishes on the event loop, so QTRY_COMPARE spins the loop until settled has
        // been emitted.
        QTRY_COMPARE(heard.settled, QStringList{"openai"});
        QCOMPARE(heard.written, QStringList{told});
        QVERIFY(!writer.isBusy(QStringLiteral("openai")));

        // The account is free again: the next write goes through.
        store.throws = false;
        // A second write to the same account is accepted only if the failed one released it.
        writer.write(QStringLiteral("openai"), QStringLiteral("sk-two"));
        QTRY_COMPARE(heard.settled.size(), 2);
        // The failed write left nothing behind, so only the second value is stored.
        QCOMPARE(store.stored, QStringList{"openai=sk-two"});
        QCOMPARE(heard.written.size(), 2);
        QCOMPARE(heard.written.last(), QStringLiteral("openai %1").arg(int(KeychainStatus::done)));
    }
};

QTEST_GUILESS_MAIN(TestSecretWriter)
#include "TestSecretWriter.moc"
