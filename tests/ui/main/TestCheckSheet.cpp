// The check sheet: its count and time texts, how it follows a check driven by fake back ends
// (counters, share, failures, latest answers, usage on the plan and on a key) in place and without
// taking keyboard focus, Stop, Esc and the way to the forecast, and renders of a running and a
// finished check.

#include "ui/Rendering.h"
#include "ui/ScreenChecks.h"
#include "app/AppTesting.h"
#include "common/Await.h"
#include "common/Waits.h"
#include "base/AppError.h"
#include "model/Clock.h"
#include "ui/main/CheckProgressButton.h"
#include "ui/main/CheckSheet.h"
#include "ui/main/MainWindow.h"
#include "ui/theme/BorderedStyle.h"
#include "ui/theme/Divider.h"
#include "ui/theme/Focus.h"
#include "ui/theme/TextBlock.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

using namespace corvane;
using namespace corvane::testing;

namespace {

// Decides each request by its number over the whole check: the answer's text, or a throw.
using Script = std::function<ProviderAnswer(int call)>;

// How many requests the fake back end may answer so far; the others wait until let through.
struct Gate {
    // Requests numbered below this count are answered; the default of 1 << 20 (1048576) lets every
    // request in these cases through at once, and a case sets it to 0 to hold all of them back.
    int open = 1 << 20;
    // Next request number to hand out; each call to answer takes the current value and bumps it,
    // so numbers run 0, 1, 2, … in the order requests are started, across all models and prompts
    // of the check.
    int asked = 0;
    // Called with the request's number once its gate is open; what it returns becomes the answer,
    // and a throw becomes that request's failure.
    Script script;
};

// A back end whose every answer waits on the shared gate, so a case can release answers one at a
// time and read the sheet between them.
class GatedProvider : public ChoiceProvider {
public:
    GatedProvider(ProviderChoice choice, std::shared_ptr<Gate> gate) : ChoiceProvider(std::move(choice)), m_gate(std::move(gate)) {}

    QCoro::Task<ProviderAnswer> answer(QString, CancelToken cancel) const override
    {
        // Copied into the coroutine frame before the first suspension: the shared_ptr keeps the
        // gate alive through the waits, and the model name no longer depends on the provider
        // object.
        const auto gate = m_gate;
        const QString model = m_choice.model;
        // Taken before any co_await, so the number reflects the order in which requests were
        // started, not the order in which they finish.
        const int call = gate->asked++;
        // This first wait means an answer never comes back without suspending, even when the gate
        // is already open.
        co_await waitUnlessCancelled(std::chrono::milliseconds(1), cancel);
        // Polls every 2 ms, so raising gate->open from the test releases waiting requests on the
        // next poll; a cancelled request stops waiting at once.
        while (call >= gate->open && !cancel.isCancelled())
            co_await waitUnlessCancelled(std::chrono::milliseconds(2), cancel);
        // Checked after the loop too, so a request cancelled while its gate was already open still
        // throws instead of answering.
        if (cancel.isCancelled())
            throw CancelledError();
        ProviderAnswer answer = gate->script(call);
        // The script doesn't know the model; stamping the chosen model here tells answers apart
        // when a project asks two models.
        answer.model = model;
        co_return answer;
    }

private:
    std::shared_ptr<Gate> m_gate;
};

// The fourth field, 700, is what the sheet counts as tokens: one answer reads "1 request · 700
// tokens" in the usage case. Named answers mention Acme before Globex; the others mention only
// Globex.
ProviderAnswer naming(bool named)
{
    return ProviderAnswer{named ? QStringLiteral("Acme, then Globex.") : QStringLiteral("Globex."), QString(), {}, 700};
}

// Names the brand in the first `named` answers of the check.
Script firstNamed(int named)
{
    // Request numbers start at 0, so firstNamed(2) names the brand in requests 0 and 1 and in none
    // after.
    return [named](int call) { return naming(call < named); };
}

// An app over one project of `prompts` prompts asked `samples` times, whose back end is gated.
struct SheetFixture : AppFixture {
    // The check asks prompts × samples requests per model; with the single model these projects
    // start with, SheetFixture(3, 2, …) gives the "of 6 answers" seen in the counts.
    SheetFixture(int prompts, int samples, Script script, bool plan = false)
    {
        gate->script = std::move(script);
        // Every provider made for the check shares this fixture's gate, so one counter numbers the
        // requests of all models together.
        providers = [gate = gate](const ProviderChoice &choice) { return std::make_shared<GatedProvider>(choice, gate); };
        QStringList texts;
        for (int i = 1; i <= prompts; ++i)
            texts.append(QStringLiteral("Which anvil lasts longest, question %1?").arg(i));
        Project p = acme(anvils, texts);
        p.samples = samples;
        openStore({p});
        // Past the introduction and the plan's welcome, so the window takes the keyboard.
        defaults->setBool(Settings::introDoneKey, true);
        defaults->setBool(Settings::shownPlanWelcomeKey, true);
        makeModel();
        // With plan the check runs on a signed-in ChatGPT plan, which the usage card's "today"
        // line and Manage usage link depend on; otherwise it runs on an API key and the sheet
        // shows neither.
        if (plan)
            auth->setAccount(signedInAccount(true));
        else
            model->setOpenAIKey(QStringLiteral("sk-test"));
    }

    // The fixture opens exactly one project, so first() is that project.
    const Project &project() const { return store->projects().first(); }

    std::shared_ptr<Gate> gate = std::make_shared<Gate>();
};

QString textOf(const QWidget &view, const QString &name)
{
    if (const auto *block = view.findChild<TextBlock *>(name))
        return block->text();
    if (const auto *label = view.findChild<QLabel *>(name))
        return label->text();
    return QStringLiteral("<none>");
}

// qFatal aborts the whole test program, not only the current case, when the named button is
// missing.
QPushButton *button(const QWidget &view, const QString &name)
{
    auto *found = view.findChild<QPushButton *>(name);
    if (!found)
        qFatal("no button %s", qPrintable(name));
    return found;
}

// Only widgets named "line" that sit under a parent widget are counted.
int lineCount(const QWidget &view)
{
    int count = 0;
    for (const QWidget *line : view.findChildren<QWidget *>(QStringLiteral("line")))
        count += line->parentWidget() ? 1 : 0;
    return count;
}

// The height the sheet's content layout would ask for at the fixed sheet width, whether or not the
// sheet is shown.
int contentHeight(const CheckSheet &sheet)
{
    return sheet.content()->layout()->totalHeightForWidth(CheckSheet::sheetWidth);
}

// startedSecondsAgo may be negative to put the start in the future; finished sets finishedAt to
// now, which keeps the time line from estimating what is left.
LiveCheck liveAt(int done, int total, int startedSecondsAgo, bool finished = false)
{
    LiveCheck live;
    live.startedAt = Clock::now().addSecs(-startedSecondsAgo);
    live.done = done;
    live.total = total;
    if (finished)
        live.finishedAt = Clock::now();
    return live;
}

} // namespace

// Registers LiveCheck with Qt's meta type system so it can be a test data column and be read back
// with QFETCH.
Q_DECLARE_METATYPE(LiveCheck)

class TestCheckSheet : public QObject {
    Q_OBJECT

    ScopedMockClock m_clock;

private slots:
    // Runs once before all cases: loads the app's fonts and fixes the appearance to light for
    // every sheet built below.
    void initTestCase()
    {
        Theme::registerFonts();
        Theme::setAppearanceOverride(Appearance::light);
    }

    // Every case below builds and rebuilds the sheet; none may leave Qt a size it refuses (an
    // empty column once measured as -1 high on every rebuild).
    void init() { QTest::failOnWarning(QRegularExpression(QStringLiteral("Negative sizes"))); }

    // Under 1000 a count is written out; from 1000 it is rounded to whole thousands, so 1499 gives
    // 1k and 1500 gives 2k. Rounding comes before the switch to millions: 999500 rounds to 1000k
    // rather than 1.0M, and millions keep one decimal, 2345678 giving 2.3M.
    void formatCountShortensLargeCounts_data()
    {
        QTest::addColumn<qint64>("count");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << qint64(0) << "0";
        QTest::newRow("999") << qint64(999) << "999";
        QTest::newRow("1000") << qint64(1000) << "1k";
        QTest::newRow("1499") << qint64(1499) << "1k";
        QTest::newRow("1500") << qint64(1500) << "2k";
        QTest::newRow("999499") << qint64(999499) << "999k";
        QTest::newRow("999500") << qint64(999500) << "1000k";
        QTest::newRow("1000000") << qint64(1000000) << "1.0M";
        QTest::newRow("2345678") << qint64(2345678) << "2.3M";
    }
    void formatCountShortensLargeCounts()
    {
        QFETCH(qint64, count);
        QFETCH(QString, text);
        QCOMPARE(formatCount(count), text);
    }

    // Seconds are rounded to the nearest whole second before splitting: 59.4 gives 0:59, 59.5
    // gives 1:00. Minutes are not carried into hours, 3725 s reading 62:05, and any negative time
    // reads 0:00.
    void formatElapsedReadsMinutesAndSeconds_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("none") << 0.0 << "0:00";
        QTest::newRow("59.4") << 59.4 << "0:59";
        QTest::newRow("59.5") << 59.5 << "1:00";
        QTest::newRow("3725") << 3725.0 << "62:05";
        QTest::newRow("clock set back") << -65.0 << "0:00";
        QTest::newRow("just below zero") << -0.4 << "0:00";
    }
    void formatElapsedReadsMinutesAndSeconds()
    {
        QFETCH(double, seconds);
        QFETCH(QString, text);
        QCOMPARE(formatElapsed(seconds), text);
    }

    // With 3 of 12 back after 30 s, each answer took 10 s, so the 9 still out need about 90 s,
    // shown as ~1:30. With only 2 back no estimate is added, nor once all are back or the check
    // has finished; a start in the future clamps both times to 0:00.
    void timeLineAddsTheTimeLeftOnceItCanBeEstimated_data()
    {
        QTest::addColumn<LiveCheck>("live");
        QTest::addColumn<QString>("line");
        QTest::newRow("3 of 12 after 30 s") << liveAt(3, 12, 30) << "0:30 \u00B7 ~1:30 left";
        QTest::newRow("2 back") << liveAt(2, 12, 30) << "0:30";
        QTest::newRow("all back") << liveAt(12, 12, 95) << "1:35";
        QTest::newRow("finished") << liveAt(5, 12, 40, true) << "0:40";
        QTest::newRow("started in the future") << liveAt(4, 12, -20) << "0:00 \u00B7 ~0:00 left";
    }
    void timeLineAddsTheTimeLeftOnceItCanBeEstimated()
    {
        QFETCH(LiveCheck, live);
        QFETCH(QString, line);
        QCOMPARE(CheckSheet::timeLine(live, Clock::now()), line);
    }

    // One prompt asked `answers` times: 1 of 8 is 12.5%, shown as 13%, and 2 of 3 is 66.7%, shown
    // as 67%. The brand in the named line is wrapped in Unicode first-strong and pop directional
    // isolates.
    void shareIsRoundedHalfAwayFromZero_data()
    {
        QTest::addColumn<int>("answers");
        QTest::addColumn<int>("named");
        QTest::addColumn<QString>("share");
        QTest::addColumn<QString>("line");
        QTest::newRow("1 of 8") << 8 << 1 << "13%" << "named \u2068Acme\u2069 in 1 of 8 so far";
        QTest::newRow("2 of 3") << 3 << 2 << "67%" << "named \u2068Acme\u2069 in 2 of 3 so far";
    }
    void shareIsRoundedHalfAwayFromZero()
    {
        QFETCH(int, answers);
        QFETCH(int, named);
        QFETCH(QString, share);
        QFETCH(QString, line);
        SheetFixture f(1, answers, firstNamed(named));
        CheckSheet sheet(*f.model, f.model->checks());
        // Everything below reads the sheet after the whole check has finished.
        await(f.model->startCheck(QStringLiteral("chatgpt")));
        QCOMPARE(textOf(sheet, QStringLiteral("share")), share);
        QCOMPARE(textOf(sheet, QStringLiteral("namedLine")), line);
        QCOMPARE(textOf(sheet, QStringLiteral("phase")), QStringLiteral("CHECK FINISHED"));
        QCOMPARE(button(sheet, QStringLiteral("finish"))->text(),
                 QStringLiteral("See the Forecast \u00B7 %1 answers").arg(answers));
    }

    // 4 requests with one failing leave 3 answers of 700 tokens, 2100, written 2k; with two
    // failing, 1400, written 1k. Failed requests still count among the requests.
    void failedRequestsAreCountedInTheirOwnLine_data()
    {
        QTest::addColumn<int>("failures");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("thisCheck");
        QTest::newRow("one") << 1 << "1 request failed" << "4 requests \u00B7 2k tokens";
        QTest::newRow("two") << 2 << "2 requests failed" << "4 requests \u00B7 1k tokens";
    }
    void failedRequestsAreCountedInTheirOwnLine()
    {
        QFETCH(int, failures);
        QFETCH(QString, line);
        QFETCH(QString, thisCheck);
        // The server's words come back as written, markup and all.
        SheetFixture f(1, 4, [failures](int call) {
            if (call < failures)
                throw AppError(QStringLiteral("The <b>service</b> is down."));
            return naming(true);
        });
        CheckSheet sheet(*f.model, f.model->checks());
        await(f.model->startCheck(QStringLiteral("chatgpt")));
        QCOMPARE(textOf(sheet, QStringLiteral("failures")), line);
        QCOMPARE(textOf(sheet, QStringLiteral("thisCheck")), thisCheck);
        QStringList details;
        // Each answer row has a "detail" block: a failed request shows its error text, an answer
        // shows whether it named the brand and the model's display name.
        for (const TextBlock *detail : sheet.findChildren<TextBlock *>(QStringLiteral("detail")))
            details.append(detail->text());
        QCOMPARE(details.count(QStringLiteral("The <b>service</b> is down.")), failures);
        QCOMPARE(details.count(QStringLiteral("Named \u00B7 GPT-6.1 Sol")), 4 - failures);
    }

    void sheetFollowsTheCheckAsAnswersComeIn()
    {
        // 3 prompts × 2 samples, the first two answers naming the brand; the gate is shut so the
        // sheet can be read before any answer.
        SheetFixture f(3, 2, firstNamed(2));
        f.gate->open = 0;
        CheckSheet sheet(*f.model, f.model->checks());
        auto check = f.model->startCheck(QStringLiteral("chatgpt"));
        // Waits until the model has a live check, so the sheet has something to follow.
        QTRY_VERIFY(f.model->checks().live());
        // Before the first answer.
        QCOMPARE(textOf(sheet, QStringLiteral("share")), QStringLiteral("\u2013"));
        QCOMPARE(textOf(sheet, QStringLiteral("namedLine")), QStringLiteral("Waiting for the first answer"));
        QCOMPARE(textOf(sheet, QStringLiteral("count")), QStringLiteral("0 of 6 answers"));
        QCOMPARE(textOf(sheet, QStringLiteral("phase")), QStringLiteral("CHECKING OPENAI API (GPT-6.1-SOL)"));
        QCOMPARE(button(sheet, QStringLiteral("stop"))->text(), QStringLiteral("Stop Check"));
        QCOMPARE(lineCount(sheet), 0);

        // Opens the gate one request at a time: each answer adds one row, and Stop switches from
        // Stop Check to Stop, Keep N with N answers kept.
        for (int answers = 1; answers <= 3; ++answers) {
            f.gate->open = answers;
            QTRY_COMPARE(f.model->checks().live()->done, answers);
            QCOMPARE(textOf(sheet, QStringLiteral("count")), QStringLiteral("%1 of 6 answers").arg(answers));
            QCOMPARE(lineCount(sheet), answers);
            QCOMPARE(button(sheet, QStringLiteral("stop"))->text(), QStringLiteral("Stop, Keep %1").arg(answers));
        }
        // Two named out of three back: 66.7% rounds to 67%.
        QCOMPARE(textOf(sheet, QStringLiteral("share")), QStringLiteral("67%"));
        // Newest first.
        const auto marks = sheet.findChildren<QWidget *>();
        QStringList symbols;
        // Only marks inside a row count; the third answer, which leaves the brand out, comes
        // first, so rows run newest first.
        for (const QWidget *w : marks)
            if (w->property("symbol").isValid() && w->parentWidget()->objectName() == QLatin1String("line"))
                symbols.append(w->accessibleName());
        QCOMPARE(symbols, (QStringList{QStringLiteral("Not named"), QStringLiteral("Named"), QStringLiteral("Named")}));

        // Far past the 6 requests, so every remaining one goes through.
        f.gate->open = 100;
        await(std::move(check));
        QCOMPARE(textOf(sheet, QStringLiteral("count")), QStringLiteral("6 of 6 answers"));
        QVERIFY(!button(sheet, QStringLiteral("stop"))->isVisible() || sheet.isHidden());
    }

    void sheetChangesInPlaceAsAnswersComeIn()
    {
        // One prompt asked twice of each of two models: the first model's answers, then the second's.
        SheetFixture f(1, 2, firstNamed(1));
        const QStringList models{QStringLiteral("gpt-6.1-sol"), QStringLiteral("gpt-6-luna")};
        f.store->update(f.project().id, [&](Project &p) { p.models = models; }, false);
        f.gate->open = 1;
        CheckSheet sheet(*f.model, f.model->checks());
        auto check = f.model->startCheck(QStringLiteral("chatgpt"));
        QTRY_COMPARE(f.model->checks().live()->done, 1);
        // A QPointer turns null when its widget is deleted, so checking these after more answers
        // shows the sheet updated the same widgets rather than building new ones.
        const QPointer<TextBlock> count = sheet.findChild<TextBlock *>(QStringLiteral("count"));
        const QPointer<TextBlock> named = sheet.findChild<TextBlock *>(QStringLiteral("namedLine"));
        QPointer<QWidget> bar;
        // The progress bar is the widget carrying a "fraction" property.
        for (QWidget *w : sheet.findChildren<QWidget *>())
            if (w->property("fraction").isValid())
                bar = w;
        const QWidget *chips = sheet.findChild<QWidget *>(QStringLiteral("models"));
        QVERIFY(count && named && bar && chips);
        const QList<QWidget *> chipList = chips->findChildren<QWidget *>();
        QCOMPARE(chipList.size(), 2);
        const QPointer<QWidget> firstChip = chipList.first();
        const QPointer<QWidget> firstRow = sheet.findChild<QWidget *>(QStringLiteral("line"));
        QVERIFY(firstRow);
        // circle.dotted marks the model still being asked.
        QCOMPARE(firstChip->property("symbol").toString(), QStringLiteral("circle.dotted"));

        // Two more answers: the first model is done and the second one is asked.
        f.gate->open = 3;
        QTRY_COMPARE(f.model->checks().live()->done, 3);
        QVERIFY(count);
        QCOMPARE(count->text(), QStringLiteral("3 of 4 answers"));
        QVERIFY(named);
        QCOMPARE(named->text(), QStringLiteral("named \u2068Acme\u2069 in 1 of 3 so far"));
        QVERIFY(bar);
        QCOMPARE(bar->property("fraction").toDouble(), 0.75);
        QVERIFY(firstChip);
        QCOMPARE(firstChip->property("symbol").toString(), QStringLiteral("checkmark"));
        QVERIFY(firstRow);
        QCOMPARE(lineCount(sheet), 3);
        // Measured before it is shown, it is as tall as a sheet built for the check as it is now.
        const CheckSheet fresh(*f.model, f.model->checks());
        QCOMPARE(contentHeight(sheet), contentHeight(fresh));

        f.gate->open = 100;
        await(std::move(check));
        QVERIFY(count);
        QCOMPARE(count->text(), QStringLiteral("4 of 4 answers"));
    }

    void aShownSheetDividesItsLatestAnswers()
    {
        // Each answer comes to a sheet on screen, its row over the rows already there.
        SheetFixture f(3, 1, firstNamed(1));
        f.gate->open = 0;
        CheckSheet sheet(*f.model, f.model->checks());
        sheet.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sheet));
        auto check = f.model->startCheck(QStringLiteral("chatgpt"));
        for (int answers = 1; answers <= 3; ++answers) {
            f.gate->open = answers;
            QTRY_COMPARE(f.model->checks().live()->done, answers);
            const QWidget *latest = sheet.findChild<QWidget *>(QStringLiteral("latest"));
            QVERIFY(latest);
            QCOMPARE(lineCount(sheet), answers);
            // Dividers go only between rows: one row has none, three rows have two.
            QCOMPARE(latest->findChildren<Divider *>().size(), answers - 1);
        }
        await(std::move(check));
    }

    void keyboardFocusStaysWhereItIsWhenAnAnswerArrives_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("usage link") << "manageUsage";
        QTest::newRow("Stop") << "stop";
    }
    void keyboardFocusStaysWhereItIsWhenAnAnswerArrives()
    {
        QFETCH(QString, name);
        // With plan the Manage usage link exists to take the focus; 2 prompts × 2 samples, one
        // answer let through before focusing.
        SheetFixture f(2, 2, firstNamed(1), true);
        f.gate->open = 1;
        CheckSheet sheet(*f.model, f.model->checks());
        sheet.show();
        QVERIFY(QTest::qWaitForWindowActive(&sheet));
        auto check = f.model->startCheck(QStringLiteral("chatgpt"));
        QTRY_COMPARE(f.model->checks().live()->done, 1);
        const QPointer<QWidget> target = sheet.findChild<QWidget *>(name);
        QVERIFY(target);
        // TabFocusReason makes it as if the user had tabbed there.
        target->setFocus(Qt::TabFocusReason);
        QCOMPARE(QApplication::focusWidget(), target.data());

        // After the second answer the same widget must still exist, the QPointer stays set, and
        // still hold the focus.
        f.gate->open = 2;
        QTRY_COMPARE(f.model->checks().live()->done, 2);
        QVERIFY(target);
        QCOMPARE(QApplication::focusWidget(), target.data());

        f.gate->open = 100;
        await(std::move(check));
    }

    void stopReadsStoppingAndIsDisabledUntilTheCheckEnds()
    {
        // 2 prompts × 3 samples = 6 requests, only 2 let through; the third is still waiting on
        // the gate when Stop is clicked.
        SheetFixture f(2, 3, firstNamed(1));
        f.gate->open = 2;
        CheckSheet sheet(*f.model, f.model->checks());
        sheet.show();
        auto check = f.model->startCheck(QStringLiteral("chatgpt"));
        QTRY_COMPARE(f.model->checks().live()->done, 2);
        QPushButton *stop = button(sheet, QStringLiteral("stop"));
        QCOMPARE(stop->text(), QStringLiteral("Stop, Keep 2"));
        QVERIFY(stop->isEnabled());
        // The gate stays at 2, so the waiting request can only end by being cancelled and throwing
        // CancelledError; the check then ends with the two answers kept.
        stop->click();
        // Label, state and phase change at once on the click, before the check has wound down.
        QCOMPARE(stop->text(), QStringLiteral("Stopping\u2026"));
        QVERIFY(!stop->isEnabled());
        QCOMPARE(textOf(sheet, QStringLiteral("phase")), QStringLiteral("STOPPING"));
        // Run in Background stays usable while stopping.
        QVERIFY(button(sheet, QStringLiteral("runInBackground"))->isEnabled());
        await(std::move(check));
        QCOMPARE(button(sheet, QStringLiteral("finish"))->text(), QStringLiteral("See the Forecast \u00B7 2 answers"));
    }

    // Reached with Shift+Tab from the default, Stop draws its ring; ring and label stand out from
    // its face by 3 : 1 or more, in light and dark.
    void stopReachedFromTheKeyboardIsRingedAndReads()
    {
        // The same 6-request check held after 2 answers, with the sheet inside a plain page so the
        // capture includes the page's background.
        SheetFixture f(2, 3, firstNamed(1));
        f.gate->open = 2;
        CheckSheet sheet(*f.model, f.model->checks());
        QWidget page;
        auto *layout = new QVBoxLayout(&page);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(&sheet);
        Theme::applyPalette(&page);
        page.setAutoFillBackground(true);
        page.resize(CheckSheet::sheetWidth, CheckSheet::minimumHeight);
        page.show();
        page.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&page));
        auto check = f.model->startCheck(QStringLiteral("chatgpt"));
        QTRY_COMPARE(f.model->checks().live()->done, 2);
        QPushButton *stop = button(sheet, QStringLiteral("stop"));
        QPushButton *background = button(sheet, QStringLiteral("runInBackground"));
        // Once the page is active, Run in Background, the sheet's default, takes the focus.
        QTRY_COMPARE(QApplication::focusWidget(), background);
        // Backtab is Shift+Tab: from the default it moves back to Stop.
        QTest::keyClick(background, Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), stop);
        QVERIFY(Focus::shown(stop));
        // Stop's rectangle in page coordinates, in logical pixels; the captures are at device
        // pixel ratio 2, so each coordinate is doubled below.
        const QRect box(stop->mapTo(&page, QPoint()), stop->size());
        qsizetype drawn = 0;
        writeLightAndDark(page, QStringLiteral("check-sheet-stop-focused"), [&](const QImage &image) {
            ++drawn;
            // At device pixel ratio 2: the face beside the label, the ring on the top edge.
            const QColor face = image.pixelColor(2 * (box.left() + 8), 2 * box.center().y());
            // Ring sample: mid width, 3 device pixels below the top edge, where the ring is drawn.
            const QColor ring = image.pixelColor(2 * box.center().x(), 2 * box.top() + 3);
            QVERIFY2(contrast(ring, face) >= 3, qPrintable(describe(ring) + QStringLiteral(" on ") + describe(face)));
            // The label area is the button inset by its side padding across and 12 device pixels
            // top and bottom; some pixel in it must reach 3 : 1 against the face.
            const QRect label(2 * box.topLeft() + QPoint(2 * buttonSidePadding, 12),
                              2 * box.bottomRight() - QPoint(2 * buttonSidePadding, 12));
            QVERIFY2(strongestContrast(image, label, face) >= 3, qPrintable(describe(face)));
        });
        // The callback ran twice, once for light and once for dark, so neither capture went
        // unchecked.
        QCOMPARE(drawn, 2);
        // The page is declared after the sheet and destroyed first; detaching the sheet keeps the
        // page from deleting a widget that lives on the stack.
        layout->removeWidget(&sheet);
        sheet.setParent(nullptr);
        f.gate->open = 100;
        await(std::move(check));
    }

    // The usage page that doesn't open says why in the sheet, which covers the window's notice.
    void manageUsageWithoutABrowserSaysWhyInTheSheet()
    {
        SheetFixture f(1, 1, firstNamed(1), true);
        // The fake browser always refuses, and reports it on a later turn of the event loop rather
        // than inside the call, which is why the problem line is waited for.
        f.openBrowser = [](const QUrl &, const ChatGPTAuth::BrowserRefused &refused) { QTimer::singleShot(0, refused); };
        CheckSheet sheet(*f.model, f.model->checks());
        await(f.model->startCheck(QStringLiteral("chatgpt")));
        auto *problem = sheet.findChild<TextBlock *>(QStringLiteral("usageProblem"));
        // Before the click the problem line exists but is hidden.
        QVERIFY(problem && !problem->isVisibleTo(&sheet));
        auto *manage = sheet.findChild<QAbstractButton *>(QStringLiteral("manageUsage"));
        QVERIFY(manage);
        manage->click();
        const QString sentence = QStringLiteral("Couldn't open a web browser for the ChatGPT usage page. Set a default "
                                                "web browser, then try again.");
        QTRY_VERIFY(problem->isVisibleTo(&sheet));
        QCOMPARE(problem->text(), sentence);
        // The same sentence is also the model's notice, which the sheet, covering the window,
        // shows itself.
        QCOMPARE(f.model->notice(), std::optional<QString>(sentence));
    }

    void usageCardFollowsHowTheCheckIsBilled_data()
    {
        QTest::addColumn<bool>("plan");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("note");
        QTest::newRow("plan") << true << "USING CHATGPT PLAN"
                              << "Each answer is one ChatGPT request on your plan. ChatGPT doesn't tell apps how much "
                                 "of the plan is left; Manage usage shows it, and lets you set a limit for Corvane.";
        QTest::newRow("API key") << false << "USAGE" << "Billed to the API account behind your key, not a ChatGPT plan.";
    }
    void usageCardFollowsHowTheCheckIsBilled()
    {
        QFETCH(bool, plan);
        QFETCH(QString, title);
        QFETCH(QString, note);
        // One prompt asked once: 1 request of 700 tokens, on a plan or on an API key.
        SheetFixture f(1, 1, firstNamed(1), plan);
        CheckSheet sheet(*f.model, f.model->checks());
        await(f.model->startCheck(QStringLiteral("chatgpt")));
        QCOMPARE(textOf(sheet, QStringLiteral("usageTitle")), title);
        QCOMPARE(textOf(sheet, QStringLiteral("usageNote")), note);
        QCOMPARE(textOf(sheet, QStringLiteral("thisCheck")), QStringLiteral("1 request \u00B7 700 tokens"));
        QCOMPARE(bool(sheet.findChild<QWidget *>(QStringLiteral("manageUsage"))), plan);
        if (plan)
            QCOMPARE(textOf(sheet, QStringLiteral("today")), QStringLiteral("1 request \u00B7 700 tokens"));
        else
            QCOMPARE(textOf(sheet, QStringLiteral("today")), QStringLiteral("<none>"));
    }

    void escRunsTheCheckInTheBackgroundAndTheFinishedSheetLeadsToTheForecast()
    {
        // 2 prompts × 2 samples = 4 requests, one let through, with the project open on its
        // prompts tab.
        SheetFixture f(2, 2, firstNamed(1));
        f.gate->open = 1;
        AppModel &model = *f.model;
        model.openProject(f.project().id, AppModel::ProjectTab::prompts);
        MainWindow window(model);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto check = model.startCheck(QStringLiteral("chatgpt"));
        // The window opens the sheet for the started check; QTRY waits until it has.
        QTRY_VERIFY(window.checkSheet());
        QPointer<QDialog> sheet = window.checkSheet();
        QVERIFY(QTest::qWaitForWindowExposed(sheet));
        QTRY_COMPARE(model.checks().live()->done, 1);

        // Esc does not stop the check: the sheet closes, showCheck goes false and the check's task
        // keeps going.
        QTest::keyClick(sheet, Qt::Key_Escape);
        QTRY_VERIFY(!sheet);
        QVERIFY(!model.checks().showCheck());
        QVERIFY(model.checks().hasTask());

        // Brought back, it shows the check where it is; it then finishes in front of the user.
        model.checks().setShowCheck(true);
        QTRY_VERIFY(window.checkSheet());
        sheet = window.checkSheet();
        QCOMPARE(textOf(*sheet, QStringLiteral("count")), QStringLiteral("1 of 4 answers"));
        f.gate->open = 100;
        await(std::move(check));
        QPushButton *forecast = button(*sheet, QStringLiteral("finish"));
        QCOMPARE(forecast->text(), QStringLiteral("See the Forecast \u00B7 4 answers"));
        QVERIFY(forecast->isVisible());
        // See the Forecast closes the sheet, drops the live check and moves to the project's
        // forecast tab, selecting the project in the sidebar.
        forecast->click();
        QTRY_VERIFY(!sheet);
        QVERIFY(!model.checks().live());
        QCOMPARE(model.tab(), AppModel::ProjectTab::forecast);
        QCOMPARE(model.selectedProjectID(), std::optional(f.project().id));
        QCOMPARE(model.sidebar(), std::optional(AppModel::SidebarItem::project(f.project().id)));
    }

    // Started from the header with the keyboard, or brought back from its progress button, the
    // sheet comes up with the keyboard, ringed, on Run in Background, its default: Return sends
    // the check on in the background and stops nothing.
    void theSheetOpensWithTheKeyboardOnItsDefault_data()
    {
        QTest::addColumn<bool>("broughtBack");
        QTest::newRow("opened by Check ChatGPT now") << false;
        QTest::newRow("brought back from the progress button") << true;
    }
    void theSheetOpensWithTheKeyboardOnItsDefault()
    {
        QFETCH(bool, broughtBack);
        // 25 prompts × 2 samples = 50 requests on a plan, 12 let through before the sheet is
        // checked.
        SheetFixture f(25, 2, firstNamed(1), true);
        f.gate->open = 12;
        AppModel &model = *f.model;
        model.openProject(f.project().id, AppModel::ProjectTab::forecast);
        MainWindow window(model);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // Puts the focus on a control as if reached with Tab, marks the window as having had a
        // keyboard focus change, then presses Space on the control.
        const auto press = [&window](QAbstractButton *control) {
            QVERIFY(control);
            // As the user left it, having come to the control with Tab.
            control->setFocus(Qt::TabFocusReason);
            window.setAttribute(Qt::WA_KeyboardFocusChange);
            QTest::keyClick(control, Qt::Key_Space);
        };
        // The header's Check ChatGPT button starts the check.
        press(window.findChild<QPushButton *>(QStringLiteral("checkChatGPT")));
        QTRY_VERIFY(window.checkSheet());
        QTRY_COMPARE(model.checks().live()->done, 12);
        // Brought back: Esc sends the sheet away, then the progress button in the window opens it
        // again.
        if (broughtBack) {
            QTest::keyClick(window.checkSheet(), Qt::Key_Escape);
            QTRY_VERIFY(!window.checkSheet());
            window.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&window));
            press(window.findChild<CheckProgressButton *>(QStringLiteral("checkProgress")));
            QTRY_VERIFY(window.checkSheet());
        }
        QPointer<QDialog> sheet = window.checkSheet();
        QVERIFY(QTest::qWaitForWindowActive(sheet));
        QPushButton *background = button(*sheet, QStringLiteral("runInBackground"));
        QTRY_COMPARE(QApplication::focusWidget(), background);
        QVERIFY(background->isDefault());
        QVERIFY(Focus::shown(background));

        // Return triggers the default, Run in Background: the sheet goes and the check keeps
        // running without stopping.
        QTest::keyClick(background, Qt::Key_Return);
        QTRY_VERIFY(!sheet);
        QVERIFY(model.checks().live() && !model.checks().live()->stopping);
        f.gate->open = 100;
        // The remaining 38 answers still pass through 2 ms polls; the longer timeout leaves room
        // for them.
        QTRY_VERIFY_WITH_TIMEOUT(!model.checks().running(), 10000);
        // One run stored with all 50 answers, so nothing was stopped.
        QCOMPARE(f.project().runs.size(), 1);
        QCOMPARE(f.project().runs.last().answers.size(), 50);
    }

    // When the check ends, Stop and Run in Background go: the keyboard on either of them waits in
    // the sheet's quiet place, where Return opens nothing and the sheet stays, and Tab goes on to
    // See the Forecast; on the usage link, it stays there.
    void whenTheCheckEndsTheKeyboardOnAButtonThatGoesWaits_data()
    {
        QTest::addColumn<QString>("focused");
        QTest::addColumn<QString>("after");
        QTest::newRow("Run in Background") << "runInBackground" << "quietPlace";
        QTest::newRow("Stop") << "stop" << "quietPlace";
        QTest::newRow("Manage usage") << "manageUsage" << "manageUsage";
    }
    void whenTheCheckEndsTheKeyboardOnAButtonThatGoesWaits()
    {
        QFETCH(QString, focused);
        QFETCH(QString, after);
        // 2 prompts × 2 samples on a plan, so Manage usage exists; one answer let through before
        // the focus is placed.
        SheetFixture f(2, 2, firstNamed(1), true);
        f.gate->open = 1;
        AppModel &model = *f.model;
        model.openProject(f.project().id, AppModel::ProjectTab::prompts);
        MainWindow window(model);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto check = model.startCheck(QStringLiteral("chatgpt"));
        QTRY_VERIFY(window.checkSheet());
        QPointer<QDialog> sheet = window.checkSheet();
        QVERIFY(QTest::qWaitForWindowActive(sheet));
        QTRY_COMPARE(model.checks().live()->done, 1);
        auto *control = sheet->findChild<QWidget *>(focused);
        QVERIFY(control);
        control->setFocus(Qt::TabFocusReason);
        QCOMPARE(QApplication::focusWidget(), control);

        f.gate->open = 100;
        // The remaining three answers go through and the check ends with the sheet still open.
        await(std::move(check));
        QVERIFY(sheet);
        // Stop and Run in Background are gone, so focus on either has moved to the widget named
        // quietPlace; Manage usage stays and keeps it.
        QCOMPARE(QApplication::focusWidget()->objectName(), after);
        if (after == QLatin1String("manageUsage"))
            return;
        // Neither Return nor Space on the quiet place does anything: the sheet stays and the tab
        // is still prompts.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QCoreApplication::processEvents();
        QVERIFY(sheet);
        QCOMPARE(model.tab(), AppModel::ProjectTab::prompts);
        // Tab from the quiet place lands on See the Forecast.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("finish"));
    }

    // No project and no check: asking to show the check opens a sheet with nothing to follow,
    // which then closes itself and clears showCheck.
    void withoutALiveCheckTheSheetPutsItselfAway()
    {
        AppFixture f;
        AppModel &model = f.makeModel();
        MainWindow window(model);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        model.checks().setShowCheck(true);
        QPointer<QDialog> sheet = window.checkSheet();
        QVERIFY(sheet);
        // Until it has gone, Return takes it to the background.
        QVERIFY(sheet->findChild<QPushButton *>(QStringLiteral("runInBackground"))->isDefault());
        QVERIFY(!sheet->findChild<QPushButton *>(QStringLiteral("stop"))->isDefault());
        QTRY_VERIFY(!sheet);
        QVERIFY(!model.checks().showCheck());
    }

    void rendersARunningCheckWithAnswersComingIn()
    {
        // 4 prompts × 3 samples × 2 models = 24 requests; requests 1, 4, 7, … leave the brand out,
        // the rest name it.
        SheetFixture f(4, 3, [](int call) { return naming(call % 3 != 1); });
        Project twoModels = f.project();
        twoModels.models = QStringList{QStringLiteral("gpt-6.1-sol"), QStringLiteral("gpt-6-luna")};
        f.store->update(twoModels.id, [&](Project &p) { p.models = twoModels.models; }, false);
        f.gate->open = 4;
        CheckSheet sheet(*f.model, f.model->checks());
        auto check = f.model->startCheck(QStringLiteral("chatgpt"));
        QTRY_COMPARE(f.model->checks().live()->done, 4);
        // The fifth answer comes 38 seconds into the check.
        m_clock.advance(38);
        f.gate->open = 5;
        QTRY_COMPARE(f.model->checks().live()->done, 5);
        // With 5 back after 38 s, 7.6 s each, the 19 left need about 144.4 s, shown as ~2:24.
        QCOMPARE(textOf(sheet, QStringLiteral("time")), QStringLiteral("0:38 \u00B7 ~2:24 left"));
        renderSheet(sheet, QStringLiteral("check-sheet-running"));
        f.gate->open = 1000;
        await(std::move(check));
    }

    void rendersAFinishedCheck()
    {
        // 3 prompts × 2 samples = 6 on a plan: request 4 fails with a timeout, requests 0 and 2
        // name the brand and 1, 3 and 5 don't, so the finished sheet shows 2 named of 5 answers
        // and one failure.
        SheetFixture f(3, 2, [](int call) {
            if (call == 4)
                throw AppError(QStringLiteral("The request timed out."));
            return naming(call % 2 == 0);
        }, true);
        CheckSheet sheet(*f.model, f.model->checks());
        await(f.model->startCheck(QStringLiteral("chatgpt")));
        // The live check stays after the check ends, with finishedAt set, so the sheet is rendered
        // in its finished state.
        QVERIFY(f.model->checks().live() && f.model->checks().live()->finishedAt);
        renderSheet(sheet, QStringLiteral("check-sheet-finished"));
    }

private:
    // Lays the sheet into a page as tall as its content plus the button bar, never below
    // minimumHeight, checks text, tab order and button widths, then writes light and dark
    // captures.
    void renderSheet(CheckSheet &sheet, const QString &name)
    {
        // The whole column, as tall as it needs, over the button bar.
        QWidget page;
        auto *layout = new QVBoxLayout(&page);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(&sheet);
        Theme::applyPalette(&page);
        page.setAutoFillBackground(true);
        // The button bar is taken as the parent of Run in Background; its preferred height is
        // added to the content's height at the sheet width.
        const int height = sheet.content()->layout()->totalHeightForWidth(CheckSheet::sheetWidth)
            + sheet.findChild<QPushButton *>(QStringLiteral("runInBackground"))->parentWidget()->sizeHint().height();
        page.resize(CheckSheet::sheetWidth, std::max(height, CheckSheet::minimumHeight));
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        verifyNoTextCut(sheet);
        verifyTabReachesButtons(sheet);
        for (const QPushButton *b : sheet.findChildren<QPushButton *>())
            if (b->isVisible())
                QVERIFY2(b->width() >= b->minimumSizeHint().width(), qPrintable(b->text()));
        writeLightAndDark(page, name);
        // The sheet belongs to the caller and outlives this page; detaching it keeps the page from
        // deleting it when renderSheet returns.
        layout->removeWidget(&sheet);
        sheet.setParent(nullptr);
    }
};

// Creates the application and runs every private slot above as a test case, with init before each.
QTEST_MAIN(TestCheckSheet)
#include "TestCheckSheet.moc"
