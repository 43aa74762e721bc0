// The Settings form over an app model of test doubles: the plan states, sign-out, the daily report
// rows, the key fields and a keyring that does not answer, Open at Login, the sync folder, work
// that ends after the window has gone, outside text, and renders of two states.

#include "ui/ScreenChecks.h"
#include "app/AppTesting.h"
#include "common/Await.h"
#include "common/SettingsWrites.h"
#include "model/CloudSync.h"
#include "model/FolderCloudDatabase.h"
#include "ui/main/SettingsView.h"
#include "ui/main/SettingsWindow.h"
#include "ui/theme/Focus.h"
#include "ui/theme/FocusRingStyle.h"
#include "ui/theme/Switch.h"
#include "ui/theme/TextBlock.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using namespace corvane;
using namespace corvane::testing;

namespace {

// The host whose requests the stub network answers for the report service. The fixture stores its
// https form as the report server.
const QString reportHost = QStringLiteral("reports.corvane.test");

QString textOf(const QWidget &view, const QString &name)
{
    const auto *block = view.findChild<TextBlock *>(name);
    return block && block->isVisibleTo(&view) ? block->text() : QStringLiteral("<none>");
}

// Finds a switch by its visible label. A missing label aborts the whole test run through qFatal
// instead of failing one test, so each label looked up must exist in every state it is asked for.
Switch *switchNamed(const QWidget &view, const QString &label)
{
    for (Switch *s : view.findChildren<Switch *>())
        if (s->label() == label)
            return s;
    qFatal("no switch %s", qPrintable(label));
}

// Finds a named child of type W, QPushButton by default, and returns it only when it is visible
// within the view. A child that is present but hidden counts as null, which lets the tests read
// bool(child(...)) as "shown".
template <typename W = QPushButton>
W *child(const QWidget &view, const QString &name)
{
    W *found = view.findChild<W *>(name);
    return found && found->isVisibleTo(&view) ? found : nullptr;
}

// Builds one entry of the model list the stub returns: a slug, a display name and a visibility of
// "list".
JSON modelEntry(const QString &slug, const QString &name)
{
    return JSON(JSON::Object{{QStringLiteral("visibility"), JSON(QStringLiteral("list"))},
                             {QStringLiteral("slug"), JSON(slug)},
                             {QStringLiteral("display_name"), JSON(name)}});
}

// An app of test doubles whose network answers the model list and the report service.
struct SettingsFixture : AppFixture {
    // Every test that uses this fixture starts with a model already made over the settings and
    // store set up here.
    SettingsFixture()
    {
        // The OpenAI host answers with a list of two models. The picker test later expects the
        // first display name and, in the field form, the first slug.
        network.answer(QStringLiteral("api.openai.com"), [](const StubNetwork::Request &) {
            return StubNetwork::Response::json(
                200, JSON::object({{QStringLiteral("models"),
                                    JSON::array({modelEntry(QStringLiteral("gpt-6.1-sol"), QStringLiteral("GPT-6.1 Sol")),
                                                 modelEntry(QStringLiteral("gpt-6-luna"), QStringLiteral("GPT-6 Luna"))})}}));
        });
        // Captures this, so reportReply is read when each request arrives. A test can change the
        // reply's delay after construction and the next send sees it.
        network.answer(reportHost, [this](const StubNetwork::Request &) { return reportReply; });
        // The report server is stored as the https address of the report host, so the daily report
        // has somewhere to go unless a test removes it.
        defaults->setString(Settings::reportServerKey, QStringLiteral("https://") + reportHost);
        // One Acme project with a run dated now and a daily schedule. Something was checked today,
        // so there is a report to send. The send-now test uses a store without that run for the
        // "nothing to send" case.
        Project p = acme(anvils);
        Run today = runNaming(p.prompts.first().id, 1, 2);
        today.at = Clock::now();
        p.runs.append(today);
        p.schedule = QStringLiteral("daily");
        openStore({p});
        // makeModel runs last, after the network, the defaults and the store are set, so the model
        // starts from them.
        makeModel();
    }

    // The default reply is a 200 with a small JSON body and no delay.
    StubNetwork::Response reportReply = StubNetwork::Response::json(200, QByteArray("{\"ok\":true}"));
};

// The user's own home, config and data folders in a scratch folder, with the app over the default
// projects file there (so it syncs) and Open at Login in that home's autostart folder.
struct HomeFixture {
    // The store's path comes from Store::defaultStoreURL(). The scratch home is the first member,
    // so it is built before this body runs and that path falls inside it.
    HomeFixture()
    {
        store = std::make_unique<Store>(Store::defaultStoreURL());
        store->add(acme(anvils));
        // The auth is built from the fixture's credentials, network and defaults, with two
        // callbacks that do nothing.
        auth = std::make_unique<ChatGPTAuth>(f.credentials, f.network, *f.defaults, [](const QUrl &) {}, [] {});
        AppServices services = f.services();
        // The fixture's services, with the autostart folder set to Autostart::defaultFolder()
        // under the scratch home.
        services.autostartFolder = Autostart::defaultFolder();
        // The model is declared after the store and the auth, so it is destroyed before either of
        // them.
        model = std::make_unique<AppModel>(*store, *auth, services);
    }

    // Declared first, so it is built before the other members and destroyed last.
    ScratchHome home;
    AppFixture f;
    std::unique_ptr<Store> store;
    std::unique_ptr<ChatGPTAuth> auth;
    std::unique_ptr<AppModel> model;
};

} // namespace

// Each slot builds its own fixture and views. The mock clock member stays in place for every test
// in the class.
class TestSettingsView : public QObject {
    Q_OBJECT

    ScopedMockClock m_clock;

private slots:
    void initTestCase()
    {
        Theme::registerFonts();
        // Light appearance is forced for every test in this class; renders still write both
        // appearances through writeLightAndDark.
        Theme::setAppearanceOverride(Appearance::light);
        // The app's own style, so the plain buttons stand as the app shows them.
        QApplication::setStyle(new FocusRingStyle);
    }

    void planRowsFollowTheAccount_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<bool>("plan");
        QTest::addColumn<bool>("email");
        QTest::addColumn<bool>("modelsLoaded");
        QTest::addColumn<QString>("signedInAs");
        QTest::addColumn<QString>("modelControl"); // "picker", "field" or ""
        QTest::addColumn<bool>("signIn");
        QTest::addColumn<bool>("signOut");
        QTest::newRow("signed out") << false << false << true << false << "<none>" << "" << true << false;
        QTest::newRow("plan, list not loaded") << true << true << true << false << "ana@example.com" << "field" << false << true;
        QTest::newRow("plan, list loaded") << true << true << true << true << "ana@example.com" << "picker" << false << true;
        // Signed in without plan use, the sign-in still shows beside Sign Out and no model control
        // appears.
        QTest::newRow("no plan") << true << false << true << false << "ana@example.com" << "" << true << true;
        // Without an e-mail, the signed-in line falls back to a generic account name.
        QTest::newRow("no e-mail") << true << true << false << false << "ChatGPT account" << "field" << false << true;
    }
    void planRowsFollowTheAccount()
    {
        QFETCH(bool, signedIn);
        QFETCH(bool, plan);
        QFETCH(bool, email);
        QFETCH(bool, modelsLoaded);
        QFETCH(QString, signedInAs);
        QFETCH(QString, modelControl);
        QFETCH(bool, signIn);
        QFETCH(bool, signOut);
        SettingsFixture f;
        AppModel &model = *f.model;
        SettingsView view(model);
        // The account is set after the view is built, so the view must rebuild its rows when the
        // account changes.
        if (signedIn)
            f.auth->setAccount(signedInAccount(plan, email ? std::optional(QStringLiteral("ana@example.com")) : std::nullopt));
        if (modelsLoaded)
            await(model.refreshModels());
        QCOMPARE(textOf(view, QStringLiteral("signedInAs")), signedInAs);
        // Both lookups use the object name "model". At most one is visible: a combo box when the
        // list has loaded, a line edit when it has not.
        QCOMPARE(bool(child<QComboBox>(view, QStringLiteral("model"))), modelControl == QLatin1String("picker"));
        QCOMPARE(bool(child<QLineEdit>(view, QStringLiteral("model"))), modelControl == QLatin1String("field"));
        QCOMPARE(bool(child(view, QStringLiteral("signIn"))), signIn);
        QCOMPARE(bool(child(view, QStringLiteral("signOut"))), signOut);
        // Manage usage shows only when signed in with plan use.
        QCOMPARE(bool(child<QWidget>(view, QStringLiteral("manageUsage"))), signedIn && plan);
        // The refusal line shows only for a sign-in without plan use.
        QCOMPARE(textOf(view, QStringLiteral("planRefused")),
                 signedIn && !plan ? QStringLiteral("ChatGPT plan use wasn't allowed for this sign-in.") : QStringLiteral("<none>"));
        if (signIn) {
            QCOMPARE(child(view, QStringLiteral("signIn"))->text(), QStringLiteral("Continue with ChatGPT"));
            QVERIFY(child(view, QStringLiteral("signIn"))->isEnabled());
        }

        if (modelControl == QLatin1String("picker")) {
            // The picker shows names and stores slugs.
            auto *picker = child<QComboBox>(view, QStringLiteral("model"));
            QCOMPARE(picker->currentText(), QStringLiteral("GPT-6.1 Sol"));
            picker->setCurrentIndex(1);
            // setCurrentIndex alone does not emit activated, which QComboBox emits only for user
            // picks, so the signal is raised by hand as a pick would raise it.
            Q_EMIT picker->activated(1);
            // The picker stores the second model's slug, not its display name.
            QCOMPARE(model.settings().chatGPTModel(), QStringLiteral("gpt-6-luna"));
        } else if (modelControl == QLatin1String("field")) {
            auto *field = child<QLineEdit>(view, QStringLiteral("model"));
            QCOMPARE(field->text(), QStringLiteral("gpt-6.1-sol"));
            // Selecting all before typing makes the typed name replace the whole text.
            field->selectAll();
            QTest::keyClicks(field, QStringLiteral("gpt-7-sol"));
            // A name half typed is no model.
            QCOMPARE(model.settings().chatGPTModel(), QStringLiteral("gpt-6.1-sol"));
            // Return ends the editing, and only then is the new name stored.
            QTest::keyClick(field, Qt::Key_Return);
            QCOMPARE(model.settings().chatGPTModel(), QStringLiteral("gpt-7-sol"));
        }
    }

    // Signed in with the plan and the daily report on, Tab goes through the window top to bottom
    // and back to the first field, each control it reaches in view, rows rebuilt after the window
    // opened (the model list, the account) included, and no stop shows no focus.
    void tabGoesTopToBottomWithEveryStopInView()
    {
        SettingsFixture f;
        AppModel &model = *f.model;
        model.settings().setDailyEmail(true);
        SettingsWindow window(model);
        // At a height of 480 the form can scroll, so each stop the Tab key reaches must be brought
        // inside the window.
        window.resize(window.width(), 480);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // The account and the model list arrive after the window is shown, so the rows the loop
        // walks were rebuilt while it was open.
        f.auth->setAccount(signedInAccount());
        await(model.refreshModels());
        // The plan's rows come first, built anew once the account and the model list arrived.
        auto *first = child<QComboBox>(*window.view(), QStringLiteral("model"));
        QVERIFY(first);
        first->setFocus(Qt::TabFocusReason);
        QStringList reached;
        // Holds the previous stop's rectangle in the view's coordinates. Each new stop's centre
        // must not lie above its top.
        QRect last(first->mapTo(window.view(), QPoint()), first->size());
        // At most 20 Tab presses. The loop ends early when the focus wraps back to the first
        // control, and the compare after the loop fails if it never wrapped.
        for (int step = 0; step < 20; ++step) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget *focused = QApplication::focusWidget();
            QVERIFY(focused);
            if (focused == first)
                break;
            const auto *button = qobject_cast<QAbstractButton *>(focused);
            // A stop is named by its button text, or by its accessible name for fields and buttons
            // with no text, so the list can be checked by name afterwards.
            reached << (button && !button->text().isEmpty() ? button->text() : focused->accessibleName());
            // Every stop must lie inside the form's view. The path taken so far is printed on
            // failure.
            QVERIFY2(window.view()->isAncestorOf(focused), qPrintable(reached.join(QStringLiteral(" > "))));
            // Below the last stop, or beside it on its row.
            const QRect place(focused->mapTo(window.view(), QPoint()), focused->size());
            QVERIFY2(place.center().y() >= last.top(), qPrintable(reached.join(QStringLiteral(" > "))));
            last = place;
            // Polled, because scrolling the stop into the window can happen after the key press.
            QTRY_VERIFY2(window.rect().contains(QRect(focused->mapTo(&window, QPoint()), focused->size())),
                         qPrintable(reached.last()));
        }
        QCOMPARE(QApplication::focusWidget(), first);
        // Every control of the form was reached.
        for (const char *name :
             {"Manage usage", "Sign Out", "OpenAI API key", "Send Today's Report Now", "Choose\u2026", "Open at login"})
            QVERIFY2(reached.contains(QString::fromUtf8(name)), name);
    }

    void signOutEmptiesTheModelListAndShowsTheSignedOutState()
    {
        SettingsFixture f;
        AppModel &model = *f.model;
        f.auth->setAccount(signedInAccount());
        await(model.refreshModels());
        // The stub's list gives two models once the account is signed in.
        QCOMPARE(model.availableModels().size(), 2);
        SettingsView view(model);
        QVERIFY(child<QComboBox>(view, QStringLiteral("model")));
        child(view, QStringLiteral("signOut"))->click();
        // Polled, because the sign-out and the emptying of the list finish after the click
        // returns.
        QTRY_VERIFY(model.availableModels().isEmpty());
        QVERIFY(!f.auth->account());
        QVERIFY(child(view, QStringLiteral("signIn")));
        QVERIFY(!child(view, QStringLiteral("signOut")));
        // After sign-out, no widget named "model" is visible in either form.
        QVERIFY(!child<QWidget>(view, QStringLiteral("model")));
    }

    void signInSignOutAndSendEndWellAfterTheWindowHasGone()
    {
        SettingsFixture f;
        AppModel &model = *f.model;
        // A sign-in whose browser never comes back, given up after a moment.
        f.auth->setCallbackTimeout(std::chrono::milliseconds(50));
        // Held in a unique_ptr so the window can be destroyed in the middle of each flow with
        // reset().
        auto window = std::make_unique<SettingsWindow>(model);
        QPushButton *signIn = child(*window->view(), QStringLiteral("signIn"));
        signIn->click();
        // The click starts the sign-in at once: the auth is signing in, and the button shows the
        // waiting text and is disabled.
        QVERIFY(f.auth->signingIn());
        QCOMPARE(signIn->text(), QStringLiteral("Waiting for your browser\u2026"));
        QVERIFY(!signIn->isEnabled());
        // The window is destroyed while the sign-in still waits. The sign-in must still time out
        // and leave a notice on the model.
        window.reset();
        QTRY_VERIFY(!f.auth->signingIn());
        QVERIFY(model.notice());

        // A sign-out, and a send the report service answers late.
        f.auth->setAccount(signedInAccount());
        await(model.refreshModels());
        // A 30 ms delay on the report reply keeps the send pending when the window goes. The
        // handler reads reportReply at request time, so this change takes effect.
        f.reportReply.delay = std::chrono::milliseconds(30);
        window = std::make_unique<SettingsWindow>(model);
        child(*window->view(), QStringLiteral("sendReport"))->click();
        window.reset();
        // The status reaches the model even though the view that asked for it is gone.
        QTRY_VERIFY(model.dailyEmailStatus());
        QVERIFY2(model.dailyEmailStatus()->startsWith(QStringLiteral("Sent to ana@example.com at ")),
                 qPrintable(*model.dailyEmailStatus()));

        window = std::make_unique<SettingsWindow>(model);
        child(*window->view(), QStringLiteral("signOut"))->click();
        // The window goes straight after the Sign Out click, and the sign-out still ends with no
        // account and an empty model list.
        window.reset();
        QTRY_VERIFY(model.availableModels().isEmpty());
        QVERIFY(!f.auth->account());
    }

    void aBrowserThatDoesNotOpenGivesTheButtonBackAndSaysSo()
    {
        SettingsFixture f;
        // Nothing here opens web links, which the launcher tells only once it has ended.
        f.openBrowser = [](const QUrl &, const ChatGPTAuth::BrowserRefused &refused) { QTimer::singleShot(0, refused); };
        // makeModel runs again here, after the hook is set, and this test uses the model it
        // returns.
        AppModel &model = f.makeModel();
        SettingsView view(model);
        child(view, QStringLiteral("signIn"))->click();
        // Right after the click the button reads as waiting. Once the posted refusal runs, the
        // button's label and enabled state come back, and the notice explains.
        QCOMPARE(child(view, QStringLiteral("signIn"))->text(), QStringLiteral("Waiting for your browser\u2026"));
        QTRY_COMPARE(child(view, QStringLiteral("signIn"))->text(), QStringLiteral("Continue with ChatGPT"));
        QVERIFY(child(view, QStringLiteral("signIn"))->isEnabled());
        QCOMPARE(textOf(view, QStringLiteral("notice")),
                 QStringLiteral("Couldn't open a web browser for the ChatGPT sign-in. Set a default web browser, then "
                                "try again."));
    }

    // Signed in with an OpenAI key saved, "Sign Out" from the keyboard leaves the keyboard on
    // "Continue with ChatGPT". Pressed with Space or clicked, the button waits for the browser and
    // the keyboard waits in the plan's section: a second Space meanwhile types no blank over the
    // saved key, turns no switch and opens no folder dialog. A browser that then doesn't open gives
    // the button back, and the keyboard stays where it waited.
    void aKeyPressedWhileTheSignInWaitsChangesNoOtherSetting_data()
    {
        // One row presses the sign-in with Space, the other clicks it.
        QTest::addColumn<bool>("click");
        QTest::newRow("Space") << false;
        QTest::newRow("click") << true;
    }
    void aKeyPressedWhileTheSignInWaitsChangesNoOtherSetting()
    {
        QFETCH(bool, click);
        SettingsFixture f;
        // Keeps the refusal callback instead of calling it, so the sign-in waits until the test
        // calls refuse().
        ChatGPTAuth::BrowserRefused refuse;
        f.openBrowser = [&refuse](const QUrl &, const ChatGPTAuth::BrowserRefused &refused) { refuse = refused; };
        AppModel &model = f.makeModel();
        // Secrets are loaded before the key is set. The key is then polled into the secret store,
        // so the checks at the end compare with a saved value.
        await(model.loadSecrets());
        model.setOpenAIKey(QStringLiteral("sk-saved"));
        QTRY_COMPARE(f.secrets.value(AppModel::openAIAccount), QStringLiteral("sk-saved"));
        f.auth->setAccount(signedInAccount());
        await(model.refreshModels());
        SettingsWindow window(model);
        int chooserOpened = 0;
        // The folder chooser is replaced by a counter, so any opening of it shows up as a count
        // above zero.
        window.view()->setFolderChooser([&chooserOpened](QWidget *, const QString &, auto) { ++chooserOpened; });
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // Recorded so that a switch turned by a stray Space would show as a change.
        const bool webSearch = model.settings().webSearch();

        QPushButton *signOut = child(*window.view(), QStringLiteral("signOut"));
        signOut->setFocus(Qt::TabFocusReason);
        QTest::keyClick(signOut, Qt::Key_Space);
        // Signed out, and the model list emptied after: the section built anew twice.
        QTRY_VERIFY(!f.auth->account() && model.availableModels().isEmpty());
        QPointer<QPushButton> signIn;
        // A QPointer, because the section may be rebuilt again and a deleted button then reads as
        // null instead of dangling. The assignment inside QTRY_VERIFY repeats until the button is
        // found.
        QTRY_VERIFY((signIn = child(*window.view(), QStringLiteral("signIn"))));
        QWidget *section = signIn->parentWidget();
        // The keyboard stays in the section but not on the sign-in: Space again opens no browser.
        QWidget *left = QApplication::focusWidget();
        QVERIFY(left);
        // The focus must be exactly the place Focus::quietPlace gives for the section that holds
        // the sign-in.
        QCOMPARE(left, Focus::quietPlace(section));
        QVERIFY2(left != signIn && !Focus::acts(left), qPrintable(left->objectName()));
        QTest::keyClick(left, Qt::Key_Space);
        // The browser hook was never called, so the stray Space started no sign-in.
        QVERIFY(!refuse);
        signIn->setFocus(Qt::TabFocusReason);

        if (click)
            QTest::mouseClick(signIn, Qt::LeftButton);
        else
            QTest::keyClick(signIn, Qt::Key_Space);
        // The browser hook has been called, so the sign-in now waits, and its button is disabled.
        QTRY_VERIFY(refuse);
        QVERIFY(!signIn->isEnabled());
        QWidget *waiting = QApplication::focusWidget();
        QVERIFY(waiting);
        // While the sign-in waits, the focus sits in the section's quiet place instead of on the
        // disabled button.
        QCOMPARE(waiting, Focus::quietPlace(section));

        // A second Space while waiting must leave the saved key in both the model and the field,
        // the web-search setting as it was, and the folder chooser unopened.
        QTest::keyClick(waiting, Qt::Key_Space);
        QCOMPARE(model.openAIKey(), QStringLiteral("sk-saved"));
        QCOMPARE(child<QLineEdit>(*window.view(), QStringLiteral("openAIKey"))->text(), QStringLiteral("sk-saved"));
        QCOMPARE(model.settings().webSearch(), webSearch);
        QCOMPARE(chooserOpened, 0);

        // The browser that doesn't open gives the button back, and the keyboard stays where it
        // waited: the sign-in is tried again only by the user's own Tab or click.
        refuse();
        // The button comes back enabled, but the focus stays where it waited and does not jump
        // onto the sign-in.
        QTRY_VERIFY(signIn->isEnabled());
        QCOMPARE(QApplication::focusWidget(), waiting);
        // Closing the window must write nothing over the saved key, in the model or in the secret
        // store.
        window.close();
        QCOMPARE(model.openAIKey(), QStringLiteral("sk-saved"));
        QCOMPARE(f.secrets.value(AppModel::openAIAccount), QStringLiteral("sk-saved"));
    }

    // Signed in to an account without plan use, the sign-in stands beside Sign Out: while it waits,
    // a second Space signs nobody out.
    void aSecondKeyOnTheWaitingSignInNeverSignsOut()
    {
        SettingsFixture f;
        ChatGPTAuth::BrowserRefused refuse;
        f.openBrowser = [&refuse](const QUrl &, const ChatGPTAuth::BrowserRefused &refused) { refuse = refused; };
        AppModel &model = f.makeModel();
        // Signed in without plan use, so both the sign-in and Sign Out are on the form.
        f.auth->setAccount(signedInAccount(false));
        SettingsWindow window(model);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QPushButton *signIn = child(*window.view(), QStringLiteral("signIn"));
        QVERIFY(signIn && child(*window.view(), QStringLiteral("signOut")));
        signIn->setFocus(Qt::TabFocusReason);

        QTest::keyClick(signIn, Qt::Key_Space);
        QTRY_VERIFY(refuse);
        QWidget *waiting = QApplication::focusWidget();
        QVERIFY(waiting);
        // The waiting focus is not on Sign Out, so a second Space cannot reach it.
        QVERIFY(waiting != child(*window.view(), QStringLiteral("signOut")));
        QTest::keyClick(waiting, Qt::Key_Space);
        // Still signed in after the second Space.
        QVERIFY(f.auth->account());
        refuse();
        QTRY_VERIFY(signIn->isEnabled());
        // After the refusal, the focus is still on nothing that acts.
        QVERIFY(!Focus::acts(QApplication::focusWidget()));
    }

    // The window opens with the keyboard on nothing that acts: a Space pressed at once switches no
    // setting, signs nobody in or out and stores no key.
    void theWindowOpensWithTheKeyboardOnNothingThatActs_data()
    {
        // One row signed out and one signed in, since the two states build different rows.
        QTest::addColumn<bool>("signedIn");
        QTest::newRow("signed out") << false;
        QTest::newRow("signed in") << true;
    }
    void theWindowOpensWithTheKeyboardOnNothingThatActs()
    {
        QFETCH(bool, signedIn);
        SettingsFixture f;
        bool browserOpened = false;
        f.openBrowser = [&browserOpened](const QUrl &, const ChatGPTAuth::BrowserRefused &) { browserOpened = true; };
        AppModel &model = f.makeModel();
        if (signedIn)
            f.auth->setAccount(signedInAccount());
        const bool webSearch = model.settings().webSearch();
        const bool daily = model.settings().dailyEmail();
        SettingsWindow window(model);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QWidget *now = QApplication::focusWidget();
        // The focus is on the window itself or on a widget inside it.
        QVERIFY(now && (now == &window || window.isAncestorOf(now)));
        QVERIFY2(!Focus::acts(now), qPrintable(now->objectName()));
        // Two presses, so a first Space that moved the focus onto a control would be caught by the
        // second.
        for (int press = 0; press < 2; ++press) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
            QCOMPARE(model.settings().webSearch(), webSearch);
            QCOMPARE(model.settings().dailyEmail(), daily);
            QVERIFY(!browserOpened);
            QCOMPARE(bool(f.auth->account()), signedIn);
        }
    }

    // A key field the user clicked keeps the keyboard when the user goes to another window (to copy
    // the key, or the main window, which then closes to the tray) and comes back: what is pasted
    // goes into the key field, never into the model's name.
    void aKeyFieldKeepsTheKeyboardWhenTheUserComesBack_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("account");
        QTest::addColumn<bool>("closed");
        // Four rows: each key field, with the other window still open or hidden before the return.
        for (const bool closed : {false, true}) {
            const char *away = closed ? "another window closed meanwhile" : "another program";
            QTest::addRow("OpenAI, %s", away) << QStringLiteral("openAIKey") << AppModel::openAIAccount << closed;
            QTest::addRow("Anthropic, %s", away) << QStringLiteral("anthropicKey") << AppModel::anthropicAccount << closed;
        }
    }
    void aKeyFieldKeepsTheKeyboardWhenTheUserComesBack()
    {
        QFETCH(QString, field);
        QFETCH(QString, account);
        QFETCH(bool, closed);
        SettingsFixture f;
        AppModel &model = *f.model;
        await(model.loadSecrets());
        // Recorded so the test can show that nothing typed went into the Claude model field.
        const QString claudeModel = model.settings().anthropicModel();
        SettingsWindow window(model);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        auto *key = child<QLineEdit>(*window.view(), field);
        QTest::mouseClick(key, Qt::LeftButton);
        QCOMPARE(QApplication::focusWidget(), key);

        // A plain widget stands for another program's window. In the rows where it is hidden, no
        // window of this test is active just before the Settings window comes back.
        QWidget browser;
        browser.show();
        browser.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&browser));
        if (closed)
            browser.hide();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QCOMPARE(QApplication::focusWidget(), key);
        // Tab ends the editing and stores the typed key under the account for that field. The
        // Claude model must be unchanged afterwards.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("sk-pasted"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTRY_COMPARE(f.secrets.value(account), QStringLiteral("sk-pasted"));
        QCOMPARE(model.settings().anthropicModel(), claudeModel);
    }

    // A section built anew around the keyboard keeps it on the control built alike in the stead of
    // the one that had it (a daily status that comes, the model list that comes); a field replaced by
    // a picker is another control, and the keyboard waits in the section's quiet place.
    void aSectionBuiltAnewKeepsTheKeyboardInPlace_data()
    {
        // kept tells whether the focus goes to the rebuilt control of the same name, or, for the
        // model field that becomes a picker, to the section's quiet place.
        QTest::addColumn<QString>("control");
        QTest::addColumn<bool>("kept");
        QTest::newRow("Send Today's Report Now, a status comes") << "sendReport" << true;
        QTest::newRow("Manage usage, the model list comes") << "manageUsage" << true;
        QTest::newRow("the model's field, the model list comes") << "model" << false;
    }
    void aSectionBuiltAnewKeepsTheKeyboardInPlace()
    {
        QFETCH(QString, control);
        QFETCH(bool, kept);
        SettingsFixture f;
        AppModel &model = *f.model;
        model.settings().setDailyEmail(true);
        f.auth->setAccount(signedInAccount());
        SettingsWindow window(model);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QWidget *focused = child<QWidget>(*window.view(), control);
        QVERIFY(focused);
        focused->setFocus(Qt::TabFocusReason);
        QWidget *section = focused->parentWidget();
        // Walks up from the focused control to the nearest ancestor that has a quiet place, and
        // that ancestor is taken as the section.
        while (section && !Focus::quietPlace(section))
            section = section->parentWidget();
        QVERIFY(section);

        // A daily status rebuilds the report row. In the other rows the model list arrives and
        // rebuilds the plan rows.
        if (control == QLatin1String("sendReport"))
            model.setDailyEmailStatus(QStringLiteral("No checks today yet, so there's nothing to send."));
        else
            await(model.refreshModels());
        QWidget *now = nullptr;
        // Polled until a widget of that name is visible and is a different object, which shows the
        // section was rebuilt.
        QTRY_VERIFY((now = child<QWidget>(*window.view(), control)) && now != focused);
        QCOMPARE(QApplication::focusWidget(), kept ? now : Focus::quietPlace(section));
    }

    // A key field over a saved key left holding spaces alone shows the saved key again, and the
    // notice says why; one emptied removes the key.
    void aKeyFieldOfSpacesAloneShowsTheKeyKept_data()
    {
        // Spaces alone, one or several, leave the saved key. An emptied field removes the key.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        QTest::newRow("one space") << " " << "sk-saved";
        QTest::newRow("spaces") << "   " << "sk-saved";
        QTest::newRow("emptied") << "" << "";
    }
    void aKeyFieldOfSpacesAloneShowsTheKeyKept()
    {
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        SettingsFixture f;
        AppModel &model = *f.model;
        await(model.loadSecrets());
        model.setOpenAIKey(QStringLiteral("sk-saved"));
        SettingsView view(model);
        auto *openAI = child<QLineEdit>(view, QStringLiteral("openAIKey"));
        QCOMPARE(openAI->text(), QStringLiteral("sk-saved"));
        // Select all and Backspace clear the field before typing, so the field holds exactly the
        // typed text when Return is pressed.
        openAI->selectAll();
        QTest::keyClick(openAI, Qt::Key_Backspace);
        QTest::keyClicks(openAI, typed);
        QTest::keyClick(openAI, Qt::Key_Return);
        QCOMPARE(model.openAIKey(), kept);
        QTRY_COMPARE(f.secrets.value(AppModel::openAIAccount), kept);
        // After Return the field shows the kept key again, or stays empty when the key was
        // removed.
        QCOMPARE(openAI->text(), kept);
        // The notice speaks only when something was typed. An emptied field removes the key
        // without a notice.
        QCOMPARE(textOf(view, QStringLiteral("notice")),
                 typed.isEmpty() ? QStringLiteral("<none>")
                                 : QStringLiteral("The saved OpenAI API key stays: spaces alone don't replace it."));
    }

    // "Manage usage" opens the usage page through the browser the sign-in uses, and says so when
    // no browser opens, as the sign-in does.
    void manageUsageOpensThePageOrSaysWhyNot_data()
    {
        QTest::addColumn<bool>("browser");
        QTest::newRow("a browser opens") << true;
        QTest::newRow("no browser") << false;
    }
    void manageUsageOpensThePageOrSaysWhyNot()
    {
        QFETCH(bool, browser);
        SettingsFixture f;
        QList<QUrl> opened;
        // Records each URL opened. In the no-browser row it also posts the refusal for the next
        // turn of the event loop.
        f.openBrowser = [&](const QUrl &url, const ChatGPTAuth::BrowserRefused &refused) {
            opened.append(url);
            if (!browser)
                QTimer::singleShot(0, refused);
        };
        AppModel &model = f.makeModel();
        SettingsView view(model);
        f.auth->setAccount(signedInAccount(true, QStringLiteral("ana@example.com")));
        child<QAbstractButton>(view, QStringLiteral("manageUsage"))->click();
        // Exactly one URL was opened, and it is the usage page.
        QCOMPARE(opened, QList<QUrl>{ChatGPTAuth::usageURL()});
        if (browser) {
            QCOMPARE(textOf(view, QStringLiteral("notice")), QStringLiteral("<none>"));
        } else {
            // Polled, because the refusal runs only after the click has returned.
            QTRY_COMPARE(textOf(view, QStringLiteral("notice")),
                         QStringLiteral("Couldn't open a web browser for the ChatGPT usage page. Set a default web "
                                        "browser, then try again."));
        }
    }

    // A notice may arrive while a key is being typed: the field under the pointer stays where it is,
    // and so does everything else in the form.
    void aNoticeMovesNoField_data()
    {
        QTest::addColumn<QString>("notice");
        QTest::newRow("one line") << "Couldn't open a web browser.";
        QTest::newRow("several lines")
            << "Signed in, but ChatGPT plan use wasn't allowed. Sign in again and allow it, or add an OpenAI API key. "
               "Couldn't change Open at Login: The autostart folder can't be written.";
    }
    void aNoticeMovesNoField()
    {
        QFETCH(QString, notice);
        SettingsFixture f;
        AppModel &model = *f.model;
        // Each case runs in a window 900 pixels tall and again in one 420 pixels tall.
        for (const int height : {900, 420}) {
            SettingsWindow window(model);
            window.resize(window.width(), height);
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            auto *key = window.findChild<QLineEdit *>(QStringLiteral("openAIKey"));
            key->setFocus();
            QTest::keyClicks(key, QStringLiteral("sk-"));
            // Processes events and flushes posted layout requests four times, so nested layouts
            // settle before any position is read.
            const auto settle = [] {
                for (int round = 0; round < 4; ++round) {
                    QCoreApplication::processEvents();
                    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
                }
            };
            settle();
            // Positions are taken in global coordinates, so the test would also catch the window
            // or its scroll area moving.
            const QRect before(key->mapToGlobal(QPoint(0, 0)), key->size());
            const QPoint footer = window.findChild<QWidget *>(QStringLiteral("generalFooter"))->mapToGlobal(QPoint());

            model.setNotice(notice);
            settle();
            QCOMPARE(textOf(window, QStringLiteral("notice")), notice);
            const QWidget *line = window.findChild<QWidget *>(QStringLiteral("notice"));
            // The notice line must be at least partly painted and lie within the window.
            QVERIFY(!line->visibleRegion().isEmpty());
            QVERIFY(window.rect().contains(QRect(line->mapTo(&window, QPoint()), line->size())));
            QCOMPARE(QRect(key->mapToGlobal(QPoint(0, 0)), key->size()), before);
            QCOMPARE(window.findChild<QWidget *>(QStringLiteral("generalFooter"))->mapToGlobal(QPoint()), footer);
            // The key field keeps the keyboard while the notice comes.
            QVERIFY(key->hasFocus());

            // Clearing the notice must also leave the key field where it was.
            model.setNotice(std::nullopt);
            settle();
            QCOMPARE(QRect(key->mapToGlobal(QPoint(0, 0)), key->size()), before);
        }
    }

    // Where an unreadable projects file was kept, shown in the Settings window, has been told: it
    // goes with the next notice, as it does once the main window's banner has shown it.
    void whereAFileSetAsideWasKeptShownInSettingsHasBeenTold()
    {
        AppFixture f;
        QFile file(f.storePath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The store file holds an unfinished JSON text before the store is opened, so it cannot be
        // read.
        file.write("[{");
        file.close();
        f.openStore();
        AppModel &model = f.makeModel();
        // The model's first notice tells where the file was set aside, under a name with
        // ".unreadable-" in it.
        const QString aside = model.notice().value_or(QString());
        QVERIFY2(aside.contains(QStringLiteral(".unreadable-")), qPrintable(aside));

        SettingsWindow window(model);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(textOf(window, QStringLiteral("notice")), aside);
        // Forces a paint of the notice line now, so it has been shown in the Settings window
        // before the next notice arrives.
        window.findChild<QWidget *>(QStringLiteral("noticeLine"))->repaint();

        const QString later = QStringLiteral("Couldn't open a web browser.");
        // The later notice replaces the one that told where the file was kept.
        model.setNotice(later);
        QCOMPARE(model.notice(), std::optional(later));
    }

    void dailyReportRowsFollowTheSwitchAndTheAccount()
    {
        SettingsFixture f;
        AppModel &model = *f.model;
        model.settings().setDailyEmail(false);
        SettingsView view(model);
        Switch *daily = switchNamed(view, QStringLiteral("Email me a daily report"));
        QVERIFY(!daily->isChecked());
        QVERIFY(!child(view, QStringLiteral("sendReport")));

        daily->click();
        QVERIFY(model.settings().dailyEmail());
        // Turning the switch on stores the setting at once in the stored settings.
        QCOMPARE(f.storedSettings().boolValue(Settings::dailyEmailKey, false), true);
        // Nobody signed in: the row says so and nothing can be sent.
        QCOMPARE(textOf(view, QStringLiteral("sentTo")), QStringLiteral("Sign in with ChatGPT first"));
        // With nobody signed in, the send button shows but is disabled.
        QVERIFY(!child(view, QStringLiteral("sendReport"))->isEnabled());
        // An account without an e-mail is as good as none here.
        f.auth->setAccount(signedInAccount(true, std::nullopt));
        QCOMPARE(textOf(view, QStringLiteral("sentTo")), QStringLiteral("Sign in with ChatGPT first"));
        QVERIFY(!child(view, QStringLiteral("sendReport"))->isEnabled());

        f.auth->setAccount(signedInAccount());
        QCOMPARE(textOf(view, QStringLiteral("sentTo")), QStringLiteral("ana@example.com"));
        QPushButton *send = child(view, QStringLiteral("sendReport"));
        // With an e-mail on the account, the row names it and the send button is enabled.
        QVERIFY(send->isEnabled());
        send->click();
        // Polled, because the status is set only once the report service has answered.
        QTRY_VERIFY(model.dailyEmailStatus());
        QVERIFY(textOf(view, QStringLiteral("dailyStatus")).startsWith(QStringLiteral("Sent to ana@example.com at ")));
    }

    void aReportServerIsNeededBeforeTheDailyReportCanBeOn()
    {
        SettingsFixture f;
        // The report server is removed after the model was made, and before the view is built.
        f.defaults->remove(Settings::reportServerKey);
        AppModel &model = *f.model;
        f.auth->setAccount(signedInAccount());
        model.settings().setDailyEmail(false);
        SettingsView view(model);
        Switch *daily = switchNamed(view, QStringLiteral("Email me a daily report"));
        QVERIFY(!daily->isChecked());
        QVERIFY(!daily->isEnabled());
        // A click on the disabled switch changes neither the switch nor the setting.
        daily->click();
        QVERIFY(!daily->isChecked());
        QVERIFY(!model.settings().dailyEmail());
        QVERIFY(!child(view, QStringLiteral("sendReport")));
        QCOMPARE(textOf(view, QStringLiteral("reportServerNote")), SettingsView::reportServerNeeded());
        // Without a server, the note shows and the footer is the one built with no server.
        QCOMPARE(textOf(view, QStringLiteral("dailyFooter")), SettingsView::dailyFooter(std::nullopt));
        // Stored as on (its default), the report still shows off while it can't go anywhere.
        model.settings().setDailyEmail(true);
        QVERIFY(!daily->isChecked());
        QVERIFY(!child(view, QStringLiteral("sendReport")));
        model.settings().setDailyEmail(false);

        auto *field = child<QLineEdit>(view, QStringLiteral("reportServer"));
        QVERIFY(field);
        // Typing an https address and pressing Return stores it as the report server.
        QTest::keyClicks(field, QStringLiteral("https://mail.example.net/corvane"));
        QTest::keyClick(field, Qt::Key_Return);
        QCOMPARE(f.storedSettings().string(Settings::reportServerKey),
                 std::optional(QStringLiteral("https://mail.example.net/corvane")));
        QCOMPARE(textOf(view, QStringLiteral("reportServerNote")), QStringLiteral("<none>"));
        // The footer then names the stored server's host.
        QVERIFY(textOf(view, QStringLiteral("dailyFooter")).contains(QStringLiteral(" mail.example.net to be emailed")));
        QVERIFY(daily->isEnabled());
        daily->click();
        QVERIFY(model.settings().dailyEmail());
        QVERIFY(child(view, QStringLiteral("sendReport"))->isEnabled());
    }

    void aReportServerThatIsNotHttpsIsRefused_data()
    {
        // Rows cover http, text that is not an address, and an emptied field, each with and
        // without a server already stored.
        QTest::addColumn<QString>("stored"); // "": none
        QTest::addColumn<QString>("typed");
        const QString server = QStringLiteral("https://") + reportHost;
        QTest::newRow("http") << server << "http://reports.example.org";
        QTest::newRow("http, none stored") << "" << "http://reports.example.org";
        QTest::newRow("garbage") << server << "reports at example dot org";
        QTest::newRow("garbage, none stored") << "" << "::::";
        QTest::newRow("emptied") << server << "";
    }
    void aReportServerThatIsNotHttpsIsRefused()
    {
        QFETCH(QString, stored);
        QFETCH(QString, typed);
        SettingsFixture f;
        if (stored.isEmpty())
            f.defaults->remove(Settings::reportServerKey);
        AppModel &model = *f.model;
        SettingsView view(model);
        // Recorded before typing, so the test can show that a refused address leaves the footer as
        // it was.
        const QString footer = textOf(view, QStringLiteral("dailyFooter"));
        auto *field = child<QLineEdit>(view, QStringLiteral("reportServer"));
        QCOMPARE(field->text(), stored);
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, typed);
        QTest::keyClick(field, Qt::Key_Return);
        QCOMPARE(textOf(view, QStringLiteral("reportServerNote")), Settings::reportServerRefusal());
        // A refused address leaves the stored server as it was, and still none when none was
        // stored.
        QCOMPARE(f.storedSettings().string(Settings::reportServerKey),
                 stored.isEmpty() ? std::nullopt : std::optional(stored));
        QCOMPARE(textOf(view, QStringLiteral("dailyFooter")), footer);
        // What was typed stays to be put right.
        QCOMPARE(field->text(), typed);
        // The switch stays enabled only when a server was already stored.
        QCOMPARE(switchNamed(view, QStringLiteral("Email me a daily report"))->isEnabled(), !stored.isEmpty());
    }

    void sendNowOutlivesItsOwnClickThatRebuildsItsRows()
    {
        // Nothing checked today: the send says so at once, before it waits for anything, and the
        // status line it sets rebuilds the rows that hold the button being clicked.
        SettingsFixture f;
        // A separate store file holds a fresh Acme without the run the fixture added, so nothing
        // was checked today.
        f.openStore({acme(anvils)}, f.dir.filePath(QStringLiteral("unchecked.json")));
        AppModel &model = f.makeModel();
        f.auth->setAccount(signedInAccount());
        model.settings().setDailyEmail(true);
        SettingsView view(model);
        // A QPointer turns null once the old button is deleted, so the test can see that the
        // button outlives its own click and then goes.
        const QPointer<QPushButton> send = child(view, QStringLiteral("sendReport"));
        QVERIFY(send && send->isEnabled());
        send->click();
        QVERIFY2(send, "the button was deleted inside its own click");
        QCOMPARE(textOf(view, QStringLiteral("dailyStatus")), QStringLiteral("No checks today yet, so there's nothing to send."));
        // Its rows are new: the old button is off the screen and goes once the click is over.
        QPushButton *shown = child(view, QStringLiteral("sendReport"));
        QVERIFY(shown && shown != send.data());
        QVERIFY(!send->isVisible());
        QTRY_VERIFY(!send);
    }

    void dailyStatusLineShowsTheModelsText_data()
    {
        QTest::addColumn<QString>("status");
        // The last row holds markup and an ampersand, which must show exactly as written.
        QTest::newRow("signed out") << "Sign in with ChatGPT to get the daily email.";
        QTest::newRow("nothing to send") << "No checks today yet, so there's nothing to send.";
        QTest::newRow("sent") << "Sent to ana@example.com at 9:05\u202FAM.";
        QTest::newRow("server's words") << "Couldn't send: <b>quota</b> & more";
    }
    void dailyStatusLineShowsTheModelsText()
    {
        QFETCH(QString, status);
        SettingsFixture f;
        SettingsView view(*f.model);
        QCOMPARE(textOf(view, QStringLiteral("dailyStatus")), QStringLiteral("<none>"));
        f.model->setDailyEmailStatus(status);
        QCOMPARE(textOf(view, QStringLiteral("dailyStatus")), status);
    }

    void keyFieldsHideTheKeyAndStoreTheLastValue()
    {
        SettingsFixture f;
        AppModel &model = *f.model;
        SettingsView view(model);
        auto *openAI = child<QLineEdit>(view, QStringLiteral("openAIKey"));
        auto *anthropic = child<QLineEdit>(view, QStringLiteral("anthropicKey"));
        for (QLineEdit *field : {openAI, anthropic}) {
            // Both key fields hide what is typed and mark it as sensitive to input methods.
            QCOMPARE(field->echoMode(), QLineEdit::Password);
            QVERIFY(field->inputMethodHints() & Qt::ImhSensitiveData);
        }
        // sk-one is typed and then replaced by sk-two before Return, so only the last value may be
        // stored.
        QTest::keyClicks(openAI, QStringLiteral("sk-one"));
        openAI->selectAll();
        QTest::keyClicks(openAI, QStringLiteral("sk-two"));
        QTest::keyClick(openAI, Qt::Key_Return);
        QTest::keyClicks(anthropic, QStringLiteral("ant-1"));
        QTest::keyClick(anthropic, Qt::Key_Return);
        QCOMPARE(model.openAIKey(), QStringLiteral("sk-two"));
        QTRY_COMPARE(f.secrets.value(AppModel::openAIAccount), QStringLiteral("sk-two"));
        QTRY_COMPARE(f.secrets.value(AppModel::anthropicAccount), QStringLiteral("ant-1"));
        // With the keyring answering, the keyring sentence stays hidden.
        QCOMPARE(textOf(view, QStringLiteral("keyring")), QStringLiteral("<none>"));

        auto *claude = child<QLineEdit>(view, QStringLiteral("claudeModel"));
        claude->selectAll();
        QTest::keyClicks(claude, QStringLiteral("claude-x"));
        // Return on the Claude model field stores the typed name.
        QTest::keyClick(claude, Qt::Key_Return);
        QCOMPARE(model.settings().anthropicModel(), QStringLiteral("claude-x"));
    }

    // Typing into a model field stores nothing until its editing finishes (Return, or the window
    // going), and then the file is written once, off the window's thread: never a half-typed name.
    void aModelFieldWritesTheFileOnceWhenEditingFinishes_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QByteArray>("property");
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("byReturn");
        // One row ends the editing of the Claude model field with Return, the other ends the
        // ChatGPT model field by closing the view.
        QTest::newRow("Claude model, Return") << QStringLiteral("claudeModel") << QByteArray("anthropicModel")
                                              << Settings::anthropicModelKey << true;
        QTest::newRow("ChatGPT model, window closed") << QStringLiteral("model") << QByteArray("chatGPTModel")
                                                      << Settings::chatGPTModelKey << false;
    }
    void aModelFieldWritesTheFileOnceWhenEditingFinishes()
    {
        QFETCH(QString, field);
        QFETCH(QByteArray, property);
        QFETCH(QString, key);
        QFETCH(bool, byReturn);
        SettingsFixture f;
        AppModel &model = *f.model;
        Settings &settings = model.settings();
        // The sign-in's host identifier, made with the model, is on disk before the typing starts.
        QCoro::waitFor(settings.flush());
        // Signed in with the plan and no model list: the ChatGPT model is a text field.
        f.auth->setAccount(signedInAccount());
        // The setting is read by name through Qt's property system, so one test covers both
        // fields.
        const QString before = settings.property(property.constData()).toString();
        // Counts settings file writes, and those made on the GUI thread, for the checks at the
        // end.
        const CountingWriter counter(settings);
        SettingsView view(model);
        view.show();
        auto *edit = child<QLineEdit>(view, field);
        QVERIFY(edit);
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, QStringLiteral("model-tens"));
        // While typing, the setting keeps its old value and no write is pending.
        QCOMPARE(settings.property(property.constData()).toString(), before);
        QVERIFY(!settings.pending());

        if (byReturn)
            QTest::keyClick(edit, Qt::Key_Return);
        else
            view.close();
        // The new value is set as soon as the editing ends. The file write is queued, so flush
        // waits for it before the writes are counted.
        QCOMPARE(settings.property(property.constData()).toString(), QStringLiteral("model-tens"));
        await(settings.flush());
        // Exactly one write for the whole name, none of them on the GUI thread, and the stored
        // file holds the full name.
        QCOMPARE(counter.writes(), 1);
        QCOMPARE(counter.writesOnGuiThread(), 0);
        QCOMPARE(f.storedSettings().string(key), std::optional(QStringLiteral("model-tens")));
    }

    // A key typed letter by letter is neither stored nor used until its editing finishes (Return,
    // the focus leaving, the window going); then the keyring is written once.
    void aKeyFieldWritesTheKeyringOnceWhenEditingFinishes_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("finish");
        QTest::newRow("OpenAI, Return") << QStringLiteral("openAIKey") << AppModel::openAIAccount << QStringLiteral("return");
        QTest::newRow("OpenAI, focus leaves") << QStringLiteral("openAIKey") << AppModel::openAIAccount << QStringLiteral("focus");
        QTest::newRow("Anthropic, window hides") << QStringLiteral("anthropicKey") << AppModel::anthropicAccount
                                                 << QStringLiteral("hide");
    }
    void aKeyFieldWritesTheKeyringOnceWhenEditingFinishes()
    {
        QFETCH(QString, field);
        QFETCH(QString, account);
        QFETCH(QString, finish);
        SettingsFixture f;
        // A counting secret store replaces the fixture's one before makeModel, so the model made
        // here writes to it.
        CountingSecretStore secrets;
        f.secretStore = &secrets;
        AppModel &model = f.makeModel();
        SettingsView view(model);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        auto *edit = child<QLineEdit>(view, field);
        edit->setFocus();
        QTest::keyClicks(edit, QStringLiteral("sk-letters"));
        // While the key is typed, neither key is set on the model and nothing is written.
        QCOMPARE(model.openAIKey(), QString());
        QCOMPARE(model.anthropicKey(), QString());
        QCOMPARE(secrets.writes, 0);

        if (finish == QStringLiteral("return"))
            QTest::keyClick(edit, Qt::Key_Return);
        else if (finish == QStringLiteral("focus"))
            child<QLineEdit>(view, QStringLiteral("claudeModel"))->setFocus();
        else
            view.hide();
        QCOMPARE(account == AppModel::openAIAccount ? model.openAIKey() : model.anthropicKey(), QStringLiteral("sk-letters"));
        QTRY_COMPARE(secrets.value(account), QStringLiteral("sk-letters"));
        // One write for the finished key, and the field still shows it.
        QCOMPARE(secrets.writes, 1);
        QCOMPARE(edit->text(), QStringLiteral("sk-letters"));
    }

    void keyringThatDoesNotAnswerKeepsTypedKeysForThisRunAndSaysSo_data()
    {
        // One row has the keyring fail from the start, the other fails only the later write.
        QTest::addColumn<bool>("atStart");
        QTest::newRow("no answer at start") << true;
        QTest::newRow("a write refused") << false;
    }
    void keyringThatDoesNotAnswerKeepsTypedKeysForThisRunAndSaysSo()
    {
        QFETCH(bool, atStart);
        SettingsFixture f;
        AppModel &model = *f.model;
        if (atStart)
            f.secrets.setStatus(KeychainStatus::unavailable);
        // Loading the secrets reports the keyring as unavailable or done, according to the row.
        QCOMPARE(await(model.loadSecrets()), atStart ? KeychainStatus::unavailable : KeychainStatus::done);
        // In both rows the keyring refuses from here on, so the key typed next cannot be written.
        f.secrets.setStatus(KeychainStatus::unavailable);
        SettingsView view(model);
        // Sized to its own height at the form width, so the keyring line under the key fields is
        // laid out before it is read.
        view.resize(SettingsView::formWidth, view.heightForWidth(SettingsView::formWidth));
        view.show();
        auto *openAI = child<QLineEdit>(view, QStringLiteral("openAIKey"));
        QTest::keyClicks(openAI, QStringLiteral("sk-only-now"));
        QTest::keyClick(openAI, Qt::Key_Return);
        QTRY_VERIFY(model.keyringUnavailable());
        // Kept for this run, told under the key fields, and never written anywhere in clear.
        QCOMPARE(model.openAIKey(), QStringLiteral("sk-only-now"));
        QVERIFY(!f.secrets.contains(AppModel::openAIAccount));
        QCOMPARE(textOf(view, QStringLiteral("keyring")), SettingsView::keyringSentence());
        QCOMPARE(SettingsView::keyringSentence(), QStringLiteral("Keys can't be saved: no keyring is available."));
        const auto *line = view.findChild<TextBlock *>(QStringLiteral("keyring"));
        const auto *anthropic = child<QLineEdit>(view, QStringLiteral("anthropicKey"));
        // The keyring line sits below the Anthropic key field.
        QVERIFY(line->mapTo(&view, QPoint()).y() > anthropic->mapTo(&view, QPoint()).y());
        // Every file in the fixture's folder is read to show that the key was written to none of
        // them in clear.
        for (const QString &file : QDir(f.dir.path()).entryList(QDir::Files)) {
            QFile contents(f.dir.filePath(file));
            QVERIFY(contents.open(QIODevice::ReadOnly));
            QVERIFY2(!contents.readAll().contains("sk-only-now"), qPrintable(file));
        }

        // The keyring back: the next key is stored, and the sentence goes.
        f.secrets.setStatus(KeychainStatus::done);
        // One more letter and Return give a new value, so a write is tried again against the
        // keyring that answers.
        QTest::keyClick(openAI, Qt::Key_X);
        QTest::keyClick(openAI, Qt::Key_Return);
        QTRY_COMPARE(f.secrets.value(AppModel::openAIAccount), QStringLiteral("sk-only-nowx"));
        QVERIFY(!model.keyringUnavailable());
        QCOMPARE(textOf(view, QStringLiteral("keyring")), QStringLiteral("<none>"));
    }

    void openAtLoginGoesThroughTheAutostartFolder()
    {
        HomeFixture h;
        SettingsView view(*h.model);
        // Open at Login is a desktop entry in the autostart folder under the scratch home's config
        // folder.
        const QString entry = h.home.path() + QStringLiteral("/config/autostart/corvane.desktop");
        Switch *login = switchNamed(view, QStringLiteral("Open at login"));
        QVERIFY(!login->isChecked());
        login->click();
        // Turning the switch on writes the entry, and turning it off removes it.
        QVERIFY(QFile::exists(entry));
        QVERIFY(login->isChecked());
        QVERIFY(h.model->openAtLogin());
        login->click();
        QVERIFY(!QFile::exists(entry));
        QVERIFY(!login->isChecked());
    }

    void chosenFolderIsStoredAndSyncedThroughAtOnce()
    {
        HomeFixture h;
        AppModel &model = *h.model;
        // The model over the default store file has a CloudSync, unlike the one in
        // SettingsFixture.
        QVERIFY(AppModelInternals::sync(model));
        SettingsView view(model);
        Switch *sync = switchNamed(view, QStringLiteral("Sync through a folder"));
        // Without a folder there is nothing to sync through.
        QVERIFY(!sync->isChecked());
        QVERIFY(!sync->isEnabled());
        QCOMPARE(textOf(view, QStringLiteral("folder")), QStringLiteral("A folder is needed to sync."));
        QCOMPARE(textOf(view, QStringLiteral("syncStatus")), QStringLiteral("<none>"));

        QStringList offered;
        QString next = h.home.path() + QStringLiteral("/Sync");
        QVERIFY(QDir().mkpath(next));
        // The chooser is replaced: it records the folder it was offered as current and answers
        // with next at once.
        view.setFolderChooser([&](QWidget *, const QString &current, std::function<void(const QString &)> chosen) {
            offered.append(current);
            chosen(next);
        });
        // The spy counts finished sync passes, so the test can wait for the first pass over each
        // chosen folder.
        QSignalSpy passes(AppModelInternals::sync(model), &CloudSync::passFinished);
        child(view, QStringLiteral("chooseFolder"))->click();
        // Flushed before the stored settings are read, since the folder is written off the
        // window's thread.
        await(model.settings().flush());
        QCOMPARE(h.f.storedSettings().string(FolderCloudDatabase::folderKey), std::optional(next));
        QCOMPARE(model.settings().cloudFolder(), next);
        QVERIFY(sync->isEnabled());
        QVERIFY(sync->isChecked());
        QTRY_VERIFY(!passes.isEmpty());
        // After a pass the state is Synced, and the folder holds a zone file and exactly one
        // record file.
        QCOMPARE(AppModelInternals::sync(model)->state().kind(), CloudSync::State::Kind::Synced);
        QVERIFY(QFile::exists(next + QStringLiteral("/Corvane/zone.json")));
        QCOMPARE(QDir(next + QStringLiteral("/Corvane/records")).entryList(QDir::Files).size(), 1);
        QCOMPARE(textOf(view, QStringLiteral("folder")), next);
        QVERIFY(textOf(view, QStringLiteral("syncStatus")).startsWith(QStringLiteral("Synced ")));

        // Another folder takes over at once, without a restart.
        const QString first = next;
        next = h.home.path() + QStringLiteral("/Elsewhere");
        QVERIFY(QDir().mkpath(next));
        passes.clear();
        child(view, QStringLiteral("chooseFolder"))->click();
        // The chooser was offered no folder the first time and the first chosen folder the second
        // time.
        QCOMPARE(offered, (QStringList{QString(), first}));
        QTRY_VERIFY(!passes.isEmpty());
        QCOMPARE(AppModelInternals::sync(model)->state().kind(), CloudSync::State::Kind::Synced);
        // The pass over the new folder writes its own record there.
        QCOMPARE(QDir(next + QStringLiteral("/Corvane/records")).entryList(QDir::Files).size(), 1);

        // Turned off, the status goes; the folder stays.
        sync->click();
        QVERIFY(!AppModelInternals::sync(model)->enabled());
        QCOMPARE(textOf(view, QStringLiteral("syncStatus")), QStringLiteral("<none>"));
        QCOMPARE(textOf(view, QStringLiteral("folder")), next);
    }

    // A sync that fails says why in a sentence that wraps and shows whole.
    void aSyncFailureShowsItsWholeSentence()
    {
        HomeFixture h;
        AppModel &model = *h.model;
        // A file where the folder should be: the sync can't write there.
        const QString notAFolder = h.home.path() + QStringLiteral("/Sync");
        // An empty file is created where the sync folder should be.
        QFile file(notAFolder);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QSignalSpy passes(AppModelInternals::sync(model), &CloudSync::passFinished);
        // Setting the folder starts a pass, and the test waits for it to finish before it builds
        // the view.
        model.setCloudFolder(notAFolder);
        QTRY_VERIFY(!passes.isEmpty());
        QWidget page;
        auto *view = new SettingsView(model);
        // Shown on a page at the form width, so the status wraps as it does in the form.
        showOnPage(page, view, SettingsView::formWidth, 0);
        const auto *status = view->findChild<TextBlock *>(QStringLiteral("syncStatus"));
        QVERIFY(status);
        QCOMPARE(status->text(), QStringLiteral("Corvane can't write to the sync folder: choose one it can write to"));
        // No shown line ends in an ellipsis, so the sentence wraps instead of being cut.
        QVERIFY(!status->shownLines().join(QString()).contains(u'\u2026'));
        verifyNoTextCut(*view);
        writeLightAndDark(page, QStringLiteral("settings-view-sync-failure"));
    }

    void withoutCloudSyncTheSwitchStaysOff()
    {
        SettingsFixture f;
        // The fixture's model has no CloudSync, so even with a folder stored the switch stays off
        // and disabled.
        QVERIFY(!AppModelInternals::sync(*f.model));
        f.defaults->setString(FolderCloudDatabase::folderKey, f.dir.path());
        SettingsView view(*f.model);
        Switch *sync = switchNamed(view, QStringLiteral("Sync through a folder"));
        QVERIFY(!sync->isChecked());
        QVERIFY(!sync->isEnabled());
        QCOMPARE(textOf(view, QStringLiteral("syncStatus")), QStringLiteral("<none>"));
    }

    void outsideTextIsShownAsWritten()
    {
        SettingsFixture f;
        AppModel &model = *f.model;
        SettingsView view(model);
        // The e-mail carries tags and an entity. The view must show them as written, not read them
        // as markup.
        const QString email = QStringLiteral("<b>ana</b>&amp;@example.com");
        f.auth->setAccount(signedInAccount(true, email));
        model.setNotice(QStringLiteral("ChatGPT sign-in error: <i>invalid_grant</i> &lt;"));
        QCOMPARE(textOf(view, QStringLiteral("signedInAs")), email);
        QCOMPARE(textOf(view, QStringLiteral("sentTo")), email);
        QCOMPARE(textOf(view, QStringLiteral("notice")), QStringLiteral("ChatGPT sign-in error: <i>invalid_grant</i> &lt;"));
        // The tooltip is the plain-text tooltip built from the same e-mail.
        QCOMPARE(view.findChild<TextBlock *>(QStringLiteral("signedInAs"))->toolTip(), plainToolTip(email));
    }

    void rendersSignedOut()
    {
        SettingsFixture f;
        // The notice is set before rendering, so the signed-out render includes it.
        f.model->setNotice(QStringLiteral("Couldn't change Open at Login: The autostart folder can't be written."));
        renderForm(*f.model, QStringLiteral("settings-view-signed-out"));
    }

    void rendersSignedInWithThePlanDailyReportAndSync()
    {
        HomeFixture h;
        AppModel &model = *h.model;
        // Replaces the fixture's model list with a one-model list for this render.
        h.f.network.answer(QStringLiteral("api.openai.com"), [](const StubNetwork::Request &) {
            return StubNetwork::Response::json(
                200, JSON::object({{QStringLiteral("models"),
                                    JSON::array({modelEntry(QStringLiteral("gpt-6.1-sol"), QStringLiteral("GPT-6.1 Sol"))})}}));
        });
        h.auth->setAccount(signedInAccount());
        await(model.refreshModels());
        model.settings().setDailyEmail(true);
        model.setDailyEmailStatus(QStringLiteral("Sent to ana@example.com at 9:05\u202FAM."));
        model.setOpenAIKey(QStringLiteral("sk-proj-0123456789"));
        const QString folder = h.home.path() + QStringLiteral("/Sync");
        QVERIFY(QDir().mkpath(folder));
        QSignalSpy passes(AppModelInternals::sync(model), &CloudSync::passFinished);
        model.setCloudFolder(folder);
        // Waits for the first pass over the folder, so the render shows the sync status.
        QTRY_VERIFY(!passes.isEmpty());
        renderForm(model, QStringLiteral("settings-view-plan"));
    }

    void rendersARefusedReportServer()
    {
        SettingsFixture f;
        f.defaults->remove(Settings::reportServerKey);
        QWidget page;
        auto *view = new SettingsView(*f.model);
        showOnPage(page, view, SettingsView::formWidth, 0);
        auto *field = child<QLineEdit>(*view, QStringLiteral("reportServer"));
        // An http address is typed so that the refusal note shows in the render.
        QTest::keyClicks(field, QStringLiteral("http://reports.example.org"));
        QTest::keyClick(field, Qt::Key_Return);
        QCOMPARE(textOf(*view, QStringLiteral("reportServerNote")), Settings::reportServerRefusal());
        // Four rounds of flushing layout requests and fitting the page to its height at its width,
        // so the note's wrapped lines fit before the render.
        for (int round = 0; round < 4; ++round) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            page.resize(page.width(), page.heightForWidth(page.width()));
        }
        verifyNoTextCut(*view);
        writeLightAndDark(page, QStringLiteral("settings-view-report-server-refused"));
    }

    void rendersTheWindowWithANotice()
    {
        SettingsFixture f;
        SettingsWindow window(*f.model);
        window.resize(window.width(), 640);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The notice arrives after the window is shown, so the render shows it at the window's
        // height of 640.
        f.model->setNotice(QStringLiteral("Couldn't change Open at Login: The autostart folder can't be written."));
        for (int round = 0; round < 4; ++round)
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        verifyNoTextCut(window);
        writeLightAndDark(window, QStringLiteral("settings-window-notice"));
    }

private:
    // Shared by the render tests: shows the form on a page at its width, checks that no text is
    // cut, that Tab reaches the buttons and that each line edit takes Tab focus, then writes both
    // appearances.
    void renderForm(AppModel &model, const QString &name)
    {
        QWidget page;
        auto *view = new SettingsView(model);
        showOnPage(page, view, SettingsView::formWidth, 0);
        verifyNoTextCut(*view);
        verifyTabReachesButtons(*view);
        for (const QLineEdit *field : view->findChildren<QLineEdit *>())
            QVERIFY(field->focusPolicy() & Qt::TabFocus);
        writeLightAndDark(page, name);
    }
};

// Builds the application and runs each private slot, and the moc include supplies the Q_OBJECT
// code for this class.
QTEST_MAIN(TestSettingsView)
#include "TestSettingsView.moc"
