// The tray's panel and icon as the app hosts them, on a virtual display with a private session bus
// (run-with-desktop.sh) where a stand-in panel offers the tray: where the panel opens, what closes
// it, what its rows and commands do to the windows, the tray menu's actions, and the icon and
// tooltip that follow the first brand.

#include "app/AppTesting.h"
#include "base/Text.h"
#include "shell/CorvaneApp.h"
#include "ui/ProjectFixtures.h"
#include "ui/main/TrayIcon.h"
#include "ui/main/TrayPanel.h"

#include <QAbstractButton>
#include <QCoroTask>
#include <QCursor>
#include <QDialog>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QMenu>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTest>
#include <QTextDocument>
#include <QTimer>
#include <QToolButton>

#include "TrayHost.h"

using namespace corvane;
using namespace corvane::testing;

namespace {

// Timeout in milliseconds for waits on the tray, the bus and the windows.
constexpr int stuck = 30000;

// Builds a brand with a single prompt and one run on day0 at the given visibility. Any answer
// reading "Try Acme." is rewritten to name this brand instead.
Project checkedBrand(const QString &name, int visibility)
{
    Project p = acme(anvils, {QStringLiteral("which anvil lasts longest")});
    p.name = name;
    p.brand = name;
    p.runs.append(run(day0, shareAnswers(p.prompts[0].id, visibility, 100)));
    for (Answer &a : p.runs[0].answers) {
        if (a.text == QLatin1String("Try Acme."))
            a.text = QStringLiteral("Try ") + name + u'.';
    }
    return p;
}

// Returns the first tray menu action whose text matches exactly, or null when there is none.
QAction *trayAction(const CorvaneApp &app, const QString &text)
{
    for (QAction *action : app.trayMenu()->actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

} // namespace

class TestTrayPanel : public TrayTestCase {
    Q_OBJECT
private slots:
    // Worked rows for a 400 by 300 panel with a 4-point gap. For an icon at x 600 of width 24, the
    // centre is 612, so x is 612 - 200 = 412 and y is 24 + 4 = 28. At the bottom, y is 1000 - 4 -
    // 300 = 696. Near the right, x is clamped to 1280 - 400 = 880. Near the left, 14 - 200 is
    // clamped to 0. For the 1 by 1 pointer, y is 201 + 4 = 205.
    void thePanelOpensByItsAnchorInsideTheScreen_data()
    {
        QTest::addColumn<QRect>("anchor");
        QTest::addColumn<QPoint>("expected");
        const QRect screen(0, 0, 1280, 1024);
        // Only the rows' expected values depend on this size. The test passes its own copy of the
        // screen to panelPosition.
        Q_UNUSED(screen);
        // A panel of 400 by 300 on a screen of 1280 by 1024.
        QTest::newRow("under an icon at the top") << QRect(600, 0, 24, 24) << QPoint(412, 28);
        QTest::newRow("over an icon at the bottom") << QRect(600, 1000, 24, 24) << QPoint(412, 696);
        QTest::newRow("kept from the right edge") << QRect(1250, 0, 24, 24) << QPoint(880, 28);
        QTest::newRow("kept from the left edge") << QRect(2, 1000, 24, 24) << QPoint(0, 696);
        QTest::newRow("under the pointer") << QRect(300, 200, 1, 1) << QPoint(100, 205);
    }
    void thePanelOpensByItsAnchorInsideTheScreen()
    {
        QFETCH(QRect, anchor);
        QFETCH(QPoint, expected);
        QCOMPARE(CorvaneApp::panelPosition(QSize(400, 300), anchor, QRect(0, 0, 1280, 1024)), expected);
    }

    // Room is the height left on the anchor's far side. Top: 1024 - 24 - 4 = 996. Bottom: 1000 - 4
    // = 996. Pointer: 1024 - 201 - 4 = 819. For an anchor off the screen, the whole height of 1024
    // is the room.
    void thePanelsRoomEndsAtTheScreensEdge_data()
    {
        QTest::addColumn<QRect>("anchor");
        QTest::addColumn<int>("room");
        // On a screen of 1280 by 1024, 4 points kept from the anchor.
        QTest::newRow("under an icon at the top") << QRect(600, 0, 24, 24) << 996;
        QTest::newRow("over an icon at the bottom") << QRect(600, 1000, 24, 24) << 996;
        QTest::newRow("under the pointer") << QRect(300, 200, 1, 1) << 819;
        QTest::newRow("an anchor off the screen") << QRect(600, -300, 24, 24) << 1024;
    }
    // For anchors on the screen, a panel exactly as tall as the room must fit inside the screen
    // without covering the anchor. The row with the anchor off the screen skips this check.
    void thePanelsRoomEndsAtTheScreensEdge()
    {
        QFETCH(QRect, anchor);
        QFETCH(int, room);
        const QRect screen(0, 0, 1280, 1024);
        QCOMPARE(CorvaneApp::panelRoom(anchor, screen), room);
        // A panel of that height placed by the anchor stays inside the screen and off the anchor.
        if (screen.contains(anchor)) {
            const QRect placed(CorvaneApp::panelPosition(QSize(400, room), anchor, screen), QSize(400, room));
            QVERIFY(screen.contains(placed));
            QVERIFY(!placed.intersects(anchor));
        }
    }

    // With more brands than the screen is tall, the panel opens between the pointer and the
    // screen's edge, its rows scrolling, its commands in sight.
    void manyBrandsFitBetweenTheAnchorAndTheScreensEdge_data()
    {
        QTest::addColumn<QPoint>("pointer");
        QTest::newRow("a tray at the top") << QPoint(640, 12);
        QTest::newRow("a tray at the bottom") << QPoint(640, 1010);
    }
    // Twenty-seven brands are used: one with a 300-character name, one with a name in escaped code
    // points, and 25 numbered ones. The panel must lie inside the available area, keep clear of
    // the pointer and be no taller than room. The quit button must be fully unclipped and inside
    // the panel.
    void manyBrandsFitBetweenTheAnchorAndTheScreensEdge()
    {
        QFETCH(QPoint, pointer);
        QList<Project> brands;
        brands.append(checkedBrand(QString(300, u'W'), 40));
        brands.append(checkedBrand(QStringLiteral("\u0634\u0631\u0643\u0629 \u0627\u0644\u0623\u0645\u0644"), 60));
        for (int i = 0; i < 25; ++i)
            brands.append(checkedBrand(QStringLiteral("Brand %1").arg(i + 1), 20 + i));
        AppFixture f;
        f.openStore(brands);
        CorvaneApp app(f.makeModel(), {true, [](const QList<Project> &) {}});
        QCursor::setPos(pointer);
        app.showTrayPanel();
        TrayPanel *panel = app.trayPanel();
        QVERIFY(QTest::qWaitForWindowExposed(panel));
        QCOMPARE(panel->findChildren<QAbstractButton *>(QStringLiteral("row")).size(), 27);
        const QRect area = panel->screen()->availableGeometry();
        // The frame is retried because the window's final geometry is only settled by later
        // events.
        QTRY_VERIFY2(area.contains(panel->frameGeometry()),
                     qPrintable(QStringLiteral("%1,%2 %3x%4").arg(panel->x()).arg(panel->y()).arg(panel->width()).arg(panel->height())));
        QVERIFY(!panel->frameGeometry().contains(pointer));
        QVERIFY(panel->height() <= panel->room());
        auto *quit = panel->findChild<QToolButton *>(QStringLiteral("quit"));
        QVERIFY(quit->isVisible());
        QCOMPARE(quit->visibleRegion().boundingRect(), quit->rect());
        QVERIFY(panel->rect().contains(QRect(quit->mapTo(panel, QPoint()), quit->size())));
    }

    // known counts the icons registered before this app exists, so itemOf finds only the icon that
    // this app registers. Activate is then sent over the session bus, as a panel would send it.
    void activatingTheIconOpensThePanelAndEscClosesIt()
    {
        AppFixture f;
        f.openStore({checkedBrand(QStringLiteral("Acme"), 50)});
        const qsizetype known = m_tray->items().size();
        CorvaneApp app(f.makeModel(), {std::nullopt, [](const QList<Project> &) {}});
        QVERIFY(app.tray() && app.trayPanel());
        QString registered;
        // The assignment inside the condition keeps the bus name once it appears, for use in the
        // Activate call.
        QTRY_VERIFY_WITH_TIMEOUT(!(registered = m_tray->itemOf(QCoreApplication::applicationPid(), known)).isEmpty(),
                                 stuck);

        // This tray tells no icon place, so the panel opens by the pointer.
        QCursor::setPos(640, 12);
        QDBusMessage activate = QDBusMessage::createMethodCall(registered, QStringLiteral("/StatusNotifierItem"),
                                                               QStringLiteral("org.kde.StatusNotifierItem"),
                                                               QStringLiteral("Activate"));
        activate << 640 << 12;
        QVERIFY(QDBusConnection::sessionBus().send(activate));
        TrayPanel *panel = app.trayPanel();
        QTRY_VERIFY_WITH_TIMEOUT(panel->isVisible(), stuck);
        QVERIFY(panel->windowFlags() & Qt::FramelessWindowHint);
        QVERIFY(panel->isWindow());
        const QRect area = panel->screen()->availableGeometry();
        QVERIFY(area.contains(panel->frameGeometry()));
        // The panel opens below y 12, with its centre within one point of the pointer's x of 640.
        QVERIFY2(panel->y() >= 12 && std::abs(panel->geometry().center().x() - 640) <= 1,
                 qPrintable(QStringLiteral("%1,%2").arg(panel->x()).arg(panel->y())));

        // Either an active window or the active popup counts, since both receive the Escape key.
        QTRY_VERIFY(panel->isActiveWindow() || QApplication::activePopupWidget() == panel);
        QTest::keyClick(panel, Qt::Key_Escape);
        QVERIFY(!panel->isVisible());
    }

    // The click lands 30 points above and to the left of the panel, outside it.
    void aPressOutsideClosesThePanel()
    {
        AppFixture f;
        CorvaneApp app(f.makeModel(), {true, [](const QList<Project> &) {}});
        app.showTrayPanel();
        TrayPanel *panel = app.trayPanel();
        QVERIFY(QTest::qWaitForWindowExposed(panel));
        QTest::mouseClick(panel, Qt::LeftButton, {}, QPoint(-30, -30));
        QTRY_VERIFY(!panel->isVisible());
        // The press that closed it, landing on the icon, does not open it again at once.
        app.toggleTrayPanel();
        QVERIFY(!panel->isVisible());
    }

    // Clicking the second row closes the panel and brings up and activates the main window. The
    // view moves to the second stored project on its forecast tab.
    void aRowBringsTheMainWindowUpOnThatBrand()
    {
        AppFixture f;
        f.openStore({checkedBrand(QStringLiteral("Acme"), 50), checkedBrand(QStringLiteral("Initech"), 30)});
        AppModel &model = f.makeModel();
        CorvaneApp app(model, {true, [](const QList<Project> &) {}});
        QVERIFY(!app.mainWindow()->isVisible());
        app.showTrayPanel();
        TrayPanel *panel = app.trayPanel();
        QVERIFY(QTest::qWaitForWindowExposed(panel));
        const QList<QAbstractButton *> rows = panel->findChildren<QAbstractButton *>(QStringLiteral("row"));
        QCOMPARE(rows.size(), 2);
        QTest::mouseClick(rows.at(1), Qt::LeftButton);

        QVERIFY(!panel->isVisible());
        QVERIFY(QTest::qWaitForWindowExposed(app.mainWindow()));
        QTRY_VERIFY(app.mainWindow()->isActiveWindow());
        QCOMPARE(model.sidebar(), std::optional(AppModel::SidebarItem::project(f.store->projects().at(1).id)));
        QCOMPARE(model.tab(), AppModel::ProjectTab::forecast);
    }

    // A brand chosen in the panel while a finished check's sheet is up over another brand: the
    // window shows the brand chosen, with no sheet left over it to take the user back.
    void aRowChosenWhileTheCheckSheetIsUpIsWhereTheUserEndsUp()
    {
        AppFixture f;
        f.openStore({checkedBrand(QStringLiteral("Monday"), 50), checkedBrand(QStringLiteral("Attio"), 30)});
        // The provider answers every question with a fixed reply naming Monday, so the check
        // finishes without using the network.
        f.providers = [](const ProviderChoice &choice) {
            return std::make_shared<ReplyingProvider>(choice, std::make_shared<QStringList>(),
                                                      [] { return QStringLiteral("Monday is sturdy."); });
        };
        AppModel &model = f.makeModel();
        // Setting a key lets startCheck run against the chatgpt provider.
        model.setOpenAIKey(QStringLiteral("sk-1"));
        const QUuid monday = f.store->projects().at(0).id;
        const QUuid attio = f.store->projects().at(1).id;
        CorvaneApp app(model, {true, [](const QList<Project> &) {}});
        app.showMainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(app.mainWindow()));
        model.openProject(monday, AppModel::ProjectTab::forecast);
        // waitFor runs the check to completion, so its sheet is up and marked finished before the
        // panel is opened.
        QCoro::waitFor(model.startCheck(QStringLiteral("chatgpt")));
        QPointer<QDialog> sheet = app.mainWindow()->checkSheet();
        QVERIFY(sheet);
        QVERIFY(model.checks().live() && model.checks().live()->finishedAt);

        app.showTrayPanel();
        TrayPanel *panel = app.trayPanel();
        QVERIFY(QTest::qWaitForWindowExposed(panel));
        const QList<QAbstractButton *> rows = panel->findChildren<QAbstractButton *>(QStringLiteral("row"));
        QCOMPARE(rows.size(), 2);
        QTest::mouseClick(rows.at(1), Qt::LeftButton);

        QVERIFY(!panel->isVisible());
        // The QPointer goes null when the sheet is destroyed, so this shows the sheet was closed
        // and not just hidden.
        QTRY_VERIFY(!sheet);
        QVERIFY(!model.checks().showCheck());
        QVERIFY(!model.checks().live());
        QTRY_VERIFY(app.mainWindow()->isActiveWindow());
        QCOMPARE(model.sidebar(), std::optional(AppModel::SidebarItem::project(attio)));
        QCOMPARE(model.tab(), AppModel::ProjectTab::forecast);
    }

    void theTrayMenusActionsWork()
    {
        AppFixture f;
        f.openStore({checkedBrand(QStringLiteral("Acme"), 50)});
        f.providers = [](const ProviderChoice &choice) {
            return std::make_shared<ReplyingProvider>(choice, std::make_shared<QStringList>(),
                                                      [] { return QStringLiteral("Acme is sturdy."); });
        };
        AppModel &model = f.makeModel();
        const qsizetype known = m_tray->items().size();
        CorvaneApp app(model, {std::nullopt, [](const QList<Project> &) {}});
        QString registered;
        QTRY_VERIFY_WITH_TIMEOUT(!(registered = m_tray->itemOf(QCoreApplication::applicationPid(), known)).isEmpty(),
                                 stuck);
        QHash<QString, int> menu = m_tray->menu(registered);
        const QStringList expected{QStringLiteral("Open Corvane"), QStringLiteral("Check all now"),
                                   QStringLiteral("Settings\u2026"), QStringLiteral("Quit")};
        for (const QString &entry : expected)
            QVERIFY2(menu.contains(entry), qPrintable(entry));
        // Nothing can bill ChatGPT yet.
        QVERIFY(!trayAction(app, QStringLiteral("Check all now"))->isEnabled());
        // With a key set, "Check all now" is enabled, while it stayed disabled before the key.
        model.setOpenAIKey(QStringLiteral("sk-1"));
        QVERIFY(trayAction(app, QStringLiteral("Check all now"))->isEnabled());

        m_tray->click(registered, menu.value(QStringLiteral("Check all now")));
        // The brand starts with one run, so a second run shows that the clicked check was
        // recorded.
        QTRY_COMPARE_WITH_TIMEOUT(f.store->projects().first().runs.size(), 2, stuck);
        QTRY_VERIFY(!model.checks().running());

        m_tray->click(registered, menu.value(QStringLiteral("Open Corvane")));
        QTRY_VERIFY_WITH_TIMEOUT(app.mainWindow()->isVisible(), stuck);
        m_tray->click(registered, menu.value(QStringLiteral("Settings\u2026")));
        QTRY_VERIFY_WITH_TIMEOUT(app.settingsWindow()->isVisible(), stuck);

        // Quit is clicked from inside exec, so the app's loop is running to handle it. The
        // fallback timer exits with 2, so a hang fails the comparison instead of blocking the
        // test.
        QTimer::singleShot(0, [&] { m_tray->click(registered, menu.value(QStringLiteral("Quit"))); });
        QTimer::singleShot(stuck, [] { QCoreApplication::exit(2); });
        QCOMPARE(QCoreApplication::exec(), 0);
    }

    void thePanelsQuitEndsTheApp()
    {
        AppFixture f;
        CorvaneApp app(f.makeModel(), {true, [](const QList<Project> &) {}});
        // The panel is shown and its quit button clicked only after exec has started the loop;
        // exec must then return 0 rather than the fallback's 2.
        QTimer::singleShot(0, [&] {
            app.showTrayPanel();
            app.trayPanel()->findChild<QToolButton *>(QStringLiteral("quit"))->click();
        });
        QTimer::singleShot(stuck, [] { QCoreApplication::exit(2); });
        QCOMPARE(QCoreApplication::exec(), 0);
    }

    void theIconAndTooltipFollowTheFirstBrandAsPlainText()
    {
        AppFixture f;
        // The name carries markup and an ampersand. The tooltip, parsed as HTML, must show it
        // literally, which only holds if the text was escaped.
        const QString name = QStringLiteral("<i>Acme</i> & Sons");
        Project first = checkedBrand(name, 0);
        // Clearing the runs leaves the brand with no forecast, which gives the cloud.sun symbol
        // and "No forecast yet".
        first.runs.clear();
        f.openStore({first});
        AppModel &model = f.makeModel();
        CorvaneApp app(model, {true, [](const QList<Project> &) {}});
        QCOMPARE(app.trayIcon()->current().symbol, QStringLiteral("cloud.sun"));
        // The icon's cacheKey is kept so a changed key can later show that a new icon was set.
        const qint64 before = app.tray()->icon().cacheKey();
        QTextDocument shown;
        shown.setHtml(app.tray()->toolTip());
        QVERIFY2(shown.toPlainText().contains(name + QStringLiteral(": No forecast yet")), qPrintable(shown.toPlainText()));

        Run checked = run(day0, shareAnswers(first.prompts[0].id, 80, 100));
        for (Answer &a : checked.answers) {
            if (a.text == QLatin1String("Try Acme."))
                a.text = QStringLiteral("Try ") + name + u'.';
        }
        // Recording a run at 80 visibility through the store must update the tray. The symbol
        // becomes sun.max.fill, the icon changes and the tooltip reads 80%.
        f.store->record(checked, first.id);
        QTRY_COMPARE(app.trayIcon()->current().visibility, std::optional(80));
        QCOMPARE(app.trayIcon()->current().symbol, QStringLiteral("sun.max.fill"));
        QVERIFY(app.tray()->icon().cacheKey() != before);
        shown.setHtml(app.tray()->toolTip());
        QVERIFY2(shown.toPlainText().contains(name + QStringLiteral(": 80%")), qPrintable(shown.toPlainText()));
    }
};

QTEST_MAIN(TestTrayPanel)
#include "TestTrayPanel.moc"
#include "moc_TrayHost.cpp"
