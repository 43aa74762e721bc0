/*
 * Tests the introduction as a whole: an IntroFlow over an IntroFixture's AppModel, its pages from
 * welcome through connect, the questions, website, research, found, first check and reveal to
 * e-mail, and the IntroGate and MainWindow that host it. Every back end is an IntroProvider that
 * answers after the fixture's delay on the manual demonstration clock. A test calls
 * x.clock.advance to let research or a check end, or polls with QTRY when the delay is zero. Many
 * cases pin keyboard rules: after a page change or a removal, focus waits on the widget named
 * quietPlace until the user's own Tab moves it, so a repeated key acts once. Several cases also
 * write light and dark screenshots.
 */
#include "IntroTesting.h"
#include "analysis/Bidi.h"
#include "ui/ScreenChecks.h"
#include "ui/intro/BrandPages.h"
#include "ui/intro/Choices.h"
#include "ui/intro/EmailPage.h"
#include "ui/intro/FirstCheckProgress.h"
#include "ui/intro/IntroGate.h"
#include "ui/intro/ProgressDots.h"
#include "ui/intro/RemovableChip.h"
#include "ui/intro/RevealCard.h"
#include "ui/main/MainWindow.h"
#include "ui/main/NoticeBanner.h"
#include "ui/theme/Focus.h"
#include "ui/theme/DisclosureButton.h"
#include "ui/theme/FocusRingStyle.h"
#include "ui/theme/Switch.h"
#include "ui/theme/TextBlock.h"

#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

using namespace corvane;
using namespace corvane::testing;
using Step = IntroFlow::Step;

// Lets data rows carry "no next step": a returning user with billing finishes instead of moving
// on.
Q_DECLARE_METATYPE(std::optional<Step>)

namespace {

// A flow shown at the main window's size.
struct ShownFlow {
    // Sized to the main window's minimum content size with the theme palette, so wrapping and
    // scrolling match the app as shown.
    ShownFlow(AppModel &model, bool returning) : flow(model, returning)
    {
        Theme::applyPalette(&flow);
        flow.resize(MainWindow::minimumContentSize);
        flow.show();
    }
    IntroFlow flow;
};

// Each stepChanged emission's first argument, in order, so a test can count how often a step was
// reached.
QList<Step> steps(const QSignalSpy &spy)
{
    QList<Step> seen;
    for (const QList<QVariant> &args : spy)
        seen.append(args.first().value<Step>());
    return seen;
}

// A report with only the totals and the share of voice filled; every other field keeps its
// default.
Report readingOf(int answers, int visibility, int gaps, QList<Report::Voice> voices)
{
    Report report;
    report.totals.answers = answers;
    report.totals.visibility = visibility;
    report.totals.gaps = gaps;
    report.shareOfVoice = std::move(voices);
    return report;
}

Report::Voice voice(const QString &name, int visibility, bool brand = false)
{
    Report::Voice v;
    v.name = name;
    v.isBrand = brand;
    v.visibility = visibility;
    return v;
}

// Brand and website are fixed; schedule, samples and models keep ProjectDraft's defaults.
ProjectDraft draftWith(QStringList competitors, QStringList prompts)
{
    ProjectDraft draft;
    draft.brand = QStringLiteral("Tidewell");
    draft.website = QStringLiteral("tidewell.com");
    draft.competitors = std::move(competitors);
    draft.promptLines = std::move(prompts);
    return draft;
}

// Brings the flow up active on its found page, showing `draft`.
void showFoundPage(IntroFlow &flow, const ProjectDraft &draft)
{
    // The window is made active first, so focus moves as it does in use. go() comes before
    // setDraft so the found page exists to show the draft.
    flow.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&flow));
    flow.go(Step::found);
    flow.setDraft(draft);
}

// What a remove button of the found page stands for: its chip's text, or its row's prompt.
QString entryOf(const QWidget *button)
{
    // A chip's remove button is a direct child of its RemovableChip. A prompt row's button has the
    // row's promptText as a sibling. "<elsewhere>" marks a button that belongs to neither.
    if (const auto *chip = qobject_cast<const RemovableChip *>(button->parentWidget()))
        return chip->text();
    const auto *text = button->parentWidget()->findChild<TextBlock *>(QStringLiteral("promptText"));
    return text ? text->text() : QStringLiteral("<elsewhere>");
}

// The pages assistive tools find in the flow: those of its accessible tree that are not invisible.
QList<QObject *> accessiblePages(IntroFlow &flow)
{
    QList<QObject *> pages;
    // Depth-first over the accessible tree; an invisible node is skipped together with everything
    // under it.
    std::function<void(QAccessibleInterface *)> walk = [&](QAccessibleInterface *node) {
        if (!node || node->state().invisible)
            return;
        // A page is recorded and still descended into, so a page nested in another would be
        // counted as well.
        if (qobject_cast<IntroPage *>(node->object()))
            pages.append(node->object());
        for (int i = 0; i < node->childCount(); ++i)
            walk(node->child(i));
    };
    walk(QAccessible::queryAccessibleInterface(&flow));
    return pages;
}

// Every TextBlock of the page in findChildren order, shown or hidden, so a contains() check also
// passes for a hidden block.
QStringList texts(const QWidget *page)
{
    QStringList all;
    for (const TextBlock *block : page->findChildren<TextBlock *>())
        all.append(block->text());
    return all;
}

// The connect page's "Continue with ChatGPT".
QAbstractButton *connectButton(IntroFlow &flow)
{
    // Found by its label, since the page gives it no object name.
    for (QAbstractButton *button : flow.page()->findChildren<QAbstractButton *>()) {
        if (button->text() == QStringLiteral("Continue with ChatGPT"))
            return button;
    }
    return nullptr;
}

} // namespace

class TestIntroFlow : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        Theme::registerFonts();
        // The app's own style, with its keyboard rules.
        QApplication::setStyle(new FocusRingStyle);
    }

    void welcomeLeadsOnByBillingAndReturning_data()
    {
        QTest::addColumn<bool>("billing");
        QTest::addColumn<bool>("returning");
        QTest::addColumn<std::optional<Step>>("next");
        // Without billing, the connect page comes next whether the user is new or returning. With
        // billing, a new user goes on to shift, and a returning one has no next step: the press
        // finishes the introduction.
        QTest::newRow("new, no billing") << false << false << std::optional(Step::connect);
        QTest::newRow("returning, no billing") << false << true << std::optional(Step::connect);
        QTest::newRow("new, billing") << true << false << std::optional(Step::shift);
        QTest::newRow("returning, billing") << true << true << std::optional<Step>();
    }
    void welcomeLeadsOnByBillingAndReturning()
    {
        QFETCH(bool, billing);
        QFETCH(bool, returning);
        QFETCH(std::optional<Step>, next);
        // A returning user is one with a stored project.
        IntroFixture x(billing, returning ? QList<Project>{acme()} : QList<Project>{});
        ShownFlow shown(x.model(), returning);
        IntroFlow &flow = shown.flow;
        QSignalSpy finished(&flow, &IntroFlow::finished);
        QCOMPARE(flow.stepAfterWelcome(), next);
        // The welcome's label depends only on returning.
        QCOMPARE(primary(flow)->text(), returning ? QStringLiteral("Continue") : QStringLiteral("Get Started"));
        primary(flow)->click();
        if (next) {
            QCOMPARE(flow.step(), *next);
            QCOMPARE(finished.count(), 0);
            QVERIFY(!flow.introDone());
        } else {
            QCOMPARE(finished.count(), 1);
            // Finishing writes introDoneKey, which the gate reads to skip the introduction next
            // time.
            QVERIFY(x.f.storedSettings().boolValue(Settings::introDoneKey, false));
        }
    }

    void connectContinueNeedsABillingPath_data()
    {
        QTest::addColumn<bool>("returning");
        QTest::newRow("new") << false;
        QTest::newRow("returning") << true;
    }
    void connectContinueNeedsABillingPath()
    {
        QFETCH(bool, returning);
        IntroFixture x(false, returning ? QList<Project>{acme()} : QList<Project>{});
        ShownFlow shown(x.model(), returning);
        IntroFlow &flow = shown.flow;
        QSignalSpy finished(&flow, &IntroFlow::finished);
        flow.pressWelcome();
        QCOMPARE(flow.step(), Step::connect);
        QVERIFY(!primary(flow)->isEnabled());
        // A sign-in without plan use is no way to bill.
        x.f.auth->setAccount(signedInAccount(false));
        QCOMPARE(flow.step(), Step::connect);
        QVERIFY(!primary(flow)->isEnabled());
        // Any character of a key is; the key is handed on when the button is pressed.
        flow.setShowKey(true);
        auto *key = flow.page()->findChild<QLineEdit *>();
        QVERIFY(key && key->isVisibleTo(&flow));
        QCOMPARE(key->echoMode(), QLineEdit::Password);
        // A single character is enough to enable the button; the key's form is not checked here.
        QTest::keyClicks(key, QStringLiteral("s"));
        QVERIFY(primary(flow)->isEnabled());
        primary(flow)->click();
        // Pressing hands the typed text to the model as it stands.
        QCOMPARE(x.model().openAIKey(), QStringLiteral("s"));
        // A returning user is done once billing exists; a new one goes on to the questions.
        if (returning) {
            QCOMPARE(finished.count(), 1);
        } else {
            QCOMPARE(flow.step(), Step::shift);
            QCOMPARE(finished.count(), 0);
        }
    }

    // A key typed letter by letter is neither stored nor used until its editing finishes (the
    // button, Return, the focus leaving); then the keyring is written once.
    void aTypedKeyIsStoredOnceWhenItsEditingFinishes_data()
    {
        QTest::addColumn<QString>("finish");
        QTest::newRow("Continue") << QStringLiteral("continue");
        QTest::newRow("Return") << QStringLiteral("return");
        QTest::newRow("focus leaves") << QStringLiteral("focus");
    }
    void aTypedKeyIsStoredOnceWhenItsEditingFinishes()
    {
        QFETCH(QString, finish);
        IntroFixture x(false);
        ShownFlow shown(x.model(), false);
        IntroFlow &flow = shown.flow;
        QVERIFY(QTest::qWaitForWindowActive(&flow));
        flow.pressWelcome();
        QCOMPARE(flow.step(), Step::connect);
        flow.setShowKey(true);
        auto *key = flow.page()->findChild<QLineEdit *>();
        key->setFocus();
        // Typing alone neither sets the model's key nor writes the keyring.
        QTest::keyClicks(key, QStringLiteral("sk-letters"));
        QCOMPARE(x.model().openAIKey(), QString());
        QCOMPARE(x.f.secrets.writes, 0);
        QVERIFY(primary(flow)->isEnabled());

        // The three ways to end the editing. Moving focus to the page's disclosure button is "the
        // focus leaving".
        if (finish == QStringLiteral("continue"))
            primary(flow)->click();
        else if (finish == QStringLiteral("return"))
            QTest::keyClick(key, Qt::Key_Return);
        else
            flow.page()->findChild<DisclosureButton *>()->setFocus();
        QCOMPARE(x.model().openAIKey(), QStringLiteral("sk-letters"));
        // QTRY because the keyring write may land after the event that ends the editing.
        QTRY_COMPARE(x.f.secrets.value(AppModel::openAIAccount), QStringLiteral("sk-letters"));
        QCOMPARE(x.f.secrets.writes, 1);
        // Only Continue leaves the page; Return and focus leaving store the key but stay on
        // connect.
        QCOMPARE(flow.step(), finish == QStringLiteral("continue") ? Step::shift : Step::connect);
    }

    // A notice that arrives while the key is being typed (the keyring refusing it) shows under the
    // field: the field under the pointer stays where it is.
    void aNoticeMovesNotTheKeyField()
    {
        IntroFixture x(false);
        ShownFlow shown(x.model(), false);
        IntroFlow &flow = shown.flow;
        QVERIFY(QTest::qWaitForWindowExposed(&flow));
        flow.pressWelcome();
        QCOMPARE(flow.step(), Step::connect);
        flow.setShowKey(true);
        auto *key = flow.page()->findChild<QLineEdit *>();
        key->setFocus();
        QTest::keyClicks(key, QStringLiteral("sk-"));
        // Layout changes are applied before each measurement, so `before` and the later rectangles
        // compare settled geometry.
        layOutPendingChanges();
        const QRect before(key->mapTo(&flow, QPoint()), key->size());
        const QString sentence = QStringLiteral("Couldn't store the OpenAI API key in your keyring. It works until Corvane quits.");
        x.model().setNotice(sentence);
        layOutPendingChanges();
        QVERIFY(texts(flow.page()).contains(sentence));
        // The notice is placed without shifting the field, which also keeps its focus; it is
        // checked again after the notice is cleared.
        QCOMPARE(QRect(key->mapTo(&flow, QPoint()), key->size()), before);
        QVERIFY(key->hasFocus());
        x.model().setNotice(std::nullopt);
        layOutPendingChanges();
        QCOMPARE(QRect(key->mapTo(&flow, QPoint()), key->size()), before);
    }

    void connectPageShowsTheAccountAndTheNotice()
    {
        IntroFixture x(false);
        ShownFlow shown(x.model(), false);
        IntroFlow &flow = shown.flow;
        flow.go(Step::connect);
        QVERIFY(!texts(flow.page()).join(u'|').contains(QStringLiteral("Connected as")));
        // An account with no e-mail shows no "Connected as" line.
        x.f.auth->setAccount(signedInAccount(false, std::nullopt));
        QVERIFY(!texts(flow.page()).join(u'|').contains(QStringLiteral("Connected as")));
        x.f.auth->setAccount(signedInAccount(false));
        // The e-mail appears wrapped by isolated(), as the page writes it.
        QVERIFY(texts(flow.page()).contains(QStringLiteral("Connected as ") + isolated(QStringLiteral("ana@example.com"))));
        const QString notice = QStringLiteral("Signed in, but ChatGPT plan use wasn't allowed. Sign in again and allow it, or add an OpenAI API key.");
        x.model().setNotice(notice);
        QVERIFY(texts(flow.page()).contains(notice));
    }

    // After a browser that doesn't open, the keyboard stays where it waited beside "Continue with
    // ChatGPT", which starts a sign-in and so is tried again only by the user's own Tab or click.
    // A refusal that comes after the user moved on leaves the keyboard where they put it: a Tab or
    // a click since, and the next Space acts there. A spell in another window (the browser's) is
    // no move.
    void aLateRefusalLeavesTheKeyboardWhereTheUserMovedIt_data()
    {
        QTest::addColumn<QString>("meanwhile");
        QTest::newRow("nothing") << "nothing";
        QTest::newRow("Tab") << "Tab";
        QTest::newRow("click") << "click";
        QTest::newRow("another window") << "window";
    }
    void aLateRefusalLeavesTheKeyboardWhereTheUserMovedIt()
    {
        QFETCH(QString, meanwhile);
        ManualDemoClock clock;
        AppFixture f;
        // The browser opener keeps the refusal callback instead of opening anything; calling
        // refuse() later plays a browser that didn't open.
        ChatGPTAuth::BrowserRefused refuse;
        f.openBrowser = [&refuse](const QUrl &, const ChatGPTAuth::BrowserRefused &refused) { refuse = refused; };
        f.openStore({});
        ShownFlow shown(f.makeModel(), false);
        IntroFlow &flow = shown.flow;
        flow.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&flow));
        flow.go(Step::connect);
        QAbstractButton *signIn = connectButton(flow);
        QVERIFY(signIn);
        signIn->setFocus(Qt::TabFocusReason);
        // Space on the button starts a sign-in; QTRY waits until the opener has been asked.
        QTest::keyClick(signIn, Qt::Key_Space);
        QTRY_VERIFY(refuse);
        // While the browser is awaited the button is disabled, so focus has moved somewhere else:
        // `passed`.
        QVERIFY(!signIn->isEnabled());
        QWidget *passed = QApplication::focusWidget();
        QVERIFY(passed);
        // With no move by the user, the refusal enables the button again but leaves the keyboard
        // where it waited, not back on the button.
        if (meanwhile == QStringLiteral("nothing")) {
            refuse();
            QTRY_VERIFY(signIn->isEnabled());
            QCOMPARE(QApplication::focusWidget(), passed);
            return;
        }
        if (meanwhile == QStringLiteral("click")) {
            QTest::mouseClick(passed, Qt::LeftButton);
        } else if (meanwhile == QStringLiteral("Tab")) {
            QTest::keyClick(passed, Qt::Key_Tab);
        } else {
            // A spell in another active window. Coming back restores focus inside the flow, and
            // the check below requires it not to be the sign-in button.
            QWidget other;
            other.show();
            other.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&other));
            flow.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&flow));
        }
        QWidget *moved = QApplication::focusWidget();
        QVERIFY(moved && moved != signIn);

        refuse();
        QTRY_VERIFY(signIn->isEnabled());
        // The refusal leaves focus wherever the user's Tab, click or window switch put it.
        QCOMPARE(QApplication::focusWidget(), moved);
    }

    void theConnectedWatchMovesOnlyFromConnectAndOnlyOnAChange_data()
    {
        QTest::addColumn<bool>("returning");
        QTest::newRow("new") << false;
        QTest::newRow("returning") << true;
    }
    void theConnectedWatchMovesOnlyFromConnectAndOnlyOnAChange()
    {
        QFETCH(bool, returning);
        IntroFixture x(false, returning ? QList<Project>{acme()} : QList<Project>{});
        ShownFlow shown(x.model(), returning);
        IntroFlow &flow = shown.flow;
        QSignalSpy finished(&flow, &IntroFlow::finished);
        QSignalSpy changes(&flow, &IntroFlow::stepChanged);

        // On another page a plan-enabled sign-in moves nothing.
        x.f.auth->setAccount(signedInAccount(true));
        QCOMPARE(flow.step(), Step::welcome);
        QCOMPARE(changes.count(), 0);
        // Reaching the connect page while already connected is no change either, nor is another
        // plan-enabled account.
        flow.go(Step::connect);
        ChatGPTAccount other = signedInAccount(true, QStringLiteral("bo@example.com"));
        x.f.auth->setAccount(other);
        QCOMPARE(flow.step(), Step::connect);
        // Signed out, then without the plan: nothing; with the plan: on.
        x.f.auth->setAccount(std::nullopt);
        x.f.auth->setAccount(signedInAccount(false));
        QCOMPARE(flow.step(), Step::connect);
        QCOMPARE(finished.count(), 0);
        x.f.auth->setAccount(signedInAccount(true));
        // Returning users finish, so the only step change is the earlier go(Step::connect). A new
        // user also moves on to shift.
        if (returning) {
            QCOMPARE(finished.count(), 1);
            QCOMPARE(steps(changes), QList<Step>{Step::connect});
        } else {
            QCOMPARE(finished.count(), 0);
            QCOMPARE(steps(changes), (QList<Step>{Step::connect, Step::shift}));
        }
    }

    void theQuestionsAreStoredAndLeadOn()
    {
        IntroFixture x(true);
        {
            ShownFlow shown(x.model(), false);
            IntroFlow &flow = shown.flow;
            flow.pressWelcome();
            QCOMPARE(flow.step(), Step::shift);
            primary(flow)->click();
            QCOMPARE(flow.step(), Step::variance);
            primary(flow)->click();
            QCOMPARE(flow.step(), Step::sell);
            // The sell page has no primary button: choosing an answer moves on and stores it at
            // once.
            QVERIFY(!primary(flow));
            flow.page()->findChild<Choices *>()->button(QStringLiteral("shop"))->click();
            QCOMPARE(flow.step(), Step::tracking);
            QCOMPARE(x.f.storedSettings().string(Settings::introSellKey, {}), QStringLiteral("shop"));
            flow.page()->findChild<Choices *>()->button(QStringLiteral("clients"))->click();
            QCOMPARE(flow.step(), Step::worry);
            QCOMPARE(x.f.storedSettings().string(Settings::introTrackingKey, {}), QStringLiteral("clients"));
            // The worry page needs at least one answer before Continue is enabled.
            QVERIFY(!primary(flow)->isEnabled());
            auto *choices = flow.page()->findChild<Choices *>();
            // The four worries are clicked in another order; they are stored sorted and
            // comma-joined.
            for (const char *key : {"wrong", "unknown", "sources", "rivals"})
                choices->button(QString::fromLatin1(key))->click();
            QCOMPARE(x.f.storedSettings().string(Settings::introWorriesKey, {}), QStringLiteral("rivals,sources,unknown,wrong"));
            QCOMPARE(choices->selected().size(), 4);
            QVERIFY(primary(flow)->isEnabled());
            primary(flow)->click();
            QCOMPARE(flow.step(), Step::website);
            QCOMPARE(pageText(flow, "title"), QStringLiteral("Start with one client's website."));
        }
        // A restarted introduction shows the earlier answers as chosen.
        ShownFlow again(x.model(), false);
        again.flow.go(Step::sell);
        auto *sell = again.flow.page()->findChild<Choices *>();
        QCOMPARE(sell->selected(), QSet<QString>{QStringLiteral("shop")});
        QVERIFY(static_cast<ChoiceButton *>(sell->button(QStringLiteral("shop")))->showsMark());
        QVERIFY(!static_cast<ChoiceButton *>(sell->button(QStringLiteral("app")))->showsMark());
        again.flow.go(Step::worry);
        QCOMPARE(again.flow.chosenWorries().size(), 4);
    }

    void choosingAndUnchoosingAWorryLeavesNone()
    {
        IntroFixture x(true);
        ShownFlow shown(x.model(), false);
        IntroFlow &flow = shown.flow;
        flow.go(Step::worry);
        flow.toggleWorry(QStringLiteral("sources"));
        flow.toggleWorry(QStringLiteral("rivals"));
        // Two toggled on read back sorted, "rivals,sources".
        QCOMPARE(flow.worries(), QStringLiteral("rivals,sources"));
        flow.toggleWorry(QStringLiteral("rivals"));
        flow.toggleWorry(QStringLiteral("sources"));
        // The "?" default tells an absent key from an empty one: unchoosing both leaves the key
        // stored as an empty string.
        QCOMPARE(x.f.storedSettings().string(Settings::introWorriesKey, QStringLiteral("?")), QString());
        QVERIFY(!primary(flow)->isEnabled());
    }

    void theWebsiteTitleFollowsWhoseBrand_data()
    {
        QTest::addColumn<QString>("tracking");
        QTest::addColumn<QString>("title");
        // Only "clients" gives the client wording. "both", "mine" and no answer at all share the
        // plain question.
        QTest::newRow("clients") << "clients" << "Start with one client's website.";
        QTest::newRow("both") << "both" << "What's your website?";
        QTest::newRow("mine") << "mine" << "What's your website?";
        QTest::newRow("no answer") << "" << "What's your website?";
    }
    void theWebsiteTitleFollowsWhoseBrand()
    {
        QFETCH(QString, tracking);
        QFETCH(QString, title);
        IntroFixture x(true);
        // Stored before the flow is made, as if answered in an earlier introduction.
        x.f.defaults->setString(Settings::introTrackingKey, tracking);
        ShownFlow shown(x.model(), false);
        shown.flow.go(Step::website);
        QCOMPARE(pageText(shown.flow, "title"), title);
    }

    void aWebsiteThatIsNoneKeepsContinueDisabled_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("usable");
        // From these rows, a usable website has no spaces, has a dot and ends in at least two
        // letters. A scheme, capitals and a path are allowed.
        QTest::newRow("nothing") << "" << false;
        QTest::newRow("blanks") << "   " << false;
        QTest::newRow("two words") << "tide well.com" << false;
        QTest::newRow("no dot") << "tidewell" << false;
        QTest::newRow("one-letter ending") << "tidewell.c" << false;
        QTest::newRow("a host") << "tidewell.com" << true;
        QTest::newRow("capitals and a path") << "HTTPS://Tidewell.COM/about?x=1" << true;
    }
    void aWebsiteThatIsNoneKeepsContinueDisabled()
    {
        QFETCH(QString, typed);
        QFETCH(bool, usable);
        IntroFixture x(true);
        ShownFlow shown(x.model(), false);
        IntroFlow &flow = shown.flow;
        flow.go(Step::website);
        auto *field = flow.page()->findChild<QLineEdit *>();
        QVERIFY(field);
        QCOMPARE(field->placeholderText(), IntroFlow::websitePlaceholder);
        QTest::keyClicks(field, typed);
        // The field's text reaches the flow unchanged, blanks and capitals included.
        QCOMPARE(flow.website(), typed);
        QCOMPARE(primary(flow)->isEnabled(), usable);
        // Return submits only what Continue would accept; otherwise the page stays.
        QTest::keyClick(field, Qt::Key_Return);
        QCOMPARE(flow.step(), usable ? Step::researching : Step::website);
        // The research is handed the text as typed.
        QCOMPARE(flow.website(), typed);
    }

    void researchFillsTheDraftAndTheFoundPage()
    {
        IntroFixture x(true);
        ShownFlow shown(x.model(), false);
        IntroFlow &flow = shown.flow;
        flow.go(Step::website);
        flow.setWebsite(QStringLiteral("HTTPS://Tidewell.COM/about"));
        flow.submitWebsite();
        QCOMPARE(flow.step(), Step::researching);
        // The eyebrow names the host without its scheme or path; the capitals come from the
        // eyebrow itself.
        QCOMPARE(pageText(flow, "eyebrow"), QStringLiteral("READING TIDEWELL.COM"));
        QTRY_COMPARE(flow.step(), Step::found);
        const ProjectDraft &draft = flow.draft();
        QCOMPARE(draft.brand, QStringLiteral("Tidewell"));
        // The draft's website is the lower-case host.
        QCOMPARE(draft.website, QStringLiteral("tidewell.com"));
        // The competitors keep the profile's order.
        QCOMPARE(draft.competitors, (QStringList{QStringLiteral("Brightlane"), QStringLiteral("Northwind"), QStringLiteral("Kitepost")}));
        QCOMPARE(draft.promptLines.size(), 8);
        // Defaults the draft takes: a daily schedule, 5 samples, and the model set as the ChatGPT
        // model.
        QCOMPARE(draft.schedule, QStringLiteral("daily"));
        QCOMPARE(draft.samples, 5);
        QCOMPARE(draft.models, QStringList{x.model().settings().chatGPTModel()});

        QCOMPARE(pageText(flow, "title"), QStringLiteral("Tidewell"));
        const QStringList shownTexts = texts(flow.page());
        // Section headers carry their counts after a middle dot.
        QVERIFY(shownTexts.contains(QStringLiteral("COMPETITORS \u00B7 3")));
        QVERIFY(shownTexts.contains(QStringLiteral("PROMPTS \u00B7 8")));
        QCOMPARE(flow.page()->findChildren<RemovableChip *>().size(), 3);
        // The empty name matches every button, ten in all: the three chips' remove buttons, the
        // six prompt rows listed before "and 2 more", and the primary.
        QCOMPARE(flow.page()->findChildren<QAbstractButton *>(QString()).size(), 3 + 6 + 1);
        QVERIFY(shownTexts.contains(QStringLiteral("\u201Cbest tide app for sailing\u201D")));
        QVERIFY(shownTexts.contains(QStringLiteral("and 2 more")));
        QCOMPARE(primary(flow)->text(), QStringLiteral("Run my first check"));
    }

    void removingAChipOrARowRemovesEveryEqualOne()
    {
        IntroFixture x(true);
        ShownFlow shown(x.model(), false);
        IntroFlow &flow = shown.flow;
        flow.go(Step::found);
        // Brightlane appears twice among the competitors and "tide app #tools" twice among the
        // prompts.
        flow.setDraft(draftWith({QStringLiteral("Brightlane"), QStringLiteral("Northwind"), QStringLiteral("Brightlane")},
                                {QStringLiteral("tide app #tools"), QStringLiteral("tide app #tools"), QStringLiteral("tide chart")}));
        QCOMPARE(flow.page()->findChildren<RemovableChip *>().size(), 3);
        // The first chip is Brightlane's; one removal takes out both equal entries.
        flow.page()->findChildren<RemovableChip *>().first()->removeButton()->click();
        QCOMPARE(flow.draft().competitors, QStringList{QStringLiteral("Northwind")});
        // QTRY because the page shows the new count after the draft has already changed.
        QTRY_VERIFY(texts(flow.page()).contains(QStringLiteral("COMPETITORS \u00B7 1")));
        QCOMPARE(flow.page()->findChildren<RemovableChip *>().size(), 1);

        // Only checks that some prompt row has a remove button; the click below goes to the first
        // one found.
        QAbstractButton *removePrompt = nullptr;
        for (QAbstractButton *button : flow.page()->findChildren<QAbstractButton *>()) {
            if (button->accessibleName() == QStringLiteral("Remove prompt"))
                removePrompt = button;
        }
        QVERIFY(removePrompt);
        // The last row found is the third line's; the first is the tagged one.
        flow.page()->findChildren<QAbstractButton *>().size();
        for (QAbstractButton *button : flow.page()->findChildren<QAbstractButton *>()) {
            if (button->accessibleName() == QStringLiteral("Remove prompt")) {
                button->click();
                break;
            }
        }
        // Both tagged duplicates go together, leaving the third line.
        QCOMPARE(flow.draft().promptLines, QStringList{QStringLiteral("tide chart")});
        QTRY_VERIFY(texts(flow.page()).contains(QStringLiteral("PROMPTS \u00B7 1")));
        QVERIFY(primary(flow)->isEnabled());
        // Removing the last prompt leaves nothing to check, which disables the primary.
        flow.removePromptLine(QStringLiteral("tide chart"));
        QTRY_VERIFY(texts(flow.page()).contains(QStringLiteral("PROMPTS \u00B7 0")));
        QVERIFY(!primary(flow)->isEnabled());
    }

    // Removing an entry with the keyboard leaves the keyboard in the page's quiet place: a second
    // Space removes nothing, and Tab goes on to the remove button of the entry that took its place
    // (Shift+Tab back to the one before), whose Space removes it and never saves.
    void removingByKeyboardLeavesTheKeyboardInItsPlace_data()
    {
        QTest::addColumn<bool>("prompts");
        QTest::addColumn<int>("removed");
        QTest::addColumn<bool>("back");
        QTest::addColumn<QString>("focused");
        // `removed` is the index in on-screen order. Removing the middle chip and pressing Tab
        // reaches Kitepost, which moved into its place; removing the last chip and pressing
        // Shift+Tab reaches Northwind. For rows, the first removed with Tab and the last with
        // Shift+Tab both reach "tide chart".
        QTest::newRow("a chip: Tab to the next") << false << 1 << false << "Kitepost";
        QTest::newRow("the last chip: Shift+Tab to the one before") << false << 2 << true << "Northwind";
        QTest::newRow("a row: Tab to the next") << true << 0 << false << "\u201Ctide chart\u201D";
        QTest::newRow("the last row: Shift+Tab to the one before") << true << 2 << true << "\u201Ctide chart\u201D";
    }
    void removingByKeyboardLeavesTheKeyboardInItsPlace()
    {
        QFETCH(bool, prompts);
        QFETCH(int, removed);
        QFETCH(bool, back);
        QFETCH(QString, focused);
        IntroFixture x(true);
        ShownFlow shown(x.model(), false);
        IntroFlow &flow = shown.flow;
        showFoundPage(flow, draftWith({QStringLiteral("Brightlane"), QStringLiteral("Northwind"), QStringLiteral("Kitepost")},
                                      {QStringLiteral("tide app"), QStringLiteral("tide chart"), QStringLiteral("tide times")}));
        QList<QAbstractButton *> buttons;
        for (QAbstractButton *button : flow.page()->findChildren<QAbstractButton *>()) {
            // Chips' remove buttons are named "Remove …" with the entry; rows' are all "Remove
            // prompt". The second test keeps one kind.
            if (button->accessibleName().startsWith(QStringLiteral("Remove"))
                && (button->accessibleName() == QStringLiteral("Remove prompt")) == prompts)
                buttons.append(button);
        }
        QCOMPARE(buttons.size(), 3);
        // Sorted by window position, y first (y * 10000 + x), so the indexes follow reading order.
        std::sort(buttons.begin(), buttons.end(), [](const QWidget *a, const QWidget *b) {
            return a->mapTo(a->window(), QPoint()).y() * 10000 + a->mapTo(a->window(), QPoint()).x()
                < b->mapTo(b->window(), QPoint()).y() * 10000 + b->mapTo(b->window(), QPoint()).x();
        });
        QAbstractButton *target = buttons.at(removed);
        // Focus given with the Tab reason, so the button acts as it would after a Tab.
        target->setFocus(Qt::TabFocusReason);
        QTest::keyClick(target, Qt::Key_Space);
        QTRY_COMPARE((prompts ? flow.draft().promptLines : flow.draft().competitors).size(), 2);
        // The rebuilt page no longer holds the removed button.
        QTRY_VERIFY(!flow.page()->findChildren<QAbstractButton *>().contains(target));
        QWidget *now = QApplication::focusWidget();
        QVERIFY(now);
        QCOMPARE(now->objectName(), QStringLiteral("quietPlace"));

        // Repeated Spaces land on the quiet place and remove nothing more.
        for (int press = 0; press < 3; ++press)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QCoreApplication::processEvents();
        QCOMPARE((prompts ? flow.draft().promptLines : flow.draft().competitors).size(), 2);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, back ? Qt::ShiftModifier : Qt::NoModifier);
        QWidget *remove = QApplication::focusWidget();
        // Focus::acts confirms the Tab landed on a control that acts.
        QVERIFY(remove && Focus::acts(remove));
        QCOMPARE(entryOf(remove), focused);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QTRY_COMPARE((prompts ? flow.draft().promptLines : flow.draft().competitors).size(), 1);
        QCOMPARE(flow.step(), Step::found);
        // Removing entries never saves: the store is still empty.
        QVERIFY(x.f.store->projects().isEmpty());
    }

    // On a found page longer than the window, Tab goes top to bottom, every chip and row scrolled
    // into view, and after a removal far down Tab goes on to an entry in view.
    void tabAndRemovalsKeepTheFocusInViewOnTheFoundPage()
    {
        IntroFixture x(true);
        ShownFlow shown(x.model(), false);
        IntroFlow &flow = shown.flow;
        QStringList competitors;
        QStringList prompts;
        // Fourteen of each make the page longer than the window.
        for (int entry = 0; entry < 14; ++entry) {
            competitors.append(QStringLiteral("Rival number %1").arg(entry));
            prompts.append(QStringLiteral("which tide app is best for question %1").arg(entry));
        }
        showFoundPage(flow, draftWith(competitors, prompts));
        layOutPendingChanges();
        QList<QWidget *> reached;
        verifyTabGoesTopToBottom(flow, reached);
        // Later steps assume Tab worked, so a failure here ends the case.
        if (QTest::currentTestFailed())
            return;
        QVERIFY(reached.contains(primary(flow)));

        QList<QAbstractButton *> removes;
        for (QAbstractButton *button : flow.page()->findChildren<QAbstractButton *>()) {
            if (button->accessibleName() == QStringLiteral("Remove prompt") && button->isVisible())
                removes.append(button);
        }
        QVERIFY(!removes.isEmpty());
        // The lowest visible remove button, by window y.
        QAbstractButton *lowest =
            *std::max_element(removes.cbegin(), removes.cend(), [](const QWidget *a, const QWidget *b) {
                return a->mapTo(a->window(), QPoint()).y() < b->mapTo(b->window(), QPoint()).y();
            });
        lowest->setFocus(Qt::TabFocusReason);
        QTest::keyClick(lowest, Qt::Key_Space);
        QTRY_COMPARE(flow.draft().promptLines.size(), prompts.size() - 1);
        QTRY_VERIFY(QApplication::focusWidget() && QApplication::focusWidget() != lowest);
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("quietPlace"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget *now = QApplication::focusWidget();
        // Climbs from the focused widget to its scroll area.
        auto *area = qobject_cast<QScrollArea *>(now->parentWidget());
        for (QWidget *w = now->parentWidget(); w && !area; w = w->parentWidget())
            area = qobject_cast<QScrollArea *>(w);
        QVERIFY(area);
        // QTRY because scrolling the new focus into view can follow the focus change.
        QTRY_VERIFY(area->viewport()->rect().contains(QRect(now->mapTo(area->viewport(), QPoint()), now->size())));
    }

    // A prompt removed with the pointer on a found page scrolled to its foot leaves the page where
    // it was: the row that takes the removed one's place stands under the pointer, so a second
    // click on the same spot removes that row.
    void aRemovalWithThePointerKeepsTheListUnderIt()
    {
        IntroFixture x(true);
        ShownFlow shown(x.model(), false);
        IntroFlow &flow = shown.flow;
        QStringList competitors;
        for (int entry = 0; entry < 9; ++entry)
            competitors.append(QStringLiteral("Harbour Tide Tables %1").arg(entry));
        QStringList prompts;
        for (int entry = 0; entry < 10; ++entry)
            prompts.append(QStringLiteral("which tide app shows the currents and the weather for a small harbour, "
                                          "question %1")
                               .arg(entry));
        showFoundPage(flow, draftWith(competitors, prompts));
        layOutPendingChanges();
        QScrollBar *bar = flow.page()->scrollArea()->verticalScrollBar();
        // The page must scroll more than 40 px, or keeping the scroll position would prove
        // nothing.
        QVERIFY2(bar->maximum() > 40, "the page all but fits the window: nothing to keep in place");
        bar->setValue(bar->maximum());
        const auto quoted = [](const QString &line) {
            return QStringLiteral("\u201C") + line + QStringLiteral("\u201D");
        };
        QList<QAbstractButton *> removes;
        for (QAbstractButton *button : flow.page()->findChildren<QAbstractButton *>()) {
            if (button->accessibleName() == QStringLiteral("Remove prompt"))
                removes.append(button);
        }
        // Only FoundPage::shownPrompts rows of the ten are listed; the rest are counted rather
        // than shown.
        QCOMPARE(removes.size(), FoundPage::shownPrompts);
        // The pointer spot is the centre of the lowest listed row's remove button, in the flow's
        // coordinates.
        const QPoint spot = removes.last()->mapTo(&flow, removes.last()->rect().center());
        const int index = FoundPage::shownPrompts - 1;
        for (int click = 0; click < 2; ++click) {
            const int scrolled = flow.page()->scrollArea()->verticalScrollBar()->value();
            // childAt finds what the pointer would hit at that spot.
            auto *under = qobject_cast<QAbstractButton *>(flow.childAt(spot));
            QVERIFY2(under && under->accessibleName() == QStringLiteral("Remove prompt"),
                     qPrintable(QStringLiteral("click %1 finds no remove button under the pointer").arg(click)));
            QCOMPARE(entryOf(under), quoted(flow.draft().promptLines.at(index)));
            // The next line is read before the click, since the removal shifts every later index
            // down by one.
            const QString next = flow.draft().promptLines.at(index + 1);
            QTest::mouseClick(under, Qt::LeftButton, {}, under->mapFrom(&flow, spot));
            QTRY_VERIFY(!flow.page()->findChildren<QAbstractButton *>().contains(under));
            layOutPendingChanges();
            // The scroll position is unchanged, so the row that took the removed one's place is
            // now under the pointer.
            QCOMPARE(flow.page()->scrollArea()->verticalScrollBar()->value(), scrolled);
            auto *now = qobject_cast<QAbstractButton *>(flow.childAt(spot));
            QVERIFY(now);
            QCOMPARE(entryOf(now), quoted(next));
        }
        // Two clicks remove two of the ten prompts, leaving 8.
        QCOMPARE(flow.draft().promptLines.size(), 8);
    }

    // The found page with entries wider than its column: no chip is wider than the column or
    // lost from the flow, the long one cut with its whole text in the tooltip and its remove
    // button in reach; a long prompt wraps.
    void rendersTheFoundPageWithLongEntries()
    {
        IntroFixture x(true);
        ShownFlow shown(x.model(), false);
        IntroFlow &flow = shown.flow;
        QVERIFY(QTest::qWaitForWindowExposed(&flow));
        QString longName;
        // The phrase is repeated and cut to exactly 290 characters, far wider than the column.
        while (longName.size() < 290)
            longName += QStringLiteral("Harbourmaster Tide Tables and Charts ");
        longName = longName.left(290);
        const QString longPrompt = QStringLiteral("which tide app shows the tide tables, the currents and the weather for "
                                                  "a small harbour on the north sea, offline, on a phone and a watch, "
                                                  "with alerts when the tide turns and a chart of the next seven days");
        const QStringList competitors{QStringLiteral("Brightlane"), QStringLiteral("Northwind"), longName,
                                      QStringLiteral("Kitepost"), QStringLiteral("Seamark")};
        flow.go(Step::found);
        // The long prompt carries a " #tools" tag, which the page leaves out when it shows the
        // prompt.
        flow.setDraft(draftWith(competitors, {longPrompt + QStringLiteral(" #tools"), QStringLiteral("tide tables for kayakers"),
                                              QStringLiteral("most accurate tide forecast")}));
        // Lets the rebuilt page lay out before it is measured.
        QCoreApplication::processEvents();
        QVERIFY(texts(flow.page()).contains(QStringLiteral("COMPETITORS \u00B7 5")));
        const QList<RemovableChip *> chips = flow.page()->findChildren<RemovableChip *>();
        QCOMPARE(chips.size(), 5);
        for (RemovableChip *chip : chips) {
            QVERIFY2(chip->isVisible(), qPrintable(chip->text()));
            // Every chip lies inside its parent, so none is lost from the flow, and only the long
            // one is shortened.
            QVERIFY2(chip->parentWidget()->rect().contains(chip->geometry()), qPrintable(chip->text()));
            QVERIFY(chip->width() <= IntroPage::columnWidth);
            QVERIFY(chip->rect().contains(chip->removeButton()->geometry()));
            QCOMPARE(chip->isShortened(), chip->text() == longName);
        }
        const RemovableChip *longChip = *std::find_if(chips.cbegin(), chips.cend(),
                                                      [&](const RemovableChip *chip) { return chip->text() == longName; });
        QCOMPARE(longChip->findChild<TextBlock *>(QStringLiteral("chipText"))->toolTip(), plainToolTip(longName));
        QCOMPARE(longChip->removeButton()->accessibleName(), QStringLiteral("Remove ") + longName);

        const TextBlock *prompt = nullptr;
        for (const TextBlock *block : flow.page()->findChildren<TextBlock *>(QStringLiteral("promptText"))) {
            if (block->text().contains(QStringLiteral("north sea")))
                prompt = block;
        }
        QVERIFY(prompt);
        QVERIFY(prompt->shownLines().size() > 1);
        // Joined with spaces, the wrapped lines are the whole quoted prompt without its tag.
        QCOMPARE(prompt->shownLines().join(u' '), QStringLiteral("\u201C") + longPrompt + QStringLiteral("\u201D"));
        // These checks assert on the whole flow for cut text and Tab reach, then write light and
        // dark screenshots of it.
        verifyNoTextCut(flow);
        verifyTabReachesButtons(flow);
        writeLightAndDark(flow, QStringLiteral("intro-flow-found-long"));
    }

    // A title of one long word (the host when no brand was found) wraps within the word.
    void aOneWordTitleWraps()
    {
        IntroFixture x(true);
        ShownFlow shown(x.model(), false);
        IntroFlow &flow = shown.flow;
        QVERIFY(QTest::qWaitForWindowExposed(&flow));
        const QString host = QStringLiteral("harbourmastertidetablesandchartsforsailors.example");
        flow.setWebsite(host);
        ProjectDraft draft = draftWith({QStringLiteral("Brightlane")}, {QStringLiteral("tide chart")});
        // With no brand, the found page's title falls back to the website set above.
        draft.brand.clear();
        flow.go(Step::found);
        flow.setDraft(draft);
        QCoreApplication::processEvents();
        const auto *title = flow.page()->findChild<TextBlock *>(QStringLiteral("title"));
        QCOMPARE(title->text(), host);
        QVERIFY(title->shownLines().size() > 1);
        // Joined with no separator, the lines give back the host exactly, so the word was broken
        // inside without losing or adding characters.
        QCOMPARE(title->shownLines().join(QString()), host);
        QVERIFY(title->width() <= IntroPage::columnWidth);
        verifyNoTextCut(flow);
    }

    // A research that went wrong says why and leads back to the website, which keeps its text. The
    // keyboard of the page that goes waits in the quiet place, so a Return pressed again, as the
    // website page comes, starts no research: one starts only from the user's own way there.
    void aFailedResearchSaysWhyAndOffersTheWebsiteAgain()
    {
        IntroFixture x(true);
        // The research answer is not a profile, so the research fails.
        x.profile = QStringLiteral("Sorry, I can't help with that.");
        ShownFlow shown(x.model(), false);
        IntroFlow &flow = shown.flow;
        flow.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&flow));
        flow.go(Step::website);
        flow.setWebsite(QStringLiteral("tidewell.com"));
        flow.submitWebsite();
        // A failed research still ends on the found page, with no prompts and the problem
        // sentence.
        QTRY_COMPARE(flow.step(), Step::found);
        QVERIFY(flow.draft().promptLines.isEmpty());
        const QString problem = pageText(flow, "researchProblem");
        QVERIFY2(problem.contains(QStringLiteral("couldn't research it")), qPrintable(problem));
        QVERIFY(!primary(flow)->isEnabled());
        auto *again = flow.page()->findChild<QPushButton *>(QStringLiteral("websiteAgain"));
        QVERIFY(again);
        QVERIFY(again->isVisible());
        // Focus waits on the quiet place; Shift+Tab from there reaches "websiteAgain".
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("quietPlace"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), again);
        // Questions asked so far, to show below that no new research starts.
        const qsizetype asked = x.asked->size();
        QTest::keyClick(again, Qt::Key_Return);
        QCOMPARE(flow.step(), Step::website);
        QCOMPARE(flow.page()->findChild<QLineEdit *>()->text(), QStringLiteral("tidewell.com"));
        // Return and Space pressed as the website page comes land on its quiet place. The step
        // stays, and after 50 ms no new question has been asked.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QTest::qWait(50);
        QCOMPARE(flow.step(), Step::website);
        QCOMPARE(x.asked->size(), asked);

        // A research that goes well shows neither.
        x.profile = tidewellProfile();
        flow.submitWebsite();
        QTRY_COMPARE(flow.step(), Step::found);
        QVERIFY(!flow.page()->findChild<TextBlock *>(QStringLiteral("researchProblem")));
        QVERIFY(!flow.page()->findChild<QPushButton *>(QStringLiteral("websiteAgain")));
    }

    // Return and Enter press a focused main button as Space does.
    void aFocusedPrimaryTakesReturnAndSpace_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("Return") << int(Qt::Key_Return);
        QTest::newRow("Enter") << int(Qt::Key_Enter);
        QTest::newRow("Space") << int(Qt::Key_Space);
    }
    void aFocusedPrimaryTakesReturnAndSpace()
    {
        QFETCH(int, key);
        IntroFixture x(true);
        ShownFlow shown(x.model(), false);
        IntroFlow &flow = shown.flow;
        flow.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&flow));
        QPushButton *button = primary(flow);
        QVERIFY(button);
        // On the welcome page focus goes to the primary itself, so any of the three keys presses
        // it; with billing the next step is shift.
        QTRY_COMPARE(QApplication::focusWidget(), button);
        QTest::keyClick(button, Qt::Key(key));
        QCOMPARE(flow.step(), Step::shift);
    }

    // A refused save's sentence shows where the user is looking, beside the button, however long
    // the page.
    void aRefusedSaveShowsItsSentenceInSight()
    {
        IntroFixture x(true);
        ShownFlow shown(x.model(), false);
        IntroFlow &flow = shown.flow;
        QVERIFY(QTest::qWaitForWindowExposed(&flow));
        flow.go(Step::found);
        // More than the window shows at once: the page scrolls.
        QStringList competitors;
        QStringList prompts;
        // Eight prompts and 32 competitors make the page scroll.
        for (int i = 0; i < 8; ++i) {
            prompts.append(QStringLiteral("tide question number %1 for sailors and kayakers").arg(i));
            for (const char *name : {"Brightlane", "Northwind", "Kitepost", "Seamark"})
                competitors.append(QString::fromLatin1(name) + QString::number(i));
        }
        flow.setDraft(draftWith(competitors, prompts));
        QCoreApplication::processEvents();
        QVERIFY(flow.page()->scrollArea()->verticalScrollBar()->maximum() > 0);
        // Saves are refused from here on, so pressing the primary fails to store the brand.
        x.f.blockSaves();
        primary(flow)->click();
        QTRY_VERIFY(flow.page()->findChild<TextBlock *>(QStringLiteral("saveFailure")));
        QCoreApplication::processEvents();
        const auto *failure = flow.page()->findChild<TextBlock *>(QStringLiteral("saveFailure"));
        // The page's sentence is the model's notice.
        QCOMPARE(failure->text(), *x.model().notice());
        QVERIFY(failure->isVisible());
        // Its visible region is its whole rectangle, so none of it is scrolled away or clipped.
        QCOMPARE(failure->visibleRegion().boundingRect(), failure->rect());
        // At least as tall as its wrapped text needs at its width.
        QVERIFY(failure->height() >= failure->heightForWidth(failure->width()));
    }

    void withoutABillingPathSavingGoesToTheEmail()
    {
        IntroFixture x(false);
        // Research can still be asked of Claude; ChatGPT checks cannot be billed.
        x.model().setAnthropicKey(QStringLiteral("kq-intro"));
        ShownFlow shown(x.model(), false);
        IntroFlow &flow = shown.flow;
        flow.go(Step::website);
        flow.setWebsite(QStringLiteral("tidewell.com"));
        flow.submitWebsite();
        QTRY_COMPARE(flow.step(), Step::found);
        // Without billing, the found page saves instead of checking.
        QCOMPARE(primary(flow)->text(), QStringLiteral("Save brand"));
        primary(flow)->click();
        QCOMPARE(flow.step(), Step::email);
        QCOMPARE(x.f.store->projects().size(), 1);
        QCOMPARE(flow.projectID(), std::optional(x.f.store->projects().first().id));
        // Saving asks for notification permission once.
        QCOMPARE(x.f.notifier.permissionRequests(), 1);
    }

    // The found page's button follows the credentials as they change, and pressing it checks only
    // when a check can run.
    void theFoundPagesButtonFollowsTheCredentials_data()
    {
        QTest::addColumn<bool>("plan"); // through the ChatGPT plan, else an OpenAI key
        QTest::newRow("OpenAI key") << false;
        QTest::newRow("ChatGPT plan") << true;
    }
    void theFoundPagesButtonFollowsTheCredentials()
    {
        QFETCH(bool, plan);
        IntroFixture x(false);
        // Connects by the row's path: a plan-enabled sign-in or an OpenAI key.
        const auto connect = [&] {
            if (plan)
                x.f.auth->setAccount(signedInAccount());
            else
                x.model().setOpenAIKey(QStringLiteral("sk-intro"));
        };
        connect();
        ShownFlow shown(x.model(), false);
        IntroFlow &flow = shown.flow;
        flow.go(Step::found);
        flow.setDraft(draftWith({QStringLiteral("Brightlane")}, {QStringLiteral("tide chart")}));
        QCOMPARE(primary(flow)->text(), QStringLiteral("Run my first check"));
        if (plan)
            x.f.auth->setAccount(std::nullopt);
        else
            x.model().setOpenAIKey(QString());
        // Losing the credential turns the label back to "Save brand" at once, and reconnecting
        // turns it forward again.
        QCOMPARE(primary(flow)->text(), QStringLiteral("Save brand"));
        connect();
        QCOMPARE(primary(flow)->text(), QStringLiteral("Run my first check"));
        if (plan)
            x.f.auth->setAccount(std::nullopt);
        else
            x.model().setOpenAIKey(QString());
        // Pressed without a credential, it saves and goes to e-mail, and no question is asked.
        primary(flow)->click();
        QTRY_COMPARE(flow.step(), Step::email);
        QCOMPARE(x.f.store->projects().size(), 1);
        QVERIFY(x.asked->isEmpty());
    }

    void aSecondResearchReplacesTheFirst()
    {
        IntroFixture x(true);
        // Answers take 1 s on the manual clock, so both researches are still open when the second
        // starts.
        x.delay = std::chrono::milliseconds(1000);
        ShownFlow shown(x.model(), false);
        IntroFlow &flow = shown.flow;
        QSignalSpy changes(&flow, &IntroFlow::stepChanged);
        flow.setWebsite(QStringLiteral("tidewell.com"));
        flow.go(Step::researching);
        QTRY_COMPARE(x.asked->size(), 1);
        flow.go(Step::researching);
        QTRY_COMPARE(x.asked->size(), 2);
        // Two seconds let both answers come back.
        x.clock.advance(std::chrono::seconds(2));
        QTRY_COMPARE(flow.step(), Step::found);
        // The replaced research's answer came back as well, and what it set off has run.
        QTRY_COMPARE(*x.answered, 2);
        QCoreApplication::processEvents();
        // Found is reached once: the replaced research's answer does not move the flow again.
        QCOMPARE(steps(changes).count(Step::found), 1);
    }

    void tasksThatOutliveTheFlowTouchNothingThatIsGone()
    {
        IntroFixture x(true);
        x.delay = std::chrono::milliseconds(1000);
        // The research: the flow goes while the site is researched.
        auto flow = std::make_unique<IntroFlow>(x.model(), false);
        flow->show();
        flow->setWebsite(QStringLiteral("tidewell.com"));
        flow->go(Step::researching);
        QTRY_COMPARE(x.asked->size(), 1);
        // The flow is deleted while its research question is still out.
        flow.reset();
        x.clock.advance(std::chrono::seconds(2));
        // The answer comes back with the flow gone.
        QTRY_COMPARE(*x.answered, 1);
        QCoreApplication::processEvents();
        // The late answer stores nothing.
        QCOMPARE(x.f.store->projects().size(), 0);

        // The first check: the flow goes while it runs; the check still ends and is stored.
        flow = std::make_unique<IntroFlow>(x.model(), false);
        flow->show();
        flow->setWebsite(QStringLiteral("tidewell.com"));
        flow->go(Step::found);
        flow->setDraft(draftWith({QStringLiteral("Brightlane")}, {QStringLiteral("which app shows tides offline"), QStringLiteral("tide chart")}));
        flow->saveBrand();
        QCOMPARE(flow->step(), Step::firstCheck);
        // The check is the model's, so it runs on after the flow goes and stores its run.
        QTRY_VERIFY(x.model().checks().running().has_value());
        flow.reset();
        x.clock.advance(std::chrono::seconds(2));
        QTRY_VERIFY(!x.model().checks().running().has_value());
        QCOMPARE(x.f.store->projects().first().runs.size(), 1);

        // The demonstrations: the page goes while their scripts wait.
        flow = std::make_unique<IntroFlow>(x.model(), false);
        flow->show();
        flow->go(Step::variance);
        flow->go(Step::researching);
        flow.reset();
        // Sixty seconds run whatever the deleted pages' demonstrations left on the clock.
        x.clock.advance(std::chrono::seconds(60));

        // The sign-in: the flow goes while the browser is awaited.
        x.f.auth->setCallbackTimeout(std::chrono::milliseconds(50));
        flow = std::make_unique<IntroFlow>(x.model(), false);
        flow->show();
        flow->go(Step::connect);
        flow->signIn();
        flow.reset();
        QTRY_VERIFY(!x.f.auth->signingIn());
    }

    void revealHeadlineAndSummary_data()
    {
        QTest::addColumn<std::optional<Report>>("report");
        QTest::addColumn<QString>("headline");
        QTest::addColumn<std::optional<QString>>("summary");
        const QString notice = QStringLiteral("No answers came back, so nothing was saved.");
        const QString closing = QStringLiteral("This was one answer per prompt. Daily checks ask each several times, on several models.");
        // With no report, or one with no answers, the headline says the brand is saved and the
        // summary is the notice passed in.
        QTest::newRow("no report") << std::optional<Report>() << "Your brand is saved." << std::optional(notice);
        QTest::newRow("no answers") << std::optional(readingOf(0, 0, 0, {voice(QStringLiteral("Tidewell"), 0, true)}))
                                    << "Your brand is saved." << std::optional(notice);
        QTest::newRow("0 %") << std::optional(readingOf(4, 0, 0, {voice(QStringLiteral("Tidewell"), 0, true)}))
                             << "ChatGPT didn't name you yet." << std::optional(closing);
        QTest::newRow("25 %, no rivals, no gaps")
            << std::optional(readingOf(4, 25, 0, {voice(QStringLiteral("Tidewell"), 25, true), voice(QStringLiteral("Kitepost"), 0)}))
            << "ChatGPT named you in 25% of answers." << std::optional(closing);
        // The summary names the first rival in list order with a share above 0. Kitepost at 0 is
        // passed over, and Brightlane at 10 comes before Northwind at 40.
        QTest::newRow("a rival at 0 % skipped")
            << std::optional(readingOf(4, 25, 0, {voice(QStringLiteral("Tidewell"), 25, true), voice(QStringLiteral("Kitepost"), 0),
                                                  voice(QStringLiteral("Brightlane"), 10), voice(QStringLiteral("Northwind"), 40)}))
            << "ChatGPT named you in 25% of answers."
            << std::optional(isolated(QStringLiteral("Brightlane")) + QStringLiteral(" was named in 10%. ") + closing);
        // Gaps are counted with the singular for one prompt and the plural for two; the closing
        // sentence always comes last.
        QTest::newRow("one gap") << std::optional(readingOf(4, 0, 1, {voice(QStringLiteral("Tidewell"), 0, true)}))
                                 << "ChatGPT didn't name you yet."
                                 << std::optional(QStringLiteral("1 prompt named a competitor and not you. ") + closing);
        QTest::newRow("two gaps") << std::optional(readingOf(4, 50, 2, {voice(QStringLiteral("Northwind"), 75), voice(QStringLiteral("Tidewell"), 50, true)}))
                                  << "ChatGPT named you in 50% of answers."
                                  << std::optional(isolated(QStringLiteral("Northwind")) + QStringLiteral(" was named in 75%. 2 prompts named a competitor and not you. ") + closing);
    }
    void revealHeadlineAndSummary()
    {
        QFETCH(std::optional<Report>, report);
        QFETCH(QString, headline);
        QFETCH(std::optional<QString>, summary);
        QCOMPARE(IntroFlow::revealHeadline(report), headline);
        QCOMPARE(IntroFlow::revealSummary(report, QStringLiteral("No answers came back, so nothing was saved.")), summary);
        // Whatever the report, the headline never says the check is saved.
        QVERIFY(IntroFlow::revealHeadline(report) != QStringLiteral("Your first check is saved."));
    }

    void aFirstCheckThatStoredNothingSaysTheBrandIsSaved()
    {
        IntroFixture x(true);
        // Every check answer throws, so the first check stores no run.
        x.answer = [](const QString &) -> QString { throw AppError(QStringLiteral("The assistant didn't answer.")); };
        ShownFlow shown(x.model(), false);
        IntroFlow &flow = shown.flow;
        flow.go(Step::found);
        flow.setDraft(draftWith({QStringLiteral("Brightlane")}, {QStringLiteral("tide chart")}));
        flow.saveBrand();
        QTRY_COMPARE(flow.step(), Step::reveal);
        QVERIFY(x.f.store->projects().first().runs.isEmpty());
        QVERIFY(x.model().notice().has_value());
        QCOMPARE(pageText(flow, "title"), QStringLiteral("Your brand is saved."));
        QCOMPARE(pageText(flow, "text"), *x.model().notice());
        // With nothing to show, the reveal page has no card.
        QVERIFY(!flow.page()->findChild<RevealCard *>());
    }

    // The found page awaits the brand's write and takes no second press meanwhile; a refused
    // write keeps the page with the model's sentence, and nothing is checked.
    void aRefusedSaveKeepsTheFoundPageAndChecksNothing_data() { saveModes(); }
    void aRefusedSaveKeepsTheFoundPageAndChecksNothing()
    {
        QFETCH(bool, background);
        IntroFixture x(true);
        x.delay = std::chrono::milliseconds(1000);
        // The rows run the same case with the store writing in the background and in the
        // foreground.
        x.f.store->setSavingInBackground(background);
        ShownFlow shown(x.model(), false);
        IntroFlow &flow = shown.flow;
        flow.go(Step::found);
        flow.setDraft(draftWith({QStringLiteral("Brightlane")}, {QStringLiteral("tide chart")}));
        x.f.blockSaves();
        const qint64 revision = x.f.store->revision();

        primary(flow)->click();
        // In the background the press stays on found with the button disabled. A direct
        // saveBrand() call then starts no second write: the revision rose by exactly one.
        if (background) {
            QCOMPARE(flow.step(), Step::found);
            QVERIFY(primary(flow) && !primary(flow)->isEnabled());
            flow.saveBrand();
            QCOMPARE(x.f.store->revision(), revision + 1);
        }
        QTRY_VERIFY(!pageText(flow, "saveFailure").isEmpty());
        QCOMPARE(flow.step(), Step::found);
        QVERIFY(x.model().notice());
        QVERIFY2(x.model().notice()->startsWith(QStringLiteral("Couldn't save your projects")), qPrintable(*x.model().notice()));
        QCOMPARE(pageText(flow, "saveFailure"), *x.model().notice());
        QVERIFY(x.f.store->projects().isEmpty());
        // The refused write has settled, no question was asked and no check task exists.
        QVERIFY(x.f.savesSettled());
        QVERIFY(x.asked->isEmpty());
        QVERIFY(!x.model().checks().hasTask());
        QVERIFY(primary(flow)->isEnabled());

        // With saves allowed again, a second press stores the brand, starts the check and clears
        // the notice.
        x.f.unblockSaves();
        primary(flow)->click();
        QTRY_COMPARE(flow.step(), Step::firstCheck);
        QCOMPARE(x.f.store->projects().size(), 1);
        QVERIFY(!x.model().notice());
    }

    // A refused save's sentence on the page is its own, whatever else the notice tells, and the
    // retry that stores the brand takes it out of the notice.
    void aRefusedSavesSentenceIsItsOwnAndGoesWithTheRetry()
    {
        IntroFixture x(true);
        // Left by a sign-in that found no browser.
        const QString earlier = QStringLiteral("Couldn't open a web browser for the ChatGPT sign-in.");
        // An unrelated notice already showing.
        x.model().setNotice(earlier);
        ShownFlow shown(x.model(), false);
        IntroFlow &flow = shown.flow;
        flow.go(Step::found);
        flow.setDraft(draftWith({QStringLiteral("Brightlane")}, {QStringLiteral("tide chart")}));
        x.f.blockSaves();
        primary(flow)->click();
        QTRY_VERIFY(!pageText(flow, "saveFailure").isEmpty());
        const QString failure = pageText(flow, "saveFailure");
        QVERIFY2(failure.startsWith(QStringLiteral("Couldn't save your projects")), qPrintable(failure));
        // The page shows only the save's own sentence, while the model's notice holds it along
        // with the earlier one.
        QVERIFY2(!failure.contains(earlier), qPrintable(failure));
        QVERIFY(x.model().notice()->contains(failure));

        x.f.unblockSaves();
        primary(flow)->click();
        QTRY_COMPARE(flow.step(), Step::firstCheck);
        QCOMPARE(x.f.store->projects().size(), 1);
        // After the retry, the notice no longer holds the failure; it may be empty or keep other
        // text.
        QVERIFY2(!x.model().notice() || !x.model().notice()->contains(failure), qPrintable(*x.model().notice()));
    }

    void researchAndTheWebsiteAreShownAsPlainText()
    {
        IntroFixture x(true);
        const QString markup = QStringLiteral("<b>Tide</b>&amp;well");
        x.profile = tidewellProfile(markup);
        ShownFlow shown(x.model(), false);
        IntroFlow &flow = shown.flow;
        flow.setWebsite(QStringLiteral("<i>tidewell</i>"));
        flow.go(Step::researching);
        // Markup in the website is shown as literal text, capitals included.
        QCOMPARE(pageText(flow, "eyebrow"), QStringLiteral("READING <I>TIDEWELL</I>"));
        flow.setWebsite(QStringLiteral("tidewell.com"));
        flow.go(Step::researching);
        QTRY_COMPARE(flow.step(), Step::found);
        QCOMPARE(pageText(flow, "title"), markup);
        ProjectDraft draft = draftWith({QStringLiteral("<a href=\"x\">Bright</a>")}, {QStringLiteral("<h1>tides</h1> now")});
        flow.setDraft(draft);
        QCOMPARE(flow.page()->findChildren<RemovableChip *>().first()->text(), draft.competitors.first());
        QVERIFY(texts(flow.page()).contains(QStringLiteral("\u201C<h1>tides</h1> now\u201D")));
        // Every QLabel in the flow shows plain text.
        for (const QLabel *label : flow.findChildren<QLabel *>())
            QCOMPARE(label->textFormat(), Qt::PlainText);
    }

    void theFirstCheckPageFollowsTheProgress()
    {
        IntroFixture x(true);
        x.delay = std::chrono::milliseconds(1000);
        ShownFlow shown(x.model(), false);
        IntroFlow &flow = shown.flow;
        flow.go(Step::found);
        // The "#x" tag is left out of the prompts the progress shows.
        flow.setDraft(draftWith({}, {QStringLiteral("a #x"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")}));
        flow.saveBrand();
        QCOMPARE(flow.step(), Step::firstCheck);
        auto *progress = flow.page()->findChild<FirstCheckProgress *>();
        QVERIFY(progress);
        QCOMPARE(progress->prompts(), (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")}));
        QCOMPARE(progress->progress(), 0.0);
        // One second in, progress reads 0.75; one more second ends the check and shows the reveal.
        x.clock.advance(std::chrono::milliseconds(1000));
        QTRY_COMPARE(progress->progress(), 0.75);
        x.clock.advance(std::chrono::milliseconds(1000));
        QTRY_COMPARE(flow.step(), Step::reveal);
    }

    void returningUsersSeeNoStepIndicator_data()
    {
        QTest::addColumn<int>("projects");
        QTest::addColumn<QString>("title");
        // One project is named with isolated(); several are counted.
        QTest::newRow("one") << 1 << QString(isolated(QStringLiteral("Acme")) + QStringLiteral(" is here."));
        QTest::newRow("three") << 3 << QStringLiteral("Your 3 brands are here.");
    }
    void returningUsersSeeNoStepIndicator()
    {
        QFETCH(int, projects);
        QFETCH(QString, title);
        QList<Project> stored;
        for (int i = 0; i < projects; ++i)
            stored.append(acme());
        IntroFixture x(false, stored);
        ShownFlow shown(x.model(), true);
        QVERIFY(!shown.flow.findChild<ProgressDots *>());
        QCOMPARE(pageText(shown.flow, "title"), title);
        // A new user's flow shows the dots, starting at step 1 of 13; the e-mail page is index 12,
        // the last dot.
        IntroFixture y(false);
        ShownFlow fresh(y.model(), false);
        auto *dots = fresh.flow.findChild<ProgressDots *>();
        QVERIFY(dots);
        QCOMPARE(dots->accessibleName(), QStringLiteral("Step 1 of 13"));
        fresh.flow.go(Step::email);
        QCOMPARE(dots->step(), 12);
    }

    // The daily report can't go out without a report server: the e-mail page shows the switch off,
    // as Settings does, and says where to set one; once one is set the stored choice shows.
    void theEmailPageShowsTheDailyReportAsSettingsDoes_data()
    {
        QTest::addColumn<bool>("server");
        QTest::newRow("no report server") << false;
        QTest::newRow("a report server") << true;
    }
    void theEmailPageShowsTheDailyReportAsSettingsDoes()
    {
        QFETCH(bool, server);
        IntroFixture x(false);
        Settings &settings = x.model().settings();
        // The stored choice is on. The switch shows it only when a report server is set.
        settings.setDailyEmail(true);
        if (server)
            QVERIFY(settings.setReportServer(QStringLiteral("https://reports.example")));
        ShownFlow shown(x.model(), false);
        shown.flow.go(Step::email);
        auto *page = shown.flow.findChild<EmailPage *>();
        QVERIFY(page);
        auto *toggle = page->findChild<Switch *>();
        auto *note = page->findChild<TextBlock *>(QStringLiteral("reportServerNeeded"));
        QVERIFY(toggle && note);
        QCOMPARE(toggle->isChecked(), server);
        QCOMPARE(toggle->isEnabled(), server);
        QCOMPARE(note->isVisibleTo(page), !server);
        if (server)
            return;
        QCOMPARE(note->text(), QStringLiteral("The daily report needs a report server: enter its https:// address in Settings."));
        // Setting a server while the page is shown turns the switch on and enabled and hides the
        // note, with no rebuild.
        QVERIFY(settings.setReportServer(QStringLiteral("https://reports.example")));
        QVERIFY(toggle->isChecked());
        QVERIFY(toggle->isEnabled());
        QVERIFY(!note->isVisibleTo(page));
    }

    void theGateCoversTheContentUntilTheIntroductionIsDone()
    {
        IntroFixture x(true);
        auto *content = new QLineEdit;
        IntroGate gate(x.model(), content);
        QSignalSpy shownChanges(&gate, &IntroGate::introShownChanged);
        gate.resize(MainWindow::minimumContentSize);
        gate.show();
        gate.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&gate));
        QVERIFY(gate.introShown());
        QVERIFY(gate.flow());
        // While the introduction covers the window, the content is disabled.
        QVERIFY(!content->isEnabled());
        // Typing reaches the introduction, not the content.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("ab"));
        QVERIFY(content->text().isEmpty());
        QVERIFY(!content->hasFocus());
        // A mouse press where the content lies reaches the overlay.
        for (const QPoint at : {content->geometry().center(), QPoint(5, 5), QPoint(gate.width() - 5, gate.height() - 5)}) {
            QWidget *hit = gate.childAt(at);
            QVERIFY(hit == gate.flow() || gate.flow()->isAncestorOf(hit));
        }

        gate.flow()->go(Step::email);
        primary(*gate.flow())->click();
        // Finishing on the e-mail page changes the shown state once and enables the content.
        QCOMPARE(shownChanges.count(), 1);
        QVERIFY(!gate.introShown());
        QVERIFY(content->isEnabled());
        // The keyboard on the last page waits in the quiet place; Tab goes on into the content.
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("quietPlace"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QVERIFY(content->hasFocus());
        // The flow goes only later, after the keyboard has already moved on.
        QTRY_VERIFY(!gate.flow());
        QVERIFY(x.f.storedSettings().boolValue(Settings::introDoneKey, false));
    }

    void introDoneShowsNoOverlayAndTheContentTakesTheKeyboard()
    {
        IntroFixture x(true);
        x.f.defaults->setBool(Settings::introDoneKey, true);
        auto *content = new QLineEdit;
        IntroGate gate(x.model(), content);
        gate.resize(MainWindow::minimumContentSize);
        gate.show();
        gate.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&gate));
        QVERIFY(!gate.introShown());
        QVERIFY(!gate.flow());
        QVERIFY(!gate.findChild<IntroFlow *>());
        QVERIFY(content->isEnabled());
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("ab"));
        QCOMPARE(content->text(), QStringLiteral("ab"));
    }

    void fromTheWebsiteToTheEmailEndToEnd()
    {
        IntroFixture x(true);
        MainWindow window(x.model());
        window.resize(MainWindow::minimumContentSize);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        auto *gate = window.findChild<IntroGate *>();
        QVERIFY(gate && gate->introShown());
        IntroFlow &flow = *gate->flow();

        // Every step is taken from the keyboard: a page comes with the keyboard in its quiet place,
        // from where Tab reaches its first control; then Space or typing.
        auto onPage = [&] {
            if (QApplication::focusWidget() && QApplication::focusWidget()->objectName() == QLatin1String("quietPlace"))
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget *focused = QApplication::focusWidget();
            QVERIFY2(focused && flow.page()->isAncestorOf(focused), qPrintable(QVariant::fromValue(flow.step()).toString()));
        };
        auto press = [&] {
            onPage();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        };
        press();
        QCOMPARE(flow.step(), Step::shift);
        press();
        QCOMPARE(flow.step(), Step::variance);
        press();
        QCOMPARE(flow.step(), Step::sell);
        // Space on the first option picks it and moves on at once.
        press(); // the first option
        QCOMPARE(flow.step(), Step::tracking);
        onPage();
        // One Tab more moves from the first option to the second, "clients".
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        press(); // the second option
        QCOMPARE(x.f.storedSettings().string(Settings::introTrackingKey, {}), QStringLiteral("clients"));
        QCOMPARE(flow.step(), Step::worry);
        press();
        QCOMPARE(flow.worries(), QStringLiteral("rivals"));
        // Four Tabs from the first worry reach the primary.
        for (int i = 0; i < 4; ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), primary(flow));
        press();
        QCOMPARE(flow.step(), Step::website);
        onPage();
        // Typed with capitals and a path; Return starts the research.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Tidewell.com/tides"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(flow.step(), Step::researching);
        QTRY_COMPARE(flow.step(), Step::found);
        // The quiet place holds the keyboard, so a key pressed again as the research ends starts no
        // check; the user goes on to it.
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("quietPlace"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QCOMPARE(flow.step(), Step::found);
        // Up to 40 Tabs to reach the primary past the chips and rows.
        for (int i = 0; i < 40 && QApplication::focusWidget() != primary(flow); ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), primary(flow));
        press();
        QTRY_COMPARE(flow.step(), Step::reveal);
        // Only prompts with "offline" get an answer naming Tidewell. One of the profile's eight
        // has it: 1/8 = 12.5 %, shown as 13 %.
        QCOMPARE(pageText(flow, "title"), QStringLiteral("ChatGPT named you in 13% of answers."));
        press();
        QCOMPARE(flow.step(), Step::email);
        onPage();
        for (int i = 0; i < 10 && QApplication::focusWidget() != primary(flow); ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        press();

        QVERIFY(x.f.storedSettings().boolValue(Settings::introDoneKey, false));
        QVERIFY(!gate->introShown());
        QVERIFY(gate->content()->isEnabled());
        QCOMPARE(x.f.store->projects().size(), 1);
        const Project project = x.f.store->projects().first();
        QCOMPARE(project.brand, QStringLiteral("Tidewell"));
        QCOMPARE(project.website, std::optional(QStringLiteral("tidewell.com")));
        QCOMPARE(project.runs.size(), 1);
        // One answer for each of the eight prompts.
        QCOMPARE(project.runs.first().answers.size(), 8);
        QCOMPARE(x.model().selectedProjectID(), std::optional(project.id));
        // Finishing selects the new project on its forecast tab.
        QCOMPARE(x.model().tab(), AppModel::ProjectTab::forecast);
        QTRY_VERIFY(!gate->flow());
    }

    // The projects file did not read and was set aside. Whichever way the introduction goes, the
    // user is told where it was kept: on the connect page when it comes, else in the main window
    // once the introduction is done, though creating the brand cleared the notice meanwhile.
    void whereAnUnreadableProjectsFileWasKeptIsToldWhicheverWayTheIntroductionGoes_data()
    {
        QTest::addColumn<bool>("keySaved");
        QTest::newRow("a key saved: the connect page is skipped") << true;
        QTest::newRow("no key: the connect page comes") << false;
    }
    void whereAnUnreadableProjectsFileWasKeptIsToldWhicheverWayTheIntroductionGoes()
    {
        QFETCH(bool, keySaved);
        IntroFixture x(false);
        QFile file(x.f.storePath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        // 200 bytes of "[" cannot be read as projects. Reopening the store sets the file aside and
        // records where it was kept.
        file.write(QByteArray(200, '['));
        file.close();
        x.f.openStore();
        x.f.makeModel();
        if (keySaved)
            x.model().setOpenAIKey(QStringLiteral("sk-saved"));
        const QString aside = x.f.store->loadProblem();
        QVERIFY2(aside.contains(QStringLiteral("projects.json.unreadable-")), qPrintable(aside));

        MainWindow window(x.model());
        window.resize(MainWindow::minimumContentSize);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        auto *gate = window.findChild<IntroGate *>();
        QVERIFY(gate && gate->introShown());
        IntroFlow &flow = *gate->flow();
        const auto shownBanners = [&] {
            QStringList shown;
            for (const NoticeBanner *banner : window.findChildren<NoticeBanner *>()) {
                if (banner->isVisible())
                    shown.append(banner->text());
            }
            return shown;
        };
        // Drawn under the introduction, the main window's banner shows the user nothing.
        QTest::qWait(50);

        // With a key saved, welcome skips connect. Without one, the connect page shows where the
        // file was kept, and a key is then set so Continue can go on.
        primary(flow)->click();
        if (!keySaved) {
            QCOMPARE(flow.step(), Step::connect);
            QVERIFY2(texts(flow.page()).contains(aside), qPrintable(texts(flow.page()).join(u'|')));
            QTest::qWait(50);
            x.model().setOpenAIKey(QStringLiteral("sk-typed"));
            primary(flow)->click();
        }
        QCOMPARE(flow.step(), Step::shift);
        // Jumps to found to create the brand and run the first check.
        flow.go(Step::found);
        flow.setDraft(draftWith({QStringLiteral("Brightlane")}, {QStringLiteral("tide chart")}));
        primary(flow)->click();
        QTRY_COMPARE(flow.step(), Step::reveal);
        flow.go(Step::email);
        primary(flow)->click();
        QVERIFY(!gate->introShown());
        QCOMPARE(x.f.store->projects().size(), 1);
        // The window shows the brand made, its rebuild coalesced into the next turn.
        QTest::qWait(50);

        const QStringList shown = shownBanners();
        // With a key saved, the window shows the sentence exactly once.
        if (keySaved) {
            // Once, in the one banner the window shows.
            QCOMPARE(shown.size(), 1);
            QCOMPARE(shown.first().count(aside), 1);
        } else {
            // Shown on the connect page, it went with the brand's creation, as any notice does.
            QVERIFY2(shown.isEmpty(), qPrintable(shown.join(u'|')));
        }
    }

    void pagesSlideInOnTheRealClockAndTheOldOneGoes()
    {
        IntroFixture x(true);
        // The real clock plays the page change out over time.
        DemoClock *manual = DemoClock::setInstance(nullptr);
        ShownFlow shown(x.model(), false);
        QVERIFY(QTest::qWaitForWindowExposed(&shown.flow));
        // A QPointer becomes null once the old page is deleted.
        QPointer<IntroPage> old = shown.flow.page();
        primary(shown.flow)->click();
        QCOMPARE(shown.flow.step(), Step::shift);
        // The new page fades in while the old one's picture fades out.
        QVERIFY(shown.flow.page()->graphicsEffect());
        QTRY_VERIFY(!old);
        QTRY_VERIFY(!shown.flow.page()->graphicsEffect());
        // Once the slide is over, the page fills its parent with no effect left.
        QCOMPARE(shown.flow.page()->geometry(), shown.flow.page()->parentWidget()->rect());
        DemoClock::setInstance(manual);
    }

    // Two page changes within one slide (a double-click, a research or a first check that ends at
    // once): the first change ends at once, the page it left goes, and only the page shown takes
    // input and is found by assistive tools.
    void aChangeDuringASlideEndsTheFirstAtOnce_data()
    {
        QTest::addColumn<Step>("from");
        QTest::addColumn<Step>("to");
        // A double-click on "software" picks it with the first click; the second lands during the
        // slide and picks nothing on the tracking page. Research with no delay and a first check
        // with no stored brand both end at once.
        QTest::newRow("a double-click on an answer") << Step::sell << Step::tracking;
        QTest::newRow("a research that answers at once") << Step::website << Step::found;
        QTest::newRow("a first check that ends at once") << Step::found << Step::reveal;
    }
    void aChangeDuringASlideEndsTheFirstAtOnce()
    {
        QFETCH(Step, from);
        QFETCH(Step, to);
        IntroFixture x(true);
        ShownFlow shown(x.model(), false);
        IntroFlow &flow = shown.flow;
        QVERIFY(QTest::qWaitForWindowExposed(&flow));
        flow.go(from);
        // The real clock plays the page changes out over time.
        DemoClock *manual = DemoClock::setInstance(nullptr);
        // Puts the manual clock back however the case ends, including on a failed check that
        // returns early.
        const auto restore = qScopeGuard([manual] { DemoClock::setInstance(manual); });
        if (from == Step::sell) {
            QWidget *answer = flow.page()->findChild<Choices *>()->button(QStringLiteral("software"));
            QTest::mouseDClick(flow.windowHandle(), Qt::LeftButton, {}, answer->mapTo(&flow, answer->rect().center()));
        } else if (from == Step::website) {
            flow.setWebsite(QStringLiteral("tidewell.com"));
            flow.submitWebsite();
        } else {
            // No brand was stored, so the check cannot start and the flow moves on at once.
            flow.go(Step::firstCheck);
        }
        QTRY_COMPARE(flow.step(), to);
        // Assistive tools find only the current page, even while the slide may still be finishing.
        QCOMPARE(accessiblePages(flow), QList<QObject *>{flow.page()});
        if (from == Step::sell) {
            QCOMPARE(flow.sell(), QStringLiteral("software"));
            QCOMPARE(flow.tracking(), QString());
        }
        QWidget *area = flow.page()->parentWidget();
        // The direct children of the page area other than its quiet place are pages; only the
        // current one remains.
        const QWidget *place = Focus::quietPlace(area);
        const auto pages = [area, place] {
            QList<QWidget *> children = area->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
            children.removeAll(place);
            return children;
        };
        QTRY_COMPARE(pages(), QList<QWidget *>{flow.page()});
        QCOMPARE(flow.page()->geometry(), area->rect());
        QVERIFY(!flow.page()->graphicsEffect());
        QCOMPARE(accessiblePages(flow), QList<QObject *>{flow.page()});
        // The keyboard on the page that left waits in the quiet place, on nothing of the new page.
        QVERIFY(!flow.page()->isAncestorOf(flow.focusWidget()));
    }

    void rendersEveryPage_data()
    {
        QTest::addColumn<int>("step");
        QTest::addColumn<QString>("name");
        // Row i is Step(i), so these names must follow the Step enum's order.
        const QStringList names{QStringLiteral("welcome"), QStringLiteral("connect"), QStringLiteral("shift"),
                                QStringLiteral("variance"), QStringLiteral("sell"), QStringLiteral("tracking"),
                                QStringLiteral("worry"), QStringLiteral("website"), QStringLiteral("researching"),
                                QStringLiteral("found"), QStringLiteral("first-check"), QStringLiteral("reveal"),
                                QStringLiteral("email")};
        for (int i = 0; i < names.size(); ++i)
            QTest::newRow(qPrintable(names.at(i))) << i << names.at(i);
    }
    void rendersEveryPage()
    {
        QFETCH(int, step);
        QFETCH(QString, name);
        IntroFixture x(true);
        x.delay = std::chrono::milliseconds(1000);
        // Signed in without the plan, with stored answers, so the connect and question pages
        // render with content.
        x.f.auth->setAccount(signedInAccount(false));
        x.f.defaults->setString(Settings::introSellKey, QStringLiteral("software"));
        x.f.defaults->setString(Settings::introWorriesKey, QStringLiteral("rivals,sources"));
        ShownFlow shown(x.model(), false);
        IntroFlow &flow = shown.flow;
        QVERIFY(QTest::qWaitForWindowExposed(&flow));
        const auto target = Step(step);
        // Four competitors and eight prompts, the first one tagged.
        const ProjectDraft draft = draftWith({QStringLiteral("Brightlane"), QStringLiteral("Northwind"), QStringLiteral("Kitepost"),
                                              QStringLiteral("Harbourmaster Tide Tables")},
                                             {QStringLiteral("best tide app for sailing #tools"), QStringLiteral("which app shows tides offline"),
                                              QStringLiteral("tide tables for kayakers"), QStringLiteral("most accurate tide forecast"),
                                              QStringLiteral("app for surf and tide times"), QStringLiteral("tide chart app for fishing"),
                                              QStringLiteral("free tide predictions near me"), QStringLiteral("tide app with weather alerts")});
        if (target == Step::connect) {
            x.model().setNotice(QStringLiteral("Signed in, but ChatGPT plan use wasn't allowed. Sign in again and "
                                               "allow it, or add an OpenAI API key."));
            flow.go(target);
            flow.setShowKey(true);
        } else if (target == Step::website) {
            flow.go(target);
            QTest::keyClicks(flow.page()->findChild<QLineEdit *>(), QStringLiteral("tidewell.com"));
        } else if (target == Step::researching) {
            flow.setWebsite(QStringLiteral("tidewell.com"));
            flow.go(target);
            // 9.5 s: just past the ticker's first 9 s move, so the list is caught part-way.
            x.clock.advance(std::chrono::milliseconds(9500));
        } else if (target == Step::found) {
            flow.go(target);
            flow.setDraft(draft);
        } else if (target >= Step::firstCheck) {
            flow.go(Step::found);
            ProjectDraft four = draft;
            // With four prompts, 1 s in the progress reads 0.75 and 2 s ends the check.
            four.promptLines = four.promptLines.mid(0, 4);
            flow.setDraft(four);
            flow.saveBrand();
            if (target == Step::firstCheck) {
                x.clock.advance(std::chrono::milliseconds(1000));
                QTRY_COMPARE(flow.page()->findChild<FirstCheckProgress *>()->progress(), 0.75);
            } else {
                x.clock.advance(std::chrono::milliseconds(2000));
                QTRY_COMPARE(flow.step(), Step::reveal);
                if (target == Step::email)
                    flow.go(target);
            }
        } else {
            flow.go(target);
        }
        QCOMPARE(flow.step(), target);
        // The demonstrations at their end (the research list part-way).
        if (target != Step::researching && target != Step::firstCheck)
            x.clock.advance(std::chrono::seconds(5));
        QCoreApplication::processEvents();
        verifyNoTextCut(flow);
        verifyTabReachesButtons(flow);
        writeLightAndDark(flow, QStringLiteral("intro-flow-") + name);
    }

    void rendersTheWelcomeBack()
    {
        IntroFixture x(false, {acme()});
        ShownFlow shown(x.model(), true);
        QVERIFY(QTest::qWaitForWindowExposed(&shown.flow));
        // Lets the welcome-back page's timed parts finish before it is drawn.
        x.clock.advance(std::chrono::seconds(5));
        verifyNoTextCut(shown.flow);
        writeLightAndDark(shown.flow, QStringLiteral("intro-flow-welcome-back"));
    }
};

// Makes the application and runs the private slots in order; the .moc include supplies the
// Q_OBJECT code of this .cpp file's class.
QTEST_MAIN(TestIntroFlow)
#include "TestIntroFlow.moc"
