/*
 * Drives the main window, its Settings window and its sheets over an app model built from test
 * doubles, and writes light and dark renders of several states. Each test makes its own AppFixture
 * and builds an AppModel from it, often through the two helpers below, before building the window
 * over that model. The window reads its state from the model, and the test steers it through model
 * calls, clicks and key presses. Where work runs off the GUI thread, the tests wait with QTRY
 * macros, signal spies, await or QCoro::waitFor before they check the store or the model.
 */
#include "ui/Rendering.h"
#include "ui/ScreenChecks.h"
#include "app/AppTesting.h"
#include "common/HeldPool.h"
#include "common/Await.h"
#include "sample/SampleProject.h"
#include "ui/editors/PromptLineRow.h"
#include "ui/editors/PromptsEditor.h"
#include "ui/main/CheckProgressButton.h"
#include "ui/main/ContentView.h"
#include "ui/main/BrandSidebar.h"
#include "ui/main/ElidedLine.h"
#include "ui/main/FileChooser.h"
#include "ui/main/MainWindow.h"
#include "ui/main/ProjectHeader.h"
#include "ui/main/ProjectPane.h"
#include "ui/main/ProjectTabBar.h"
#include "ui/main/SettingsWindow.h"
#include "ui/intro/IntroFlow.h"
#include "ui/intro/EmailPage.h"
#include "ui/intro/IntroGate.h"
#include "ui/report/EvidenceView.h"
#include "ui/report/ReportView.h"
#include "ui/theme/Focus.h"
#include "ui/theme/SelectableRow.h"

#include <QCursor>
#include <QDialog>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPromise>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>

using namespace corvane;
using namespace corvane::testing;

namespace {

// The window as it is once the first-run introduction is done.
AppModel &modelPastTheIntroduction(AppFixture &f)
{
    // The intro-done flag goes into the defaults before makeModel runs, so the model that comes
    // back is built with the flag already set.
    f.defaults->setBool(Settings::introDoneKey, true);
    // The caller gets a reference to the model, and the fixture owns it, so the fixture must
    // outlive every window built over it.
    return f.makeModel();
}

// The same over Acme, with an OpenAI key and a back end that answers every prompt at once.
AppModel &modelReadyToCheckAcme(AppFixture &f)
{
    // Every provider the model makes replies at once with the same fixed text, which names the
    // brand first and a competitor second. The list of asked prompts given here is a fresh one
    // that nothing reads, unlike the tests that keep their own list to count asks.
    f.providers = [](const ProviderChoice &choice) {
        return std::make_shared<ReplyingProvider>(choice, std::make_shared<QStringList>(),
                                                  [] { return QStringLiteral("Acme, then Globex."); });
    };
    // The store is opened before the model is made, so the model starts over this one project.
    f.openStore({acme(anvils)});
    AppModel &model = modelPastTheIntroduction(f);
    // The key is set on the model only after it is made. The tests that start a check rely on this
    // helper for that key.
    model.setOpenAIKey(QStringLiteral("sk-test"));
    return model;
}

} // namespace

// QtTest runs each private slot as a test, and initTestCase runs once before the rest. Data
// functions named with _data feed rows to the slot of the same name. Each test builds its fixture
// and windows on its own stack, so nothing carries over from one test to the next.
class TestMainWindow : public QObject {
    Q_OBJECT
private slots:
    // Registers the theme's fonts once, so that size hints and renders measure text with them.
    void initTestCase() { Theme::registerFonts(); }

    void rendersTheWindowWithABrandSelected()
    {
        AppFixture f;
        // The sample project is the only stored project, so projects().first() below is that
        // project.
        Store &store = f.openStore({SelfTest::sampleProject(true)});
        AppModel &model = modelPastTheIntroduction(f);
        // Opened on the forecast tab before the window exists, so the window's first page is the
        // project page.
        model.openProject(store.projects().first().id, AppModel::ProjectTab::forecast);
        // A long notice is set before the window is built, so the render at the minimum size
        // includes it.
        model.setNotice(QStringLiteral("Couldn't store the OpenAI API key in your keyring, so it lasts only until "
                                       "Corvane quits."));
        MainWindow window(model);
        // Sized to the minimum content size. The compare after showing checks that the window
        // keeps exactly that size.
        window.resize(MainWindow::minimumContentSize);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.size(), MainWindow::minimumContentSize);
        ContentView *content = window.content();
        QVERIFY(content);
        // Brought up to date with the model before page() is read, so the compare sees the opened
        // project and not an earlier page.
        content->refreshNow();
        QCOMPARE(content->page(), ContentView::Page::project);
        // The callback is called with each rendered image, once for the light appearance and once
        // for the dark one.
        writeLightAndDark(window, QStringLiteral("main-window"), [&](const QImage &image) {
            // The content fills the window on the theme's background.
            const QPoint corner = content->mapTo(&window, QPoint(content->sidebar()->width() + 12, 150)) * 2;
            // The sampled point is 12 pixels right of the sidebar and 150 down in the content,
            // mapped into the window and scaled by two into the image's pixels. In each appearance
            // it must have the theme's background color.
            COMPARE_PIXEL(image, corner.x(), corner.y(), Theme::background.color());
        });
    }

    void rendersTheWindowWithoutBrands()
    {
        AppFixture f;
        AppModel &model = modelPastTheIntroduction(f);
        MainWindow window(model);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // With no stored projects, the content shows its empty page.
        QCOMPARE(window.content()->page(), ContentView::Page::empty);
        writeLightAndDark(window, QStringLiteral("main-window-empty"));
    }

    void rendersTheSettingsWindow()
    {
        AppFixture f;
        AppModel &model = modelPastTheIntroduction(f);
        SettingsWindow window(model);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        writeLightAndDark(window, QStringLiteral("settings-window"));
    }

    // Both columns are ints, so the test casts them back to Qt::Key and Qt::KeyboardModifiers. One
    // row closes with Escape and one with Ctrl+W.
    void settingsCloseWithEscOrCtrlW_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("Esc") << int(Qt::Key_Escape) << int(Qt::NoModifier);
        QTest::newRow("Ctrl+W") << int(Qt::Key_W) << int(Qt::ControlModifier);
    }
    void settingsCloseWithEscOrCtrlW()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        AppFixture f;
        AppModel &model = modelPastTheIntroduction(f);
        SettingsWindow window(model);
        window.show();
        // The window is activated, and the test waits until it is active, so that the key click
        // reaches a window that has the keyboard.
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QTest::keyClick(&window, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        // After either key the window is hidden, which the test reads as closed.
        QVERIFY(!window.isVisible());
    }

    void rendersTheCheckSheet()
    {
        AppFixture f;
        AppModel &model = modelReadyToCheckAcme(f);
        MainWindow window(model);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The sheet shows a check, which it follows to its end.
        QCoro::waitFor(model.startCheck(QStringLiteral("chatgpt")));
        // checkSheet returns null until a check has put a sheet up, and QVERIFY fails on null
        // before the sheet is used.
        QDialog *sheet = window.checkSheet();
        QVERIFY(sheet);
        QVERIFY(QTest::qWaitForWindowExposed(sheet));
        // Every button shows its whole label.
        for (const QPushButton *button : sheet->findChildren<QPushButton *>())
            QVERIFY2(button->width() >= button->sizeHint().width(), qPrintable(button->text()));
        // The image is not inspected. The callback runs under each appearance only to compare the
        // sheet's palette with the window's.
        writeLightAndDark(*sheet, QStringLiteral("check-sheet"), [&](const QImage &) {
            // The sheet is a window of its own and follows the appearance as its parent does.
            QCOMPARE(sheet->palette().color(QPalette::WindowText), window.palette().color(QPalette::WindowText));
            QCOMPARE(sheet->palette().color(QPalette::Button), window.palette().color(QPalette::Button));
        });
    }

    // Collects each menu's actions, skipping separators, into a table keyed by their visible text.
    // QHash::insert keeps only the last action for a text that appears twice.
    void everyMenuCommandHasItsShortcut()
    {
        AppFixture f;
        AppModel &model = modelPastTheIntroduction(f);
        MainWindow window(model);
        QHash<QString, QKeySequence> shortcuts;
        // Each action on the menu bar is taken to hold a menu, since menu() is used without a
        // check.
        for (QAction *menu : window.menuBar()->actions()) {
            for (QAction *action : menu->menu()->actions()) {
                if (!action->isSeparator())
                    shortcuts.insert(action->text(), action->shortcut());
            }
        }
        QCOMPARE(shortcuts.value(QStringLiteral("Quit")), QKeySequence(Qt::CTRL | Qt::Key_Q));
        QCOMPARE(shortcuts.value(QStringLiteral("Settings\u2026")), QKeySequence(Qt::CTRL | Qt::Key_Comma));
        QCOMPARE(shortcuts.value(QStringLiteral("Close Window")), QKeySequence(QKeySequence::Close));
        // Only the import command's presence is checked here, not its shortcut.
        QVERIFY(shortcuts.contains(QStringLiteral("Import Data from Earlier Corvane\u2026")));
    }

    // Four rows: Ctrl+Q and Ctrl+, each under the check sheet and under the project editor sheet.
    // The Control modifier is added in the test itself.
    void settingsAndQuitWorkUnderASheet_data()
    {
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<int>("key");
        for (const char *sheet : {"check", "editor"}) {
            QTest::addRow("Ctrl+Q under the %s sheet", sheet) << QString::fromLatin1(sheet) << int(Qt::Key_Q);
            QTest::addRow("Ctrl+, under the %s sheet", sheet) << QString::fromLatin1(sheet) << int(Qt::Key_Comma);
        }
    }
    void settingsAndQuitWorkUnderASheet()
    {
        QFETCH(QString, sheet);
        QFETCH(int, key);
        AppFixture f;
        AppModel &model = modelReadyToCheckAcme(f);
        MainWindow window(model);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QDialog *dialog = nullptr;
        if (sheet == QLatin1String("check")) {
            // The sheet stays on the finished check until it is put away.
            QCoro::waitFor(model.startCheck(QStringLiteral("chatgpt")));
            dialog = window.checkSheet();
        } else {
            // Opening the editor for a new project puts its sheet up without any check having run.
            window.content()->openEditor(ProjectEditor::Target::newProject());
            dialog = window.content()->editorSheet();
        }
        QVERIFY(dialog);
        // A window-modal sheet blocks its parent, so the two shortcuts have to work while the
        // sheet has the keyboard.
        QCOMPARE(dialog->windowModality(), Qt::WindowModal);
        QVERIFY(QTest::qWaitForWindowActive(dialog));
        // The spies are made after the sheet is up, so they count only what the key click below
        // emits.
        QSignalSpy quit(&window, &MainWindow::quitRequested);
        QSignalSpy settings(&window, &MainWindow::settingsRequested);

        QWidget *focus = QApplication::focusWidget();
        // The key goes to the focused widget when it lies inside the sheet, and otherwise to the
        // sheet itself. Either way it starts where the user's keyboard would be.
        QTest::keyClick(focus && focus->window() == dialog ? focus : dialog, Qt::Key(key), Qt::ControlModifier);
        // Exactly one signal fires: quitRequested for Q, or settingsRequested for comma, and the
        // other count stays at zero.
        QCOMPARE(quit.size(), key == Qt::Key_Q ? 1 : 0);
        QCOMPARE(settings.size(), key == Qt::Key_Comma ? 1 : 0);
        // The sheet stays up: Settings is a window of its own.
        QVERIFY(dialog->isVisible());
    }

    void theIntroductionLeavesTheMenuOnlyWhatCannotTouchBrands()
    {
        AppFixture f;
        // No intro flag is set, so this model starts in the introduction.
        AppModel &model = f.makeModel();
        MainWindow window(model);
        QHash<QString, bool> enabled;
        // Only the first menu on the bar is read, which is the menu that holds the four commands
        // checked below.
        for (QAction *action : window.menuBar()->actions().first()->menu()->actions())
            enabled.insert(action->text(), action->isEnabled());
        // The default of true makes a missing import action fail here just as an enabled one
        // would.
        QCOMPARE(enabled.value(QStringLiteral("Import Data from Earlier Corvane\u2026"), true), false);
        // These three default to false when missing, so each must be present and enabled.
        QVERIFY(enabled.value(QStringLiteral("Settings\u2026")));
        QVERIFY(enabled.value(QStringLiteral("Close Window")));
        QVERIFY(enabled.value(QStringLiteral("Quit")));
    }

    // The window paints at once while the projects load on a worker: a quiet "Loading…", nothing
    // that changes brands on offer, no scheduler; once they are here the brands show and changes
    // are taken.
    void theWindowSaysLoadingAndTakesNoChangeUntilTheProjectsAreHere()
    {
        AppFixture f;
        const Project stored = acme(anvils);
        // The project is stored before the load is held, so the model can see it only once the
        // hold ends.
        f.openStore({stored});
        // The promise stays unfinished until hold.finish() below. openStoreLoading is given its
        // future, so the project load waits on it until then.
        QPromise<void> hold;
        hold.start();
        f.openStoreLoading(hold.future());
        AppModel &model = modelPastTheIntroduction(f);
        // Made before the window, so a loadingProjectsChanged emitted at any later point is
        // caught.
        QSignalSpy loaded(&model, &AppModel::loadingProjectsChanged);
        MainWindow window(model);
        window.resize(MainWindow::minimumContentSize);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        ContentView *content = window.content();
        content->refreshNow();
        // While the load is held, the content shows its loading page, and that page is rendered
        // under both appearances.
        QCOMPARE(content->page(), ContentView::Page::loading);
        writeLightAndDark(window, QStringLiteral("main-window-loading"));
        // The new-project button is found on the sidebar by its object name, and the import action
        // is found in the first menu by its text.
        auto *newProject = content->sidebar()->findChild<QPushButton *>(QStringLiteral("newProject"));
        QVERIFY(newProject);
        QAction *import = nullptr;
        for (QAction *action : window.menuBar()->actions().first()->menu()->actions()) {
            if (action->text() == QStringLiteral("Import Data from Earlier Corvane\u2026"))
                import = action;
        }
        QVERIFY(import);
        QVERIFY(!newProject->isEnabled());
        QVERIFY(!import->isEnabled());
        // The scheduler has not started while the projects load.
        QVERIFY(!model.schedulerStarted());
        // A change asked for all the same is refused in words, and nothing is written.
        QVERIFY(!await(model.addCompetitor(stored.id, QStringLiteral("Globex"))));
        // The refusal reaches the user as a notice on the model. The notice is dismissed so that
        // the later checks start with no notice.
        QCOMPARE(model.notice(), std::optional(QStringLiteral("Your projects are still loading. Try again in a moment.")));
        model.dismissNotice();
        // The load has not ended, so the spy has caught no signal.
        QVERIFY(loaded.isEmpty());

        hold.finish();
        // wait() runs the event loop until loadingProjectsChanged fires or QSignalSpy's default
        // timeout passes.
        QVERIFY(loaded.wait());
        content->refreshNow();
        // No project was opened, so the content shows the briefing page and not a project.
        QCOMPARE(content->page(), ContentView::Page::briefing);
        QCOMPARE(model.projectList().projects().size(), 1);
        QVERIFY(newProject->isEnabled());
        QVERIFY(import->isEnabled());
        QVERIFY(model.schedulerStarted());
        // The addCompetitor call that was refused earlier now succeeds and reaches the store on
        // disk.
        QVERIFY(await(model.addCompetitor(stored.id, QStringLiteral("Globex"))));
        QVERIFY(f.store->projects().first().competitors.contains(QStringLiteral("Globex")));
    }

    // Whether the user is returning is known from the stored projects, so the introduction waits
    // for them to load.
    void theIntroductionWaitsForTheProjectsToLoad()
    {
        AppFixture f;
        f.openStore({acme(anvils)});
        QPromise<void> hold;
        hold.start();
        f.openStoreLoading(hold.future());
        AppModel &model = f.makeModel();
        QSignalSpy loaded(&model, &AppModel::loadingProjectsChanged);
        MainWindow window(model);
        // While the introduction decides, the central widget is an IntroGate. qobject_cast gives
        // null for any other widget, and QVERIFY catches that.
        auto *gate = qobject_cast<IntroGate *>(window.centralWidget());
        QVERIFY(gate);
        // The introduction is not shown while the projects are still loading.
        QVERIFY(!gate->introShown());
        hold.finish();
        QVERIFY(loaded.wait());
        // The introduction shows once the load has ended. With a project stored, its flow is the
        // one for a returning user.
        QVERIFY(gate->introShown());
        QVERIFY(gate->flow()->returning());
    }

    void importsEarlierDataThroughTheFileMenu()
    {
        AppFixture f;
        AppModel &model = modelPastTheIntroduction(f);
        QTemporaryDir earlier;
        {
            Store old(earlier.filePath(QStringLiteral("projects.json")));
            old.add(acme(anvils));
        }
        // The chooser hook is replaced, so no dialog opens and the temporary folder is given as
        // the answer. FileChooser::reset() right after the trigger puts the default hook back.
        FileChooser::openEarlierData = [&](QWidget *) { return earlier.path(); };
        MainWindow window(model);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QAction *import = nullptr;
        for (QAction *action : window.menuBar()->actions().first()->menu()->actions()) {
            if (action->text() == QStringLiteral("Import Data from Earlier Corvane\u2026"))
                import = action;
        }
        QVERIFY(import);
        // The file is read on a worker and written on the writer, the window going on meanwhile
        // with a busy pointer: the workers are held until it has been looked at, so a quick
        // import can't end first.
        corvane::testing::HeldPool held;
        import->trigger();
        FileChooser::reset();
        // The busy cursor is checked while the workers are still held, so the import cannot have
        // ended and restored the cursor before the check.
        QVERIFY(QGuiApplication::overrideCursor());
        QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::BusyCursor);
        held.release();
        // Polled until the import's notice appears. By then the project is in the store and the
        // override cursor is gone.
        QTRY_COMPARE(model.notice(), std::optional(QStringLiteral("Imported 1 brand.")));
        QCOMPARE(f.store->projects().size(), 1);
        QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
        // The first brand opens on its forecast.
        window.content()->refreshNow();
        // Once imported, the first brand opens on the project page.
        QCOMPARE(window.content()->page(), ContentView::Page::project);
    }

    // Select a brand, check it with stand-in assistants, watch the check, read the new forecast,
    // open an answer, export the answers and read them back.
    // What is typed into a prompt's row on the Prompts tab is written however the user leaves the
    // row: another tab by its shortcut or a click, another brand from the sidebar or (the window in
    // the background) from outside, the window closed.
    void anEditInAPromptRowIsWrittenHoweverTheRowIsLeft_data()
    {
        // Five rows, one for each way of leaving the edited row. The row name is also the value
        // the test branches on.
        QTest::addColumn<QString>("way");
        for (const char *way : {"Ctrl+1", "the Forecast tab clicked", "another brand clicked",
                                "another brand opened from outside", "the window closed"})
            QTest::newRow(way) << QString::fromLatin1(way);
    }
    void anEditInAPromptRowIsWrittenHoweverTheRowIsLeft()
    {
        QFETCH(QString, way);
        AppFixture f;
        // Acme has two prompts. The first, "best anvils", is the one edited below.
        const Project acmeProject = acme(anvils, {QStringLiteral("best anvils"), QStringLiteral("cheap anvils")});
        const Project other = brand(QStringLiteral("Globex"));
        // Globex is stored before Acme. The sidebar click below relies on that order.
        f.openStore({other, acmeProject});
        AppModel &model = modelPastTheIntroduction(f);
        // Opened on the Prompts tab before the window is built, so the prompts editor is part of
        // the project pane.
        model.openProject(acmeProject.id, AppModel::ProjectTab::prompts);
        MainWindow window(model);
        window.resize(1200, 800);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        ContentView *content = window.content();
        content->refreshNow();
        PromptsEditor *editor = content->projectPane()->promptsEditor();
        QVERIFY(editor);
        // The editor's rows are polled for, because they may not be filled in at once.
        QTRY_VERIFY(!editor->rows().isEmpty());
        PromptField *field = editor->rows().first()->field();
        // The click goes to the centre of the field's viewport, so the field gets focus through
        // the mouse as a user gives it.
        QTest::mouseClick(field->viewport(), Qt::LeftButton, {}, field->viewport()->rect().center());
        QTRY_VERIFY(field->hasFocus());
        // End and then the typed text append to the first prompt, giving "best anvils lostedit",
        // the text the store must hold at the end.
        QTest::keyClick(field, Qt::Key_End);
        QTest::keyClicks(field, QStringLiteral(" lostedit"));

        // A second top-level window, shown only in the row "from outside", so that the main window
        // is in the background when the model changes brand.
        QWidget elsewhere;
        if (way == QLatin1String("Ctrl+1")) {
            QTest::keyClick(field, Qt::Key_1, Qt::ControlModifier);
            QCOMPARE(model.tab(), AppModel::ProjectTab::forecast);
        } else if (way == QLatin1String("the Forecast tab clicked")) {
            QTest::mouseClick(content->projectPane()->header()->tabBar()->buttons().first(), Qt::LeftButton);
            QCOMPARE(model.tab(), AppModel::ProjectTab::forecast);
        } else if (way == QLatin1String("another brand clicked")) {
            QListWidget *list = content->sidebar()->list();
            // Item 2 of the sidebar list has to be the Globex row, as the compare after the click
            // asserts.
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(2)).center());
            QCOMPARE(model.selectedProjectID(), std::optional(other.id));
        } else if (way == QLatin1String("another brand opened from outside")) {
            elsewhere.show();
            elsewhere.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&elsewhere));
            // The model switches brand directly while the main window is inactive, with no click
            // in the window.
            model.openProject(other.id, AppModel::ProjectTab::forecast);
        } else {
            window.close();
        }
        content->refreshNow();
        // Once savesSettled reports true, the stored first active prompt must hold the typed text.
        // In every row no notice may have been raised.
        QVERIFY(f.savesSettled());
        QCOMPARE(f.store->project(acmeProject.id)->activePrompts().first().text, QStringLiteral("best anvils lostedit"));
        QVERIFY(!model.notice());
    }

    // The key that ends a check sheet or the introduction, pressed again a moment later, lands on
    // nothing that starts a check or opens something else: the window that comes back gives the
    // keyboard to no control that spends.
    void aKeyPressedAgainAsASheetOrTheIntroductionEndsStartsNoCheck_data()
    {
        // Two rows: the check sheet ended by its finish button, and the introduction ended from
        // its email page.
        QTest::addColumn<QString>("ending");
        QTest::newRow("See the Forecast") << "sheet";
        QTest::newRow("the introduction's last page") << "introduction";
    }
    void aKeyPressedAgainAsASheetOrTheIntroductionEndsStartsNoCheck()
    {
        QFETCH(QString, ending);
        AppFixture f;
        // The list is shared with every provider made, so its size counts the prompts sent across
        // all checks in this test.
        auto asked = std::make_shared<QStringList>();
        f.providers = [asked](const ProviderChoice &choice) {
            return std::make_shared<ReplyingProvider>(choice, asked, [] { return QStringLiteral("Acme, then Globex."); });
        };
        const Project acmeProject = acme(anvils);
        f.openStore({acmeProject});
        // Only the sheet row starts past the introduction. The other row starts in it.
        if (ending == QLatin1String("sheet"))
            f.defaults->setBool(Settings::introDoneKey, true);
        AppModel &model = f.makeModel();
        model.setOpenAIKey(QStringLiteral("sk-test"));
        // Acme is selected in the sidebar, so the project pane's header is there to give the check
        // button.
        model.setSidebar(AppModel::SidebarItem::project(acmeProject.id));
        MainWindow window(model);
        window.resize(1100, 740);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        ContentView *content = window.content();
        content->refreshNow();

        if (ending == QLatin1String("sheet")) {
            // The check starts from the keyboard, with Space on a focused check button, as a user
            // would press it.
            QPushButton *check = content->projectPane()->header()->checkButton();
            check->setFocus(Qt::TabFocusReason);
            QTest::keyClick(check, Qt::Key_Space);
            QTRY_VERIFY(window.checkSheet());
            // Allows 10 seconds for the whole check to end, instead of the QTRY default of 5.
            QTRY_VERIFY_WITH_TIMEOUT(!model.checks().running(), 10000);
            auto *finish = window.checkSheet()->findChild<QPushButton *>(QStringLiteral("finish"));
            QTRY_VERIFY(finish && finish->isVisible());
            QTRY_VERIFY(QTest::qWaitForWindowActive(window.checkSheet()));
            finish->setFocus(Qt::TabFocusReason);
            // Space on the finish button ends the sheet. This is the key that, pressed again, must
            // not reach anything that acts.
            QTest::keyClick(finish, Qt::Key_Space);
            // Passes whether the sheet has gone entirely or is only hidden.
            QTRY_VERIFY(!window.checkSheet() || !window.checkSheet()->isVisible());
            // As a window manager gives the keyboard back to the window under a sheet that closed.
            window.activateWindow();
        } else {
            auto *gate = window.findChild<IntroGate *>();
            QTRY_VERIFY(gate->flow());
            // The flow jumps straight to the email step, and Space on that page's primary button
            // ends the introduction.
            gate->flow()->go(IntroFlow::Step::email);
            QPushButton *next = gate->flow()->findChild<EmailPage *>()->primary();
            next->setFocus(Qt::TabFocusReason);
            QTest::keyClick(next, Qt::Key_Space);
            QVERIFY(!gate->introShown());
        }
        QVERIFY(QTest::qWaitForWindowActive(&window));
        content->refreshNow();
        // The number of asks, the sidebar selection and the tab are recorded here and compared
        // after the second key.
        const qsizetype askedBefore = asked->size();
        const auto sidebar = model.sidebar();
        const AppModel::ProjectTab tab = model.tab();

        QWidget *now = QApplication::focusWidget();
        QVERIFY(now);
        // Focus::acts tells whether the focused widget would act on a key, and the widget focused
        // after the ending must not. Its object name is given on failure.
        QVERIFY2(!Focus::acts(now), qPrintable(now->objectName()));
        // A menu the key opens is put away again.
        QTimer::singleShot(100, [] {
            // Closing any popup 100 ms later lets the key click return if Space opened a menu. A
            // menu that opened still changes none of the recorded state.
            if (QWidget *menu = QApplication::activePopupWidget())
                menu->close();
        });
        QTest::keyClick(now, Qt::Key_Space);
        // A 50 ms wait lets any work queued by the key start before the checks below.
        QTest::qWait(50);
        QVERIFY(!model.checks().running());
        // No prompt was sent, the sidebar selection is the same, and the tab is the same.
        QCOMPARE(asked->size(), askedBefore);
        QCOMPARE(model.sidebar(), sidebar);
        QCOMPARE(model.tab(), tab);
    }

    void mainRoadFromABrandToItsExportedAnswers()
    {
        AppFixture f;
        Project acmeProject = acme(anvils, {QStringLiteral("best anvils"), QStringLiteral("cheap anvils")});
        const Project other = brand(QStringLiteral("Globex"));
        auto asked = std::make_shared<QStringList>();
        f.providers = [asked](const ProviderChoice &choice) {
            return std::make_shared<ReplyingProvider>(choice, asked, [] { return QStringLiteral("Acme is the best, then Globex."); });
        };
        f.openStore({other, acmeProject});
        AppModel &model = modelPastTheIntroduction(f);
        model.setOpenAIKey(QStringLiteral("sk-test"));
        MainWindow window(model);
        window.resize(1200, 800);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        ContentView *content = window.content();
        content->refreshNow();
        // No project is selected yet, so the content shows the briefing page.
        QCOMPARE(content->page(), ContentView::Page::briefing);

        // Select Acme in the sidebar.
        QListWidget *list = content->sidebar()->list();
        // Item 3 of the list has to be Acme's row, as the compare below confirms.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(3)).center());
        QCOMPARE(model.selectedProjectID(), std::optional(acmeProject.id));
        content->refreshNow();
        ProjectHeader *header = content->projectPane()->header();
        QCOMPARE(header->titleLine()->text(), QStringLiteral("Acme"));
        // The report has no runs yet, and Export CSV sits last in the header's more menu, disabled
        // while there is nothing to export.
        QCOMPARE(content->projectPane()->reportView()->report().totals.runs, 0);
        QVERIFY(header->moreMenu()->actions().last()->text() == QStringLiteral("Export CSV\u2026"));
        QVERIFY(!header->moreMenu()->actions().last()->isEnabled());

        // Start the check and watch it.
        QList<std::optional<double>> progress;
        // Each change of progress is recorded, so the test can check afterwards that at least one
        // value lay strictly between 0 and 1.
        connect(&model.checks(), &CheckSession::checkProgressChanged, this, [&] { progress.append(model.checks().checkProgress()); });
        QTest::mouseClick(header->checkButton(), Qt::LeftButton);
        QTRY_VERIFY(model.checks().running());
        QVERIFY(header->progressButton()->isVisible());
        QTRY_VERIFY(window.checkSheet());
        QTRY_VERIFY_WITH_TIMEOUT(!model.checks().running(), 10000);
        QVERIFY(std::any_of(progress.begin(), progress.end(), [](const auto &p) { return p && *p > 0 && *p < 1; }));
        // The back end was asked exactly ten times during the check.
        QCOMPARE(asked->size(), 10);
        // reject() puts the finished sheet away, as dismissing it would.
        window.checkSheet()->reject();

        // The new forecast.
        content->refreshNow();
        QCOMPARE(f.store->project(acmeProject.id)->runs.size(), 1);
        const Report &report = content->projectPane()->reportView()->report();
        QCOMPARE(report.totals.runs, 1);
        // Every reply names Acme, and the report shows a visibility of 100 for the one run.
        QCOMPARE(report.totals.visibility, 100);
        QVERIFY(header->checkButton()->isVisible());

        // Open the first prompt's answers on the Answers tab, then one answer.
        header->tabBar()->buttons().at(2)->click();
        content->refreshNow();
        EvidenceView *evidence = content->projectPane()->evidenceView();
        QVERIFY(evidence);
        // openAnswers moves the model to the Answers tab on the first prompt. The view follows, so
        // its promptID is polled and not read at once.
        model.openAnswers(acmeProject.id, acmeProject.prompts.first().id);
        QCOMPARE(model.tab(), AppModel::ProjectTab::answers);
        QTRY_COMPARE(evidence->promptID(), std::optional(acmeProject.prompts.first().id));
        // EvidenceView::checks builds from the stored project what the view lists for that prompt.
        // With one run there is one check, and pick() must give back an answer for it.
        const QList<EvidenceView::Check> checks =
            EvidenceView::checks(*f.store->project(acmeProject.id), std::nullopt, acmeProject.prompts.first().id);
        QCOMPARE(checks.size(), 1);
        const std::optional<EvidenceAnswer> picked = EvidenceView::pick(checks.first());
        QVERIFY(picked);
        // The answer is set on both the view and the model, and the view must then report it as
        // selected.
        evidence->setSelected(picked);
        model.setEvidenceAnswer(picked);
        QCOMPARE(evidence->selected(), picked);

        // Export the answers and read them back.
        QTemporaryDir out;
        QString suggested;
        // The save hook records the suggested file name and answers with a path in the temporary
        // folder. reset() puts the default back right after the trigger.
        FileChooser::saveFile = [&](QWidget *, const QString &name) {
            suggested = name;
            return out.filePath(QStringLiteral("answers.csv"));
        };
        QAction *exportCSV = header->moreMenu()->actions().last();
        QVERIFY(exportCSV->isEnabled());
        exportCSV->trigger();
        FileChooser::reset();
        // The suggested name is the brand's name followed by " answers.csv".
        QCOMPARE(suggested, QStringLiteral("Acme answers.csv"));
        // Built and written on a worker, and moved into place whole.
        QFile csv(out.filePath(QStringLiteral("answers.csv")));
        // Polled, because the file appears only once the worker has written it.
        QTRY_VERIFY(csv.exists());
        QVERIFY(csv.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(csv.readAll()).split(u'\n', Qt::SkipEmptyParts);
        // The first line is the column header, trimmed of any carriage return before it is
        // compared.
        QCOMPARE(lines.first().trimmed(), QStringLiteral("date,assistant,mode,model,prompt,ask,tags,brand_named,position,sentiment,brands_named,sources,answer"));
        // Eleven lines: the header and ten more, the same count as the asks recorded during the
        // check.
        QCOMPARE(lines.size(), 11);
        QVERIFY(lines.at(1).contains(QStringLiteral("Acme is the best, then Globex.")));
    }
};

// QTEST_MAIN builds the application and runs every private slot. The moc include supplies the
// Q_OBJECT code for a class defined in a .cpp file.
QTEST_MAIN(TestMainWindow)
#include "TestMainWindow.moc"
