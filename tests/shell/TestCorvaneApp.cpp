// Runs on a virtual display with a private session bus (run-with-desktop.sh),
// where a stand-in panel offers the tray.

#include "analysis/WidgetHost.h"
#include "analysis/WidgetSnapshot.h"
#include "app/AppTesting.h"
#include "assistants/KeychainSecretStore.h"
#include "common/ChildRuns.h"
#include "common/HeldPool.h"
#include "common/LateKeyring.h"
#include "common/Waits.h"
#include "base/Coroutines.h"
#include "base/Text.h"
#include "shell/CorvaneApp.h"
#include "shell/QuitSignals.h"
#include "ui/editors/PromptLineRow.h"
#include "ui/intro/IntroFlow.h"
#include "ui/intro/IntroGate.h"
#include "ui/main/SettingsWindow.h"
#include "ui/main/NoticeBanner.h"
#include "ui/theme/KeyField.h"

#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QKeyEvent>
#include <QMenu>
#include <QProcess>
#include <QPromise>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTimer>
#include <QToolButton>

#include <csignal>
#include <cstdlib>
#include <unistd.h>
#include <xcb/xcb.h>

#include "TrayHost.h"

using namespace corvane;
using namespace corvane::testing;

namespace {

// Ends the loop of a test that went wrong instead of hanging it.
constexpr int stuck = 30000;

QAction *trayAction(const CorvaneApp &app, const QString &text)
{
    for (QAction *action : app.trayMenu()->actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

// The app's window (named "Corvane", of the class "corvane") on the display with its size, once it is mapped.
struct MappedWindow {
    xcb_window_t id = XCB_WINDOW_NONE;
    QSize size;
};

std::optional<MappedWindow> mappedWindow()
{
    const auto run = [](const QStringList &arguments) {
        QProcess info;
        info.start(QStringLiteral("xwininfo"), arguments);
        return info.waitForFinished(5000) && info.exitCode() == 0 ? QString::fromUtf8(info.readAllStandardOutput())
                                                                   : QString();
    };
    const auto window = QRegularExpression(QStringLiteral("(0x[0-9a-f]+) \"Corvane\": \\(\"corvane\" \"Corvane\"\\)\\s+(\\d+)x(\\d+)"))
                            .match(run({QStringLiteral("-root"), QStringLiteral("-tree")}));
    if (!window.hasMatch())
        return std::nullopt;
    if (!run({QStringLiteral("-id"), window.captured(1)}).contains(QStringLiteral("Map State: IsViewable")))
        return std::nullopt;
    return MappedWindow{xcb_window_t(window.captured(1).toUInt(nullptr, 16)),
                        QSize(window.captured(2).toInt(), window.captured(3).toInt())};
}

// Asks another program to close its window, as the close button of a window manager does.
void closeWindow(xcb_window_t window)
{
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    QVERIFY(x11 && x11->connection());
    xcb_connection_t *connection = x11->connection();
    const auto atom = [connection](const QByteArray &name) {
        xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, false, uint16_t(name.size()), name.constData()), nullptr);
        const xcb_atom_t value = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return value;
    };
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = atom("WM_PROTOCOLS");
    message.data.data32[0] = atom("WM_DELETE_WINDOW");
    message.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(connection, false, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&message));
    xcb_flush(connection);
}

// Starts the built program as a user would, its messages on the test's own output; its window
// once mapped, none when it did not start or map one.
std::optional<MappedWindow> startProgram(QProcess &corvane)
{
    const QString program = qEnvironmentVariable("CORVANE_PROGRAM");
    corvane.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    corvane.start(program, {});
    std::optional<MappedWindow> window;
    if (corvane.waitForStarted() && QTest::qWaitFor([&] { return (window = mappedWindow()).has_value(); }, stuck))
        return window;
    return std::nullopt;
}

// A window manager on the test's display (openbox), for as long as it lasts.
class WindowManager {
public:
    // Once it manages the display's windows: a window mapped while it still starts may go unseen.
    bool start()
    {
        const QString ready = m_scratch.filePath(QStringLiteral("ready"));
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral("openbox"), {QStringLiteral("--startup"), QStringLiteral("touch ") + ready});
        return m_scratch.isValid() && m_process.waitForStarted()
            && QTest::qWaitFor([&ready] { return QFile::exists(ready); }, stuck);
    }
    ~WindowManager()
    {
        m_process.terminate();
        m_process.waitForFinished(5000);
    }

private:
    QTemporaryDir m_scratch;
    QProcess m_process;
};

// Clicks `widget` as the user does, through the display: the window manager hears of it, and
// of when it was.
void clickOnDisplay(QWidget *widget)
{
    const QPoint at = widget->mapToGlobal(widget->rect().center());
    QCOMPARE(QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(at.x()),
                                                          QString::number(at.y()), QStringLiteral("click"),
                                                          QStringLiteral("1")}),
             0);
}

// The shown prompt field of the window that holds `text`.
PromptField *promptField(const QWidget &window, const QString &text)
{
    for (PromptField *field : window.findChildren<PromptField *>()) {
        if (field->isVisible() && field->toPlainText() == text)
            return field;
    }
    return nullptr;
}

// Asks the app to quit as the user would: "Ctrl+Q…" typed in `window`, "tray menu", "tray panel",
// "close" (the main window) or a signal ("SIGTERM", "SIGINT").
void quitBy(const CorvaneApp &app, const QString &how, QWidget *window)
{
    if (how.startsWith(QLatin1String("Ctrl+Q"))) {
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowActive(window));
        QWidget *focus = QApplication::focusWidget();
        QTest::keyClick(focus && focus->window() == window ? focus : window, Qt::Key_Q, Qt::ControlModifier);
    } else if (how == QLatin1String("tray menu")) {
        trayAction(app, QStringLiteral("Quit"))->trigger();
    } else if (how == QLatin1String("tray panel")) {
        app.trayPanel()->findChild<QToolButton *>(QStringLiteral("quit"))->click();
    } else if (how == QLatin1String("close")) {
        app.mainWindow()->close();
    } else {
        ::kill(::getpid(), how == QLatin1String("SIGTERM") ? SIGTERM : SIGINT);
    }
}

// A stand-in back end that answers each prompt after a while, unless a stop cuts it short.
class SlowProvider : public ChoiceProvider {
public:
    explicit SlowProvider(ProviderChoice choice) : ChoiceProvider(std::move(choice)) {}

    QCoro::Task<ProviderAnswer> answer(QString, CancelToken cancel) const override
    {
        const QString model = m_choice.model;
        co_await waitUnlessCancelled(std::chrono::milliseconds(40), cancel);
        if (cancel.isCancelled())
            throw CancelledError();
        co_return ProviderAnswer{QStringLiteral("Acme, then Globex."), model, {}, 10};
    }
};

// A stand-in back end that takes its time over each answer, whatever a stop says.
class UnstoppableProvider : public ChoiceProvider {
public:
    explicit UnstoppableProvider(ProviderChoice choice) : ChoiceProvider(std::move(choice)) {}

    QCoro::Task<ProviderAnswer> answer(QString, CancelToken) const override
    {
        const QString model = m_choice.model;
        co_await QCoro::sleepFor(std::chrono::milliseconds(1500));
        co_return ProviderAnswer{QStringLiteral("Acme."), model, {}, 10};
    }
};

// The app's files over a brand with fifteen questions to ask, written as the app's own store
// writes them (on its writer thread), with an OpenAI key and `Provider` as the back end.
struct CheckingApp : AppFixture {
    template <typename Provider>
    AppModel &start()
    {
        Project brand = acme(anvils, {QStringLiteral("q1"), QStringLiteral("q2"), QStringLiteral("q3")});
        brand.samples = 5;
        providers = [](const ProviderChoice &choice) { return std::make_shared<Provider>(choice); };
        openStore({brand}).setSavingInBackground(true);
        makeModel().setOpenAIKey(QStringLiteral("sk-test"));
        return *model;
    }
};

} // namespace

class TestCorvaneApp : public TrayTestCase {
    Q_OBJECT
private slots:
    void linksOpenOnlyAStoredBrandsForecast_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("opens");
        QTest::newRow("upper case") << QStringLiteral("corvane://brand/%1") << true;
        QTest::newRow("lower case") << QStringLiteral("corvane://brand/%2") << true;
        QTest::newRow("a trailing slash") << QStringLiteral("corvane://brand/%1/") << true;
        QTest::newRow("the scheme in capitals") << QStringLiteral("CORVANE://brand/%1") << true;
        QTest::newRow("another host") << QStringLiteral("corvane://project/%1") << false;
        QTest::newRow("the host in capitals") << QStringLiteral("corvane://Brand/%1") << false;
        QTest::newRow("no host") << QStringLiteral("corvane:/brand/%1") << false;
        QTest::newRow("another scheme") << QStringLiteral("https://brand/%1") << false;
        QTest::newRow("an unknown brand") << QStringLiteral("corvane://brand/%3") << false;
        QTest::newRow("not a UUID") << QStringLiteral("corvane://brand/acme") << false;
        QTest::newRow("a UUID in braces") << QStringLiteral("corvane://brand/{%1}") << false;
        QTest::newRow("a UUID cut short") << QStringLiteral("corvane://brand/%4") << false;
    }

    void linksOpenOnlyAStoredBrandsForecast()
    {
        QFETCH(QString, link);
        QFETCH(bool, opens);
        AppFixture f;
        Store &store = f.openStore({acme(anvils), acme(anvils)});
        const QUuid brand = store.projects().at(1).id;
        AppModel &model = f.makeModel();
        CorvaneApp app(model, {false, [](const QList<Project> &) {}});
        model.setSidebar(AppModel::SidebarItem::briefing());
        model.setTab(AppModel::ProjectTab::prompts);
        app.handleOpenURL(brandLink(link, brand));
        if (opens) {
            QCOMPARE(model.sidebar(), std::optional(AppModel::SidebarItem::project(brand)));
            QCOMPARE(model.selectedProjectID(), std::optional(brand));
            QCOMPARE(model.tab(), AppModel::ProjectTab::forecast);
        } else {
            QCOMPARE(model.sidebar(), std::optional(AppModel::SidebarItem::briefing()));
            QCOMPARE(model.tab(), AppModel::ProjectTab::prompts);
            QCOMPARE(model.notice(), std::nullopt);
        }
    }

    // A launch by a link, or a later launch's link, comes while the projects still load.
    void linksThatComeWhileTheProjectsLoadAreFollowedOnceTheyAreIn_data()
    {
        QTest::addColumn<QStringList>("links");
        QTest::addColumn<bool>("opens");
        QTest::newRow("a stored brand") << QStringList{"corvane://brand/%1"} << true;
        QTest::newRow("an unknown brand") << QStringList{"corvane://brand/%3"} << false;
        QTest::newRow("a stored brand, then an unknown one")
            << QStringList{"corvane://brand/%1", "corvane://brand/%3"} << true;
    }
    void linksThatComeWhileTheProjectsLoadAreFollowedOnceTheyAreIn()
    {
        QFETCH(QStringList, links);
        QFETCH(bool, opens);
        AppFixture f;
        const QUuid brand = f.openStore({acme(anvils), acme(anvils)}).projects().at(1).id;
        QPromise<void> hold;
        hold.start();
        f.openStoreLoading(hold.future());
        AppModel &model = f.makeModel();
        CorvaneApp app(model, {false, [](const QList<Project> &) {}});
        QVERIFY(model.loadingProjects());
        for (const QString &link : links)
            app.handleOpenURL(brandLink(link, brand));

        hold.finish();
        QTRY_VERIFY(!model.loadingProjects());
        if (opens) {
            QCOMPARE(model.sidebar(), std::optional(AppModel::SidebarItem::project(brand)));
            QCOMPARE(model.selectedProjectID(), std::optional(brand));
            QCOMPARE(model.tab(), AppModel::ProjectTab::forecast);
        } else {
            QCOMPARE(model.sidebar(), std::optional(AppModel::SidebarItem::briefing()));
        }
    }

    void theMainWindowIsAtLeastItsMinimumSize()
    {
        AppFixture f;
        AppModel &model = f.makeModel();
        CorvaneApp app(model, {false, [](const QList<Project> &) {}});
        app.showMainWindow();
        MainWindow *window = app.mainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QCOMPARE(window->windowTitle(), QStringLiteral("Corvane"));
        QVERIFY(window->width() >= 900 && window->height() >= 620);
        window->resize(400, 300);
        QTRY_VERIFY(window->width() >= 900 && window->height() >= 620);
    }

    void everyShowOfTheMainWindowRefreshesTheWidget()
    {
        AppFixture f;
        f.openStore({acme(anvils)});
        AppModel &model = f.makeModel();
        QList<QList<Project>> refreshes;
        CorvaneApp app(model, {true, [&refreshes](const QList<Project> &projects) { refreshes.append(projects); }});
        app.showMainWindow();
        QCOMPARE(refreshes.size(), 1);
        QCOMPARE(refreshes.first().size(), 1);
        app.mainWindow()->close();
        app.showMainWindow();
        QCOMPARE(refreshes.size(), 2);
    }

    // The snapshot holds every brand's glance, which years of checks make slow to build: the
    // window's thread only hands the brands over.
    void theWidgetsSnapshotIsBuiltOffTheWindowsThread()
    {
        const std::optional<QString> widgetFile = WidgetSnapshot::fileURL();
        QVERIFY(widgetFile);
        QFile::remove(*widgetFile);
        AppFixture f;
        const Project brand = f.openStore({acme(anvils)}).projects().first();
        AppModel &model = f.makeModel();
        CorvaneApp app(model, {false, {}});

        // Every worker busy until the window is up: a snapshot built on the window's thread
        // would be in the file by then.
        corvane::testing::HeldPool held;
        app.showMainWindow();
        QVERIFY(!QFile::exists(*widgetFile));

        held.release();
        WidgetHost::waitForWrites();
        const auto snapshot = WidgetSnapshot::read();
        QVERIFY(snapshot);
        QCOMPARE(snapshot->brands.size(), 1);
        QCOMPARE(snapshot->brands.first().id, brand.id);
        QFile::remove(*widgetFile);
    }

    void theCheckSheetGoesToTheBackgroundHoweverItCloses_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("Esc") << QStringLiteral("escape");
        QTest::newRow("its button") << QStringLiteral("button");
        QTest::newRow("the model") << QStringLiteral("model");
    }

    void theCheckSheetGoesToTheBackgroundHoweverItCloses()
    {
        QFETCH(QString, how);
        AppFixture f;
        AppModel &model = f.makeModel();
        CorvaneApp app(model, {false, [](const QList<Project> &) {}});
        app.showMainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(app.mainWindow()));

        model.checks().setShowCheck(true);
        QPointer<QDialog> sheet = app.mainWindow()->checkSheet();
        QVERIFY(sheet);
        QVERIFY(sheet->isVisible());
        QCOMPARE(sheet->windowModality(), Qt::WindowModal);
        if (how == QLatin1String("escape")) {
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QCoreApplication::sendEvent(sheet, &escape);
        } else if (how == QLatin1String("button")) {
            const auto buttons = sheet->findChildren<QPushButton *>();
            const auto background = std::find_if(buttons.begin(), buttons.end(), [](QPushButton *b) {
                return b->text() == QLatin1String("Run in Background");
            });
            QVERIFY(background != buttons.end());
            QVERIFY((*background)->isDefault());
            (*background)->click();
        } else {
            model.checks().setShowCheck(false);
        }
        QVERIFY(!model.checks().showCheck());
        QTRY_VERIFY(!sheet);
        // Shown again, the sheet opens again.
        model.checks().setShowCheck(true);
        QVERIFY(app.mainWindow()->checkSheet());
    }

    // A widget's row is clicked while the check sheet is up over another brand: the window shows
    // the brand clicked, with no sheet left over it to take the user back to the checked one.
    void aBrandLinkedWhileTheCheckSheetIsUpIsWhereTheUserEndsUp_data()
    {
        QTest::addColumn<bool>("finished");
        QTest::newRow("the check finished") << true;
        QTest::newRow("the check still running") << false;
    }
    void aBrandLinkedWhileTheCheckSheetIsUpIsWhereTheUserEndsUp()
    {
        QFETCH(bool, finished);
        CheckingApp f;
        AppModel &model = f.start<SlowProvider>();
        const QUuid checked = f.store->projects().first().id;
        Project other = acme(anvils);
        other.name = other.brand = QStringLiteral("Attio");
        other = f.store->add(other);
        CorvaneApp app(model, {false, [](const QList<Project> &) {}});
        app.showMainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(app.mainWindow()));
        model.openProject(checked, AppModel::ProjectTab::forecast);

        startDetached(model.startCheck(QStringLiteral("chatgpt")));
        QPointer<QDialog> sheet = app.mainWindow()->checkSheet();
        QVERIFY(sheet);
        QPushButton *seeForecast = sheet->findChild<QPushButton *>(QStringLiteral("finish"));
        QVERIFY(seeForecast);
        if (finished) {
            QTRY_VERIFY_WITH_TIMEOUT(model.checks().live() && model.checks().live()->finishedAt, stuck);
            QCOMPARE(seeForecast->text(), QStringLiteral("See the Forecast \u00B7 15 answers"));
        }
        QVERIFY(model.checks().live() && model.checks().live()->finishedAt.has_value() == finished);

        // As a later launch hands it over: the window comes forward, then the link is followed.
        app.showMainWindow();
        app.handleOpenURL(brandLink(QStringLiteral("corvane://brand/%1"), other.id));
        QVERIFY(!model.checks().showCheck());
        QTRY_VERIFY(!sheet);
        QCOMPARE(model.sidebar(), std::optional(AppModel::SidebarItem::project(other.id)));
        QCOMPARE(model.tab(), AppModel::ProjectTab::forecast);
        // A running check goes on in the background and is stored; nothing takes the user back.
        QCOMPARE(model.checks().hasTask(), !finished);
        QTRY_VERIFY_WITH_TIMEOUT(!model.checks().hasTask(), stuck);
        QCOMPARE(f.store->project(checked)->runs.size(), 1);
        QVERIFY(!app.mainWindow()->checkSheet());
        QCOMPARE(model.sidebar(), std::optional(AppModel::SidebarItem::project(other.id)));
    }

    // The user types a key into the new-brand sheet; the app then brings its window forward (the
    // tray panel's or the tray menu's Open Corvane, or the panel's after the window was minimised).
    // The sheet over the window is where the keyboard was left: what is typed next goes on into
    // the key.
    void aWindowBroughtForwardGivesTheKeyboardBackToItsSheet_data()
    {
        QTest::addColumn<QString>("route");
        QTest::newRow("the tray panel's Open Corvane") << QStringLiteral("panel");
        QTest::newRow("the tray menu's Open Corvane") << QStringLiteral("menu");
        QTest::newRow("minimised, then the panel's Open Corvane") << QStringLiteral("minimised");
    }
    void aWindowBroughtForwardGivesTheKeyboardBackToItsSheet()
    {
        QFETCH(QString, route);
        // Which window takes the keyboard as one is brought forward under a sheet is the window
        // manager's to say, as on the user's desktop.
        WindowManager manager;
        QVERIFY2(manager.start(), "the window manager did not start");
        AppFixture f;
        f.defaults->setBool(Settings::introDoneKey, true);
        AppModel &model = f.makeModel();
        CorvaneApp app(model, {std::nullopt, [](const QList<Project> &) {}});
        QVERIFY(app.tray());
        app.showMainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(app.mainWindow()));
        clickOnDisplay(app.mainWindow()->findChild<QPushButton *>(QStringLiteral("newProject")));
        QWidget *sheet = nullptr;
        QTRY_VERIFY((sheet = QApplication::activeModalWidget()) && sheet->isVisible());
        QTRY_COMPARE(QGuiApplication::focusWindow(), sheet->windowHandle());
        auto *website = sheet->findChild<QLineEdit *>(QStringLiteral("website"));
        QTest::keyClicks(website, QStringLiteral("acme.example"));
        QTest::keyClick(website, Qt::Key_Return);
        auto *toggle = sheet->findChild<QAbstractButton *>(QStringLiteral("keyToggle"));
        QTRY_VERIFY(toggle && toggle->isVisible());
        toggle->setChecked(true);
        auto *key = sheet->findChild<KeyField *>(QStringLiteral("openAIKey"));
        QTRY_VERIFY(key->isVisible());
        QTest::mouseClick(sheet->windowHandle(), Qt::LeftButton, {}, key->mapTo(sheet, key->rect().center()));
        QTRY_VERIFY(key->hasFocus());
        QTest::keyClicks(key, QStringLiteral("ab"));

        if (route == QLatin1String("menu")) {
            QString registered;
            QTRY_VERIFY(!(registered = m_tray->itemOf(QCoreApplication::applicationPid())).isEmpty());
            m_tray->click(registered, m_tray->menu(registered).value(QStringLiteral("Open Corvane")));
        } else {
            if (route == QLatin1String("minimised")) {
                app.mainWindow()->showMinimized();
                QTRY_VERIFY(!sheet->isActiveWindow());
            }
            app.showTrayPanel();
            QVERIFY(QTest::qWaitForWindowExposed(app.trayPanel()));
            clickOnDisplay(app.trayPanel()->findChild<QPushButton *>(QStringLiteral("open")));
            QTRY_VERIFY(!app.trayPanel()->isVisible());
        }
        QTRY_COMPARE(QGuiApplication::focusWindow(), sheet->windowHandle());
        QCOMPARE(QApplication::focusWidget(), key);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("cd"));
        QCOMPARE(key->text(), QStringLiteral("abcd"));
    }

    void withoutATrayClosingTheMainWindowQuits()
    {
        AppFixture f;
        AppModel &model = f.makeModel();
        CorvaneApp app(model, {false, [](const QList<Project> &) {}});
        QVERIFY(!app.tray());
        app.showMainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(app.mainWindow()));
        QTimer::singleShot(0, app.mainWindow(), &QWidget::close);
        QTimer::singleShot(stuck, &app, [] { QCoreApplication::exit(2); });
        QCOMPARE(QCoreApplication::exec(), 0);
    }

    void closingTheMainWindowKeepsTheTrayUntilItsQuit()
    {
        AppFixture f;
        AppModel &model = f.makeModel();
        // The desktop's own answer: the stand-in panel offers a tray.
        CorvaneApp app(model, {std::nullopt, [](const QList<Project> &) {}});
        QVERIFY(QSystemTrayIcon::isSystemTrayAvailable());
        QVERIFY(app.tray());
        QString registered;
        QTRY_VERIFY(!(registered = m_tray->itemOf(QCoreApplication::applicationPid())).isEmpty());
        const QHash<QString, int> menu = m_tray->menu(registered);
        QVERIFY2(menu.contains(QStringLiteral("Quit")), qPrintable(QStringList(menu.keys()).join(u',')));
        QVERIFY(menu.contains(QStringLiteral("Open Corvane")));
        QVERIFY(menu.contains(QStringLiteral("Settings\u2026")));

        app.showMainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(app.mainWindow()));
        bool quitFromTray = false;
        connect(trayAction(app, QStringLiteral("Quit")), &QAction::triggered, this, [&] { quitFromTray = true; });
        bool trayStayed = false;
        QTimer::singleShot(0, app.mainWindow(), [&] {
            app.mainWindow()->close();
            // Had the close ended the app, the loop would stop before the panel's click arrives.
            QTimer::singleShot(0, [&] {
                trayStayed = !app.mainWindow()->isVisible() && app.tray()->isVisible();
                m_tray->click(registered, menu.value(QStringLiteral("Quit")));
            });
        });
        QTimer::singleShot(stuck, &app, [] { QCoreApplication::exit(2); });
        QCOMPARE(QCoreApplication::exec(), 0);
        QVERIFY(trayStayed);
        QVERIFY(quitFromTray);
    }

    void aQuitDuringACheckKeepsTheAnswersThatCameBack_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("tray");
        QTest::newRow("Ctrl+Q") << QStringLiteral("Ctrl+Q") << false;
        QTest::newRow("Ctrl+Q in the check sheet") << QStringLiteral("Ctrl+Q in the sheet") << false;
        QTest::newRow("the tray menu's Quit") << QStringLiteral("tray menu") << true;
        QTest::newRow("the tray panel's Quit") << QStringLiteral("tray panel") << true;
        QTest::newRow("the last window closed") << QStringLiteral("close") << false;
        QTest::newRow("SIGTERM") << QStringLiteral("SIGTERM") << false;
        QTest::newRow("SIGINT") << QStringLiteral("SIGINT") << false;
    }

    void aQuitDuringACheckKeepsTheAnswersThatCameBack()
    {
        QFETCH(QString, how);
        QFETCH(bool, tray);
        CheckingApp f;
        AppModel &model = f.start<SlowProvider>();
        const bool inSheet = how == QLatin1String("Ctrl+Q in the sheet");
        std::optional<int> answersAtStop;
        {
            CorvaneApp app(model, {tray ? std::nullopt : std::optional(false), [](const QList<Project> &) {}});
            QuitSignals quitSignals;
            QVERIFY(quitSignals.isListening());
            app.listen(quitSignals);
            app.showMainWindow();
            QVERIFY(QTest::qWaitForWindowActive(app.mainWindow()));

            const auto quit = [&] {
                quitBy(app, how, inSheet ? static_cast<QWidget *>(app.mainWindow()->checkSheet()) : app.mainWindow());
            };
            // A few answers back, the user quits; the answers back when the stop came are kept.
            bool quitAsked = false;
            connect(&model.checks(), &CheckSession::liveChanged, &app, [&] {
                if (!model.checks().live())
                    return;
                if (model.checks().live()->stopping && !answersAtStop)
                    answersAtStop = model.checks().live()->answers;
                if (!quitAsked && model.checks().live()->answers >= 3) {
                    quitAsked = true;
                    QTimer::singleShot(0, &app, quit);
                }
            });
            startDetached(model.startCheck(QStringLiteral("chatgpt"), std::nullopt, !inSheet));
            QTimer::singleShot(stuck, &app, [] { QCoreApplication::exit(2); });
            QCOMPARE(QCoreApplication::exec(), 0);
            QVERIFY(quitAsked);
            QVERIFY(answersAtStop);
            QVERIFY(*answersAtStop >= 3 && *answersAtStop < 15);
            QVERIFY(!model.checks().hasTask());
        }

        // Started again, the app finds the run with those answers.
        f.model.reset();
        f.store.reset();
        const Store again(f.storePath());
        QCOMPARE(again.projects().first().runs.size(), 1);
        QCOMPARE(again.projects().first().runs.first().answers.size(), *answersAtStop);
    }

    // The user types into a prompt of the Prompts tab and quits without leaving the field.
    void aQuitHandsOnThePromptBeingEdited_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("tray");
        QTest::newRow("Ctrl+Q") << QStringLiteral("Ctrl+Q") << false;
        QTest::newRow("the tray menu's Quit") << QStringLiteral("tray menu") << true;
        QTest::newRow("the tray menu's Quit, Settings in front") << QStringLiteral("tray menu, Settings") << true;
        QTest::newRow("the last window closed") << QStringLiteral("close") << false;
        QTest::newRow("SIGTERM") << QStringLiteral("SIGTERM") << false;
    }
    void aQuitHandsOnThePromptBeingEdited()
    {
        QFETCH(QString, how);
        QFETCH(bool, tray);
        AppFixture f;
        f.openStore({acme(anvils, {QStringLiteral("best anvils"), QStringLiteral("cheap anvils")})})
            .setSavingInBackground(true);
        f.defaults->setBool(Settings::introDoneKey, true);
        AppModel &model = f.makeModel();
        model.openProject(f.store->projects().first().id, AppModel::ProjectTab::prompts);
        {
            CorvaneApp app(model, {tray ? std::nullopt : std::optional(false), [](const QList<Project> &) {}});
            QuitSignals quitSignals;
            app.listen(quitSignals);
            app.showMainWindow();
            QVERIFY(QTest::qWaitForWindowActive(app.mainWindow()));
            PromptField *field = nullptr;
            QTRY_VERIFY(field = promptField(*app.mainWindow(), QStringLiteral("best anvils")));
            // Clicked into as a user clicks: through the window.
            const QPoint at = field->viewport()->mapTo(app.mainWindow(), field->viewport()->rect().center());
            QTest::mouseClick(app.mainWindow()->windowHandle(), Qt::LeftButton, {}, at);
            QTRY_VERIFY(field->hasFocus());
            QTest::keyClick(field, Qt::Key_End);
            QTest::keyClicks(field, QStringLiteral(", forged"));
            if (how.endsWith(QLatin1String("Settings"))) {
                // Another window takes the keyboard; the main window keeps the edit for when it is back.
                app.showSettings();
                QVERIFY(QTest::qWaitForWindowActive(app.settingsWindow()));
                QVERIFY(!field->hasFocus());
            }
            QCOMPARE(f.store->projects().first().prompts.first().text, QStringLiteral("best anvils"));

            QTimer::singleShot(0, &app, [&] { quitBy(app, how.section(u',', 0, 0), app.mainWindow()); });
            QTimer::singleShot(stuck, &app, [] { QCoreApplication::exit(2); });
            QCOMPARE(QCoreApplication::exec(), 0);
        }

        f.model.reset();
        f.store.reset();
        QCOMPARE(Store(f.storePath()).projects().first().prompts.first().text, QStringLiteral("best anvils, forged"));
    }

    // The user types a key into a key field and quits without leaving it; the keyring takes a
    // write only a while after the quit has asked for it.
    void aQuitKeepsTheKeyTypedInAKeyField_data()
    {
        QTest::addColumn<QString>("field"); // a key field of Settings, or "intro": the introduction's
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("how");
        for (const QString &how : {QStringLiteral("Ctrl+Q"), QStringLiteral("SIGTERM")}) {
            QTest::addRow("Settings' OpenAI key, %s", qPrintable(how))
                << QStringLiteral("openAIKey") << AppModel::openAIAccount << how;
            QTest::addRow("Settings' Anthropic key, %s", qPrintable(how))
                << QStringLiteral("anthropicKey") << AppModel::anthropicAccount << how;
            QTest::addRow("the introduction's key, %s", qPrintable(how))
                << QStringLiteral("intro") << AppModel::openAIAccount << how;
        }
    }
    void aQuitKeepsTheKeyTypedInAKeyField()
    {
        QFETCH(QString, field);
        QFETCH(QString, account);
        QFETCH(QString, how);
        LateKeyring keyring;
        QVERIFY(QCoro::waitFor(keyring.secrets.write(QStringLiteral("sk-old"), account)) == KeychainStatus::done);
        keyring.answerWritesLate();
        AppFixture f;
        f.secretStore = &keyring.secretStore();
        const bool intro = field == QLatin1String("intro");
        f.defaults->setBool(Settings::introDoneKey, !intro);
        AppModel &model = f.makeModel();
        {
            CorvaneApp app(model, {false, [](const QList<Project> &) {}});
            QuitSignals quitSignals;
            app.listen(quitSignals);
            app.showMainWindow();
            QVERIFY(QTest::qWaitForWindowActive(app.mainWindow()));
            QWidget *window = app.mainWindow();
            KeyField *key = nullptr;
            if (intro) {
                IntroFlow *flow = app.mainWindow()->findChild<IntroGate *>()->flow();
                QVERIFY(flow);
                flow->setShowKey(true);
                flow->go(IntroFlow::Step::connect);
                // Once the page has slid in, it takes input.
                QTRY_VERIFY(!flow->page()->graphicsEffect());
                key = flow->page()->findChild<KeyField *>();
            } else {
                app.showSettings();
                window = app.settingsWindow();
                QVERIFY(QTest::qWaitForWindowActive(window));
                key = window->findChild<KeyField *>(field);
            }
            QVERIFY(key && key->isVisible());
            // Clicked into as a user clicks: through the window.
            QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, key->mapTo(window, key->rect().center()));
            QTRY_VERIFY(key->hasFocus());
            key->selectAll();
            QTest::keyClicks(key, QStringLiteral("sk-typed"));

            QTimer::singleShot(0, &app, [&] {
                quitBy(app, how, window);
                QTimer::singleShot(300, &app, [&] { keyring.answer(); });
            });
            QTimer::singleShot(stuck, &app, [] { QCoreApplication::exit(2); });
            QCOMPARE(QCoreApplication::exec(), 0);
        }
        QCOMPARE(keyring.secrets.value(account), QStringLiteral("sk-typed"));
    }

    // On a desktop whose keyring never comes up: the key fields say within a few seconds, not once
    // the bus gives up on the keyring, that keys can't be saved, and a key typed just before a quit
    // holds no quit.
    void withoutAKeyringTheKeyFieldsSaySoAndAQuitEnds()
    {
        if (inChild()) {
            KeychainSecretStore keyring(QStringLiteral("com.ostenwhyte.corvane.test"));
            AppFixture f;
            f.secretStore = &keyring;
            AppModel &model = f.makeModel();
            // As the program reads them at its start.
            startDetached(model.loadSecrets());
            CorvaneApp app(model, {false, [](const QList<Project> &) {}});
            app.showSettings();
            QWidget *window = app.settingsWindow();
            QVERIFY(QTest::qWaitForWindowActive(window));
            auto *openAI = window->findChild<KeyField *>(QStringLiteral("openAIKey"));
            auto *anthropic = window->findChild<KeyField *>(QStringLiteral("anthropicKey"));
            QWidget *sentence = window->findChild<QWidget *>(QStringLiteral("keyring"));
            QVERIFY(openAI && anthropic && sentence);
            const auto typeInto = [window](KeyField *key) {
                QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, key->mapTo(window, key->rect().center()));
                QTRY_VERIFY(key->hasFocus());
                QTest::keyClicks(key, QStringLiteral("sk-typed"));
            };
            typeInto(openAI);
            QTest::keyClick(openAI, Qt::Key_Tab);
            QTRY_VERIFY_WITH_TIMEOUT(sentence->isVisible(), 15000);
            typeInto(anthropic);
            QTimer::singleShot(0, &app, [&] { quitBy(app, QStringLiteral("Ctrl+Q"), window); });
            QTimer::singleShot(stuck, &app, [] { QCoreApplication::exit(2); });
            QCOMPARE(QCoreApplication::exec(), 0);
            return;
        }
        StalledKeyringBus bus;
        QVERIFY(bus.isValid());
        const auto [exitCode, printed] = runChild(QStringLiteral("withoutAKeyringTheKeyFieldsSaySoAndAQuitEnds"), {},
                                                  StalledKeyringBus::desktopVariables(), bus.launcher());
        QVERIFY2(exitCode == 0, printed.constData());
    }

    // An empty store; the user imports a large file of an earlier version and quits at once. Its
    // read outlasts the wait for a check: the window says the quit is finishing the import, and the
    // app ends once what it brings is in the file.
    void aQuitDuringAnImportKeepsWhatItBrings_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("Ctrl+Q") << QStringLiteral("Ctrl+Q");
        QTest::newRow("SIGTERM") << QStringLiteral("SIGTERM");
    }
    void aQuitDuringAnImportKeepsWhatItBrings()
    {
        QFETCH(QString, how);
        const QString finishing = QStringLiteral("Finishing the import before quitting\u2026");
        AppFixture f;
        f.openStore().setSavingInBackground(true);
        f.defaults->setBool(Settings::introDoneKey, true);
        AppModel &model = f.makeModel();
        const QString earlier = f.dir.filePath(QStringLiteral("earlier.json"));
        QFile file(earlier);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(coding::encode({acme(anvils), acme(anvils)}));
        file.close();
        bool said = false;
        {
            CorvaneApp app(model, {false, [](const QList<Project> &) {}});
            QuitSignals quitSignals;
            app.listen(quitSignals);
            app.showMainWindow();
            QVERIFY(QTest::qWaitForWindowActive(app.mainWindow()));

            // Every worker busy: the file is read only once the window says the quit is finishing
            // the import, which only a quit that waits for it to its end would say.
            HeldPool held;
            connect(&model, &AppModel::noticeChanged, &app, [&] {
                const auto banners = app.mainWindow()->findChildren<NoticeBanner *>();
                said = said || std::any_of(banners.begin(), banners.end(), [&](NoticeBanner *banner) {
                           return banner->isVisible() && banner->text() == finishing;
                       });
                if (said)
                    held.release();
            });
            startDetached(model.importEarlierData(earlier));
            QTimer::singleShot(0, &app, [&] { quitBy(app, how, app.mainWindow()); });
            QTimer::singleShot(stuck, &app, [] { QCoreApplication::exit(2); });
            QCOMPARE(QCoreApplication::exec(), 0);
        }
        f.model.reset();
        f.store.reset();
        QCOMPARE(Store(f.storePath()).projects().size(), 2);
        QVERIFY(said);
    }

    void ctrlQQuitsFromTheSettingsWindowAlone()
    {
        AppFixture f;
        AppModel &model = f.makeModel();
        CorvaneApp app(model, {true, [](const QList<Project> &) {}});
        // With the main window closed to the tray, Settings is the app's one window.
        app.showSettings();
        QVERIFY(!app.mainWindow()->isVisible());
        QVERIFY(QTest::qWaitForWindowActive(app.settingsWindow()));
        QTimer::singleShot(0, app.settingsWindow(), [&] {
            QWidget *focus = QApplication::focusWidget();
            QTest::keyClick(focus ? focus : app.settingsWindow(), Qt::Key_Q, Qt::ControlModifier);
        });
        QTimer::singleShot(stuck, &app, [] { QCoreApplication::exit(2); });
        QCOMPARE(QCoreApplication::exec(), 0);
    }

    void aSecondSignalEndsTheAppWithoutWaiting()
    {
        CheckingApp f;
        AppModel &model = f.start<UnstoppableProvider>();
        CorvaneApp app(model, {false, [](const QList<Project> &) {}});
        QuitSignals quitSignals;
        app.listen(quitSignals);
        // The second signal comes while the first quit waits for a check that does not let go.
        connect(&quitSignals, &QuitSignals::quitRequested, this, [] {
            QTimer::singleShot(0, [] { ::kill(::getpid(), SIGTERM); });
        });
        startDetached(model.startCheck(QStringLiteral("chatgpt"), std::nullopt, true));
        QVERIFY(model.checks().running());
        QTimer::singleShot(0, [] { ::kill(::getpid(), SIGTERM); });
        QTimer::singleShot(stuck, &app, [] { QCoreApplication::exit(2); });
        QCOMPARE(QCoreApplication::exec(), 0);
        QVERIFY(model.checks().hasTask());
        QVERIFY(model.checks().live()->stopping);
        // Let the check go before the model does.
        QTRY_VERIFY_WITH_TIMEOUT(!model.checks().hasTask(), stuck);
    }

    void theProgramEndsOnATerminatingSignal_data()
    {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGINT") << int(SIGINT);
    }

    void theProgramEndsOnATerminatingSignal()
    {
        QFETCH(int, signal);
        QProcess corvane;
        QVERIFY(startProgram(corvane));
        QSignalSpy finished(&corvane, &QProcess::finished);

        QCOMPARE(::kill(pid_t(corvane.processId()), signal), 0);
        QVERIFY(finished.wait(stuck));
        // Through its own quit: an ordinary end, not one by the signal.
        QCOMPARE(corvane.exitStatus(), QProcess::NormalExit);
        QCOMPARE(corvane.exitCode(), 0);
    }

    void theProgramOpensItsWindowAndEndsFromTheTray()
    {
        QProcess corvane;
        const std::optional<MappedWindow> window = startProgram(corvane);
        QVERIFY(window);
        QSignalSpy finished(&corvane, &QProcess::finished);
        const QSize size = window->size;
        QVERIFY2(size.width() >= 900 && size.height() >= 620,
                 qPrintable(QStringLiteral("%1 x %2").arg(size.width()).arg(size.height())));

        QString registered;
        QTRY_VERIFY_WITH_TIMEOUT(!(registered = m_tray->itemOf(corvane.processId())).isEmpty(), stuck);
        const QHash<QString, int> menu = m_tray->menu(registered);
        QVERIFY(menu.contains(QStringLiteral("Quit")));
        QCOMPARE(corvane.state(), QProcess::Running);
        m_tray->click(registered, menu.value(QStringLiteral("Quit")));
        QVERIFY(finished.wait(stuck));
        QCOMPARE(corvane.exitStatus(), QProcess::NormalExit);
        QCOMPARE(corvane.exitCode(), 0);
    }

    // At login the app may start before the desktop's panel: its icon comes once the tray does,
    // and closing the window then keeps the app in the tray.
    void aTrayThatComesUpAfterTheProgramGetsItsIcon()
    {
        m_tray.reset();
        QVERIFY(!QDBusConnection::sessionBus().interface()->isServiceRegistered(TrayHost::watcherService).value());
        QProcess corvane;
        const std::optional<MappedWindow> window = startProgram(corvane);
        QVERIFY(window);
        QSignalSpy finished(&corvane, &QProcess::finished);

        m_tray = std::make_unique<TrayHost>();
        QVERIFY(m_tray->isReady());
        QString registered;
        QTRY_VERIFY_WITH_TIMEOUT(!(registered = m_tray->itemOf(corvane.processId())).isEmpty(), stuck);
        const QHash<QString, int> menu = m_tray->menu(registered);
        QVERIFY(menu.contains(QStringLiteral("Open Corvane")));

        closeWindow(window->id);
        QTRY_VERIFY_WITH_TIMEOUT(!mappedWindow(), stuck);
        // Still running in the tray, which brings the window back.
        m_tray->click(registered, menu.value(QStringLiteral("Open Corvane")));
        QTRY_VERIFY_WITH_TIMEOUT(mappedWindow().has_value(), stuck);
        QCOMPARE(corvane.state(), QProcess::Running);

        m_tray->click(registered, menu.value(QStringLiteral("Quit")));
        QVERIFY(finished.wait(stuck));
        QCOMPARE(corvane.exitStatus(), QProcess::NormalExit);
        QCOMPARE(corvane.exitCode(), 0);
    }
};

QTEST_MAIN(TestCorvaneApp)
#include "TestCorvaneApp.moc"
#include "moc_TrayHost.cpp"
