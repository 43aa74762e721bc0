// Whole self-test runs inside the test: the lines they print, how they end,
// that they keep to their own scratch folder and settings, and that the
// scratch folder is gone however they end.

#include "assistants/LanguageModel.h"
#include "assistants/ScriptedLanguageModel.h"
#include "common/AnalyzerReplies.h"
#include "common/Await.h"
#include "model/Defaults.h"
#include "selftest/SelfTest.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace corvane;

namespace {

// Printed once the store has saved and reloaded its runs. run() lists the scratch folders on
// seeing it, at a point where the run's own folder must exist.
const QString reloadedLabel = QStringLiteral("ok   runs saved to disk and reloaded");

// Everything one self-test run produced, gathered by run().
struct Ran {
    QStringList lines;
    // The run's outcome. An empty description means the run passed.
    testing::Failure failure;
    // Lists only corvane-* entries, as found at the moment the reload line was printed.
    QStringList scratchDuringRun; // the run's folders once its store had saved
    QStringList leftAfter;        // what the run left in its temporary folder
};

// Replies are handed out in turn: the first reading names two brands and the second names one. The
// on-device label expects exactly these brands, HubSpot and Pipedrive.
std::shared_ptr<ScriptedLanguageModel> readingModel(const QString &first, const QString &second)
{
    auto model = std::make_shared<ScriptedLanguageModel>();
    model->reply(testing::analyzerReading(first, {QStringLiteral("HubSpot"), QStringLiteral("Pipedrive")}));
    model->reply(testing::analyzerReading(second, {QStringLiteral("Pipedrive")}));
    return model;
}

QStringList runFolders(const QString &folder)
{
    // Entries named corvane-* of either type, so a leftover file counts as well as a leftover
    // folder.
    return QDir(folder).entryList({QStringLiteral("corvane-*")}, QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot);
}

} // namespace

class TestSelfTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    // The scratch parent lives inside m_dir and is shared by every slot. Each run must leave it
    // empty for the next slot's leftAfter to start from nothing.
    QString temporaryFolder() const { return m_dir.filePath(QStringLiteral("tmp")); }
    // Also shared by every slot, so settings written by one run are still on disk when the next
    // one starts.
    QString settingsFile() const { return m_dir.filePath(QStringLiteral("config/corvane-selftest.json")); }

    // Runs one whole self-test with the given on-device model. An empty temporary means the shared
    // folder.
    Ran run(std::shared_ptr<LanguageModel> onDevice, const QString &temporary = QString())
    {
        // Captured by value into print so the listing uses the folder this run was actually given.
        const QString folder = temporary.isEmpty() ? temporaryFolder() : temporary;
        Ran ran;
        SelfTest::Setup setup;
        setup.onDevice = std::move(onDevice);
        setup.temporaryFolder = folder;
        setup.settingsFile = settingsFile();
        // Keeps every printed line in order. The folder listing is taken only when the reload line
        // appears.
        setup.print = [&ran, folder](const QString &line) {
            ran.lines.append(line);
            if (line == reloadedLabel)
                ran.scratchDuringRun = runFolders(folder);
        };
        // outcome turns the run's result into a Failure; the folder is listed again after the run
        // has ended.
        ran.failure = testing::outcome(SelfTest::run(setup));
        ran.leftAfter = runFolders(folder);
        return ran;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // The shared scratch parent must exist before the first run, or the store would have
        // nowhere to make its folder.
        QVERIFY(QDir().mkpath(temporaryFolder()));
    }

    void passingRunEndsWithTheOnDeviceChecksOrWhyTheyWereSkipped_data()
    {
        QTest::addColumn<std::shared_ptr<LanguageModel>>("model");
        QTest::addColumn<QStringList>("ending");
        QTest::addColumn<int>("lineCount");
        // With a model, the run prints sentiment and brand lines, for 60 lines. Without one, a
        // single skip line replaces both, for 59.
        QTest::newRow("on-device model")
            << std::shared_ptr<LanguageModel>(readingModel(QStringLiteral("positive"), QStringLiteral("negative")))
            << QStringList{QStringLiteral("ok   a failed research call still leaves a draft to finish by hand"),
                           QStringLiteral("ok   on-device sentiment: positive / negative"),
                           QStringLiteral("ok   on-device brands named: [\"HubSpot\", \"Pipedrive\"]"),
                           QStringLiteral("self-test passed")}
            << 60;
        QTest::newRow("none")
            << std::shared_ptr<LanguageModel>(std::make_shared<UnavailableLanguageModel>())
            << QStringList{QStringLiteral("ok   a failed research call still leaves a draft to finish by hand"),
                           QStringLiteral("skip on-device sentiment: No on-device model is available on this computer."),
                           QStringLiteral("self-test passed")}
            << 59;
    }
    void passingRunEndsWithTheOnDeviceChecksOrWhyTheyWereSkipped()
    {
        QFETCH(std::shared_ptr<LanguageModel>, model);
        QFETCH(QStringList, ending);
        QFETCH(int, lineCount);
        const Ran ran = run(model);
        QCOMPARE(ran.failure.description(), QString());
        // Only the tail is compared; the lines before it belong to earlier checks.
        QCOMPARE(ran.lines.mid(ran.lines.size() - ending.size()), ending);
        QCOMPARE(ran.lines.size(), lineCount);
        // The first check reads the sample report: 4 of 6 answers name the brand, which gives 67%.
        QCOMPARE(ran.lines.first(), QStringLiteral("ok   visibility 67% of 6"));
        // The usage-limit label is only ever a failure.
        QVERIFY(!ran.lines.join(u'\n').contains(QStringLiteral("usage limit should throw")));
        // Exactly one scratch folder, carrying the self-test prefix, existed while the run was
        // going, and nothing remains afterwards.
        QCOMPARE(ran.scratchDuringRun.size(), 1);
        QVERIFY(ran.scratchDuringRun.first().startsWith(QStringLiteral("corvane-selftest-")));
        QCOMPARE(ran.leftAfter, QStringList());
    }

    void failingCheckEndsTheRunWithItsLabelAndRemovesTheScratchFolder()
    {
        // The sentiment check expects positive then negative, as in the passing row, so two
        // negative readings fail it.
        const Ran ran = run(readingModel(QStringLiteral("negative"), QStringLiteral("negative")));
        // A failed check ends as an AppError whose description is the check's label.
        QVERIFY(ran.failure.errorAs<AppError>());
        QCOMPARE(ran.failure.description(), QStringLiteral("on-device sentiment: negative / negative"));
        // The lines of the checks before it stay; nothing is printed for it or after it.
        QCOMPARE(ran.lines.last(), QStringLiteral("ok   a failed research call still leaves a draft to finish by hand"));
        QCOMPARE(ran.scratchDuringRun.size(), 1);
        QCOMPARE(ran.leftAfter, QStringList());
    }

    void failingOperationEndsTheRunWithItsOwnErrorAndLeavesNothing()
    {
        // A file where the temporary folder should be: the store cannot make its folder.
        const QString blocked = m_dir.filePath(QStringLiteral("not-a-folder"));
        // An empty file is created at the path the run will be given as its temporary folder.
        QFile file(blocked);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        const Ran ran = run(std::make_shared<UnavailableLanguageModel>(), blocked);
        QVERIFY(!ran.failure.description().isEmpty());
        QVERIFY(!ran.failure.description().startsWith(QStringLiteral("ok")));
        // The last line printed is the check before the store's, so the run stopped at the store.
        QCOMPARE(ran.lines.last(), QStringLiteral("ok   request shapes ok"));
        // The run removes only its scratch folder, so the blocking file stays a file.
        QVERIFY(QFileInfo(blocked).isFile());
        QCOMPARE(runFolders(temporaryFolder()), QStringList());
    }

    void settingsOfAnEarlierRunAreForgotten()
    {
        {
            // The inner block ends earlier's life before the run opens the same settings file.
            Defaults earlier(settingsFile());
            earlier.setString(QStringLiteral("chatgptClientID"), QStringLiteral("client-of-an-earlier-run"));
            earlier.setString(QStringLiteral("extAgentHostID"), QStringLiteral("urn:uuid:earlier"));
        }
        // With the earlier client still known, the first sign-in would not register.
        const Ran ran = run(std::make_shared<UnavailableLanguageModel>());
        // The run passes even though the settings file held values from before.
        QCOMPARE(ran.failure.description(), QString());
        QVERIFY(ran.lines.contains(QStringLiteral("ok   registration uses dynamic_agent_client + agent_name_hint")));
        const Defaults after(settingsFile());
        // After the run, the client id is the one the stub issues, and the host id no longer holds
        // the earlier value.
        QCOMPARE(after.string(QStringLiteral("chatgptClientID")), QStringLiteral("revczz_eieu"));
        QVERIFY(after.string(QStringLiteral("extAgentHostID")) != QStringLiteral("urn:uuid:earlier"));
    }

    void labelsWriteListsAndFractionsAsTheyRead()
    {
        // An empty list prints as brackets only. Items are quoted and joined with a comma and a
        // space.
        QCOMPARE(SelfTest::listForm({}), QStringLiteral("[]"));
        QCOMPARE(SelfTest::listForm({QStringLiteral("Pipedrive"), QStringLiteral("Salesforce")}),
                 QStringLiteral("[\"Pipedrive\", \"Salesforce\"]"));
        // Whole numbers keep one decimal place, so 2.0 does not print as 2.
        QCOMPARE(SelfTest::decimalForm(1.5), QStringLiteral("1.5"));
        QCOMPARE(SelfTest::decimalForm(0.0), QStringLiteral("0.0"));
        QCOMPARE(SelfTest::decimalForm(2.0), QStringLiteral("2.0"));
    }

    void removingAScratchFolderThatWasNeverMadeIsQuiet()
    {
        const QString never = m_dir.filePath(QStringLiteral("corvane-selftest-never"));
        // Both a path that was never made and an empty path are accepted without failing, and
        // neither removes m_dir.
        SelfTest::removeScratch(never);
        SelfTest::removeScratch(QString());
        QVERIFY(QDir(m_dir.path()).exists());
        QVERIFY(!QFileInfo::exists(never));
    }
};

QTEST_GUILESS_MAIN(TestSelfTest)
#include "TestSelfTest.moc"
