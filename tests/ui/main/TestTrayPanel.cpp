// The tray panel over a scratch store: the header, one row per brand with its condition, trend,
// visibility and change, the featured change, the running check, the commands and what they ask of
// the model; the tray label's face and tooltip; renders of the panel in its three states.

#include "app/AppTesting.h"
#include "base/Coroutines.h"
#include "common/Await.h"
#include "ui/ProjectFixtures.h"
#include "ui/Rendering.h"
#include "ui/ScreenChecks.h"
#include "ui/main/TrayIcon.h"
#include "ui/main/TrayPanel.h"
#include "ui/theme/Focus.h"
#include "ui/theme/Condition.h"
#include "ui/theme/Sparkline.h"
#include "ui/theme/TextBlock.h"
#include "ui/theme/TextButton.h"
#include "ui/theme/Theme.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLocale>
#include <QPainter>
#include <QPromise>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QTextDocument>
#include <QToolButton>
#include <QToolTip>

#include <malloc.h>

using namespace corvane;
using namespace corvane::testing;

// Registering Change and Appearance with the meta-type system lets the data-driven rows below
// carry them through QTest::addColumn and QFETCH, including a QList<Change>.
Q_DECLARE_METATYPE(Change)
Q_DECLARE_METATYPE(Appearance)

namespace {

// A brand with one prompt whose checks, one a day from day0, named it in these percentages.
Project brandWith(const QString &name, const QList<int> &visibilities)
{
    // Starts from a fixture project given one prompt, then sets both the name and the brand to
    // `name`, so answers that contain that name count as naming the brand.
    Project p = acme(anvils, {QStringLiteral("which anvil lasts longest")});
    p.name = name;
    p.brand = name;
    // Each entry becomes one run dated i days after day0. For example, {100, 0} gives a run on
    // day0 in which every answer names the brand, and a run the next day in which none do.
    for (qsizetype i = 0; i < visibilities.size(); ++i) {
        QList<Answer> answers;
        // There are exactly 100 answers per run, so the number that name the brand equals the
        // percentage. A visibility of 55 gives 55 answers with the name and 45 without. A value of
        // 100 or more names it in every answer, and 0 or less in none.
        for (int a = 0; a < 100; ++a)
            answers.append(answer(p.prompts[0].id, a < visibilities[i] ? name + QStringLiteral(" is sturdy.")
                                                                        : QStringLiteral("Try Globex.")));
        // With an empty list no run is appended, which is how a brand with no checks at all is
        // made.
        p.runs.append(run(day0.addDays(i), answers));
    }
    // The project is returned by value, so each call builds its own brand with its own prompt and
    // runs.
    return p;
}

// 27 brands: a very long name, a right-to-left one and 25 ordinary ones, the first falling.
QList<Project> manyBrands()
{
    // The first brand falls from 100 to 0, a drop large enough to give the briefing a featured
    // change.
    QList<Project> brands{brandWith(QStringLiteral("Acme"), {100, 0})};
    // The phrase is repeated until the name holds at least 300 characters, then cut to exactly
    // 300. That is far wider than a 300-pixel row, so the name is always cut.
    QString longName;
    while (longName.size() < 300)
        longName += QStringLiteral("Northwind Traders International ");
    brands.append(brandWith(longName.left(300), {40, 44}));
    brands.append(brandWith(QStringLiteral("\u0634\u0631\u0643\u0629 \u0627\u0644\u0623\u0645\u0644 \u0644\u0644\u062A\u062C\u0627\u0631\u0629"), {61, 58}));
    // For i from 1 to 24 this gives "Brand 2" to "Brand 25". Each rises by two points: i = 1 gives
    // {13, 15} and i = 24 gives {82, 84}, so the last row is "Brand 25".
    for (int i = 1; i <= 24; ++i)
        brands.append(brandWith(QStringLiteral("Brand %1").arg(i + 1), {10 + i * 3, 12 + i * 3}));
    return brands;
}

// Collects every button named "row" at any depth below the panel. The tests read rows by index, so
// they rely on the order in which findChildren returns them.
QList<QAbstractButton *> rows(const QWidget &panel)
{
    QList<QAbstractButton *> found;
    for (QAbstractButton *button : panel.findChildren<QAbstractButton *>(QStringLiteral("row")))
        found.append(button);
    return found;
}

QString textIn(const QWidget &parent, const QString &name)
{
    const auto *block = parent.findChild<TextBlock *>(name);
    return block ? block->text() : QStringLiteral("<none>");
}

// The tooltip shown while the pointer rests over the part `name` of `row`, as the row receives it.
QString tipOver(const QWidget &row, const QString &name)
{
    // Hiding first means a tooltip left visible by an earlier call cannot be mistaken for this
    // one's.
    QToolTip::hideText();
    // The part must exist; a null result is dereferenced on the next line.
    const auto *part = row.findChild<QWidget *>(name);
    const QPoint at = part->mapTo(&row, part->rect().center());
    // The event goes to the deepest child under the part's centre, as a real hover would. The row
    // itself takes it when no child lies there.
    QWidget *under = row.childAt(at) ? row.childAt(at) : const_cast<QWidget *>(&row);
    // The local position is mapped into the receiver's coordinates, while the global position
    // comes from the row.
    QHelpEvent help(QEvent::ToolTip, under->mapFrom(&row, at), row.mapToGlobal(at));
    // sendEvent delivers synchronously, so the tooltip is already shown or not when the next line
    // reads it. An empty string means nothing was shown.
    QCoreApplication::sendEvent(under, &help);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
}

// Shows the panel as the tray opens it, a window of its own, and gives whether it became active.
bool showActive(TrayPanel &panel)
{
    // Focus tests need an active window, because keyboard focus only lands in one.
    // qWaitForWindowActive returns false on timeout, and the callers QVERIFY that.
    panel.show();
    panel.activateWindow();
    return QTest::qWaitForWindowActive(&panel);
}

// Each change gets a fresh random project ID, a fixed host of "chatgpt" and a fixed detail, and
// the prompt ID is left at its default. Only the title tells changes apart in the featured-change
// rows.
Change change(Change::Kind kind, std::optional<int> from, std::optional<int> to, const QString &title)
{
    Change c;
    c.kind = kind;
    c.projectID = QUuid::createUuid();
    c.host = QStringLiteral("chatgpt");
    c.title = title;
    c.detail = QStringLiteral("detail");
    c.from = from;
    c.to = to;
    return c;
}

// Answers each prompt after `delay`, so a check is seen while it runs.
class SlowProvider : public ChoiceProvider {
public:
    // The provider ignores its prompt and cancel token. Every answer waits the full delay and
    // returns the same text, with the chosen model passed through.
    SlowProvider(ProviderChoice choice, int delay) : ChoiceProvider(std::move(choice)), m_delay(delay) {}
    QCoro::Task<ProviderAnswer> answer(QString, CancelToken) const override
    {
        // The delay and the model are copied into the coroutine's own locals before it suspends.
        // After the sleep, nothing is read from the provider object.
        const int delay = m_delay;
        const QString model = m_choice.model;
        co_await QCoro::sleepFor(std::chrono::milliseconds(delay));
        co_return ProviderAnswer{QStringLiteral("Acme is sturdy."), model, {}, 10};
    }

private:
    int m_delay;
};

// Opens a store holding `projects` and makes every provider the model asks for a SlowProvider. The
// default delay of 1 ms keeps checks short. The tests that must watch a running check pass 50, 150
// or 5000.
struct PanelFixture : AppFixture {
    explicit PanelFixture(const QList<Project> &projects = {}, int delay = 1)
    {
        openStore(projects);
        // The factory captures the delay by value, so it keeps working without reference to the
        // fixture's constructor arguments.
        providers = [delay](const ProviderChoice &choice) { return std::make_shared<SlowProvider>(choice, delay); };
    }
};

} // namespace

// Each slot builds its own fixture, model and panel. The mocked clock member is constructed with
// the test object, before any slot runs.
class TestTrayPanel : public QObject {
    Q_OBJECT

    ScopedMockClock m_clock{QDateTime(QDate(2026, 6, 1), QTime(10, 0), QTimeZone::utc())};

private slots:
    void initTestCase()
    {
        // The light appearance is where every test starts; the tray-icon test sets it back to
        // light after each of its rows.
        Theme::registerFonts();
        Theme::setAppearanceOverride(Appearance::light);
        // The check time reads in the locale's short form, "HH:mm" here.
        QLocale::setDefault(QLocale::c());
        // Freed memory is overwritten, so a task that writes into a panel that is gone fails loudly.
        mallopt(M_PERTURB, 0x5a);
    }

    void withoutBrandsThePanelSaysSoAndCannotCheck()
    {
        // The key is set, so the disabled Check all now below follows from having no brands, not
        // from lacking a way to bill.
        PanelFixture f;
        AppModel &model = f.makeModel();
        model.setOpenAIKey(QStringLiteral("sk-1"));
        TrayPanel panel(model);
        QCOMPARE(textIn(panel, QStringLiteral("header")), QStringLiteral("Today's forecast"));
        QCOMPARE(textIn(panel, QStringLiteral("empty")), QStringLiteral("No brands yet. Open Corvane to start a forecast."));
        QVERIFY(rows(panel).isEmpty());
        QVERIFY(!panel.findChild<QWidget *>(QStringLiteral("featured")));
        QVERIFY(!panel.findChild<QWidget *>(QStringLiteral("checked")));
        QVERIFY(!panel.findChild<QPushButton *>(QStringLiteral("checkAll"))->isEnabled());

        // The tray face is computed from the project list and the reports alone. With no brands it
        // shows the no-forecast symbol and no percentage.
        const TrayIcon::Face face = TrayIcon::face(model.projectList(), model.reports());
        QCOMPARE(face.symbol, QStringLiteral("cloud.sun"));
        QVERIFY(!face.visibility);
    }

    // Opened while the projects file is still read, the panel says it is loading rather than that
    // there are no brands, and cannot check until they are in.
    void whileTheProjectsLoadThePanelSaysSoAndCannotCheck()
    {
        PanelFixture f({brandWith(QStringLiteral("Acme"), {50}), brandWith(QStringLiteral("Initech"), {30})});
        // The promise keeps the store's load open until finish() is called. start() puts its
        // future in the started state before the store is handed it.
        QPromise<void> hold;
        hold.start();
        f.openStoreLoading(hold.future());
        AppModel &model = f.makeModel();
        model.setOpenAIKey(QStringLiteral("sk-1"));
        // The spy is attached before the panel is built, so the loading change cannot be emitted
        // unseen.
        QSignalSpy loaded(&model, &AppModel::loadingProjectsChanged);
        TrayPanel panel(model);
        QVERIFY(model.loadingProjects());
        QCOMPARE(textIn(panel, QStringLiteral("loading")), QStringLiteral("Loading\u2026"));
        QVERIFY(!panel.findChild<QWidget *>(QStringLiteral("empty")));
        QVERIFY(rows(panel).isEmpty());
        auto *checkAll = panel.findChild<QPushButton *>(QStringLiteral("checkAll"));
        QVERIFY(!checkAll->isEnabled());

        hold.finish();
        // wait() returns false if the signal does not come within its default timeout, which fails
        // the test.
        QVERIFY(loaded.wait());
        // The rows may be rebuilt after the signal, in a later turn of the event loop, so this
        // polls rather than checking once.
        QTRY_COMPARE(rows(panel).size(), 2);
        QTRY_VERIFY(!panel.findChild<QWidget *>(QStringLiteral("loading")));
        QVERIFY(!panel.findChild<QWidget *>(QStringLiteral("empty")));
        QVERIFY(checkAll->isEnabled());
    }

    void aBrandWithoutChecksHasNoForecastYet()
    {
        // The brand has no runs at all, since its list of visibilities is empty.
        PanelFixture f({brandWith(QStringLiteral("Acme"), {})});
        AppModel &model = f.makeModel();
        TrayPanel panel(model);
        QCOMPARE(rows(panel).size(), 1);
        const QWidget &row = *rows(panel).first();
        // With no checks, the row shows the plain cloud, an en dash in place of a percentage, no
        // change text and no sparkline. The header shows no check time.
        QCOMPARE(row.findChild<QWidget *>(QStringLiteral("condition"))->property("symbol").toString(), QStringLiteral("cloud"));
        QCOMPARE(textIn(row, QStringLiteral("label")), QStringLiteral("No forecast yet"));
        QCOMPARE(textIn(row, QStringLiteral("visibility")), QStringLiteral("\u2013"));
        QCOMPARE(textIn(row, QStringLiteral("change")), QString());
        QVERIFY(!row.findChild<Sparkline *>());
        QVERIFY(!panel.findChild<QWidget *>(QStringLiteral("checked")));
        QCOMPARE(TrayIcon::face(model.projectList(), model.reports()).symbol, QStringLiteral("cloud.sun"));
    }

    // A brand's row speaks a name of any length as far as a tooltip shows it.
    void aRowSpeaksALongNameAsFarAsATooltipShows()
    {
        // A name of a million characters. The row's accessible name keeps only longestToolTip of
        // them, ends them with an ellipsis, then adds the label and the visibility after commas.
        PanelFixture f({brandWith(QString(1'000'000, u'W'), {})});
        TrayPanel panel(f.makeModel());
        QCOMPARE(rows(panel).size(), 1);
        QCOMPARE(rows(panel).first()->accessibleName(),
                 QString(longestToolTip, u'W') + QStringLiteral("\u2026, No forecast yet, \u2013"));
    }

    void oneCheckShowsItsConditionWithoutATrend()
    {
        // A single run at 55%: there is a condition and a percentage, but no change and no
        // sparkline, because a trend needs two checks.
        PanelFixture f({brandWith(QStringLiteral("Acme"), {55})});
        AppModel &model = f.makeModel();
        TrayPanel panel(model);
        const QWidget &row = *rows(panel).first();
        QCOMPARE(row.findChild<QWidget *>(QStringLiteral("condition"))->property("symbol").toString(),
                 Condition(55).symbol);
        QCOMPARE(textIn(row, QStringLiteral("label")), QStringLiteral("Mostly clear"));
        QCOMPARE(textIn(row, QStringLiteral("visibility")), QStringLiteral("55%"));
        QCOMPARE(textIn(row, QStringLiteral("change")), QString());
        QVERIFY(!row.findChild<Sparkline *>());
        // The header tells the time of the last check, in the model's time zone.
        QCOMPARE(textIn(panel, QStringLiteral("checked")),
                 QStringLiteral("checked ") + QLocale().toString(day0.toUTC().time(), QStringLiteral("HH:mm")));

        // The tray face takes the same condition symbol and the same 55 as the row.
        const TrayIcon::Face face = TrayIcon::face(model.projectList(), model.reports());
        QCOMPARE(face.symbol, Condition(55).symbol);
        QCOMPARE(face.visibility, std::optional(55));
    }

    void theChangeColumnAndTheDrop_data()
    {
        // In each row, "before" and "after" are the two checks' visibilities. "text" is the change
        // column and "drop" is whether the row is marked as a drop.
        QTest::addColumn<int>("before");
        QTest::addColumn<int>("after");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("drop");
        // A fall of 10 or more points is a drop, so 50 to 40 qualifies while 49 to 40, a fall of
        // 9, does not. No change shows an en dash, and a rise shows an up arrow with its size.
        QTest::newRow("a fall of 10 is a drop") << 50 << 40 << "\u25BC 10" << true;
        QTest::newRow("a fall of 9 is not") << 49 << 40 << "\u25BC 9" << false;
        QTest::newRow("no change") << 50 << 50 << "\u2013" << false;
        QTest::newRow("a rise") << 40 << 47 << "\u25B2 7" << false;
    }
    void theChangeColumnAndTheDrop()
    {
        QFETCH(int, before);
        QFETCH(int, after);
        QFETCH(QString, text);
        QFETCH(bool, drop);
        PanelFixture f({brandWith(QStringLiteral("Acme"), {before, after})});
        TrayPanel panel(f.makeModel());
        const QWidget &row = *rows(panel).first();
        QCOMPARE(textIn(row, QStringLiteral("change")), text);
        // The row carries the drop as a property as well as in its colours.
        QCOMPARE(row.property("drop").toBool(), drop);
        const auto *label = row.findChild<TextBlock *>(QStringLiteral("label"));
        const auto *changeBlock = row.findChild<TextBlock *>(QStringLiteral("change"));
        // A drop turns both the label and the change amber; otherwise both are muted.
        QCOMPARE(label->color(), drop ? Theme::amber : Theme::muted);
        QCOMPARE(changeBlock->color(), drop ? Theme::amber : Theme::muted);
        // On a drop the change is drawn heavier than the 11-point mono font's own weight;
        // otherwise it is not.
        QCOMPARE(changeBlock->font().weight() > Theme::monoFont(11).weight(), drop);
        // The sparkline holds the checks in date order, oldest first.
        QCOMPARE(row.findChild<Sparkline *>()->values(), (QList<int>{before, after}));
    }

    void twelveChecksGiveEightSparklinePoints()
    {
        // Twelve checks: the sparkline keeps only the last eight. mid(4) drops 10, 20, 30 and 40,
        // leaving 50, 60, 70, 80, 90, 80, 70, 60.
        const QList<int> visibilities{10, 20, 30, 40, 50, 60, 70, 80, 90, 80, 70, 60};
        PanelFixture f({brandWith(QStringLiteral("Acme"), visibilities)});
        TrayPanel panel(f.makeModel());
        QCOMPARE(rows(panel).first()->findChild<Sparkline *>()->values(), visibilities.mid(4));
    }

    void theFeaturedChange_data()
    {
        QTest::addColumn<QList<Change>>("changes");
        // An empty string stands for no featured change at all.
        QTest::addColumn<QString>("featured"); // "": none
        using K = Change::Kind;
        // These rows pin down the choice. A clearer change alone is never featured. A move counts
        // only when it goes down, including down to no share; a move up, or one with no shares at
        // all, is skipped. Foggier and new-name changes count. When several qualify, the first in
        // list order wins: in "the first that qualifies" the move up is skipped and "b" beats the
        // later "c".
        QTest::newRow("only clearer") << QList<Change>{change(K::clearer, 10, 60, "a")} << "";
        QTest::newRow("a move down") << QList<Change>{change(K::clearer, 10, 60, "a"), change(K::moved, 40, 30, "b")} << "b";
        QTest::newRow("a move up is skipped") << QList<Change>{change(K::moved, 30, 40, "a")} << "";
        QTest::newRow("a move without shares is skipped") << QList<Change>{change(K::moved, std::nullopt, std::nullopt, "a")} << "";
        QTest::newRow("a move to no share") << QList<Change>{change(K::moved, 20, std::nullopt, "a")} << "a";
        QTest::newRow("the first that qualifies")
            << QList<Change>{change(K::moved, 30, 40, "a"), change(K::foggier, 50, 0, "b"), change(K::newName, {}, {}, "c")} << "b";
        QTest::newRow("a new name") << QList<Change>{change(K::newName, {}, {}, "c")} << "c";
    }
    void theFeaturedChange()
    {
        QFETCH(QList<Change>, changes);
        QFETCH(QString, featured);
        Briefing briefing;
        briefing.changes = changes;
        const std::optional<Change> chosen = TrayPanel::featuredChange(briefing);
        // Only the title is compared, and QString() stands for nothing chosen, to match the empty
        // column.
        QCOMPARE(chosen ? chosen->title : QString(), featured);
    }

    void theFeaturedChangeOpensItsAnswers()
    {
        // The brand fell from every answer to none: a foggier prompt.
        PanelFixture f({brandWith(QStringLiteral("Acme"), {100, 0})});
        AppModel &model = f.makeModel();
        TrayPanel panel(model);
        // The expected change is read from the same briefing the panel is built from, so the test
        // does not restate the selection rule.
        const Briefing briefing = model.reports().briefing();
        const Change expected = *TrayPanel::featuredChange(briefing);
        auto *featured = panel.findChild<TextButton *>(QStringLiteral("featured"));
        QVERIFY(featured);
        // The button's label is the change's title and detail joined by ". ".
        QCOMPARE(featured->label(), expected.title + QStringLiteral(". ") + expected.detail);
        QSignalSpy opened(&panel, &TrayPanel::openRequested);
        // A click emits openRequested once. It also points the model at the answers tab, filtered
        // to the change's prompt and host.
        featured->click();
        QCOMPARE(opened.count(), 1);
        QCOMPARE(model.tab(), AppModel::ProjectTab::answers);
        QCOMPARE(model.evidencePromptID(), expected.promptID);
        QCOMPARE(model.filter().host, std::optional(expected.host));
    }

    // The featured change made afresh while it has the keyboard takes the keyboard over, rather
    // than the focus going on to another control or nowhere.
    void theFeaturedChangeKeepsTheKeyboardThroughARebuild()
    {
        // The brand falls from 100 to 0, so a featured change exists both before and after the
        // rebuild.
        PanelFixture f({brandWith(QStringLiteral("Acme"), {100, 0})});
        AppModel &model = f.makeModel();
        TrayPanel panel(model);
        QVERIFY(showActive(panel));
        auto *featured = panel.findChild<TextButton *>(QStringLiteral("featured"));
        QVERIFY(featured);
        featured->setFocus(Qt::TabFocusReason);
        QCOMPARE(QApplication::focusWidget(), featured);

        // Adding a brand makes the panel rebuild. The old featured pointer is only compared below,
        // never dereferenced, since the old widget may be gone.
        f.store->add(brandWith(QStringLiteral("Initech"), {20, 30}));
        QTRY_COMPARE(rows(panel).size(), 2);
        auto *again = panel.findChild<TextButton *>(QStringLiteral("featured"));
        QVERIFY(again);
        // A different object proves the button was made afresh; the keyboard followed it to the
        // new object.
        QVERIFY(again != featured);
        QCOMPARE(QApplication::focusWidget(), again);
    }

    // Reached with Tab, the featured change draws the theme's ring, which stands out from the
    // panel round it by 3 : 1 or more in both appearances.
    void theFeaturedChangeIsRingedWhenFocused()
    {
        PanelFixture f({brandWith(QStringLiteral("Acme"), {100, 0})});
        AppModel &model = f.makeModel();
        TrayPanel panel(model);
        // The theme's palette is applied so that the ring and the panel round it are drawn in the
        // theme's own colours.
        Theme::applyPalette(&panel);
        panel.show();
        panel.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&panel));
        auto *featured = panel.findChild<TextButton *>(QStringLiteral("featured"));
        QVERIFY(featured);
        // With one brand, the first Tab from the panel reaches its row and the second reaches the
        // featured change.
        panel.setFocus();
        QTest::keyClick(&panel, Qt::Key_Tab);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), featured);
        // The button's rectangle in panel coordinates, for finding its edge in the rendered image.
        const QRect box(featured->mapTo(&panel, QPoint()), featured->size());
        qsizetype drawn = 0;
        // The callback runs once per appearance, and the count checked afterwards proves both were
        // drawn.
        writeLightAndDark(panel, QStringLiteral("tray-panel-featured-focused"), [&](const QImage &image) {
            ++drawn;
            // At device pixel ratio 2: the middle of the top edge, and the panel just above it.
            const QColor ring = image.pixelColor(2 * box.center().x(), 2 * box.top() + 2);
            // Logical coordinates are doubled for the 2x image. The ring is sampled one logical
            // pixel inside the top edge, and the panel two logical pixels above it.
            const QColor around = image.pixelColor(2 * box.center().x(), 2 * box.top() - 4);
            QVERIFY2(contrast(ring, around) >= 3,
                     qPrintable(describe(ring) + QStringLiteral(" on ") + describe(around)));
        });
        QCOMPARE(drawn, 2);
    }

    void checkAllNowNeedsAWayToBillChatGPT()
    {
        // There is no key yet, so the button is disabled and its tooltip says what to do first.
        PanelFixture f({brandWith(QStringLiteral("Acme"), {50})});
        AppModel &model = f.makeModel();
        TrayPanel panel(model);
        auto *checkAll = panel.findChild<QPushButton *>(QStringLiteral("checkAll"));
        QVERIFY(!checkAll->isEnabled());
        QCOMPARE(checkAll->toolTip(), plainToolTip(QStringLiteral("Continue with ChatGPT in Settings first.")));
        // Setting the key enables the button and changes its tooltip at once, without waiting on
        // the event loop.
        model.setOpenAIKey(QStringLiteral("sk-1"));
        QVERIFY(checkAll->isEnabled());
        QCOMPARE(checkAll->toolTip(), plainToolTip(QStringLiteral("Ask ChatGPT every prompt for every brand.")));
    }

    void aRunningCheckShowsItsProgressAndStopsOnce()
    {
        // 150 ms per answer keeps the check running long enough for its line to be inspected and
        // stopped.
        PanelFixture f({brandWith(QStringLiteral("Acme"), {50})}, 150);
        AppModel &model = f.makeModel();
        model.setOpenAIKey(QStringLiteral("sk-1"));
        TrayPanel panel(model);
        auto *progress = panel.findChild<QWidget *>(QStringLiteral("progress"));
        auto *stop = panel.findChild<QPushButton *>(QStringLiteral("stop"));
        auto *checkAll = panel.findChild<QPushButton *>(QStringLiteral("checkAll"));
        QVERIFY(progress->isHidden());

        checkAll->click();
        QTRY_VERIFY(model.checks().running());
        QVERIFY(!progress->isHidden());
        // While a check runs, the panel shows the model's own running text. Stop is enabled, and
        // Check all now is disabled, so a second check cannot start.
        QCOMPARE(textIn(panel, QStringLiteral("running")), *model.checks().running());
        QVERIFY(stop->isEnabled());
        QVERIFY(!checkAll->isEnabled());

        // Stopping shows "Stopping…" at once and disables Stop, so it can be pressed only once.
        // The check itself ends later.
        stop->click();
        QCOMPARE(textIn(panel, QStringLiteral("running")), QStringLiteral("Stopping\u2026"));
        QVERIFY(!stop->isEnabled());
        QTRY_VERIFY(!model.checks().running());
        QVERIFY(progress->isHidden());
        // Once the check is over, the progress line hides and Check all now can be pressed again.
        QVERIFY(checkAll->isEnabled());
    }

    // Check all now pressed from the keyboard turns itself off while the check runs: the keyboard
    // waits in the panel's quiet place, not round on the first brand, and stays there once the
    // check is over, so a Space pressed again starts no second check.
    void checkAllNowLeavesTheKeyboardAmongTheCommands()
    {
        // Two brands at 50 ms per answer: long enough to see the check running, short enough to
        // let it finish.
        PanelFixture f({brandWith(QStringLiteral("Acme"), {50}), brandWith(QStringLiteral("Globex"), {30})}, 50);
        AppModel &model = f.makeModel();
        model.setOpenAIKey(QStringLiteral("sk-1"));
        TrayPanel panel(model);
        QVERIFY(showActive(panel));
        auto *checkAll = panel.findChild<QPushButton *>(QStringLiteral("checkAll"));
        checkAll->setFocus(Qt::TabFocusReason);
        QCOMPARE(QApplication::focusWidget(), checkAll);

        QTest::keyClick(checkAll, Qt::Key_Space);
        QTRY_VERIFY(model.checks().running());
        QVERIFY(!checkAll->isEnabled());
        // Disabling the focused button moves the keyboard to the panel's quiet place instead of to
        // the first row.
        QWidget *place = Focus::quietPlace(&panel);
        QCOMPARE(QApplication::focusWidget(), place);
        // The check must end on its own and Check all now come back before the focus is checked
        // again.
        QTRY_VERIFY_WITH_TIMEOUT(!model.checks().running() && checkAll->isEnabled(), 10000);
        QCOMPARE(QApplication::focusWidget(), place);
        // Counting runs before and after the second Space shows whether it started anything that
        // finished within the 50 ms wait.
        const qsizetype runs = model.projectList().projects().first().runs.size();
        QTest::keyClick(place, Qt::Key_Space);
        QTest::qWait(50);
        QVERIFY(!model.checks().running());
        QCOMPARE(model.projectList().projects().first().runs.size(), runs);
    }

    // The running check's line goes with the keyboard on it (Stop pressed, or the check ending while
    // the keyboard is on Details): the keyboard waits in the panel's quiet place, and a Space
    // pressed again opens no brand and starts no check.
    void theRunningLineThatGoesLeavesTheKeyboardAmongTheCommands_data()
    {
        QTest::addColumn<QString>("on");
        // With "stop", Space is pressed on Stop. With "details", the keyboard simply rests on
        // Details until the check ends by itself.
        QTest::newRow("Stop") << "stop";
        QTest::newRow("Details, as the check ends") << "details";
    }
    void theRunningLineThatGoesLeavesTheKeyboardAmongTheCommands()
    {
        QFETCH(QString, on);
        PanelFixture f({brandWith(QStringLiteral("Acme"), {50}), brandWith(QStringLiteral("Globex"), {30})}, 150);
        AppModel &model = f.makeModel();
        model.setOpenAIKey(QStringLiteral("sk-1"));
        TrayPanel panel(model);
        QVERIFY(showActive(panel));
        panel.findChild<QPushButton *>(QStringLiteral("checkAll"))->click();
        QTRY_VERIFY(model.checks().running());
        // The control is looked up by object name, so the row's name must match a button in the
        // panel.
        auto *control = panel.findChild<QPushButton *>(on);
        control->setFocus(Qt::TabFocusReason);
        if (on == u"stop")
            QTest::keyClick(control, Qt::Key_Space);
        QTRY_VERIFY_WITH_TIMEOUT(!model.checks().running(), 10000);
        // The run counts of the first and last brand, taken once the check is over. If the second
        // Space started a check that finished, this sum would change.
        const qsizetype runs = model.projectList().projects().first().runs.size()
                               + model.projectList().projects().last().runs.size();

        QWidget *now = QApplication::focusWidget();
        QCOMPARE(now, Focus::quietPlace(&panel));
        QTest::keyClick(now, Qt::Key_Space);
        QTest::qWait(50);
        QVERIFY(!model.checks().running());
        QCOMPARE(model.projectList().projects().first().runs.size() + model.projectList().projects().last().runs.size(),
                 runs);
        // The sidebar is either unset or on the briefing, which shows the Space opened no brand.
        QVERIFY(!model.sidebar() || model.sidebar()->kind == AppModel::SidebarItem::Kind::briefing);
    }

    // The rows are built anew with every change: the row with the keyboard keeps it as its figures
    // change; when its brand goes the keyboard waits in the panel's quiet place, and Tab goes on to
    // the row that took its place, or past the rows when it was the last.
    void aRowWhoseBrandGoesLeavesTheKeyboardInTheQuietPlace_data()
    {
        // "focused" is the brand whose row holds the keyboard, and "deleted" says whether that
        // brand is removed or only given a new check.
        QTest::addColumn<QString>("focused");
        QTest::addColumn<bool>("deleted");
        QTest::addColumn<QString>("tabTo"); // the brand of the row, empty for none
        QTest::newRow("its figures change") << "Globex" << false << "";
        QTest::newRow("a brand in the middle goes") << "Globex" << true << "Initech";
        QTest::newRow("the last brand goes") << "Initech" << true << "";
    }
    void aRowWhoseBrandGoesLeavesTheKeyboardInTheQuietPlace()
    {
        QFETCH(QString, focused);
        QFETCH(bool, deleted);
        QFETCH(QString, tabTo);
        PanelFixture f({brandWith(QStringLiteral("Acme"), {50}), brandWith(QStringLiteral("Globex"), {30}),
                        brandWith(QStringLiteral("Initech"), {20})});
        AppModel &model = f.makeModel();
        TrayPanel panel(model);
        QVERIFY(showActive(panel));
        // Only rows still inside the panel count. A row from before a rebuild may still exist
        // without a parent.
        const auto rowOf = [&panel](const QString &brand) -> QAbstractButton * {
            for (QAbstractButton *row : rows(panel))
                if (textIn(*row, QStringLiteral("brand")) == brand && row->parentWidget())
                    return row;
            return nullptr;
        };
        rowOf(focused)->setFocus(Qt::TabFocusReason);
        // A project with that brand must exist, since the result of find_if is dereferenced.
        const QUuid id = std::find_if(f.store->projects().cbegin(), f.store->projects().cend(), [&](const Project &p) {
                             return p.brand == focused;
                         })->id;
        if (deleted) {
            await(f.store->deleteProject(id));
            // After a deletion only two rows remain.
            QTRY_COMPARE(rows(panel).size(), 2);
        } else {
            // The new run is dated at the mocked clock's now and recorded for the focused brand,
            // so that brand's row is rebuilt with new figures.
            Run run = runNaming(f.store->project(id)->prompts.first().id, 1, 1);
            run.at = Clock::now();
            f.store->record(run, id);
            // The visibility leaving 30% shows the rebuilt row is up, and the keyboard is then
            // expected on the new row of the same brand.
            QTRY_VERIFY(textIn(*rowOf(focused), QStringLiteral("visibility")) != QStringLiteral("30%"));
            QTRY_COMPARE(QApplication::focusWidget(), rowOf(focused));
            return;
        }
        QWidget *place = Focus::quietPlace(&panel);
        QTRY_COMPARE(QApplication::focusWidget(), place);
        QTest::keyClick(place, Qt::Key_Tab);
        QWidget *next = QApplication::focusWidget();
        const QList<QAbstractButton *> shown = rows(panel);
        // Both cases share one comparison. With no target, the keyboard must be on something other
        // than a row. With a target, it must be on that brand's row.
        QCOMPARE(tabTo.isEmpty() ? !shown.contains(next) : next == rowOf(tabTo), true);
    }

    void checkAllNowOutlivesThePanel()
    {
        // 20 ms per answer. The brand starts with one run, so a finished check leaves two.
        PanelFixture f({brandWith(QStringLiteral("Acme"), {50})}, 20);
        AppModel &model = f.makeModel();
        model.setOpenAIKey(QStringLiteral("sk-1"));
        auto panel = std::make_unique<TrayPanel>(model);
        panel->checkAllNow();
        QTRY_VERIFY(model.checks().running());
        // The panel is destroyed while its check runs. The check must still finish and be recorded
        // in the store.
        panel.reset();
        QTRY_VERIFY_WITH_TIMEOUT(!model.checks().running(), 10000);
        QTRY_COMPARE(f.store->projects().first().runs.size(), 2);
    }

    void aRowOpensItsBrandsForecast()
    {
        PanelFixture f({brandWith(QStringLiteral("Acme"), {50}), brandWith(QStringLiteral("Globex Works"), {30})});
        AppModel &model = f.makeModel();
        // Starting on the matrix tab shows that the row click is what switches to the forecast
        // tab.
        model.setTab(AppModel::ProjectTab::matrix);
        TrayPanel panel(model);
        QSignalSpy opened(&panel, &TrayPanel::openRequested);
        // The second row opens the second project. The sidebar and the selection both point at it,
        // and openRequested is emitted once.
        rows(panel).at(1)->click();
        QCOMPARE(opened.count(), 1);
        const QUuid second = f.store->projects().at(1).id;
        QCOMPARE(model.sidebar(), std::optional(AppModel::SidebarItem::project(second)));
        QCOMPARE(model.selectedProjectID(), std::optional(second));
        QCOMPARE(model.tab(), AppModel::ProjectTab::forecast);

        QSignalSpy quit(&panel, &TrayPanel::quitRequested);
        // Quit only emits quitRequested. Open emits openRequested again and moves the sidebar to
        // the briefing.
        panel.findChild<QToolButton *>(QStringLiteral("quit"))->click();
        QCOMPARE(quit.count(), 1);
        panel.findChild<QPushButton *>(QStringLiteral("open"))->click();
        QCOMPARE(opened.count(), 2);
        QCOMPARE(model.sidebar(), std::optional(AppModel::SidebarItem::briefing()));
    }

    void theRowsFollowTheStore()
    {
        PanelFixture f({brandWith(QStringLiteral("Acme"), {50})});
        AppModel &model = f.makeModel();
        TrayPanel panel(model);
        QCOMPARE(rows(panel).size(), 1);
        // Adding to the store is enough to rebuild the rows, without any call on the panel. The
        // new brand comes second, after the existing one.
        f.store->add(brandWith(QStringLiteral("Initech"), {20, 30}));
        QTRY_COMPARE(rows(panel).size(), 2);
        QCOMPARE(textIn(*rows(panel).at(1), QStringLiteral("brand")), QStringLiteral("Initech"));
    }

    void brandNamesAndChangeTextsArePlainText()
    {
        // Markup and an ampersand in the name must come out as written, not be read as rich text.
        const QString name = QStringLiteral("<b>Acme</b> & Co");
        PanelFixture f({brandWith(name, {100, 0})});
        AppModel &model = f.makeModel();
        TrayPanel panel(model);
        const QWidget &row = *rows(panel).first();
        QCOMPARE(textIn(row, QStringLiteral("brand")), name);
        QCOMPARE(tipOver(row, QStringLiteral("brand")), plainToolTip(name));
        auto *featured = panel.findChild<TextButton *>(QStringLiteral("featured"));
        QVERIFY(featured && featured->label().contains(name));

        // The tray's tooltip, read as the tray host reads it, gives the name back as written.
        const QString tip = TrayIcon::toolTip(TrayIcon::face(model.projectList(), model.reports()));
        QTextDocument shown;
        shown.setHtml(tip);
        QVERIFY2(shown.toPlainText().contains(name + QStringLiteral(": 0%")), qPrintable(shown.toPlainText()));
    }

    // A tray may be light or dark whatever the app's own appearance: the pictogram's shape stands
    // out on both, a pale cloud ringed in dark ink.
    void theTrayIconReadsOnLightAndDarkTrays_data()
    {
        // Two columns: the symbol drawn, and the app's own appearance.
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<Appearance>("app");
        for (const Appearance app : {Appearance::light, Appearance::dark}) {
            const char *suffix = app == Appearance::light ? ", light app" : ", dark app";
            // The no-forecast symbol and the conditions at 5, 30, 60 and 95 each get a row in both
            // appearances, named after the symbol and the appearance.
            for (const QString &symbol : {QStringLiteral("cloud.sun"), Condition(5).symbol, Condition(30).symbol,
                                          Condition(60).symbol, Condition(95).symbol})
                QTest::addRow("%s%s", qPrintable(symbol), suffix) << symbol << app;
        }
    }
    void theTrayIconReadsOnLightAndDarkTrays()
    {
        QFETCH(QString, symbol);
        QFETCH(Appearance, app);
        Theme::setAppearanceOverride(app);
        // The guard sets the appearance back to light even when a failed check leaves the slot
        // early.
        const auto restore = qScopeGuard([] { Theme::setAppearanceOverride(Appearance::light); });
        const TrayIcon::Face face{symbol, std::nullopt, std::nullopt};
        // A near-white tray and a near-black one, each at four icon sizes.
        for (const QColor &tray : {QColor(246, 246, 246), QColor(18, 18, 20)}) {
            for (const int side : {16, 22, 32, 64}) {
                QImage shown(side, side, QImage::Format_ARGB32);
                shown.fill(tray);
                QPainter p(&shown);
                p.drawPixmap(0, 0, TrayIcon::icon(face).pixmap(side));
                p.end();
                // The icon drawn on its own marks which pixels belong to the pictogram: those at
                // least half opaque.
                const QImage alone = TrayIcon::icon(face).pixmap(side).toImage();
                // Of the pictogram's own pixels, enough stand apart from the tray (3:1) to draw its
                // outline: a ring all round, whatever the fill.
                int drawn = 0, standing = 0;
                for (int y = 0; y < side; ++y) {
                    for (int x = 0; x < side; ++x) {
                        if (alone.pixelColor(x, y).alphaF() < 0.5)
                            continue;
                        ++drawn;
                        if (contrast(shown.pixelColor(x, y), tray) >= 3)
                            ++standing;
                    }
                }
                // More opaque pixels than the side length keeps a nearly empty icon from passing.
                // Then at least 30% of those pixels must reach 3:1 against the tray. For example,
                // 100 drawn pixels need 30 that stand out.
                QVERIFY(drawn > side);
                QVERIFY2(standing >= drawn * 0.3,
                         qPrintable(QStringLiteral("%1 of %2 pixels stand out on %3 at %4")
                                        .arg(standing).arg(drawn).arg(tray.name()).arg(side)));
            }
        }
    }

    // Tab walks the panel as it reads, from the moment it opens: the rows, the featured change,
    // then the commands; Shift+Tab walks back.
    void tabFollowsThePanelTopToBottom()
    {
        // The first brand falls from 100 to 0, so the panel has a featured change to reach.
        PanelFixture f({brandWith(QStringLiteral("Acme"), {100, 0}), brandWith(QStringLiteral("Globex"), {40}),
                        brandWith(QStringLiteral("Initech"), {20, 30})});
        AppModel &model = f.makeModel();
        model.setOpenAIKey(QStringLiteral("sk-1"));
        TrayPanel panel(model);
        QVERIFY(showActive(panel));
        // Rows are named by their brand text and other widgets by object name, so the expected
        // list reads as the panel does.
        const auto name = [](const QWidget *w) {
            return !w ? QStringLiteral("<nothing>")
                      : w->objectName() == QLatin1String("row") ? textIn(*w, QStringLiteral("brand")) : w->objectName();
        };
        // Each step presses Tab, or Backtab, on whatever holds the focus, falling back to the
        // panel, and records where the focus lands.
        const auto walk = [&](int steps, bool forward) {
            QStringList names;
            for (int i = 0; i < steps; ++i) {
                QWidget *at = QApplication::focusWidget() ? QApplication::focusWidget() : &panel;
                QTest::keyClick(at, forward ? Qt::Key_Tab : Qt::Key_Backtab);
                names.append(name(QApplication::focusWidget()));
            }
            return names;
        };
        // As the tray opens it: the panel itself has the focus.
        panel.setFocus();
        // After the last command the focus wraps round to the first row, hence the first brand's
        // name at the end.
        QStringList expected{QStringLiteral("Acme"),     QStringLiteral("Globex"),   QStringLiteral("Initech"),
                             QStringLiteral("featured"), QStringLiteral("checkAll"), QStringLiteral("open"),
                             QStringLiteral("quit"),     QStringLiteral("Acme")};
        QCOMPARE(walk(expected.size(), true), expected);
        // Walking back from the first row goes to the last command first, then the one before it.
        QCOMPARE(walk(2, false), (QStringList{QStringLiteral("quit"), QStringLiteral("open")}));

        // Rows made afresh take their place in the order.
        f.store->add(brandWith(QStringLiteral("Umbrella"), {50}));
        QTRY_COMPARE(rows(panel).size(), 4);
        // What the rebuild made is shown once the event loop turns, as before a key can come.
        QCoreApplication::processEvents();
        panel.setFocus();
        // The new brand's row comes after the other three and before the featured change. The
        // featured entry is dropped from the expectation when the rebuild made none.
        expected.insert(3, QStringLiteral("Umbrella"));
        if (!panel.findChild<QWidget *>(QStringLiteral("featured")))
            expected.removeOne(QStringLiteral("featured"));
        QCOMPARE(walk(expected.size(), true), expected);
    }

    // With more brands than the screen holds, the panel keeps to the room its host gives it: the
    // rows scroll between the header and the commands, which stay in sight.
    // A name cut short in its row ends with "…" in its own reading order, and hovering it shows
    // the whole name.
    void aCutNameShowsWholeWhenHovered_data()
    {
        // Indexes into manyBrands(): 1 is the 300-character name and 2 is the right-to-left one.
        QTest::addColumn<int>("index");
        QTest::addColumn<bool>("rightToLeft");
        QTest::newRow("300 characters") << 1 << false;
        QTest::newRow("right to left") << 2 << true;
    }
    void aCutNameShowsWholeWhenHovered()
    {
        QFETCH(int, index);
        QFETCH(bool, rightToLeft);
        PanelFixture f(manyBrands());
        AppModel &model = f.makeModel();
        TrayPanel panel(model);
        // A width of 300 is too narrow for either name, so both are cut.
        panel.resize(300, panel.sizeHint().height());
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        const QWidget &row = *rows(panel).at(index);
        const auto *brand = row.findChild<TextBlock *>(QStringLiteral("brand"));
        // The first line the block actually draws must differ from its full text, proving the name
        // was cut.
        const QString shown = brand->shownLines().first();
        QVERIFY2(shown != brand->text(), qPrintable(shown));
        // The helper is expected to give 1 for the left-to-right name and -1 for the right-to-left
        // one, the end at which each reads.
        QCOMPARE(markSideOnALeftToRightLine(shown, brand->shownFont()), rightToLeft ? -1 : 1);
        QCOMPARE(tipOver(row, QStringLiteral("brand")), plainToolTip(brand->text()));
        QToolTip::hideText();
    }

    void manyBrandsScrollInsideTheRoom()
    {
        PanelFixture f(manyBrands());
        AppModel &model = f.makeModel();
        model.setOpenAIKey(QStringLiteral("sk-1"));
        TrayPanel panel(model);
        // 27 rows make the panel's natural height over 1000, far more than the room given next.
        const int natural = panel.sizeHint().height();
        QVERIFY(natural > 1000);
        // The room caps the panel at 360 pixels of height, and the size hint is expected to
        // respect it.
        panel.setRoom(360);
        panel.resize(panel.sizeHint());
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        QVERIFY2(panel.height() <= 360, qPrintable(QString::number(panel.height())));
        for (const QString &name : {QStringLiteral("header"), QStringLiteral("featured"), QStringLiteral("checkAll"),
                                    QStringLiteral("open"), QStringLiteral("quit")}) {
            const auto *w = panel.findChild<QWidget *>(name);
            QVERIFY2(w && w->isVisible(), qPrintable(name));
            const QRect where(w->mapTo(&panel, QPoint()), w->size());
            QVERIFY2(panel.rect().contains(where), qPrintable(name));
            // Each part must be wholly visible, not partly hidden by the scrolling rows.
            QVERIFY2(w->visibleRegion().boundingRect() == w->rect(), qPrintable(name));
        }
        // Rebuilt while open, as when the briefing arrives, its new parts show within the room.
        panel.refresh();
        // refresh() rebuilds the panel, and the pending layouts are run before the height is
        // measured again.
        layOutPendingChanges();
        QVERIFY2(panel.height() <= 360, qPrintable(QString::number(panel.height())));
        const auto *quit = panel.findChild<QWidget *>(QStringLiteral("quit"));
        QVERIFY(panel.rect().contains(QRect(quit->mapTo(&panel, QPoint()), quit->size())));

        // The last row is reached by scrolling, with the keyboard too.
        QAbstractButton *last = rows(panel).last();
        // Before scrolling, the last row lies outside the visible area. Giving it focus scrolls it
        // into view.
        QVERIFY(last->visibleRegion().isEmpty());
        panel.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&panel));
        last->setFocus();
        QVERIFY(!last->visibleRegion().isEmpty());
        QCOMPARE(textIn(*last, QStringLiteral("brand")), QStringLiteral("Brand 25"));

        // Given room enough, it is as tall as its rows need again.
        panel.setRoom(0);
        QCOMPARE(panel.height(), natural);
    }

    void renders_data()
    {
        // Each row's name is also the name of the image it writes. The slot picks its projects
        // from the name's ending.
        QTest::addColumn<QString>("name");
        QTest::newRow("no brands") << "tray-panel-empty";
        QTest::newRow("the projects loading") << "tray-panel-loading";
        QTest::newRow("three brands with a drop") << "tray-panel";
        QTest::newRow("a running check") << "tray-panel-running";
        QTest::newRow("27 brands in a short room") << "tray-panel-many";
    }
    void renders()
    {
        QFETCH(QString, name);
        QList<Project> projects;
        if (name.endsWith(QLatin1String("many"))) {
            projects = manyBrands();
        } else if (!name.endsWith(QLatin1String("empty")) && !name.endsWith(QLatin1String("loading"))) {
            // Three brands, the last ending in a fall from 100 to 0, which gives the briefing a
            // drop to feature.
            projects = {brandWith(QStringLiteral("Acme"), {44, 48, 52, 50, 52, 58}),
                        brandWith(QStringLiteral("Northwind Traders International"), {70, 72, 74, 74, 76}),
                        brandWith(QStringLiteral("Kitepost"), {36, 34, 35, 100, 0})};
        }
        // 5000 ms per answer keeps a started check running through the whole render.
        PanelFixture f(projects, 5000);
        QPromise<void> hold;
        hold.start();
        // The guard finishes the promise if a failed check leaves early, so the store's load is
        // not left waiting.
        const auto loaded = qScopeGuard([&hold] { hold.finish(); });
        if (name.endsWith(QLatin1String("loading")))
            f.openStoreLoading(hold.future());
        AppModel &model = f.makeModel();
        model.setOpenAIKey(QStringLiteral("sk-1"));
        if (name.endsWith(QLatin1String("running")))
            startDetached(model.startCheck(QStringLiteral("chatgpt"), f.store->projects().first().id, true));
        QWidget page;
        auto *panel = new TrayPanel(model);
        if (name.endsWith(QLatin1String("many")))
            panel->setRoom(620);
        showOnPage(page, panel, TrayPanel::panelWidth, 0);
        // Each render also checks that no text is cut and that Tab reaches every button.
        verifyNoTextCut(*panel);
        verifyTabReachesButtons(*panel);
        if (name.endsWith(QLatin1String("running")))
            QVERIFY(!panel->findChild<QWidget *>(QStringLiteral("progress"))->isHidden());
        writeLightAndDark(page, name);
        // The check is stopped and the load released before the fixture is torn down, and both are
        // waited for.
        model.stopCheck();
        QTRY_VERIFY_WITH_TIMEOUT(!model.checks().running(), 10000);
        hold.finish();
        QTRY_VERIFY(!model.loadingProjects());
    }
};

// QTEST_MAIN supplies main() and runs each private slot in turn. The moc include is needed because
// the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestTrayPanel)
#include "TestTrayPanel.moc"
