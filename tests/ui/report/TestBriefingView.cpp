// The briefing screen: its headline, date line and empty states, the per-assistant averages, the
// change cards and the callbacks they hand back, and a render over the sample project.

#include "analysis/Insights.h"
#include "model/Clock.h"
#include "sample/SampleProject.h"
#include "ui/ProjectFixtures.h"
#include "ui/Rendering.h"
#include "ui/ScreenChecks.h"
#include "ui/report/BriefingView.h"
#include "ui/theme/BorderedButton.h"
#include "ui/theme/TextBlock.h"
#include "ui/theme/Theme.h"

#include <memory>

#include <QPushButton>
#include <QTest>

using namespace corvane;
using namespace corvane::testing;

// Tests the briefing screen by feeding it Briefing values and checking what it shows. Each
// Briefing either comes from the local change() and briefing() helpers or from Insights::briefing
// run over fixture projects. The static helpers worthALook, headline, dateLine, averages,
// assistants, emptyStateText and quietLine are checked directly. A BriefingView is then built and
// its TextBlocks and buttons are found by object name, and callbacks are checked by clicking. The
// macro registers Briefing so it can serve as a QTest data column and be read back with QFETCH.
Q_DECLARE_METATYPE(Briefing)

namespace {

// Each call gets a fresh random projectID and the same Acme, chatgpt, title and detail texts,
// stamped at day0. Leaving from and to unset is how a card test asks for a change with no figures
// line.
Change change(Change::Kind kind, std::optional<int> from = std::nullopt, std::optional<int> to = std::nullopt)
{
    Change c;
    c.kind = kind;
    c.projectID = QUuid::createUuid();
    c.brand = QStringLiteral("Acme");
    c.host = QStringLiteral("chatgpt");
    c.title = QStringLiteral("Acme foggier in ChatGPT");
    c.detail = QStringLiteral("Named in 20% of answers.");
    c.from = from;
    c.to = to;
    c.at = day0;
    return c;
}

// The steady count is what the headline and quiet line report as prompts held steady. It defaults
// to 0, which gives "0 prompts held steady" when there is bad news.
Briefing briefing(QList<Change> changes, int steady = 0)
{
    Briefing b;
    b.changes = std::move(changes);
    b.steady = steady;
    return b;
}

QString textOf(const QWidget &view, const QString &name)
{
    const auto *block = view.findChild<TextBlock *>(name);
    return block ? block->text() : QStringLiteral("<none>");
}

} // namespace

// The m_clock member fixes "now" at Thursday 14 May 2026, 10:00 for the whole test object, so
// "today" in the date line and the averages stay stable between runs.
class TestBriefingView : public QObject {
    Q_OBJECT

    ScopedMockClock m_clock{QDateTime(QDate(2026, 5, 14), QTime(10, 0))};

private slots:
    // Fonts and the light appearance are fixed so text widths and pixel colours do not depend on
    // the machine. The US English default locale makes weekday, month and percent text come out as
    // the expected English strings.
    void initTestCase()
    {
        Theme::registerFonts();
        Theme::setAppearanceOverride(Appearance::light);
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }

    // Worth a look counts moves down, foggier and new-name changes, while moves up and clearer
    // count as good news. With nothing changed the headline is "All clear". When every change is
    // good, it counts all changes and ignores steady. Otherwise it gives the worth-a-look count,
    // not the total: "bad and good" has 3 changes but reports 2.
    void headline_data()
    {
        QTest::addColumn<Briefing>("briefing");
        QTest::addColumn<int>("worthALook");
        QTest::addColumn<QString>("headline");
        QTest::newRow("nothing") << briefing({}, 3) << 0 << "All clear. Nothing changed since the last checks.";
        QTest::newRow("one clearer") << briefing({change(Change::Kind::clearer, 20, 60)}, 4) << 0
                                     << "1 change, all good news.";
        QTest::newRow("moves up") << briefing({change(Change::Kind::moved, 20, 60), change(Change::Kind::moved, 5, 6)})
                                  << 0 << "2 changes, all good news.";
        QTest::newRow("a move down, nothing steady")
            << briefing({change(Change::Kind::moved, 60, 20)}) << 1 << "1 change worth a look. 0 prompts held steady.";
        // A move with from 10 and no known to still counts as worth a look.
        QTest::newRow("a move from nothing to nothing known") << briefing({change(Change::Kind::moved, 10)}, 1) << 1
                                                              << "1 change worth a look. 1 prompt held steady.";
        QTest::newRow("bad and good")
            << briefing({change(Change::Kind::foggier), change(Change::Kind::newName), change(Change::Kind::clearer)}, 2)
            << 2 << "2 changes worth a look. 2 prompts held steady.";
    }
    // One row checks both static functions and the headline block of a view built with no
    // projects, so all three must agree.
    void headline()
    {
        QFETCH(Briefing, briefing);
        QFETCH(int, worthALook);
        QFETCH(QString, headline);
        QCOMPARE(BriefingView::worthALook(briefing), worthALook);
        QCOMPARE(BriefingView::headline(briefing), headline);
        BriefingView view(briefing, {});
        QCOMPARE(textOf(view, QStringLiteral("headline")), headline);
    }

    // The weekday and month are uppercased. The German row shows the day-and-month order follows
    // the locale, giving "14. MAI". The last-check part, after a middle dot, appears only when a
    // last check exists.
    void dateLineNamesTodayAndTheLastCheck_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<bool>("checked");
        QTest::addColumn<QString>("line");
        const QLocale us(QLocale::English, QLocale::UnitedStates);
        QTest::newRow("checked") << us << true << "THURSDAY, MAY 14 \u00B7 LAST CHECK MAY 14, 9:05 AM";
        QTest::newRow("never checked") << us << false << "THURSDAY, MAY 14";
        QTest::newRow("the locale's order") << QLocale(QLocale::German, QLocale::Germany) << false << "DONNERSTAG, 14. MAI";
    }
    void dateLineNamesTodayAndTheLastCheck()
    {
        QFETCH(QLocale, locale);
        QFETCH(bool, checked);
        QFETCH(QString, line);
        // The expected checked line implies day0 is 14 May, 9:05 AM. The 18:30 time passed as now
        // does not appear in the line.
        const std::optional<QDateTime> last = checked ? std::optional(day0) : std::nullopt;
        QCOMPARE(BriefingView::dateLine(QDateTime(QDate(2026, 5, 14), QTime(18, 30)), last, locale), line);
    }

    // Nothing stored at all: every part says so.
    void withoutProjectsEveryPartIsEmpty()
    {
        BriefingView view(Insights::briefing({}), {});
        QCOMPARE(textOf(view, QStringLiteral("headline")), QStringLiteral("All clear. Nothing changed since the last checks."));
        QCOMPARE(textOf(view, QStringLiteral("dateLine")), QStringLiteral("THURSDAY, MAY 14"));
        QCOMPARE(textOf(view, QStringLiteral("emptyStateText")), QStringLiteral("Changes show up here after a brand's second check."));
        QStringList panel;
        // Panel texts are read in child order. With no runs there is only the heading, the "No
        // checks yet." line and the tick legend.
        for (const TextBlock *block : view.findChild<QWidget *>(QStringLiteral("assistants"))->findChildren<TextBlock *>())
            panel << block->text();
        QCOMPARE(panel, (QStringList{QStringLiteral("ACROSS ASSISTANTS"), QStringLiteral("No checks yet."),
                                     QStringLiteral("tick = the check before")}));
        // No projects means no brand rows. Steady is 0, so quietLine gives an empty string and no
        // quiet block is built.
        QVERIFY(view.findChildren<QAbstractButton *>(QStringLiteral("brandRow")).isEmpty());
        QVERIFY(!view.findChild<TextBlock *>(QStringLiteral("quiet")));
    }

    void emptyStateTextDependsOnASecondCheck()
    {
        // With a single run, no project has anything to compare against, so the text asks for a
        // second check.
        Project once = acme(boards);
        once.runs = {run(day0, shareAnswers(once.prompts[0].id, 1, 1))};
        QCOMPARE(BriefingView::emptyStateText({once}), QStringLiteral("Changes show up here after a brand's second check."));
        Project twice = once;
        twice.runs.append(run(day0.addDays(1), shareAnswers(once.prompts[0].id, 1, 1), QStringLiteral("claude")));
        QCOMPARE(BriefingView::emptyStateText({once, twice}),
                 QStringLiteral("Nothing moved. Every prompt answered the way it did last time."));
        BriefingView view(Insights::briefing({twice}), {twice});
        QVERIFY(Insights::briefing({twice}).changes.isEmpty());
        QCOMPARE(textOf(view, QStringLiteral("emptyStateText")),
                 QStringLiteral("Nothing moved. Every prompt answered the way it did last time."));
    }

    // Integer means of each brand's latest and previous shares, the remainder dropped; a brand
    // with one check counts towards now only. Runs are taken by date, not by stored place.
    void averagesPerAssistant()
    {
        Project a = acme(boards);
        Project b = acme(boards);
        const QUuid pa = a.prompts[0].id;
        const QUuid pb = b.prompts[0].id;
        // 1 of 3 answers is 33.3%, giving 33, and 17 of 50 is 34%. Their mean of 33.5 drops the
        // remainder to 33. No project has a second run, so there is no previous value.
        a.runs = {run(day0, shareAnswers(pa, 1, 3))};   // 33
        b.runs = {run(day0, shareAnswers(pb, 17, 50))}; // 34
        QCOMPARE(BriefingView::averages(QStringLiteral("chatgpt"), {a, b}), (BriefingView::Average{33, std::nullopt}));

        // Runs are listed newest first, but they are ordered by date. The latest share is 4 of 5,
        // or 80, and the previous is 1 of 2, or 50. Now is (80 + 20) / 2 = 50, and previous is 50
        // from project a alone, since b has one check.
        a.runs = {run(day0.addDays(1), shareAnswers(pa, 4, 5)), run(day0, shareAnswers(pa, 1, 2))}; // 50 then 80
        b.runs = {run(day0, shareAnswers(pb, 1, 5))};                                            // 20
        QCOMPARE(BriefingView::averages(QStringLiteral("chatgpt"), {a, b}), (BriefingView::Average{50, 50}));
        // With no claude runs at all, the average is 0 with no previous value.
        QCOMPARE(BriefingView::averages(QStringLiteral("claude"), {a, b}), (BriefingView::Average{0, std::nullopt}));

        BriefingView view(Insights::briefing({a, b}), {a, b});
        // Only chatgpt has runs, so the view holds a single assistantAverage block.
        QCOMPARE(textOf(view, QStringLiteral("assistantAverage")), QStringLiteral("50%"));
    }

    void assistantsSortAsPlainStrings()
    {
        Project p = acme(boards);
        const QUuid id = p.prompts[0].id;
        // claude appears twice and chatgpt comes from the fixture's default host. The list comes
        // out de-duplicated and in plain string order, and the view shows display names in the
        // same order.
        p.runs = {run(day0, shareAnswers(id, 1, 1), QStringLiteral("claude")), run(day0, shareAnswers(id, 1, 1)),
                  run(day0, shareAnswers(id, 1, 1), QStringLiteral("claude"))};
        QCOMPARE(BriefingView::assistants({p}), (QStringList{QStringLiteral("chatgpt"), QStringLiteral("claude")}));
        BriefingView view(Insights::briefing({p}), {p});
        QStringList names;
        for (const TextBlock *block : view.findChildren<TextBlock *>(QStringLiteral("assistantName")))
            names << block->text();
        QCOMPARE(names, (QStringList{QStringLiteral("ChatGPT"), QStringLiteral("Claude")}));
    }

    // A move down reads FOGGIER in amber on a card with a sun border, with its figures; good news
    // is muted and unbordered.
    void changeCardsMarkBadNews_data()
    {
        // Kind travels as an int, and from and to use -1 as "absent" because the columns hold
        // plain ints.
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("bad");
        // The brand sits inside U+2068 and U+2069 directional isolates. A moved change is labelled
        // FOGGIER or CLEARER by the direction of its figures.
        QTest::newRow("moved down") << int(Change::Kind::moved) << 60 << 20 << "FOGGIER \u00B7 \u2068ACME\u2069 \u00B7 CHATGPT" << true;
        QTest::newRow("moved up") << int(Change::Kind::moved) << 20 << 60 << "CLEARER \u00B7 \u2068ACME\u2069 \u00B7 CHATGPT" << false;
        QTest::newRow("foggier") << int(Change::Kind::foggier) << 80 << 40 << "FOGGIER \u00B7 \u2068ACME\u2069 \u00B7 CHATGPT" << true;
        QTest::newRow("new name") << int(Change::Kind::newName) << -1 << -1 << "NEW NAME \u00B7 \u2068ACME\u2069 \u00B7 CHATGPT" << true;
        QTest::newRow("clearer") << int(Change::Kind::clearer) << 40 << 80 << "CLEARER \u00B7 \u2068ACME\u2069 \u00B7 CHATGPT" << false;
    }
    void changeCardsMarkBadNews()
    {
        QFETCH(int, kind);
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QString, label);
        QFETCH(bool, bad);
        // The -1 sentinel is turned back into an empty optional here.
        const Change c = change(Change::Kind(kind), from < 0 ? std::nullopt : std::optional(from),
                                to < 0 ? std::nullopt : std::optional(to));
        ChangeCard card(c, {}, {});
        auto *labelBlock = card.findChild<TextBlock *>(QStringLiteral("changeLabel"));
        QCOMPARE(labelBlock->text(), label);
        // Bad news gets amber text and a border, while good news gets muted text and no border.
        QVERIFY(labelBlock->color() == (bad ? Theme::amber : Theme::muted));
        QCOMPARE(card.border().has_value(), bad);
        auto *figures = card.findChild<TextBlock *>(QStringLiteral("changeFigures"));
        // The figures block exists only when from is known, and reads "from% → to%".
        if (from < 0) {
            QVERIFY(!figures);
        } else {
            QVERIFY(figures);
            QCOMPARE(figures->text(), QStringLiteral("%1% \u2192 %2%").arg(from).arg(to));
        }

        // The card is sized to its own height at 500 wide before rendering. At x 0, half-way down,
        // a bad card shows its sun border and a good one shows the plain card fill.
        card.resize(500, card.heightForWidth(500));
        const QImage image = renderOn(card, card.size(), Theme::background.color());
        const int middle = card.height() / 2;
        COMPARE_PIXEL(image, 0, middle, bad ? Theme::sun.color() : Theme::card.color());
    }

    // The card's buttons hand back the card's own change.
    void changeCardActions()
    {
        // The ampersand in the new brand must survive as written in the track button's title.
        Change named = change(Change::Kind::newName);
        named.newBrand = QStringLiteral("Tom & Jerry");
        Change prompt = change(Change::Kind::foggier, 60, 20);
        prompt.promptID = QUuid::createUuid();
        prompt.title = QStringLiteral("Acme dropped out of \u201CBest boards?\u201D");
        QList<QUuid> opened;
        QList<QUuid> tracked;
        // The third argument receives opened changes and the fourth tracked ones. Each records the
        // id of the change its card was built from.
        BriefingView view(briefing({named, prompt}, 1), {}, [&](const Change &c) { opened << c.id; },
                          [&](const Change &c) { tracked << c.id; });
        // Cards follow the briefing's order: the new name first, then the foggier prompt change.
        const QList<ChangeCard *> cards = view.findChildren<ChangeCard *>();
        QCOMPARE(cards.size(), 2);
        auto *track = cards[0]->findChild<BorderedButton *>(QStringLiteral("track"));
        QVERIFY(track);
        QCOMPARE(track->title(), QStringLiteral("Track \u2068Tom & Jerry\u2069"));
        auto *see = cards[0]->findChild<QPushButton *>(QStringLiteral("open"));
        QCOMPARE(see->text(), QStringLiteral("See the forecast"));
        // Only the new-name card gets a track button. The foggier change carrying a promptID gets
        // "Read the answers" instead of "See the forecast".
        QVERIFY(!cards[1]->findChild<BorderedButton *>(QStringLiteral("track")));
        auto *read = cards[1]->findChild<QPushButton *>(QStringLiteral("open"));
        QCOMPARE(read->text(), QStringLiteral("Read the answers"));
        // Repeated on every card, each link's name says which card it is on.
        QCOMPARE(see->accessibleName(), QStringLiteral("See the forecast: ") + named.title);
        QCOMPARE(read->accessibleName(), QStringLiteral("Read the answers: ") + prompt.title);

        QTest::mouseClick(track, Qt::LeftButton);
        QTest::mouseClick(see, Qt::LeftButton);
        QTest::mouseClick(read, Qt::LeftButton);
        // Track reports only the new name, and open reports both cards in click order.
        QCOMPARE(tracked, QList<QUuid>{named.id});
        QCOMPARE(opened, (QList<QUuid>{named.id, prompt.id}));
        // Steady is 1, so the quiet line uses the singular "prompt check".
        QCOMPARE(textOf(view, QStringLiteral("quiet")), QStringLiteral("Quiet: 1 prompt check answered the same way as last time."));
    }

    void quietLineCountsSteadyPrompts()
    {
        // A count of 0 gives an empty string, which is how the view leaves the quiet line out.
        QCOMPARE(BriefingView::quietLine(0), QString());
        QCOMPARE(BriefingView::quietLine(4), QStringLiteral("Quiet: 4 prompt checks answered the same way as last time."));
    }

    // Each brand row shows the latest check's visibility, or a dash without one, and opens its project.
    void brandRowsOpenTheirProject()
    {
        Project checkedProject = acme(boards);
        // The latest run is 3 of 4, shown as 75%. The earlier 1 of 4 does not appear. Bolt has no
        // runs and gets an en dash.
        checkedProject.runs = {run(day0, shareAnswers(checkedProject.prompts[0].id, 1, 4)),
                               run(day0.addDays(1), shareAnswers(checkedProject.prompts[0].id, 3, 4))};
        Project fresh = acme(boards);
        fresh.brand = QStringLiteral("Bolt");
        QList<QUuid> opened;
        BriefingView view(Insights::briefing({checkedProject, fresh}), {checkedProject, fresh}, {}, {},
                          [&](const QUuid &id) { opened << id; });
        const QList<QAbstractButton *> rows = view.findChildren<QAbstractButton *>(QStringLiteral("brandRow"));
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0]->accessibleName(), QStringLiteral("\u2068Acme\u2069, 75%"));
        QCOMPARE(rows[1]->accessibleName(), QStringLiteral("\u2068" "Bolt\u2069, \u2013"));
        // A mouse click and Space on a focused row both open the project. The ids are recorded in
        // action order, Bolt first.
        QTest::mouseClick(rows[1], Qt::LeftButton);
        rows[0]->setFocus();
        QTest::keyClick(rows[0], Qt::Key_Space);
        QCOMPARE(opened, (QList<QUuid>{fresh.id, checkedProject.id}));
    }

    // A brand row speaks a name of any length as far as a tooltip shows it.
    void aBrandRowSpeaksALongNameAsFarAsATooltipShows()
    {
        Project endless = acme(boards);
        // The accessible name is cut to longestToolTip characters plus an ellipsis inside the
        // isolate, then ", –" since there is no check.
        endless.brand = QString(1'000'000, u'W');
        BriefingView view(Insights::briefing({endless}), {endless});
        const QList<QAbstractButton *> rows = view.findChildren<QAbstractButton *>(QStringLiteral("brandRow"));
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0]->accessibleName(),
                 QStringLiteral("\u2068") + QString(longestToolTip, u'W') + QStringLiteral("\u2026\u2069, \u2013"));
    }

    // A card names a brand, a prompt and a new name of any length as far as a tooltip shows them:
    // in its label, its title, its detail, its link's spoken name and its button, each sentence
    // read to its end; the whole name is tracked.
    void aCardNamesLongTextsAsFarAsATooltipShows()
    {
        const QString endless(1'000'000, u'W');
        const QString newcomer(1'000'000, u'N');
        // The brand, the prompt text and the new name are each a million characters long, so every
        // place they appear must cut them.
        Project p = acme(boards, {QString(1'000'000, u'P')});
        p.brand = endless;
        // The alias names the brand in the first check's answers; the second's name none of it.
        Answer named = answer(p.prompts[0].id, QStringLiteral("Acme Boards."));
        Answer unnamed = answer(p.prompts[0].id, QStringLiteral("Nothing."));
        unnamed.brandsNamed = QStringList{newcomer};
        // Both answers of the first run say "Acme Boards.", and both of the second name only the
        // newcomer. This yields three changes: the dropped prompt, the new name and the whole
        // check's move.
        p.runs = {run(day0, {named, named}), run(day0.addDays(1), {unnamed, unnamed})};
        QList<QUuid> tracked;
        const Briefing b = Insights::briefing({p});
        BriefingView view(b, {p}, {}, [&](const Change &c) { tracked << c.id; });
        const QList<ChangeCard *> cards = view.findChildren<ChangeCard *>();
        QCOMPARE(cards.size(), 3);

        // The cut form puts longestToolTip copies of the letter and an ellipsis inside the
        // directional isolate.
        const auto cut = [](QChar letter) {
            return QStringLiteral("\u2068") + QString(longestToolTip, letter) + QStringLiteral("\u2026\u2069");
        };
        const QString brand = cut(u'W');
        // Bad news first: the prompt the brand dropped out of, the new name, the whole check's move.
        const QStringList titles{
            brand + QStringLiteral(" dropped out of \u201C") + cut(u'P') + QStringLiteral("\u201D"),
            cut(u'N') + QStringLiteral(" is showing up in ") + brand + QStringLiteral("'s answers"),
            brand + QStringLiteral(" foggier in ChatGPT")};
        QStringList shownTitles;
        for (const ChangeCard *card : cards) {
            // The label's second dot-separated part is the cut brand, uppercased.
            QCOMPARE(textOf(*card, QStringLiteral("changeLabel")).section(QStringLiteral(" \u00B7 "), 1, 1),
                     cut(u'W').toUpper());
            const QString title = textOf(*card, QStringLiteral("changeTitle"));
            shownTitles << title;
            QVERIFY(textOf(*card, QStringLiteral("changeDetail")).size() < 200);
            // Each open link's spoken name ends with its card's shown title, so it can be told
            // apart from the same link on other cards.
            QVERIFY(card->findChild<QPushButton *>(QStringLiteral("open"))->accessibleName().endsWith(title));
        }
        QCOMPARE(shownTitles, titles);
        // The track button is on the second card, the new-name change.
        auto *track = cards[1]->findChild<BorderedButton *>(QStringLiteral("track"));
        QVERIFY(track);
        QCOMPARE(track->title(), QStringLiteral("Track ") + cut(u'N'));
        // In a narrow window the button shows as much of the name as fits, the rest on hover.
        view.resize(590, view.heightForWidth(590));
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QVERIFY2(view.minimumSizeHint().width() <= 590, qPrintable(QString::number(view.minimumSizeHint().width())));
        QVERIFY(track->width() < 590);
        QCOMPARE(track->toolTip(), plainToolTip(track->title()));
        QTest::mouseClick(track, Qt::LeftButton);
        QCOMPARE(tracked.size(), 1);
        // The tracked change carries the whole uncut newcomer, not the cut text on the button.
        QCOMPARE(tracked.first(), b.changes[1].id);
        QCOMPARE(b.changes[1].newBrand, std::optional(newcomer));
    }

    // Reached from the keyboard, a brand of "Your brands" draws the theme's ring, which stands out
    // from the card under it by 3 : 1 or more in both appearances; a pale fill did not.
    void aFocusedBrandRowIsRinged()
    {
        Project checked = acme(boards);
        checked.runs = {run(day0, shareAnswers(checked.prompts[0].id, 3, 4))};
        QWidget page;
        // The page must be the active window for keyboard focus to show. verifyFocusStandsOut
        // compares the focused row against the card under it and writes its render under the given
        // name.
        auto *view = new BriefingView(Insights::briefing({checked}), {checked});
        showOnPage(page, view, 1000, 24);
        page.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&page));
        auto *row = view->findChild<QAbstractButton *>(QStringLiteral("brandRow"));
        QVERIFY(row);
        verifyFocusStandsOut(page, row, QStringLiteral("briefing-view-brand-row"));
    }

    void rendersTheSampleBriefing()
    {
        // render uses its default width of 1000 here.
        const QList<Project> projects{SelfTest::sampleProject(true)};
        render(Insights::briefing(projects), projects, QStringLiteral("briefing-view"));
    }

    // What the sample has none of: bad news with a name to track, a brand never checked; at the
    // width of the smallest window too, where each card's label shows whole.
    void rendersABriefingWorthALook_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("name");
        QTest::newRow("wide") << 1000 << "briefing-view-worth-a-look";
        // 590 is the narrow width that the other checks here treat as the smallest window.
        QTest::newRow("narrow") << 590 << "briefing-view-worth-a-look-narrow";
    }
    void rendersABriefingWorthALook()
    {
        QFETCH(int, width);
        QFETCH(QString, name);
        Project sample = SelfTest::sampleProject(true);
        Project fresh = acme(boards);
        fresh.brand = QStringLiteral("Acme Boards International");
        Change down = change(Change::Kind::moved, 60, 20);
        down.title = QStringLiteral("Acme slipped in ChatGPT for \u201CWhich project tracker do agencies recommend?\u201D");
        down.detail = QStringLiteral("Named in 20% of answers, from 60% the check before. Bolt and Crane took its place "
                                     "in most of the answers.");
        down.promptID = QUuid::createUuid();
        Change named = change(Change::Kind::newName);
        named.title = QStringLiteral("A new name shows up: Tasklane");
        named.detail = QStringLiteral("Named in 2 of 5 answers of the latest check.");
        named.newBrand = QStringLiteral("Tasklane");
        // Three changes with steady 6, over the sample and a brand that has never been checked.
        QWidget *view = render(briefing({down, named, change(Change::Kind::clearer, 40, 80)}, 6), {sample, fresh}, name, width);
        // No shown line of any label may contain an ellipsis; the failure message lists the lines
        // joined with bars.
        for (const TextBlock *label : view->findChildren<TextBlock *>(QStringLiteral("changeLabel")))
            QVERIFY2(!label->shownLines().join(QString()).contains(u'\u2026'), qPrintable(label->shownLines().join(u'|')));
    }

    // A brand of one long word, as a sync record or an import may bring, breaks inside its cards:
    // the briefing keeps to a narrow window instead of growing sideways.
    void aBrandOfOneLongWordBreaksInsideItsCards()
    {
        // 300 letters with no spaces give no break point. The view must still wrap it so its
        // minimum width stays within 590 even with no projects.
        const QString brand(300, u'W');
        Change down = change(Change::Kind::moved, 60, 20);
        down.title = brand + QStringLiteral(" slipped in ChatGPT");
        down.detail = QStringLiteral("Named in 20% of answers, from 60% the check before. ") + brand
            + QStringLiteral(" took its place.");
        QWidget *view = render(briefing({down}, 6), {}, QStringLiteral("briefing-view-long-brand"), 590);
        QVERIFY2(view->minimumSizeHint().width() <= 590, qPrintable(QString::number(view->minimumSizeHint().width())));
    }

    void rendersAnEmptyBriefing()
    {
        // An empty briefing with no projects renders the empty states of every part.
        render(Insights::briefing({}), {}, QStringLiteral("briefing-view-empty"));
    }

private:
    // Lays the screen out `width` points wide, checks that no text is cut and every button takes
    // Tab, and writes it in light and dark at device pixel ratio 2 to
    // build/ui-renders/<name>[-dark].png. Gives the screen while the page is still shown.
    QWidget *render(const Briefing &briefing, const QList<Project> &projects, const QString &name, int width = 1000)
    {
        // Each call replaces the previous page, so only the latest render stays alive.
        m_page = std::make_unique<QWidget>();
        QWidget &page = *m_page;
        auto *view = new BriefingView(briefing, projects);
        showOnPage(page, view, width, 24);
        // The checks run on the laid-out view before any image is written.
        verifyNoTextCut(*view);
        verifyTabReachesButtons(*view);
        writeLightAndDark(page, name, [&](const QImage &image) {
            // The assistants panel stays dark in both appearances.
            QWidget *panel = view->findChild<QWidget *>(QStringLiteral("assistants"));
            // A point 6 pixels in from the panel's right edge, half-way down, is mapped to page
            // coordinates. It is then doubled because images are written at device pixel ratio 2.
            const QPoint inside = panel->mapTo(&page, QPoint(panel->width() - 6, panel->height() / 2)) * 2;
            COMPARE_PIXEL(image, inside.x(), inside.y(), Theme::night.color());
        });
        return view;
    }

    // Holds the page from the latest render after render returns, so callers can still query the
    // view it shows.
    std::unique_ptr<QWidget> m_page;
};

// QTEST_MAIN creates the application and runs the private slots in declaration order. The moc
// include is needed because the Q_OBJECT class is defined in this file.
QTEST_MAIN(TestBriefingView)
#include "TestBriefingView.moc"
