/*
 * Checks how a ChatGPTAccount becomes the JSON record that KeychainCredentialStore keeps, how it
 * is read back, and how the store behaves when the keyring answers badly. Every test runs against
 * one MemorySecretStore. init installs it as the keychain after emptying the account item, so no
 * record carries over from one test to the next. Saving rounds the expiry down to whole seconds.
 * Loading refuses records with missing or mistyped members but leaves them stored. A keyring that
 * does not answer reports its status instead of looking empty. The tests also pin the exact scope
 * that canUsePlan needs.
 */
#include "assistants/ChatGPTAccount.h"
#include "assistants/Keychain.h"
#include "assistants/KeychainCredentialStore.h"
#include "assistants/MemorySecretStore.h"
#include "common/Await.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace corvane;
using testing::await;

// Registers KeychainStatus with Qt's meta-type system so the data-driven test below can use it as
// a QTest column and read it with QFETCH.
Q_DECLARE_METATYPE(corvane::KeychainStatus)

namespace {

// A complete account whose expiry lies 123 milliseconds past a whole second, so a save-and-load
// round trip shows the fraction being dropped.
ChatGPTAccount sample()
{
    ChatGPTAccount a;
    a.email = QStringLiteral("ana@example.com");
    a.subject = QStringLiteral("auth0|abc");
    a.clientID = QStringLiteral("app_123");
    a.idToken = QStringLiteral("h.p.s");
    a.accessToken = QStringLiteral("at");
    a.refreshToken = QStringLiteral("rt");
    a.expiresAt = QDateTime::fromMSecsSinceEpoch(1790812800123, Qt::UTC);
    a.scopes = {QStringLiteral("openid"), QStringLiteral("chatgpt.tokens.use.direct")};
    return a;
}

// A minimal record that loads. Each malformed row below alters it by exactly one member; the two
// raw literals join into one string.
QByteArray sampleJson()
{
    return R"({"email":"ana@example.com","subject":"s","clientID":"c","idToken":"i","accessToken":"a",)"
           R"("refreshToken":"r","expiresAt":"2026-12-12T09:49:44Z","scopes":["openid"]})";
}

// Returns sampleJson as compact JSON with one member replaced or added, or removed when value is
// undefined.
QByteArray withMember(const QString &key, const QJsonValue &value)
{
    QJsonObject o = QJsonDocument::fromJson(sampleJson()).object();
    if (value.isUndefined())
        o.remove(key);
    else
        o.insert(key, value);
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

} // namespace

class TestChatGPTAccount : public QObject {
    Q_OBJECT

    MemorySecretStore m_keychain;

private slots:
    // Writing an empty string deletes the item (see emptySecretDeletes), so each test starts with
    // no stored account and with the store answering done.
    void init()
    {
        m_keychain.setStatus(KeychainStatus::done);
        await(m_keychain.write(QString(), KeychainCredentialStore::accountName()));
        setKeychain(&m_keychain);
    }
    // Detaches the member store from the keychain before the test object, and with it the store,
    // is destroyed.
    void cleanupTestCase() { setKeychain(nullptr); }

    void savedAccountLoadsBackAtWholeSeconds()
    {
        KeychainCredentialStore store;
        QCOMPARE(await(store.save(sample())), KeychainStatus::done);
        QVERIFY(m_keychain.contains(QStringLiteral("chatgpt-account")));
        const StoredAccount found = await(store.load());
        QCOMPARE(found.status, KeychainStatus::done);
        const auto loaded = found.account;
        QVERIFY(loaded);
        ChatGPTAccount expected = sample();
        // 1790812800123 ms comes back as 1790812800 s: the 123 ms do not survive the save.
        expected.expiresAt = QDateTime::fromSecsSinceEpoch(1790812800, Qt::UTC);
        QCOMPARE(*loaded, expected);
        // The loaded account differs from the unrounded original only by those 123 ms, so equality
        // includes the expiry's milliseconds.
        QVERIFY(!(*loaded == sample()));

        // Reads the raw stored text back and parses it, to check the written form rather than the
        // loaded object.
        const QJsonObject stored = QJsonDocument::fromJson(await(keychainRead(QStringLiteral("chatgpt-account"))).value.toUtf8()).object();
        QCOMPARE(stored.value(QStringLiteral("expiresAt")).toString(), QStringLiteral("2026-10-01T00:00:00Z"));
        // QJsonObject::keys returns names sorted, so this checks which members were written, not
        // their order in the text. email is present here because the sample has one.
        QCOMPARE(stored.keys(), (QStringList{QStringLiteral("accessToken"), QStringLiteral("clientID"),
                                              QStringLiteral("email"), QStringLiteral("expiresAt"),
                                              QStringLiteral("idToken"), QStringLiteral("refreshToken"),
                                              QStringLiteral("scopes"), QStringLiteral("subject")}));
    }

    void accountWithoutEmailLeavesTheKeyOut()
    {
        ChatGPTAccount a = sample();
        a.email.reset();
        a.expiresAt = QDateTime::fromSecsSinceEpoch(1790812800, Qt::UTC);
        // A missing email is left out of the JSON rather than written as null. A null email read
        // back still loads, the same as a missing one.
        QVERIFY(!QJsonDocument::fromJson(a.toJson()).object().contains(QStringLiteral("email")));
        QCOMPARE(ChatGPTAccount::fromJson(a.toJson()), std::optional(a));
        const auto nullEmail = ChatGPTAccount::fromJson(withMember(QStringLiteral("email"), QJsonValue::Null));
        QVERIFY(nullEmail);
        QCOMPARE(nullEmail->email, std::nullopt);
    }

    void unusableRecordsLoadAsNone_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::newRow("not JSON") << QByteArray("chatgpt");
        QTest::newRow("an array") << QByteArray("[]");
        // email is not in this list because it is the one member a record may lack. Removing any
        // other member makes the record unusable.
        for (const char *key : {"subject", "clientID", "idToken", "accessToken", "refreshToken", "expiresAt", "scopes"})
            QTest::newRow(qPrintable(QStringLiteral("no %1").arg(QLatin1String(key))))
                << withMember(QLatin1String(key), QJsonValue::Undefined);
        // The saved form never has a fraction of a second, and a fractional expiry is refused on
        // load.
        QTest::newRow("fractional seconds") << withMember(QStringLiteral("expiresAt"), QStringLiteral("2026-12-12T09:49:44.5Z"));
        QTest::newRow("not a date") << withMember(QStringLiteral("expiresAt"), QStringLiteral("tomorrow"));
        QTest::newRow("date as number") << withMember(QStringLiteral("expiresAt"), 1790812800);
        QTest::newRow("subject as number") << withMember(QStringLiteral("subject"), 7);
        QTest::newRow("scopes as text") << withMember(QStringLiteral("scopes"), QStringLiteral("openid"));
        QTest::newRow("scope not text") << withMember(QStringLiteral("scopes"), QJsonArray{QStringLiteral("openid"), 3});
        QTest::newRow("email as number") << withMember(QStringLiteral("email"), 5);
    }

    void unusableRecordsLoadAsNone()
    {
        QFETCH(QByteArray, stored);
        // Guards the table: the unaltered sample must load, so each row fails only because of its
        // own change.
        QVERIFY(ChatGPTAccount::fromJson(sampleJson()));
        await(m_keychain.write(QString::fromUtf8(stored), QStringLiteral("chatgpt-account")));
        QCOMPARE(await(KeychainCredentialStore().load()).account, std::nullopt);
        // Left as it was until the next save replaces it.
        QCOMPARE(m_keychain.value(QStringLiteral("chatgpt-account")), QString::fromUtf8(stored));
    }

    void unknownKeysAreIgnored()
    {
        // An extra member does not make a record unusable.
        QVERIFY(ChatGPTAccount::fromJson(withMember(QStringLiteral("plan"), QStringLiteral("plus"))));
    }

    void savingNoneDeletesTheItem()
    {
        KeychainCredentialStore store;
        await(store.save(sample()));
        // Saving no account deletes the item instead of storing an empty record.
        await(store.save(std::nullopt));
        QVERIFY(!m_keychain.contains(QStringLiteral("chatgpt-account")));
        QCOMPARE(await(store.load()).account, std::nullopt);
    }

    // canUsePlan is true only when the list holds exactly chatgpt.tokens.use.direct, with the same
    // letter case. A longer or shorter name does not count, and other scopes beside it do no harm.
    void planNeedsTheExactScope_data()
    {
        QTest::addColumn<QStringList>("scopes");
        QTest::addColumn<bool>("canUsePlan");
        QTest::newRow("none") << QStringList() << false;
        QTest::newRow("longer") << QStringList{QStringLiteral("chatgpt.tokens.use.direct2")} << false;
        QTest::newRow("shorter") << QStringList{QStringLiteral("chatgpt.tokens.use")} << false;
        QTest::newRow("other case") << QStringList{QStringLiteral("ChatGPT.tokens.use.direct")} << false;
        QTest::newRow("among others") << QStringList{QStringLiteral("openid"), QStringLiteral("chatgpt.tokens.use.direct")}
                                      << true;
    }

    void planNeedsTheExactScope()
    {
        QFETCH(QStringList, scopes);
        QFETCH(bool, canUsePlan);
        ChatGPTAccount a = sample();
        a.scopes = scopes;
        QCOMPARE(a.canUsePlan(), canUsePlan);
    }

    void emptySecretDeletes()
    {
        // Uses its own store, so the member keychain is untouched. Reading a name after its
        // deletion yields an empty value, not an error.
        MemorySecretStore secrets;
        await(secrets.write(QStringLiteral("sk-1"), QStringLiteral("openai")));
        QCOMPARE(await(secrets.read(QStringLiteral("openai"))).value, QStringLiteral("sk-1"));
        await(secrets.write(QString(), QStringLiteral("openai")));
        QVERIFY(!secrets.contains(QStringLiteral("openai")));
        QCOMPARE(await(secrets.read(QStringLiteral("openai"))).value, QString());
    }

    void aKeyringThatDoesNotAnswerIsNotAnEmptyOne_data()
    {
        QTest::addColumn<KeychainStatus>("status");
        QTest::newRow("no keyring") << KeychainStatus::unavailable;
        QTest::newRow("no answer in time") << KeychainStatus::timedOut;
    }

    // An unavailable or timed-out keyring passes its status through both load and save and gives
    // no account. The delete asked for by saving none never reaches the stored item, so the
    // account reappears once the keyring answers.
    void aKeyringThatDoesNotAnswerIsNotAnEmptyOne()
    {
        QFETCH(KeychainStatus, status);
        KeychainCredentialStore store;
        await(store.save(sample()));
        const QString stored = m_keychain.value(QStringLiteral("chatgpt-account"));

        m_keychain.setStatus(status);
        const StoredAccount found = await(store.load());
        QCOMPARE(found.status, status);
        QCOMPARE(found.account, std::nullopt);
        QCOMPARE(await(store.save(std::nullopt)), status);
        QCOMPARE(m_keychain.value(QStringLiteral("chatgpt-account")), stored);

        // Once it answers again, the account is there as it was.
        m_keychain.setStatus(KeychainStatus::done);
        QVERIFY(await(store.load()).account);
    }
};

QTEST_GUILESS_MAIN(TestChatGPTAccount)
#include "TestChatGPTAccount.moc"
