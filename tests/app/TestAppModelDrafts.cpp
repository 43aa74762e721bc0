/*
 * Tests how AppModel turns a ProjectDraft into a stored Project, and how it handles edits,
 * deletions and refused writes. Each test builds an AppFixture, opens a store with the projects it
 * needs, and makes the model. It then awaits one of the model's coroutines (save, addCompetitor,
 * updatePromptLines, deleteProject). Afterwards it checks the in-memory store, a Store reread from
 * disk, the selection, sidebar and tab, the notice, and how many times the notifier asked for
 * permission. init() resets the shared mock clock before each test, so timestamps can be compared
 * with Clock::nowWholeSeconds(). blockSaves() makes every write fail until unblockSaves(), and the
 * saveModes rows run those failures both before save() returns and on the store's writer thread.
 */
#include "AppTesting.h"

#include "model/Clock.h"

#include "common/Await.h"

#include <QDir>
#include <QFile>
#include <QTest>

using namespace corvane;
using namespace corvane::testing;

namespace {

// Builds a draft full of untidy input. The test that saves it expects every part of it to be
// cleaned: padding trimmed, the country code uppercased, repeats removed and empty prompt lines
// dropped.
AppModel::ProjectDraft acmeDraft()
{
    AppModel::ProjectDraft draft;
    draft.brand = QStringLiteral(" Acme\t");
    draft.website = QStringLiteral("  acme.example ");
    draft.country = QStringLiteral(" de ");
    // The first alias equals the brand ignoring case, and the last two are the same alias once
    // trimmed and case-folded. Only the first spelling, "Acme Corp", is expected to survive.
    draft.aliases = {QStringLiteral("ACME"), QStringLiteral("Acme Corp"), QStringLiteral(" acme corp ")};
    // The expected competitors are only the first and last entries. The hyphenated one echoes an
    // alias, and the accented one repeats the first entry.
    draft.competitors = {QStringLiteral("Globex"), QStringLiteral("acme-corp"), QStringLiteral("Glöbex"),
                         QStringLiteral("Initech")};
    // A trailing #tag becomes a lowercased tag, and the tag is cut from the text. The middle line
    // is nothing but tags, so no prompt is left from it and two prompts are stored.
    draft.promptLines = {QStringLiteral("best anvils #Tools"), QStringLiteral("#only #tags"),
                         QStringLiteral("cheap anvils")};
    draft.schedule = QStringLiteral("weekly");
    draft.samples = 3;
    draft.models = {QStringLiteral("gpt-6.1-sol")};
    return draft;
}

} // namespace

class TestAppModelDrafts : public QObject {
    Q_OBJECT

    ScopedMockClock m_clock;

private slots:
    // m_clock outlives each slot, so without this reset an advance() in one test would shift the
    // times seen by the next.
    void init()
    {
        m_clock.set(QDateTime::fromSecsSinceEpoch(MockClock::defaultStart, Qt::UTC));
    }

    void newProjectIsCleanedStoredAndSelected()
    {
        AppFixture f;
        AppModel &model = f.makeModel();
        // Chosen before the save, so the tab check further down shows that creating a project
        // keeps it.
        model.setTab(AppModel::ProjectTab::matrix);

        QVERIFY(await(model.save(acmeDraft())));

        QCOMPARE(f.store->projects().size(), 1);
        const Project &p = f.store->projects().first();
        QCOMPARE(p.name, QStringLiteral("Acme"));
        QCOMPARE(p.brand, QStringLiteral("Acme"));
        // Blank fields are stored as empty optionals. Filled ones are stored trimmed.
        QCOMPARE(p.website, std::optional(QStringLiteral("acme.example")));
        QCOMPARE(p.country, std::optional(QStringLiteral("DE")));
        QCOMPARE(p.aliases, QStringList{"Acme Corp"});
        QCOMPARE(p.competitors, (QStringList{"Globex", "Initech"}));
        QCOMPARE(p.schedule, std::optional(QStringLiteral("weekly")));
        QCOMPARE(p.samples, std::optional<qint64>(3));
        QCOMPARE(p.models, std::optional(QStringList{"gpt-6.1-sol"}));
        QCOMPARE(p.prompts.size(), 2);
        QCOMPARE(p.prompts[0].text, QStringLiteral("best anvils"));
        QCOMPARE(p.prompts[0].tags, std::optional(QStringList{"tools"}));
        QVERIFY(!p.prompts[1].tags);
        QVERIFY(p.runs.isEmpty());
        // A new project counts as edited at the moment it is created, so both stamps are the mock
        // clock's current whole second.
        QCOMPARE(p.createdAt, Clock::nowWholeSeconds());
        QCOMPARE(p.editedAt, std::optional(Clock::nowWholeSeconds()));

        // The new project is both selected and shown in the sidebar.
        QCOMPARE(model.selectedProjectID(), std::optional(p.id));
        QCOMPARE(model.sidebar(), std::optional(AppModel::SidebarItem::project(p.id)));
        QCOMPARE(model.tab(), AppModel::ProjectTab::matrix);
        // The draft's "weekly" schedule leads to exactly one request for leave to notify.
        QCOMPARE(f.notifier.permissionRequests(), 1);
        QVERIFY(!model.notice());
    }

    void namesAreStoredWithoutTerminalCommands()
    {
        // A draft researched from a web page keeps what the page said, escape sequences included.
        AppFixture f;
        AppModel &model = f.makeModel();
        AppModel::ProjectDraft draft;
        // ESC and BEL are removed, but the printable characters that followed ESC are kept. That
        // gives "Acme[31m Anvils", and the name is taken from the cleaned brand.
        draft.brand = QStringLiteral("Acme\u001B[31m Anvils\u0007");
        // A tab inside a name is kept, unlike the other control characters in this test.
        draft.aliases = {QStringLiteral("\u001B]0;Acme\u0007"), QStringLiteral("Acme\tCorp")};
        draft.competitors = {QStringLiteral("Glo\u009Bbex\r"), QStringLiteral("\u001B")};

        QVERIFY(await(model.save(draft)));
        const Project stored = f.store->projects().first();
        QCOMPARE(stored.brand, QStringLiteral("Acme[31m Anvils"));
        QCOMPARE(stored.name, stored.brand);
        QCOMPARE(stored.aliases, (QStringList{"]0;Acme", "Acme\tCorp"}));
        QCOMPARE(stored.competitors, QStringList{"Globex"});

        // addCompetitor cleans its name the same way and appends it after the competitors already
        // stored.
        QVERIFY(await(model.addCompetitor(stored.id, QStringLiteral("\u001B[2JInitech"))));
        QCOMPARE(f.store->projects().first().competitors, (QStringList{"Globex", "[2JInitech"}));
    }

    // samples is clamped to the range 1 to 10: 0 and -4 are stored as 1, and 12 as 10. Website and
    // country made only of whitespace are stored as absent, and so is an empty model list.
    void draftValuesAreKeptInRange_data()
    {
        QTest::addColumn<int>("samples");
        QTest::addColumn<qint64>("stored");
        QTest::addColumn<QString>("website");
        QTest::addColumn<QString>("country");
        QTest::addColumn<QStringList>("models");
        QTest::newRow("none asked") << 0 << qint64(1) << "   " << "\t" << QStringList{};
        QTest::newRow("too many") << 12 << qint64(10) << "" << "" << QStringList{};
        QTest::newRow("in range") << 10 << qint64(10) << "x.example" << "us" << QStringList{"a", "b"};
        QTest::newRow("negative") << -4 << qint64(1) << "" << "" << QStringList{};
    }
    void draftValuesAreKeptInRange()
    {
        QFETCH(int, samples);
        QFETCH(qint64, stored);
        QFETCH(QString, website);
        QFETCH(QString, country);
        QFETCH(QStringList, models);
        AppFixture f;
        AppModel &model = f.makeModel();
        AppModel::ProjectDraft draft;
        draft.brand = QStringLiteral("Acme");
        draft.samples = samples;
        draft.website = website;
        draft.country = country;
        draft.models = models;

        QVERIFY(await(model.save(draft)));

        const Project &p = f.store->projects().first();
        QCOMPARE(p.samples, std::optional(stored));
        QCOMPARE(p.website.has_value(), !website.trimmed().isEmpty());
        QCOMPARE(p.country.has_value(), !country.trimmed().isEmpty());
        // Only a present country is checked for its uppercase form, for example "us" is stored as
        // "US".
        if (p.country)
            QCOMPARE(*p.country, country.toUpper());
        QCOMPARE(p.models.has_value(), !models.isEmpty());
    }

    void editKeepsListedPromptsAndTheirAnswers()
    {
        AppFixture f;
        // Three prompts, q1 to q3. Below, a run tied to q1 is added and an answer to q2 is
        // appended to it, so q1 and q2 have answers while q3 has none.
        Project stored = acme(anvils, {QStringLiteral("q1"), QStringLiteral("q2"), QStringLiteral("q3")});
        stored.runs.append(runNaming(stored.prompts[0].id, 1, 1));
        stored.runs.first().answers.append(answer(stored.prompts[1].id, QStringLiteral("Acme.")));
        stored.schedule = QStringLiteral("off");
        // A second project is stored so the check below can show that the edit replaced one
        // project rather than adding one.
        f.openStore({stored, acme(anvils)});
        AppModel &model = f.makeModel();
        // Moving on a minute makes the new editedAt differ from createdAt, which must stay as it
        // was.
        m_clock.advance(60);

        AppModel::ProjectDraft draft;
        draft.brand = QStringLiteral("Acme Renamed");
        draft.promptLines = {QStringLiteral("q1 #kept"), QStringLiteral("q4")};
        draft.schedule = QStringLiteral("off");
        // Passing the stored id turns the save into an edit of that project.
        QVERIFY(await(model.save(draft, stored.id)));

        QCOMPARE(f.store->projects().size(), 2);
        const Project &p = f.store->projects().first();
        QCOMPARE(p.id, stored.id);
        QCOMPARE(p.name, QStringLiteral("Acme Renamed"));
        QCOMPARE(p.brand, QStringLiteral("Acme Renamed"));
        QCOMPARE(p.createdAt, stored.createdAt);
        QCOMPARE(p.editedAt, std::optional(Clock::nowWholeSeconds()));
        QCOMPARE(p.runs, stored.runs);
        // q1 stays with its id and takes the tag, answered q2 is archived, unanswered q3 goes.
        QCOMPARE(p.prompts.size(), 3);
        QCOMPARE(p.prompts[0].id, stored.prompts[0].id);
        QCOMPARE(p.prompts[0].tags, std::optional(QStringList{"kept"}));
        QCOMPARE(p.prompts[1].id, stored.prompts[1].id);
        QVERIFY(p.prompts[1].archived);
        // A line that matches no kept prompt becomes a new prompt, placed after the kept and
        // archived ones.
        QCOMPARE(p.prompts[2].text, QStringLiteral("q4"));
        QCOMPARE(model.selectedProjectID(), std::optional(stored.id));
        // A schedule of "off" asks for no leave to notify.
        QCOMPARE(f.notifier.permissionRequests(), 0);

        // The same draft saved again with "weekly" now asks once.
        draft.schedule = QStringLiteral("weekly");
        QVERIFY(await(model.save(draft, stored.id)));
        QCOMPARE(f.notifier.permissionRequests(), 1);
    }

    void editOfAProjectThatIsGoneIsRefused()
    {
        AppFixture f;
        const Project gone = acme(anvils);
        f.openStore({gone, acme(anvils)});
        AppModel &model = f.makeModel();
        const QUuid other = f.store->projects().at(1).id;
        // Another project is put on the sidebar so the test can show that a refused edit leaves
        // the selection alone.
        model.setSidebar(AppModel::SidebarItem::project(other));
        await(f.store->deleteProject(gone.id));
        // The revision is taken after the delete, so an unchanged revision later proves the
        // refused save wrote nothing.
        const qint64 revision = f.store->revision();

        QVERIFY(!await(model.save(acmeDraft(), gone.id)));

        QCOMPARE(model.notice(), std::optional(QStringLiteral("That project no longer exists.")));
        QCOMPARE(f.store->projects().size(), 1);
        QCOMPARE(f.store->revision(), revision);
        QCOMPARE(model.selectedProjectID(), std::optional(other));
        QCOMPARE(f.notifier.permissionRequests(), 0);
    }

    // The app's own store writes on its writer thread; the other stores before save() returns.
    // Every awaited change tells its own write's outcome either way.
    void refusedCreateLeavesNothingBehindAndARetryAddsOneCopy_data() { saveModes(); }
    void refusedCreateLeavesNothingBehindAndARetryAddsOneCopy()
    {
        QFETCH(bool, background);
        AppFixture f;
        f.openStore({acme(anvils)});
        f.store->setSavingInBackground(background);
        AppModel &model = f.makeModel();
        const QUuid first = f.store->projects().first().id;
        // From here on every write fails until unblockSaves() is called.
        f.blockSaves();

        QVERIFY(!await(model.save(acmeDraft())));

        QVERIFY(model.notice());
        QVERIFY2(model.notice()->startsWith(QStringLiteral("Couldn't save your projects")), qPrintable(*model.notice()));
        QCOMPARE(f.store->projects().size(), 1);
        // The project selected when the model was made stays selected, and the sidebar keeps its
        // briefing item; the refused project is never selected.
        QCOMPARE(model.selectedProjectID(), std::optional(first));
        QCOMPARE(model.sidebar(), std::optional(AppModel::SidebarItem::briefing()));
        QCOMPARE(f.notifier.permissionRequests(), 0);

        f.unblockSaves();
        QVERIFY(await(model.save(acmeDraft())));
        QCOMPARE(f.store->projects().size(), 2);
        // Rereading the file from disk shows two projects. So the retry wrote one copy, and
        // nothing of the refused attempt was kept for a later write.
        QCOMPARE(Store(f.storePath()).projects().size(), 2);
    }

    void refusedEditKeepsTheSelection_data() { saveModes(); }
    void refusedEditKeepsTheSelection()
    {
        QFETCH(bool, background);
        AppFixture f;
        const Project a = acme(anvils);
        const Project b = acme(anvils);
        f.openStore({a, b});
        f.store->setSavingInBackground(background);
        AppModel &model = f.makeModel();
        f.blockSaves();

        // Editing b is refused while a is the selection. Neither the selection nor the sidebar
        // moves to b.
        QVERIFY(!await(model.save(acmeDraft(), b.id)));

        QVERIFY(model.notice());
        QCOMPARE(model.selectedProjectID(), std::optional(a.id));
        QCOMPARE(model.sidebar(), std::optional(AppModel::SidebarItem::briefing()));
        QCOMPARE(f.notifier.permissionRequests(), 0);
    }

    void deleteRepairsTheSelection_data()
    {
        QTest::addColumn<int>("projects");
        QTest::addColumn<int>("deleted");
        QTest::addColumn<int>("selected");   // index before, -1: none
        QTest::addColumn<bool>("onSidebar"); // the selected project is the sidebar's item
        QTest::addColumn<int>("selectedAfter"); // index after, -1: none
        QTest::addColumn<int>("sidebarAfter");  // 0 none, 1 briefing, 2 the project selected before
        // Three projects, with the selected one deleted. Selection falls to index 0 of the
        // remaining list and the sidebar shows the briefing.
        QTest::newRow("the selected one") << 3 << 1 << 1 << true << 0 << 1;
        // Deleting the only project leaves no selection and no sidebar item.
        QTest::newRow("the last one") << 1 << 0 << 0 << true << -1 << 0;
        // Deleting a project that is not selected keeps the selection and the sidebar on the same
        // project, which is still at index 1.
        QTest::newRow("another one") << 3 << 2 << 1 << true << 1 << 2;
        // The selected project was not on the sidebar. Deleting it selects the remaining project
        // and shows the briefing.
        QTest::newRow("selected, briefing shown") << 2 << 0 << 0 << false << 0 << 1;
    }
    void deleteRepairsTheSelection()
    {
        QFETCH(int, projects);
        QFETCH(int, deleted);
        QFETCH(int, selected);
        QFETCH(bool, onSidebar);
        QFETCH(int, selectedAfter);
        QFETCH(int, sidebarAfter);
        AppFixture f;
        QList<Project> list;
        for (int i = 0; i < projects; ++i)
            list.append(acme(anvils));
        f.openStore(list);
        AppModel &model = f.makeModel();
        // Putting a project on the sidebar also selects it; setSelectedProjectID selects it
        // without touching the sidebar.
        if (onSidebar)
            model.setSidebar(AppModel::SidebarItem::project(list.at(selected).id));
        else
            model.setSelectedProjectID(list.at(selected).id);

        await(model.deleteProject(list.at(deleted).id));

        // The deletion is mirrored in the local list, so the indexes after the delete point into
        // the remaining projects.
        list.removeAt(deleted);
        QCOMPARE(f.store->projects().size(), list.size());
        QCOMPARE(model.selectedProjectID(),
                 selectedAfter < 0 ? std::nullopt : std::optional(list.at(selectedAfter).id));
        const std::optional<AppModel::SidebarItem> sidebar =
            sidebarAfter == 0 ? std::nullopt
            : sidebarAfter == 1 ? std::optional(AppModel::SidebarItem::briefing())
                                : std::optional(AppModel::SidebarItem::project(list.at(selectedAfter).id));
        QCOMPARE(model.sidebar(), sidebar);
        QVERIFY(!model.notice());
    }

    void failedSavesOfProjectEditsAreShown_data() { saveModes(); }
    void failedSavesOfProjectEditsAreShown()
    {
        QFETCH(bool, background);
        AppFixture f;
        const Project a = acme(anvils, {QStringLiteral("q1")});
        const Project b = acme(anvils);
        const Project c = acme(anvils);
        f.openStore({a, b, c});
        f.store->setSavingInBackground(background);
        AppModel &model = f.makeModel();
        f.blockSaves();

        QVERIFY(!await(model.addCompetitor(a.id, QStringLiteral("Initech"))));
        // The test dismisses the notice between steps below, because an identical failure is shown
        // only once. Without dismissing, each step could not show its own notice.
        QVERIFY(model.notice() && model.notice()->startsWith(QStringLiteral("Couldn't save your projects")));

        model.dismissNotice();
        QVERIFY(!await(model.updatePromptLines(a.id, {QStringLiteral("q1 reworded")})));
        QVERIFY(model.notice() && model.notice()->startsWith(QStringLiteral("Couldn't save your projects")));

        model.dismissNotice();
        // The failed deletion of an unselected project still leaves the selection on a.
        await(model.deleteProject(b.id));
        QVERIFY(model.notice() && model.notice()->startsWith(QStringLiteral("Couldn't save your projects")));
        // The selection is repaired all the same.
        QCOMPARE(model.selectedProjectID(), std::optional(a.id));

        // A deletion that did not save keeps its project in its place, and the selection on it.
        model.dismissNotice();
        model.setSidebar(AppModel::SidebarItem::project(b.id));
        // With b selected and on the sidebar, the failed deletion keeps b in its place, in order
        // a, b, c, and keeps b selected.
        await(model.deleteProject(b.id));
        QVERIFY(model.notice() && model.notice()->startsWith(QStringLiteral("Couldn't save your projects")));
        QCOMPARE(ids(f.store->projects()), (QList<QUuid>{a.id, b.id, c.id}));
        QCOMPARE(model.selectedProjectID(), std::optional(b.id));
        QCOMPARE(model.sidebar(), std::optional(AppModel::SidebarItem::project(b.id)));
    }

    // A change the user asked for whose write fails is taken back: the brand shows what the file
    // holds, and a later save of another brand does not write what was refused.
    void aRefusedChangeIsTakenBackAndNotWrittenLater_data()
    {
        QTest::addColumn<bool>("background");
        QTest::addColumn<QString>("change");
        // Each change is run twice, once with a synchronous write and once with a write on the
        // writer thread, giving six rows.
        for (const char *change : {"edit", "competitor", "prompts"}) {
            QTest::addRow("%s, before save() returns", change) << false << QString::fromLatin1(change);
            QTest::addRow("%s, by the writer thread", change) << true << QString::fromLatin1(change);
        }
    }
    void aRefusedChangeIsTakenBackAndNotWrittenLater()
    {
        QFETCH(bool, background);
        QFETCH(QString, change);
        AppFixture f;
        f.openStore({acme(anvils, {QStringLiteral("q1")}), acme(anvils)});
        f.store->setSavingInBackground(background);
        const Project a = f.store->projects().first();
        const QUuid b = f.store->projects().last().id;
        AppModel &model = f.makeModel();
        // The clock is moved an hour ahead, so an edit that had been kept would carry a different
        // editedAt and fail the exact comparison.
        m_clock.advance(3600);
        f.blockSaves();

        bool stored = true;
        if (change == QLatin1String("edit")) {
            AppModel::ProjectDraft renamed = acmeDraft();
            renamed.brand = QStringLiteral("Acme Renamed");
            stored = await(model.save(renamed, a.id));
        } else if (change == QLatin1String("competitor")) {
            stored = await(model.addCompetitor(a.id, QStringLiteral("Monday")));
        } else {
            stored = await(model.updatePromptLines(a.id, {QStringLiteral("q1"), QStringLiteral("q2")}));
        }
        QVERIFY(!stored);
        QVERIFY(model.notice() && model.notice()->startsWith(QStringLiteral("Couldn't save your projects (")));
        // The in-memory project must equal the snapshot taken before the change, down to every
        // field.
        QCOMPARE(f.store->project(a.id), std::optional(a));

        f.unblockSaves();
        // A successful change to project b writes the whole file again. Reading it back shows the
        // refused change to a was not carried along.
        QVERIFY(await(model.addCompetitor(b, QStringLiteral("Hooli"))));
        QCOMPARE(Store(f.storePath()).project(a.id), std::optional(a));
    }

    // A failed write's sentence is never replaced unseen: later notices show after it, and only
    // the user's Dismiss clears it.
    void aFailedWriteStaysInTheNoticeUntilDismissed()
    {
        AppFixture f;
        const Project a = acme(anvils);
        f.openStore({a});
        f.store->setSavingInBackground(true);
        AppModel &model = f.makeModel();
        f.blockSaves();
        // Tracked from the briefing's card without waiting: the failure comes on its own.
        f.store->update(a.id, [](Project &p) { p.competitors.append(QStringLiteral("Initech")); });
        QTRY_VERIFY(model.notice());
        const QString failure = *model.notice();
        QVERIFY2(failure.startsWith(QStringLiteral("Couldn't save your projects (")), qPrintable(failure));

        model.setNotice(QStringLiteral("Check stopped before any answers came back."));
        // A later notice is appended after the failure, separated by one space.
        QCOMPARE(model.notice(), std::optional(failure + QStringLiteral(" Check stopped before any answers came back.")));
        // Clearing the notice removes only the later sentence; the failure stays.
        model.setNotice(std::nullopt);
        QCOMPARE(model.notice(), std::optional(failure));
        // The same failure again is shown once.
        QVERIFY(!await(model.addCompetitor(a.id, QStringLiteral("Hooli"))));
        QCOMPARE(model.notice(), std::optional(failure));

        // Dismiss clears the failure itself, after which ordinary notices replace and clear as
        // usual.
        model.dismissNotice();
        QVERIFY(!model.notice());
        model.setNotice(QStringLiteral("Nothing new to import."));
        QCOMPARE(model.notice(), std::optional(QStringLiteral("Nothing new to import.")));
        model.setNotice(std::nullopt);
        QVERIFY(!model.notice());
    }

    // A refused save tells its caller its own reason, whatever else the notice holds, and a retry
    // that succeeded takes just that reason out of the notice.
    void aRefusedSaveGivesItsOwnReasonToWithdrawAfterTheRetry()
    {
        AppFixture f;
        f.openStore({});
        AppModel &model = f.makeModel();
        const QString earlier = QStringLiteral("Check stopped before any answers came back.");
        model.setNotice(earlier);
        f.blockSaves();
        QString reason;
        // The reason argument receives this save's own failure sentence, apart from whatever the
        // notice already holds.
        QVERIFY(!await(model.save(acmeDraft(), std::nullopt, &reason)));
        QVERIFY2(reason.startsWith(QStringLiteral("Couldn't save your projects (")), qPrintable(reason));
        // The failure is put before the notice that was already showing.
        QCOMPARE(model.notice(), std::optional(reason + u' ' + earlier));
        // Withdrawing removes just that sentence and leaves the earlier notice.
        model.withdrawFailure(reason);
        QCOMPARE(model.notice(), std::optional(earlier));

        QString gone;
        // A random id matches no project, so the save is refused with the missing-project
        // sentence.
        QVERIFY(!await(model.save(acmeDraft(), QUuid::createUuid(), &gone)));
        QCOMPARE(gone, QStringLiteral("That project no longer exists."));
        model.withdrawFailure(gone);
        QVERIFY(!model.notice());
    }

    // A refused save's sentence goes once the projects file is written again, whichever change
    // writes it.
    void aRefusedSavesSentenceGoesOnceTheFileIsWrittenAgain()
    {
        AppFixture f;
        f.openStore({});
        AppModel &model = f.makeModel();
        f.blockSaves();
        QString reason;
        QVERIFY(!await(model.save(acmeDraft(), std::nullopt, &reason)));
        // Nothing else was on show, so the notice is the reason alone.
        QCOMPARE(model.notice(), std::optional(reason));

        f.unblockSaves();
        ProjectDraft other = acmeDraft();
        other.brand = QStringLiteral("Globex");
        // A different create that writes successfully clears the earlier failure, even though it
        // is not a retry of the same draft.
        QVERIFY(await(model.save(other, std::nullopt)));
        QCOMPARE(model.notice(), std::nullopt);
    }

    void trackingACompetitorAgainStillMarksTheProjectEdited()
    {
        AppFixture f;
        const Project a = acme(anvils);
        f.openStore({a});
        AppModel &model = f.makeModel();
        m_clock.advance(3600);

        // The upper-case name matches a competitor already tracked. The stored spelling is kept
        // with no duplicate, yet editedAt still moves to now.
        QVERIFY(await(model.addCompetitor(a.id, QStringLiteral("GLOBEX"))));
        QCOMPARE(f.store->projects().first().competitors, QStringList{"Globex"});
        QCOMPARE(f.store->projects().first().editedAt, std::optional(Clock::nowWholeSeconds()));

        QVERIFY(await(model.addCompetitor(a.id, QStringLiteral("Initech"))));
        QCOMPARE(f.store->projects().first().competitors, (QStringList{"Globex", "Initech"}));
    }

    void promptsTabRenamesInPlace()
    {
        AppFixture f;
        Project a = acme(anvils, {QStringLiteral("q1"), QStringLiteral("q2")});
        // A run tied to q2, so renaming q2 must not lose its history.
        a.runs.append(runNaming(a.prompts[1].id, 1, 2));
        f.openStore({a});
        AppModel &model = f.makeModel();

        // The reworded second line keeps q2's id and position. The text is cut before the trailing
        // tag, and the tag is stored lowercased.
        QVERIFY(await(model.updatePromptLines(a.id, {QStringLiteral("q1"), QStringLiteral("q2, reworded #new")})));

        const Project &p = f.store->projects().first();
        QCOMPARE(p.prompts.size(), 2);
        QCOMPARE(p.prompts[1].id, a.prompts[1].id);
        QCOMPARE(p.prompts[1].text, QStringLiteral("q2, reworded"));
        QCOMPARE(p.prompts[1].tags, std::optional(QStringList{"new"}));
    }
};

QTEST_GUILESS_MAIN(TestAppModelDrafts)
#include "TestAppModelDrafts.moc"
