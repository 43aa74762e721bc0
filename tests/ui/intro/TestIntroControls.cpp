/*
 * Tests the introduction's controls one at a time, each built on its own rather than inside a
 * flow: option lists, progress dots, choice buttons, chips, the primary button, long pages and the
 * timed demonstrations. The demonstrations wait on a ManualDemoClock made on the test's stack.
 * advance() steps its time, so each reveal is checked 1 ms before and exactly at its boundary, and
 * pending() shows what still waits. Pixel checks first force the light appearance, then compare
 * rendered points with theme colours, using over() to composite translucent ones. The local
 * voice() builds the report rows that the reveal card reads.
 */
#include "ui/Rendering.h"
#include "ui/ScreenChecks.h"
#include "ui/intro/AnswerDemo.h"
#include "ui/intro/Choices.h"
#include "ui/intro/CoinFlips.h"
#include "ui/intro/DemoClock.h"
#include "ui/intro/EmailPage.h"
#include "ui/intro/FirstCheckProgress.h"
#include "ui/intro/IntroFlow.h"
#include "ui/intro/IntroPage.h"
#include "ui/intro/ProgressDots.h"
#include "ui/intro/RemovableChip.h"
#include "ui/intro/ResearchTicker.h"
#include "ui/intro/RevealCard.h"
#include "ui/theme/FlowLayout.h"
#include "ui/theme/IntroPrimary.h"
#include "ui/theme/Switch.h"
#include "ui/theme/Symbols.h"
#include "ui/theme/TextBlock.h"
#include "ui/theme/Theme.h"

#include <QAccessible>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

using namespace corvane;
using namespace corvane::testing;
using namespace std::chrono_literals;

// Lets QTest data columns carry an optional index, so the first-check rows can say "no prompt
// shown" (the "no prompts" row) apart from index 0.
Q_DECLARE_METATYPE(std::optional<int>)

namespace {

// A share-of-voice row with only its name, brand flag and visibility set; every other field keeps
// the Report::Voice default.
Report::Voice voice(const QString &name, int visibility, bool brand = false)
{
    Report::Voice v;
    v.name = name;
    v.isBrand = brand;
    v.visibility = visibility;
    return v;
}

} // namespace

class TestIntroControls : public QObject {
    Q_OBJECT
private slots:
    // Registered once before every case, so measured text widths and rendered pixels come from the
    // theme's own fonts.
    void initTestCase() { Theme::registerFonts(); }

    // The options draw the theme's pictograms: a name the theme doesn't draw would leave its
    // option without one.
    void everyOptionsPictogramIsTheThemes()
    {
        // The three option lists of the flow's question pages; a missing pictogram is reported by
        // its symbol name.
        for (const QList<Choices::Option> &options :
             {IntroFlow::sellOptions(), IntroFlow::trackingOptions(), IntroFlow::worryOptions()}) {
            for (const Choices::Option &option : options)
                QVERIFY2(Symbols::contains(option.symbol), qPrintable(option.symbol));
        }
    }

    void progressDotsDarkenUpToTheStep_data()
    {
        QTest::addColumn<int>("step");
        QTest::addColumn<int>("dark");
        QTest::addColumn<QString>("label");
        // The step is zero-based: step 0 darkens one dot and reads "Step 1 of 13". Step 20 lies
        // past the end, so all 13 dots go dark, but the label keeps step + 1 = 21 and is not
        // clamped.
        QTest::newRow("first") << 0 << 1 << "Step 1 of 13";
        QTest::newRow("last") << 12 << 13 << "Step 13 of 13";
        QTest::newRow("beyond") << 20 << 13 << "Step 21 of 13";
    }
    void progressDotsDarkenUpToTheStep()
    {
        QFETCH(int, step);
        QFETCH(int, dark);
        QFETCH(QString, label);
        ProgressDots dots(step, 13);
        int count = 0;
        // A bool added to an int counts 1 for each dark dot.
        for (int i = 0; i < 13; ++i)
            count += dots.isDark(i);
        QCOMPARE(count, dark);
        QCOMPARE(dots.accessibleName(), label);
        // Drawn: the first capsule in ink, the last in fog unless the step reached it.
        Theme::setAppearanceOverride(Appearance::light);
        // Thirteen capsules 20 px wide with twelve 4 px gaps give 13 * 20 + 12 * 4 = 308 by 4 px.
        // x = 10 is inside the first capsule; width - 10 = 298 is inside the last one, which
        // starts at 288.
        const QImage image = renderOn(dots, QSize(13 * 20 + 12 * 4, 4), Theme::background.color());
        COMPARE_PIXEL(image, 10, 2, Theme::ink.color());
        // A dot not yet reached is fog at 0.6 alpha drawn over the background, so the expected
        // pixel is that blend; only the "last" and "beyond" rows darken the thirteenth dot.
        COMPARE_PIXEL(image, image.width() - 10, 2, dark == 13 ? Theme::ink.color() : over(Theme::fog.color(0.6), Theme::background.color()));
    }

    void choicesMarkSelectionAndCallBackWithTheKey_data()
    {
        QTest::addColumn<bool>("multiple");
        QTest::newRow("one") << false;
        QTest::newRow("several") << true;
    }
    void choicesMarkSelectionAndCallBackWithTheKey()
    {
        QFETCH(bool, multiple);
        QStringList picked;
        // Two options of key, symbol and label; the empty second argument and `multiple` come
        // before the callback, which only records the keys it is given.
        Choices choices({{QStringLiteral("a"), QStringLiteral("star"), QStringLiteral("Alpha")},
                         {QStringLiteral("b"), QStringLiteral("bag"), QStringLiteral("Beta")}},
                        {}, multiple, [&](const QString &key) { picked.append(key); });
        auto *a = static_cast<ChoiceButton *>(choices.button(QStringLiteral("a")));
        auto *b = static_cast<ChoiceButton *>(choices.button(QStringLiteral("b")));
        // Before anything is selected, marks show only when several answers are allowed. After
        // selection the chosen button shows its mark in both modes, and the other keeps its mark
        // only in the several-answers mode.
        QCOMPARE(a->showsMark(), multiple);
        b->click();
        // Choices never selects by itself.
        QCOMPARE(picked, QStringList{QStringLiteral("b")});
        // The click reports the key but leaves b unselected: only setSelected changes what is
        // marked.
        QVERIFY(!b->isSelected());
        choices.setSelected({QStringLiteral("b")});
        QVERIFY(b->isSelected());
        QVERIFY(b->showsMark());
        QCOMPARE(a->showsMark(), multiple);
        // Reachable by Tab, and at least 56 px tall at a width of 400, whatever the label's
        // length.
        QVERIFY(a->focusPolicy() & Qt::TabFocus);
        QVERIFY(a->heightForWidth(400) >= 56);
    }

    // Assistive tools read whether each choice is checked: an option of one answer or several, and
    // the e-mail page's switch, as the page shows them and after they change.
    void choicesTellAssistiveToolsWhetherTheyAreChecked_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("one answer") << QStringLiteral("one");
        QTest::newRow("several answers") << QStringLiteral("several");
        QTest::newRow("daily e-mail") << QStringLiteral("email");
    }
    void choicesTellAssistiveToolsWhetherTheyAreChecked()
    {
        // The page under test is built here and owned by `page`; `check` turns the same choice on
        // or off the way that page's own code does.
        QFETCH(QString, kind);
        std::unique_ptr<QWidget> page;
        QAbstractButton *choice = nullptr;
        std::function<void(bool)> check;
        if (kind == QLatin1String("email")) {
            auto *email = new EmailPage(QStringLiteral("ana@example.com"), false, true);
            page.reset(email);
            choice = email->findChild<Switch *>();
            check = [email](bool on) { email->setDailyEmail(on, true); };
        } else {
            auto *choices = new Choices({{QStringLiteral("a"), QStringLiteral("star"), QStringLiteral("Alpha")},
                                         {QStringLiteral("b"), QStringLiteral("bag"), QStringLiteral("Beta")}},
                                        {}, kind == QLatin1String("several"), {});
            page.reset(choices);
            choice = choices->button(QStringLiteral("b"));
            check = [choices](bool on) {
                choices->setSelected(on ? QSet<QString>{QStringLiteral("b")} : QSet<QString>{});
            };
        }
        QVERIFY(choice);
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(choice);
        QVERIFY(accessible);
        // The accessibility state says checkable while the choice is still unchecked, and checked
        // then follows both changes made through `check`.
        QVERIFY(accessible->state().checkable);
        QVERIFY(!accessible->state().checked);
        check(true);
        QVERIFY(accessible->state().checked);
        check(false);
        QVERIFY(!accessible->state().checked);
    }

    // In a flow a chip shows its whole text, on a row of its own when need be; one wider than the
    // row is cut to the row, its whole text in its tooltip.
    void aChipKeepsItsWholeTextUpToTheRowsWidth()
    {
        const QString longName = QStringLiteral("The Extremely Long Harbourmaster Tide Tables Company of the North Sea");
        int removed = 0;
        QWidget holder;
        auto *flow = new FlowLayout(8, &holder);
        auto *shortChip = new RemovableChip(QStringLiteral("Kitepost"), [&] { ++removed; });
        auto *longChip = new RemovableChip(longName, [&] { ++removed; });
        flow->addWidget(shortChip);
        flow->addWidget(longChip);
        // The holder gets exactly the height the flow asks for at 300 px, so every row fits and no
        // chip is pushed out of view.
        holder.resize(300, flow->heightForWidth(300));
        holder.show();
        // The short chip is given its whole preferred width, is not shortened and has no tooltip.
        QCOMPARE(shortChip->width(), shortChip->sizeHint().width());
        QVERIFY(!shortChip->isShortened());
        QVERIFY(shortChip->findChild<QWidget *>(QStringLiteral("chipText"))->toolTip().isEmpty());
        QVERIFY(longChip->sizeHint().width() > 300);
        // The long chip's preferred width is over 300, so it is cut to the row's 300 px and
        // carries its whole name as a plain tooltip.
        QCOMPARE(longChip->width(), 300);
        QVERIFY(longChip->isShortened());
        QCOMPARE(longChip->findChild<QWidget *>(QStringLiteral("chipText"))->toolTip(), plainToolTip(longName));
        QVERIFY(longChip->rect().contains(longChip->removeButton()->geometry()));
        // Too wide to share a row, the long chip moves to a row below the short one.
        QVERIFY(longChip->y() > shortChip->y());
        // The remove button's accessible name names the whole entry, not the shortened text.
        QCOMPARE(longChip->removeButton()->accessibleName(), QStringLiteral("Remove ") + longName);
        longChip->removeButton()->click();
        QCOMPARE(removed, 1);
    }

    void aDisabledPrimaryIsDrawnFaint()
    {
        QPushButton button(QStringLiteral("Continue"));
        IntroPrimary::apply(&button);
        // At 300 px wide, the point (150, 6) is in the middle of the button and 6 px down, inside
        // its sun-coloured fill rather than on the edge.
        button.resize(300, IntroPrimary::minimumHeight);
        QVERIFY(button.sizeHint().height() >= IntroPrimary::minimumHeight);
        Theme::setAppearanceOverride(Appearance::light);
        const QColor white(Qt::white);
        COMPARE_PIXEL(renderOn(button, button.size(), white), 150, 6, Theme::sun.color());
        button.setEnabled(false);
        // Disabled, the fill is sun at IntroPrimary::disabledOpacity alpha, which over white is
        // the expected blend.
        QColor faint = Theme::sun.color();
        faint.setAlphaF(IntroPrimary::disabledOpacity);
        COMPARE_PIXEL(renderOn(button, button.size(), white), 150, 6, over(faint, white));
    }

    void aLongPageScrollsWhileTheActionsStay()
    {
        auto *content = new QWidget;
        // 2000 px of content in a 500 px page, so the scroll area gets a positive maximum.
        content->setMinimumHeight(2000);
        auto *action = new QPushButton(QStringLiteral("Continue"));
        IntroPage page(QStringLiteral("Eyebrow"), QStringLiteral("A title"), std::nullopt, content, action);
        page.resize(600, 500);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QVERIFY(page.scrollArea()->verticalScrollBar()->maximum() > 0);
        QVERIFY(action->isVisible());
        // The action's bottom edge, mapped into the page, is still within the page's height: the
        // actions sit outside the scrolled part.
        QVERIFY(action->mapTo(&page, QPoint(0, action->height())).y() <= page.height());
        // The eyebrow is shown in capitals.
        QCOMPARE(page.findChild<TextBlock *>(QStringLiteral("eyebrow"))->text(), QStringLiteral("EYEBROW"));
        // With no text (std::nullopt), the page makes no "text" block at all.
        QVERIFY(!page.findChild<TextBlock *>(QStringLiteral("text")));
    }

    void theAnswerDemoRevealsItsLinesOnTime()
    {
        ManualDemoClock clock;
        AnswerDemo demo;
        demo.resize(560, demo.sizeHint().height());
        demo.show();
        QCOMPARE(demo.shown(), 0);
        // Lines appear at 500 ms, 1400 ms and 2300 ms. Each check stands 1 ms before a boundary
        // and then at it; after the third line nothing is left waiting on the clock.
        clock.advance(499ms);
        QCOMPARE(demo.shown(), 0);
        clock.advance(1ms);
        QCOMPARE(demo.shown(), 1);
        clock.advance(899ms);
        QCOMPARE(demo.shown(), 1);
        clock.advance(1ms); // 1.4
        QCOMPARE(demo.shown(), 2);
        clock.advance(900ms); // 2.3
        QCOMPARE(demo.shown(), 3);
        QCOMPARE(clock.pending(), 0);
    }

    void coinFlipsSettleOnTheirFinalMarks()
    {
        ManualDemoClock clock;
        // Ten final marks, where std::nullopt is an answer that named no one. Six are set (1, 2,
        // 1, 1, 3, 1), hence "6 of 10".
        const QList<CoinFlips::Mark> final{1, std::nullopt, 2, 1, std::nullopt, std::nullopt, 1, 3, std::nullopt, 1};
        CoinFlips flips(final);
        flips.show();
        // Before any time passes, no coin shows a mark.
        QCOMPARE(flips.marks(), QList<CoinFlips::Mark>(10, std::nullopt));
        // Five steps of 260 ms (1300 ms) leave the flips unsettled, with a single-space result
        // line. The sixth step, at 1560 ms, settles them on the final marks.
        for (int pass = 0; pass < 5; ++pass) {
            clock.advance(260ms);
            QVERIFY(!flips.settled());
            QCOMPARE(flips.resultLine(), QStringLiteral(" "));
        }
        clock.advance(260ms);
        QVERIFY(flips.settled());
        QCOMPARE(flips.marks(), final);
        QCOMPARE(flips.resultLine(), QStringLiteral("Named in 6 of 10 answers. A coin flip."));
    }

    void theResearchTickerMovesOnEveryNineSecondsAndStopsOnTheLast()
    {
        ManualDemoClock clock;
        ResearchTicker ticker(QStringLiteral("tidewell.com"));
        ticker.show();
        QCOMPARE(ResearchTicker::lines(QStringLiteral("tidewell.com")).first(), QStringLiteral("Reading tidewell.com"));
        // Only the first line is working at the start; the next waits.
        QCOMPARE(ticker.indicator(0), ResearchTicker::Indicator::working);
        QCOMPARE(ticker.indicator(1), ResearchTicker::Indicator::waiting);
        // Every 9 s the working line is marked done and the next one starts.
        clock.advance(9s);
        QCOMPARE(ticker.indicator(0), ResearchTicker::Indicator::done);
        QCOMPARE(ticker.indicator(1), ResearchTicker::Indicator::working);
        clock.advance(27s);
        QCOMPARE(ticker.done(), 4);
        QCOMPARE(ticker.indicator(4), ResearchTicker::Indicator::working);
        // Another 600 s changes nothing: the ticker stops on that line and leaves no timer
        // waiting.
        clock.advance(600s);
        QCOMPARE(ticker.done(), 4);
        QCOMPARE(clock.pending(), 0);
    }

    void demonstrationsThatAreGoneTouchNothing()
    {
        ManualDemoClock clock;
        auto *demo = new AnswerDemo;
        auto *flips = new CoinFlips(QList<CoinFlips::Mark>(10, 1));
        auto *ticker = new ResearchTicker(QStringLiteral("x.com"));
        Report report;
        report.shareOfVoice = {voice(QStringLiteral("Acme"), 10, true)};
        auto *card = new RevealCard(report);
        // All four are cast to QWidget so they fit one initializer list. Each is shown, which
        // starts its script on the clock, and then deleted at once.
        for (QWidget *w : {static_cast<QWidget *>(demo), static_cast<QWidget *>(flips), static_cast<QWidget *>(ticker), static_cast<QWidget *>(card)}) {
            w->show();
            delete w;
        }
        // The deleted widgets left work waiting on the clock. Advancing 60 s runs or drops all of
        // it, and the case passes only if none of that work touches a deleted widget.
        QVERIFY(clock.pending() > 0);
        clock.advance(60s);
        QCOMPARE(clock.pending(), 0);
    }

    void theFirstCheckProgressShowsPercentAndPrompt_data()
    {
        QTest::addColumn<double>("progress");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("percent");
        QTest::addColumn<std::optional<int>>("index");
        // percent truncates and clamps: 0.666 gives 66, and 1.7 gives 100. The index is progress *
        // count truncated and kept below count: 0.5 * 4 = 2, 1.0 * 4 = 4 gives 3, 0.666 * 3 =
        // 1.998 gives 1, 1.7 * 2 = 3.4 gives 1. With no prompts there is no index.
        QTest::newRow("start") << 0.0 << 4 << 0 << std::optional(0);
        QTest::newRow("half") << 0.5 << 4 << 50 << std::optional(2);
        QTest::newRow("done") << 1.0 << 4 << 100 << std::optional(3);
        QTest::newRow("two thirds") << 0.666 << 3 << 66 << std::optional(1);
        QTest::newRow("no prompts") << 0.5 << 0 << 50 << std::optional<int>();
        QTest::newRow("beyond") << 1.7 << 2 << 100 << std::optional(1);
    }
    void theFirstCheckProgressShowsPercentAndPrompt()
    {
        QFETCH(double, progress);
        QFETCH(int, count);
        QFETCH(int, percent);
        QFETCH(std::optional<int>, index);
        // The static helpers are checked first, then the view built from the same prompts.
        QCOMPARE(FirstCheckProgress::percent(progress), percent);
        QCOMPARE(FirstCheckProgress::promptIndex(progress, count), index);
        QStringList prompts;
        for (int i = 0; i < count; ++i)
            prompts.append(QStringLiteral("p%1").arg(i));
        FirstCheckProgress view(0, prompts);
        view.setProgress(progress);
        // The shown prompt is the indexed one in curly quotes; it is empty when there is none.
        QCOMPARE(view.shownPrompt(), index ? QStringLiteral("\u201Cp%1\u201D").arg(*index) : QString());
    }

    // A long prompt shows whole under the ring, its lines centred and no wider than the prompt's
    // width, however wide the page is.
    void theFirstCheckPromptShowsWholeAndCentred_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("intro column") << IntroPage::columnWidth;
        QTest::newRow("wide page") << 1100;
    }
    void theFirstCheckPromptShowsWholeAndCentred()
    {
        QFETCH(int, width);
        const QString prompt = QStringLiteral(
            "Which project management tools would you recommend for a small design agency that works with "
            "freelancers and needs client approvals in one place?");
        // The 145 characters make the prompt take at least three lines in the prompt's width.
        QCOMPARE(prompt.size(), 145);
        QWidget page;
        auto *view = new FirstCheckProgress(0, {prompt});
        showOnPage(page, view, width, 0);
        layOutPendingChanges();
        verifyNoTextCut(page);
        TextBlock *shown = nullptr;
        // The last visible TextBlock is taken as the prompt under the ring.
        for (TextBlock *block : view->findChildren<TextBlock *>()) {
            if (block->isVisible())
                shown = block;
        }
        QVERIFY(shown);
        QCOMPARE(shown->text(), view->shownPrompt());
        // The shown lines joined and simplified equal the whole quoted prompt, so no word is
        // dropped at a line break.
        QCOMPARE(shown->shownLines().join(u' ').simplified(), view->shownPrompt());
        QVERIFY(shown->shownLines().size() >= 3);
        QVERIFY(shown->width() <= FirstCheckProgress::promptWidth);
        const QRect place(shown->mapTo(view, QPoint(0, 0)), shown->size());
        // QRect::right() is inclusive, so the right margin is width - 1 - right. Both margins must
        // agree within a pixel, at the column's width and at 1100 px alike.
        QVERIFY(qAbs(place.left() - (view->width() - 1 - place.right())) <= 1);
    }

    void theRevealCardKeepsTheBrandAndNamedRivals()
    {
        Report report;
        report.shareOfVoice = {voice(QStringLiteral("Acme"), 0, true), voice(QStringLiteral("Zoho"), 0),
                               voice(QStringLiteral("Globex"), 40), voice(QStringLiteral("Initech"), 10)};
        QList<QString> names;
        for (const Report::Voice &v : RevealCard::rows(report))
            names.append(v.name);
        QCOMPARE(names, (QList<QString>{QStringLiteral("Acme"), QStringLiteral("Globex"), QStringLiteral("Initech")}));
        for (int i = 0; i < 4; ++i)
            report.shareOfVoice.append(voice(QStringLiteral("R%1").arg(i), 5));
        QCOMPARE(RevealCard::rows(report).size(), 5);
        // With the third argument false, the fill is a 6 px floor whatever the share. With it
        // true, 40 % of 200 is 80, and 0 % still gets the 6 px floor.
        QCOMPARE(RevealCard::fillWidth(200, 0, true), 6.0);
        QCOMPARE(RevealCard::fillWidth(200, 40, false), 6.0);
        QCOMPARE(RevealCard::fillWidth(200, 40, true), 80.0);

        ManualDemoClock clock;
        RevealCard card(report);
        card.show();
        QVERIFY(!card.grown());
        // The card grows 300 ms after it is shown, on the manual clock.
        clock.advance(300ms);
        QVERIFY(card.grown());
    }
};

// QTEST_MAIN makes the application and runs every private slot in order. The .moc include supplies
// the Q_OBJECT code for a class declared in a .cpp file.
QTEST_MAIN(TestIntroControls)
#include "TestIntroControls.moc"
