/*
 * Tests AppModel's file work: the CSV export of a project's answers, the suggested export file
 * name, and importing projects from an earlier projects file or its folder. Export tests compare
 * the exact CSV text against exportedCSV(). Import tests write a file with writeProjects and await
 * importEarlierData. They then check the in-memory store, a Store reread from f.storePath(), the
 * notice and the selection. blockSaves() makes writes fail, to show that a refused import is taken
 * back whole. HeldPool keeps every worker busy while prepareToQuit runs, to show that a quit waits
 * for an import that has started.
 */
#include "AppTesting.h"

#include "model/Clock.h"
#include "base/Text.h"

#include "common/Await.h"
#include "common/HeldPool.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

using namespace corvane;
using namespace corvane::testing;

namespace {

// Parses an ISO timestamp for the fixture's run times; the optional is dereferenced without a
// check.
QDateTime at(const QString &iso)
{
    return *text::parseDate(iso);
}

// Two runs over an active, an archived and an unknown prompt.
Project exported()
{
    // The first prompt is tagged and the second is archived. The archived prompt's answers are
    // still expected in the export.
    Project p = acme(anvils, {QStringLiteral("best anvils"), QStringLiteral("cheap anvils")});
    p.prompts[0].tags = QStringList{QStringLiteral("tools"), QStringLiteral("smb")};
    p.prompts[1].archived = true;
    const QUuid best = p.prompts[0].id;
    const QUuid cheap = p.prompts[1].id;

    Run first;
    first.at = at(QStringLiteral("2025-03-04T10:20:30Z"));
    first.host = QStringLiteral("chatgpt");
    first.mode = QStringLiteral("plan");
    first.model = QStringLiteral("gpt-6.1-sol");
    // Holds a doubled-quote case, a comma and an embedded CRLF to exercise CSV quoting. The text
    // names another brand first and the brand second, so the expected position is 2.
    Answer quoting = answer(best, QStringLiteral("Globex first, then Acme. He said \"hi\", ok\r\nnext line"));
    // The second source has no title. The export writes only the URLs, joined by a space.
    quoting.sources = QList<Source>{Source{QStringLiteral("https://a.example/x"), QStringLiteral("A")},
                                    Source{QStringLiteral("https://b.example/"), std::nullopt}};
    quoting.sentiment = QStringLiteral("positive");
    // The named brands are expected joined with "; ".
    quoting.brandsNamed = QStringList{QStringLiteral("Globex"), QStringLiteral("Acme")};
    quoting.model = QStringLiteral("gpt-6-luna"); // the run's model is written all the same
    // The first two answers share a prompt, so their ask column counts 1 and 2. The last answer's
    // prompt id is unknown, so its prompt column is empty.
    first.answers = {quoting, answer(best, QStringLiteral("Only Globex here.")),
                     answer(cheap, QStringLiteral("Acme rules.")),
                     answer(QUuid::createUuid(), QStringLiteral("Nothing."))};

    Run second;
    second.at = at(QStringLiteral("2025-03-05T08:00:00Z"));
    second.host = QStringLiteral("claude");
    second.mode = QStringLiteral("api");
    // This run has no model, so the model column is empty. "ACME." still counts as naming the
    // brand, at position 1.
    second.answers = {answer(best, QStringLiteral("ACME.")), answer(best, QStringLiteral("acme again"))};
    p.runs = {first, second};
    return p;
}

// The notice expected while a quit finishes an import, ending in a single ellipsis character.
const QString finishingTheImport = QStringLiteral("Finishing the import before quitting\u2026");

const QString header = QStringLiteral(
    "date,assistant,mode,model,prompt,ask,tags,brand_named,position,sentiment,brands_named,sources,answer");

// Every field is quoted and inner quotes are doubled. The CRLF stays inside its quoted field, rows
// are joined by "\n", and no newline follows the last row.
QString exportedCSV()
{
    return header + QStringLiteral(
        "\n\"2025-03-04T10:20:30Z\",\"chatgpt\",\"plan\",\"gpt-6.1-sol\",\"best anvils\",\"1\",\"tools smb\",\"yes\","
        "\"2\",\"positive\",\"Globex; Acme\",\"https://a.example/x https://b.example/\","
        "\"Globex first, then Acme. He said \"\"hi\"\", ok\r\nnext line\""
        "\n\"2025-03-04T10:20:30Z\",\"chatgpt\",\"plan\",\"gpt-6.1-sol\",\"best anvils\",\"2\",\"tools smb\",\"no\","
        "\"\",\"\",\"\",\"\",\"Only Globex here.\""
        "\n\"2025-03-04T10:20:30Z\",\"chatgpt\",\"plan\",\"gpt-6.1-sol\",\"cheap anvils\",\"1\",\"\",\"yes\","
        "\"1\",\"\",\"\",\"\",\"Acme rules.\""
        "\n\"2025-03-04T10:20:30Z\",\"chatgpt\",\"plan\",\"gpt-6.1-sol\",\"\",\"1\",\"\",\"no\","
        "\"\",\"\",\"\",\"\",\"Nothing.\""
        "\n\"2025-03-05T08:00:00Z\",\"claude\",\"api\",\"\",\"best anvils\",\"1\",\"tools smb\",\"yes\","
        "\"1\",\"\",\"\",\"\",\"ACME.\""
        "\n\"2025-03-05T08:00:00Z\",\"claude\",\"api\",\"\",\"best anvils\",\"2\",\"tools smb\",\"yes\","
        "\"1\",\"\",\"\",\"\",\"acme again\"");
}

// Writes projects with the same encoding the store uses, so an import reads them as it would a
// real projects file.
void writeProjects(const QString &path, const QList<Project> &projects)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(coding::encode(projects));
}

} // namespace

class TestAppModelFiles : public QObject {
    Q_OBJECT

    ScopedMockClock m_clock;

private slots:
    void answersAreWrittenAsQuotedCSV()
    {
        QCOMPARE(AppModel::answersCSV(exported()), exportedCSV());
        // A project with no runs exports only the header.
        QCOMPARE(AppModel::answersCSV(acme(anvils)), header);
    }

    void exportWritesTheNamedProjectAtomically()
    {
        AppFixture f;
        f.openStore({acme(anvils), exported()});
        AppModel &model = f.makeModel();
        const Project &selected = f.store->projects().at(1);
        // The suggested name is the brand followed by " answers.csv".
        QCOMPARE(AppModel::answersFileName(selected), QStringLiteral("Acme answers.csv"));
        const QString path = f.dir.filePath(AppModel::answersFileName(selected));
        // A longer file already sits at the path. An exact byte comparison afterwards proves that
        // none of its tail survives the new export.
        QFile earlier(path);
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        earlier.write("an earlier export that is much longer than the new one will be, and more");
        earlier.close();

        QVERIFY(await(model.exportAnswersCSV(selected.id, path)));

        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // UTF-8 without a byte-order mark, and no line feed after the last line.
        QCOMPARE(file.readAll(), exportedCSV().toUtf8());
        QVERIFY(!model.notice());
    }

    void failedExportIsShownAndAnUnknownProjectExportsNothing()
    {
        AppFixture f;
        f.openStore({exported()});
        AppModel &model = f.makeModel();
        const QUuid stored = f.store->projects().first().id;
        // The folder does not exist, so the write fails.
        const QString path = f.dir.filePath(QStringLiteral("missing folder/Acme answers.csv"));

        QVERIFY(!await(model.exportAnswersCSV(stored, path)));
        QVERIFY(model.notice());
        // The notice names the file it couldn't write.
        QVERIFY2(model.notice()->startsWith(QStringLiteral("Couldn't save the answers as Acme answers.csv (")),
                 qPrintable(*model.notice()));
        QVERIFY(!QFile::exists(path));

        model.setNotice(std::nullopt);
        const QString elsewhere = f.dir.filePath(QStringLiteral("none.csv"));
        // An unknown project id makes the export return false without creating a file or a notice.
        QVERIFY(!await(model.exportAnswersCSV(QUuid::createUuid(), elsewhere)));
        QVERIFY(!QFile::exists(elsewhere));
        QVERIFY(!model.notice());
    }

    void suggestedFileNameIsNeverAPath()
    {
        Project p = acme(anvils);
        p.brand = QStringLiteral("AC/DC");
        // A slash in the brand becomes a hyphen, so the suggested name cannot point into a folder.
        QCOMPARE(AppModel::answersFileName(p), QStringLiteral("AC-DC answers.csv"));
    }

    void importAddsOnlyNewBrands_data()
    {
        QTest::addColumn<int>("known");      // projects of the file already stored
        QTest::addColumn<int>("fresh");      // new projects in the file
        QTest::addColumn<bool>("repeated");  // the file holds its first new project twice
        QTest::addColumn<bool>("folder");    // the data folder is chosen instead of the file
        QTest::addColumn<QString>("notice");
        // Three new projects are read through the folder, giving the plural notice.
        QTest::newRow("three new, by folder") << 0 << 3 << false << true << "Imported 3 brands.";
        QTest::newRow("one new") << 1 << 1 << false << false << "Imported 1 brand.";
        // The same new project twice in the file is imported once.
        QTest::newRow("one new id twice") << 0 << 1 << true << false << "Imported 1 brand.";
        // Every project in the file is already stored, so nothing is imported and no write is
        // made.
        QTest::newRow("nothing new") << 2 << 0 << false << true << "Nothing new to import.";
    }
    void importAddsOnlyNewBrands()
    {
        QFETCH(int, known);
        QFETCH(int, fresh);
        QFETCH(bool, repeated);
        QFETCH(bool, folder);
        QFETCH(QString, notice);
        AppFixture f;
        QList<Project> stored;
        for (int i = 0; i < known; ++i)
            stored.append(acme(anvils));
        f.openStore(stored);
        AppModel &model = f.makeModel();
        // The file starts with the stored projects, same ids, followed by the new ones.
        QList<Project> file = f.store->projects();
        QList<Project> added;
        for (int i = 0; i < fresh; ++i)
            added.append(exported());
        file.append(added);
        if (repeated)
            file.append(added.first());
        QVERIFY(QDir(f.dir.path()).mkpath(QStringLiteral("earlier")));
        const QString earlier = f.dir.filePath(QStringLiteral("earlier"));
        writeProjects(earlier + QStringLiteral("/projects.json"), file);
        // Counts the store's revisions, one for each write.
        QSignalSpy revisions(f.store.get(), &Store::revisionChanged);

        await(model.importEarlierData(folder ? earlier : earlier + QStringLiteral("/projects.json")));

        QCOMPARE(model.notice(), std::optional(notice));
        // Imported projects come after the stored ones, in the file's order, and the reread file
        // agrees.
        QCOMPARE(ids(f.store->projects()), ids(stored) + ids(added));
        QCOMPARE(ids(Store(f.storePath()).projects()), ids(stored) + ids(added));
        // Nothing new saves nothing.
        QCOMPARE(revisions.size(), fresh > 0 ? 1 : 0);
        // With stored projects, the first one was already selected and stays so, with the briefing
        // on the sidebar.
        if (known == 0) {
            // Nothing was selected: the first project opens on its forecast tab.
            QCOMPARE(model.selectedProjectID(), std::optional(added.first().id));
            QCOMPARE(model.sidebar(), std::optional(AppModel::SidebarItem::project(added.first().id)));
            QCOMPARE(model.tab(), AppModel::ProjectTab::forecast);
        } else {
            QCOMPARE(model.selectedProjectID(), std::optional(stored.first().id));
            QCOMPARE(model.sidebar(), std::optional(AppModel::SidebarItem::briefing()));
        }
    }

    void importWhileAProjectIsSelectedKeepsIt()
    {
        AppFixture f;
        f.openStore({acme(anvils), acme(anvils)});
        AppModel &model = f.makeModel();
        const QUuid second = f.store->projects().at(1).id;
        // A project on the sidebar and a chosen tab, both expected to survive the import.
        model.setSidebar(AppModel::SidebarItem::project(second));
        model.setTab(AppModel::ProjectTab::prompts);
        const QString path = f.dir.filePath(QStringLiteral("earlier.json"));
        writeProjects(path, {exported()});

        await(model.importEarlierData(path));

        QCOMPARE(model.notice(), std::optional(QStringLiteral("Imported 1 brand.")));
        QCOMPARE(model.selectedProjectID(), std::optional(second));
        QCOMPARE(model.tab(), AppModel::ProjectTab::prompts);
    }

    // "Imported 1 brand." tells of that brand: it goes with it, and it doesn't stand on a new brand's page.
    void theImportNoticeGoesWithItsSubject_data()
    {
        QTest::addColumn<QString>("then");
        QTest::addColumn<bool>("stays");
        // Deleting the imported brand removes the notice about it.
        QTest::newRow("the imported brand deleted") << "delete imported" << false;
        // Creating a new brand clears the notice, since it would otherwise stand on the new
        // brand's page.
        QTest::newRow("a new brand created") << "create" << false;
        // Deleting an unrelated brand keeps the notice.
        QTest::newRow("another brand deleted") << "delete other" << true;
    }
    void theImportNoticeGoesWithItsSubject()
    {
        QFETCH(QString, then);
        QFETCH(bool, stays);
        AppFixture f;
        f.openStore({acme(anvils), acme(anvils)});
        AppModel &model = f.makeModel();
        const QString path = f.dir.filePath(QStringLiteral("earlier.json"));
        const Project imported = exported();
        writeProjects(path, {imported});
        await(model.importEarlierData(path));
        QCOMPARE(model.notice(), std::optional(QStringLiteral("Imported 1 brand.")));

        if (then == QLatin1String("delete imported")) {
            await(model.deleteProject(imported.id));
        } else if (then == QLatin1String("delete other")) {
            await(model.deleteProject(f.store->projects().first().id));
        } else {
            AppModel::ProjectDraft draft;
            draft.brand = QStringLiteral("Initech");
            draft.promptLines = {QStringLiteral("best staplers")};
            QVERIFY(await(model.save(draft)));
        }

        QCOMPARE(model.notice(), stays ? std::optional(QStringLiteral("Imported 1 brand.")) : std::nullopt);
    }

    // An import whose save fails is taken back whole: nothing of it reaches a
    // later save, and a retry imports it.
    void importWhoseSaveFailsIsTakenBack_data() { saveModes(); }
    // With writes blocked, the whole import must be rolled back.
    void importWhoseSaveFailsIsTakenBack()
    {
        QFETCH(bool, background);
        AppFixture f;
        f.openStore({acme(anvils)});
        f.store->setSavingInBackground(background);
        AppModel &model = f.makeModel();
        const QList<Project> before = f.store->projects();
        const QString earlier = f.dir.filePath(QStringLiteral("earlier.json"));
        writeProjects(earlier, {exported(), exported()});
        // The projects file's place is taken by a folder, so no save can replace it.
        f.blockSaves();

        await(model.importEarlierData(earlier));
        QVERIFY(model.notice());
        QVERIFY2(model.notice()->startsWith(QStringLiteral("Couldn't import that file: Couldn't save your projects (")),
                 qPrintable(*model.notice()));
        // The in-memory store is back to exactly what it held before the import.
        QCOMPARE(f.store->projects(), before);

        f.unblockSaves();
        model.dismissNotice();
        // A later successful write must not carry the refused import's projects to disk.
        QVERIFY(await(model.addCompetitor(before.first().id, QStringLiteral("Initech"))));
        QCOMPARE(ids(Store(f.storePath()).projects()), ids(before));
        // Retrying the same file imports both projects, giving three in the reread store.
        await(model.importEarlierData(earlier));
        QCOMPARE(model.notice(), std::optional(QStringLiteral("Imported 2 brands.")));
        QCOMPARE(Store(f.storePath()).projects().size(), 3);
    }

    // The user quits as soon as the import has started, and its file takes longer to read than
    // the quit would wait for a check: a local file is waited for all the same, and the window
    // says meanwhile what the quit is finishing.
    void aQuitWaitsForAnImportUnderWay_data() { saveModes(); }
    void aQuitWaitsForAnImportUnderWay()
    {
        QFETCH(bool, background);
        AppFixture f;
        f.openStore({acme(anvils)});
        f.store->setSavingInBackground(background);
        AppModel &model = f.makeModel();
        const QString earlier = f.dir.filePath(QStringLiteral("earlier.json"));
        const QList<Project> imported{exported(), exported()};
        writeProjects(earlier, imported);

        // Every worker busy: the file is read only once the quit has said it is finishing the import.
        HeldPool held;
        QStringList notices;
        // Records every notice in order and frees the workers once the finishing notice shows.
        // This proves the notice appears before the file is read.
        QObject::connect(&model, &AppModel::noticeChanged, &model, [&] {
            notices.append(model.notice().value_or(QString()));
            if (notices.last() == finishingTheImport)
                held.release();
        });
        // Started but not awaited, so the quit begins while the import is still under way.
        QCoro::Task<> importing = model.importEarlierData(earlier);
        // A zero wait would allow no time for a check, yet the import is still waited for.
        await(model.prepareToQuit(std::chrono::milliseconds(0)));

        // By the time the quit returns, the import has finished and no write is pending.
        QVERIFY(importing.isReady());
        QVERIFY(!f.store->isWriting());
        // Exactly two notices: the finishing sentence, then the import's result replacing it.
        QCOMPARE(notices, (QStringList{finishingTheImport, QStringLiteral("Imported 2 brands.")}));
        QCOMPARE(ids(Store(f.storePath()).projects()), ids(f.store->projects()));
        QCOMPARE(Store(f.storePath()).projects().size(), 3);
    }

    // An import that fails while the quit waits for it leaves its failure alone on show.
    void anImportFailingAtTheQuitSaysWhyAlone()
    {
        AppFixture f;
        f.openStore({acme(anvils)});
        AppModel &model = f.makeModel();
        const QString earlier = f.dir.filePath(QStringLiteral("earlier.json"));
        QFile file(earlier);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not a projects file");
        file.close();

        HeldPool held;
        // Releases the workers as soon as the first notice, the finishing sentence, appears.
        QObject::connect(&model, &AppModel::noticeChanged, &model, [&] { held.release(); });
        QCoro::Task<> importing = model.importEarlierData(earlier);
        await(model.prepareToQuit(std::chrono::milliseconds(0)));

        QVERIFY(importing.isReady());
        QVERIFY(model.notice());
        QVERIFY2(model.notice()->startsWith(QStringLiteral("Couldn't import that file: ")),
                 qPrintable(*model.notice()));
        // The failure replaces the finishing sentence instead of joining it.
        QVERIFY2(!model.notice()->contains(finishingTheImport), qPrintable(*model.notice()));
        QCOMPARE(Store(f.storePath()).projects().size(), 1);
    }

    // A deletion asked for while an import awaits its write waits for it; both end as asked.
    void aDeletionDuringAnImportWaitsForIt()
    {
        AppFixture f;
        f.openStore({acme(anvils), acme(anvils)});
        f.store->setSavingInBackground(true);
        AppModel &model = f.makeModel();
        const QList<Project> before = f.store->projects();
        const QString earlier = f.dir.filePath(QStringLiteral("earlier.json"));
        const Project imported = exported();
        writeProjects(earlier, {imported});
        model.setSidebar(AppModel::SidebarItem::project(before.first().id));

        QCoro::Task<> importing = model.importEarlierData(earlier);
        // The deletion is asked for while the import still waits on its write.
        QCoro::Task<> deletion = model.deleteProject(before.first().id);
        // Right after the call the project is still stored, because the deletion waits for the
        // import.
        QVERIFY(f.store->project(before.first().id));
        await(std::move(deletion));
        QVERIFY(importing.isReady());
        // The remaining original project is first and the imported one follows. Memory and disk
        // agree.
        QCOMPARE(ids(f.store->projects()), (QList<QUuid>{before.last().id, imported.id}));
        QCOMPARE(ids(Store(f.storePath()).projects()), ids(f.store->projects()));
        QCOMPARE(model.notice(), std::optional(QStringLiteral("Imported 1 brand.")));
        // The deleted project was selected, so the selection falls to the remaining original and
        // the sidebar shows the briefing.
        QCOMPARE(model.selectedProjectID(), std::optional(before.last().id));
        QCOMPARE(model.sidebar(), std::optional(AppModel::SidebarItem::briefing()));
    }

    void importOfABadFileChangesNothing_data()
    {
        QTest::addColumn<QByteArray>("content"); // empty: no file at all
        QTest::addColumn<QString>("reason");
        QTest::newRow("missing") << QByteArray() << "Couldn't import that file: Couldn't open that file (";
        QTest::newRow("not projects") << QByteArray("{\"a\": 1}")
                                      << "Couldn't import that file: That file doesn't hold Corvane projects";
    }
    void importOfABadFileChangesNothing()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, reason);
        AppFixture f;
        f.openStore({acme(anvils)});
        AppModel &model = f.makeModel();
        // With no selection, the check below shows that a failed import selects nothing.
        model.setSelectedProjectID(std::nullopt);
        const QString folder = f.dir.filePath(QStringLiteral("earlier"));
        QVERIFY(QDir().mkpath(folder));
        // An empty row leaves the folder without a projects file, giving the open failure.
        if (!content.isEmpty()) {
            QFile file(folder + QStringLiteral("/projects.json"));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }

        await(model.importEarlierData(folder));

        QVERIFY(model.notice());
        QVERIFY2(model.notice()->startsWith(reason), qPrintable(*model.notice()));
        QCOMPARE(f.store->projects().size(), 1);
        QVERIFY(!model.selectedProjectID());
    }
};

QTEST_GUILESS_MAIN(TestAppModelFiles)
#include "TestAppModelFiles.moc"
