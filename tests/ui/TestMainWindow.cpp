/*
 * Tests the main window, the settings window and the check sheet against an app model built by
 * AppFixture: what each shows, how settings close from the keyboard, and the menus' shortcuts.
 * Each test opens a store when it needs projects, makes the model after that, and builds the
 * window over the model. writeLightAndDark writes a render in each appearance and can run a check
 * on each image as it is taken. Provider factories are set on the fixture before the model is
 * made, so checks get fixed replies and make no network requests.
 */
#include "Rendering.h"
#include "ScreenChecks.h"
#include "app/AppTesting.h"
#include "sample/SampleProject.h"
#include "ui/main/MainPlaceholder.h"
#include "ui/main/MainWindow.h"
#include "ui/main/SettingsWindow.h"

#include <QDialog>
#include <QMenuBar>
#include <QPushButton>

using namespace corvane;
using namespace corvane::testing;

class TestMainWindow : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { Theme::registerFonts(); }

    void rendersTheWindowWithABrandSelected()
    {
        AppFixture f;
        // The store holds the sample project before the model is made, so the model sees that
        // project from the start.
        Store &store = f.openStore({SelfTest::sampleProject(true)});
        AppModel &model = f.makeModel();
        model.openProject(store.projects().first().id, AppModel::ProjectTab::forecast);
        // A long notice is set so the render at minimum size shows how the notice fits.
        model.setNotice(QStringLiteral("Couldn't store the OpenAI API key in your keyring, so it lasts only until "
                                       "Corvane quits."));
        MainWindow window(model);
        window.resize(MainWindow::minimumContentSize);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The window must stay at its minimum content size: nothing inside it may ask for more
        // room.
        QCOMPARE(window.size(), MainWindow::minimumContentSize);
        auto *placeholder = window.findChild<MainPlaceholder *>();
        QVERIFY(placeholder);
        // The project name is wrapped in Unicode directional isolate marks, so a right-to-left
        // name cannot reorder the middle dot and "Forecast" after it.
        QCOMPARE(placeholder->selectionLine(), QStringLiteral("\u2068") + store.projects().first().name + QStringLiteral("\u2069 \u00B7 Forecast"));
        writeLightAndDark(window, QStringLiteral("main-window"), [&](const QImage &image) {
            // The content fills the window on the theme's background.
            const QPoint corner = placeholder->mapTo(&window, QPoint(4, placeholder->height() - 4)) * 2;
            COMPARE_PIXEL(image, corner.x(), corner.y(), Theme::background.color());
        });
    }

    void rendersTheWindowWithoutBrands()
    {
        AppFixture f;
        AppModel &model = f.makeModel();
        MainWindow window(model);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // With no store opened the model has no projects, and the placeholder says so.
        QCOMPARE(window.findChild<MainPlaceholder *>()->selectionLine(), QStringLiteral("No brands yet."));
        writeLightAndDark(window, QStringLiteral("main-window-empty"));
    }

    void rendersTheSettingsWindow()
    {
        AppFixture f;
        AppModel &model = f.makeModel();
        SettingsWindow window(model);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        writeLightAndDark(window, QStringLiteral("settings-window"));
    }

    void settingsCloseWithEscOrCtrlW_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        // Key and modifiers are kept as ints in the data table and cast back to Qt types when the
        // key is sent.
        QTest::newRow("Esc") << int(Qt::Key_Escape) << int(Qt::NoModifier);
        QTest::newRow("Ctrl+W") << int(Qt::Key_W) << int(Qt::ControlModifier);
    }
    void settingsCloseWithEscOrCtrlW()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        AppFixture f;
        AppModel &model = f.makeModel();
        SettingsWindow window(model);
        window.show();
        window.activateWindow();
        // Each row's key click goes to the window, so the test first waits until the window is
        // active.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QTest::keyClick(&window, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        // Either key must hide the settings window.
        QVERIFY(!window.isVisible());
    }

    void rendersTheCheckSheet()
    {
        AppFixture f;
        // Every provider made here replies with the same fixed text, so a check runs to its end at
        // once.
        f.providers = [](const ProviderChoice &choice) {
            return std::make_shared<ReplyingProvider>(choice, std::make_shared<QStringList>(),
                                                      [] { return QStringLiteral("Acme, then Globex."); });
        };
        f.openStore({acme(anvils)});
        AppModel &model = f.makeModel();
        // A key lets the model start a check.
        model.setOpenAIKey(QStringLiteral("sk-test"));
        MainWindow window(model);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The sheet shows a check, which it follows to its end.
        QCoro::waitFor(model.startCheck(QStringLiteral("chatgpt")));
        QDialog *sheet = window.checkSheet();
        QVERIFY(sheet);
        QVERIFY(QTest::qWaitForWindowExposed(sheet));
        // Every button shows its whole label.
        for (const QPushButton *button : sheet->findChildren<QPushButton *>())
            QVERIFY2(button->width() >= button->sizeHint().width(), qPrintable(button->text()));
        writeLightAndDark(*sheet, QStringLiteral("check-sheet"), [&](const QImage &) {
            // The sheet is a window of its own and follows the appearance as its parent does.
            QCOMPARE(sheet->palette().color(QPalette::WindowText), window.palette().color(QPalette::WindowText));
            QCOMPARE(sheet->palette().color(QPalette::Button), window.palette().color(QPalette::Button));
        });
    }

    void everyMenuCommandHasItsShortcut()
    {
        AppFixture f;
        AppModel &model = f.makeModel();
        MainWindow window(model);
        QHash<QString, QKeySequence> shortcuts;
        // Every menu on the bar is flattened into a table from command text to shortcut;
        // separators have no text and are skipped.
        for (QAction *menu : window.menuBar()->actions()) {
            for (QAction *action : menu->menu()->actions()) {
                if (!action->isSeparator())
                    shortcuts.insert(action->text(), action->shortcut());
            }
        }
        // A command missing from the menus yields an empty key sequence from value(), so the
        // comparison fails.
        QCOMPARE(shortcuts.value(QStringLiteral("Quit")), QKeySequence(Qt::CTRL | Qt::Key_Q));
        // The menu text ends in the single ellipsis character, not in three dots.
        QCOMPARE(shortcuts.value(QStringLiteral("Settings\u2026")), QKeySequence(Qt::CTRL | Qt::Key_Comma));
        // Close Window uses the platform's standard Close sequence, whatever keys that is on the
        // running system.
        QCOMPARE(shortcuts.value(QStringLiteral("Close Window")), QKeySequence(QKeySequence::Close));
    }
};

QTEST_MAIN(TestMainWindow)
#include "TestMainWindow.moc"
