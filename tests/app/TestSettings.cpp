#include "app/Settings.h"
#include "base/AppError.h"
#include "model/Defaults.h"

#include "common/Await.h"
#include "common/SettingsWrites.h"

#include <QFile>
#include <QMutex>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace corvane;
using namespace corvane::testing;

namespace {

// A settings file whose folder is a plain file, so no write can succeed.
QString blockedPath(const QTemporaryDir &dir)
{
    QFile blocker(dir.filePath(QStringLiteral("blocked")));
    if (!blocker.open(QIODevice::WriteOnly))
        qFatal("could not make the blocking file");
    return dir.filePath(QStringLiteral("blocked/defaults.json"));
}

} // namespace

class TestSettings : public QObject {
    Q_OBJECT
private slots:
    // Typing into a field that committed on every key press wrote the file once per letter, on
    // the GUI thread; a burst of changes is one write now, on a worker.
    void aBurstOfChangesIsOneWriteOffTheGuiThread()
    {
        QTemporaryDir dir;
        Defaults defaults(dir.filePath(QStringLiteral("defaults.json")));
        Settings settings(defaults);
        const CountingWriter counter(settings);
        const QString name = QStringLiteral("claude-haiku");
        for (qsizetype typed = 1; typed <= 10; ++typed)
            settings.setAnthropicModel(name.left(typed));
        // One plan use touches three keys.
        settings.setPlanUsage(PlanUsage{QStringLiteral("2026-10-01"), 3, 300});
        QCOMPARE(counter.writes(), 0);
        QVERIFY(settings.pending());

        QSignalSpy ended(&settings, &Settings::writeEnded);
        QVERIFY(ended.wait(10000));
        QCOMPARE(counter.writes(), 1);
        QCOMPARE(counter.writesOnGuiThread(), 0);
        QVERIFY(!settings.pending());
        // Nothing more was waiting.
        await(settings.flush());
        QCOMPARE(counter.writes(), 1);
        const Defaults stored(defaults.filePath());
        QCOMPARE(stored.string(Settings::anthropicModelKey), std::optional(QStringLiteral("claude-hai")));
        QCOMPARE(stored.integer(Settings::planUsageTokensKey), std::optional<qint64>(300));
    }

    // The file reads the same as before the settings had a home of their own: the same keys and
    // types, so the next launch (and an older build) finds them.
    void eachPropertyKeepsItsKeyAndType_data()
    {
        QTest::addColumn<QByteArray>("property");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("value");
        QTest::newRow("ChatGPT model") << QByteArray("chatGPTModel") << QStringLiteral("chatGPTModel")
                                       << QVariant(QStringLiteral("gpt-6-luna"));
        QTest::newRow("Claude model") << QByteArray("anthropicModel") << QStringLiteral("anthropicModel")
                                      << QVariant(QStringLiteral("claude-haiku-5"));
        QTest::newRow("web search") << QByteArray("webSearch") << QStringLiteral("webSearch") << QVariant(false);
        QTest::newRow("daily e-mail") << QByteArray("dailyEmail") << QStringLiteral("dailyEmail") << QVariant(false);
        QTest::newRow("sync folder") << QByteArray("cloudFolder") << QStringLiteral("cloudFolder")
                                     << QVariant(QStringLiteral("/home/ana/Sync"));
        QTest::newRow("prompt order") << QByteArray("promptSort") << QStringLiteral("promptSort")
                                      << QVariant(QStringLiteral("A to Z"));
        QTest::newRow("plan welcome") << QByteArray("shownPlanWelcome") << QStringLiteral("shownPlanWelcome")
                                      << QVariant(true);
        QTest::newRow("introduction done") << QByteArray("introDone") << QStringLiteral("introDone") << QVariant(true);
        QTest::newRow("what they sell") << QByteArray("introSell") << QStringLiteral("introSell")
                                        << QVariant(QStringLiteral("shop"));
        QTest::newRow("whose brands") << QByteArray("introTracking") << QStringLiteral("introTracking")
                                      << QVariant(QStringLiteral("clients"));
        QTest::newRow("worries") << QByteArray("introWorries") << QStringLiteral("introWorries")
                                 << QVariant(QStringLiteral("rivals,wrong"));
    }
    void eachPropertyKeepsItsKeyAndType()
    {
        QFETCH(QByteArray, property);
        QFETCH(QString, key);
        QFETCH(QVariant, value);
        QTemporaryDir dir;
        Defaults defaults(dir.filePath(QStringLiteral("defaults.json")));
        {
            Settings settings(defaults);
            const QMetaProperty meta =
                settings.metaObject()->property(settings.metaObject()->indexOfProperty(property.constData()));
            QVERIFY(meta.isValid());
            QSignalSpy changed(&settings, meta.notifySignal());
            QVERIFY(settings.setProperty(property.constData(), value));
            QCOMPARE(changed.size(), 1);
            // The same value again notifies nobody.
            QVERIFY(settings.setProperty(property.constData(), value));
            QCOMPARE(changed.size(), 1);
            await(settings.flush());
        }
        const Defaults stored(defaults.filePath());
        QCOMPARE(stored.object(key), value);
    }

    // The report service's address is set from Settings now: an https:// base address is kept under
    // the key the daily report has always read, and anything else leaves what was stored.
    void reportServerKeepsOnlyAnHttpsAddress_data()
    {
        QTest::addColumn<QString>("before"); // "": none stored
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("after"); // "": none stored
        const QString kept = QStringLiteral("https://reports.example.org");
        QTest::newRow("https") << "" << "https://reports.example.org/corvane/" << "https://reports.example.org/corvane/";
        QTest::newRow("https, spaces trimmed") << kept << " https://mail.example.net " << "https://mail.example.net";
        QTest::newRow("http") << "" << "http://reports.example.org" << "";
        QTest::newRow("http over a server") << kept << "http://reports.example.org" << kept;
        QTest::newRow("no scheme") << kept << "reports.example.org" << kept;
        QTest::newRow("garbage") << "" << "send it somewhere" << "";
        QTest::newRow("no host") << kept << "https://" << kept;
        QTest::newRow("a user in it") << kept << "https://ana:secret@reports.example.org" << kept;
        QTest::newRow("empty") << kept << "" << kept;
        QTest::newRow("blank") << "" << "   " << "";
    }
    void reportServerKeepsOnlyAnHttpsAddress()
    {
        QFETCH(QString, before);
        QFETCH(QString, typed);
        QFETCH(QString, after);
        QTemporaryDir dir;
        Defaults defaults(dir.filePath(QStringLiteral("defaults.json")));
        if (!before.isEmpty())
            defaults.setString(Settings::reportServerKey, before);
        {
            Settings settings(defaults);
            QSignalSpy changed(&settings, &Settings::reportServerChanged);
            QCOMPARE(settings.setReportServer(typed), !after.isEmpty() && after == typed.trimmed());
            QCOMPARE(changed.size(), after != before ? 1 : 0);
            QCOMPARE(settings.reportServer(), after.isEmpty() ? std::nullopt : std::optional(after));
            await(settings.flush());
        }
        const Defaults stored(defaults.filePath());
        QCOMPARE(stored.string(Settings::reportServerKey), after.isEmpty() ? std::nullopt : std::optional(after));
    }

    // A change made while a write is under way is in the file once the writes end, and the file
    // never goes back to an older value.
    void aChangeDuringAWriteFollowsIt()
    {
        QTemporaryDir dir;
        Defaults defaults(dir.filePath(QStringLiteral("defaults.json")));
        Settings settings(defaults);
        QMutex hold;
        hold.lock();
        settings.setWriter([&hold](const Defaults::Snapshot &snapshot) {
            hold.lock();
            hold.unlock();
            Defaults::write(snapshot);
        });
        settings.setChatGPTModel(QStringLiteral("gpt-6-luna"));
        settings.writeNow();
        QVERIFY(settings.writing());
        settings.setChatGPTModel(QStringLiteral("gpt-7"));
        // The sign-in writes its own key at once, with every value in memory.
        defaults.setString(QStringLiteral("extAgentHostID"), QStringLiteral("urn:uuid:1"));
        QSignalSpy ended(&settings, &Settings::writeEnded);
        hold.unlock();
        QVERIFY(ended.wait(10000));
        // The write of the older snapshot ended after the newer save: the file kept the newer.
        QCOMPARE(Defaults(defaults.filePath()).string(QStringLiteral("extAgentHostID")),
                 std::optional(QStringLiteral("urn:uuid:1")));
        await(settings.flush());
        QVERIFY(!settings.pending());
        const Defaults stored(defaults.filePath());
        QCOMPARE(stored.string(Settings::chatGPTModelKey), std::optional(QStringLiteral("gpt-7")));
        QCOMPARE(stored.string(QStringLiteral("extAgentHostID")), std::optional(QStringLiteral("urn:uuid:1")));
    }

    // A write that fails says so in the settings file's own sentence; the value holds for the
    // session and goes with the next write that works.
    void aFailedWriteIsToldAndTheValueKept()
    {
        QTemporaryDir dir;
        const QString path = blockedPath(dir);
        Defaults defaults(path);
        Settings settings(defaults);
        QSignalSpy failed(&settings, &Settings::writeFailed);
        settings.setWebSearch(false);
        await(settings.flush());
        QCOMPARE(failed.size(), 1);
        QCOMPARE(failed.first().first().toString(), QStringLiteral("Couldn't create the folder for your settings."));
        QCOMPARE(settings.webSearch(), false);
        QVERIFY(settings.pending());

        QVERIFY(QFile::remove(dir.filePath(QStringLiteral("blocked"))));
        settings.setDailyEmail(false);
        await(settings.flush());
        QCOMPARE(failed.size(), 1);
        const Defaults stored(path);
        QCOMPARE(stored.boolValue(Settings::webSearchKey), std::optional(false));
        QCOMPARE(stored.boolValue(Settings::dailyEmailKey), std::optional(false));
    }

    // Settings that go while a change waits for its write still leave it in the file.
    void whatIsPendingIsWrittenWhenTheSettingsGo()
    {
        QTemporaryDir dir;
        Defaults defaults(dir.filePath(QStringLiteral("defaults.json")));
        {
            Settings settings(defaults);
            settings.setIntroDone(true);
            QVERIFY(settings.pending());
        }
        QCOMPARE(Defaults(defaults.filePath()).boolValue(Settings::introDoneKey), std::optional(true));
    }
};

QTEST_GUILESS_MAIN(TestSettings)
#include "TestSettings.moc"
