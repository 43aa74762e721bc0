// The forecast screen over built reports: the sentences and chips it derives, what each card lists,
// the prompt order it keeps, the actions it hands back, and a render of the whole screen.

#include "analysis/Bidi.h"
#include "app/Settings.h"
#include "common/Await.h"
#include "common/Renders.h"
#include "model/Defaults.h"
#include "sample/SampleProject.h"
#include "ui/Rendering.h"
#include "ui/ScreenChecks.h"
#include "ui/report/ForecastCards.h"
#include "ui/report/PromptList.h"
#include "ui/report/ReportView.h"
#include "ui/report/SourcesTable.h"
#include "ui/theme/Bar.h"
#include "ui/theme/BorderedButton.h"
#include "ui/theme/Capsule.h"
#include "ui/theme/DotStrip.h"
#include "ui/theme/FilterMenu.h"
#include "ui/theme/SectionTitle.h"
#include "ui/theme/SplitBar.h"
#include "ui/theme/SymbolViews.h"
#include "ui/theme/TextBlock.h"
#include "ui/theme/TextButton.h"
#include "ui/theme/Theme.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QVBoxLayout>

using namespace corvane;
using namespace corvane::testing;

using Row = Report::PromptRow;
using Sort = PromptList::PromptSort;

// Qt Test checks of the report screen. Reports are built from small helpers for rows, trend points
// and cited sites. The static text builders on ReportView, ForecastCards, PromptList and
// SourcesTable are called directly. A built ReportView's widget tree is then searched by object
// name to check what each card shows and which callbacks fire. init() gives every test a fresh
// Defaults file and Settings, so a stored prompt sort never carries from one test into the next.
// renderScreen lays out the whole screen, checks that no text is cut and that every button takes
// Tab focus, then saves light and dark PNGs.
Q_DECLARE_METATYPE(std::optional<int>)
Q_DECLARE_METATYPE(std::optional<double>)

namespace {

Row promptRow(const QString &text, int consistency = 50, std::optional<double> avg = std::nullopt, bool gap = false)
{
    // A fresh id per row keeps two rows with the same text apart for the open action. A gap row
    // also gets Bolt as its competitor, which is why the fog-warning cards in these tests read
    // "Visible instead: Bolt".
    Row row;
    row.id = QUuid::createUuid();
    row.prompt = text;
    row.consistency = consistency;
    row.avgPosition = avg;
    row.gap = gap;
    if (gap)
        row.competitors = {QStringLiteral("Bolt")};
    return row;
}

Report::RunPoint point(int visibility, int daysAgo = 0)
{
    // The point sits at noon UTC on a fixed day minus daysAgo, so a larger daysAgo is earlier in
    // time. The fixed day keeps date labels the same whenever the test runs.
    Report::RunPoint p;
    p.id = QUuid::createUuid();
    p.at = QDateTime(QDate(2026, 3, 10).addDays(-daysAgo), QTime(12, 0), Qt::UTC);
    p.visibility = visibility;
    return p;
}

// A report of 42% over five checks with no gaps, no change and nothing else to flag.
Report baseReport()
{
    // Two equal trend points give a change of 0, so there is no down chip. The one prompt has 60%
    // consistency, no gap and no samples, and sentiment is left unset, which keeps every other
    // chip off.
    Report r;
    r.brand = QStringLiteral("Acme");
    r.totals.runs = 5;
    r.totals.answers = 20;
    r.totals.visibility = 42;
    r.trend = {point(42, 1), point(42)};
    r.prompts = {promptRow(QStringLiteral("Best tool?"), 60)};
    return r;
}

// The change between the last two checks is `d`.
void setChange(Report &r, std::optional<int> d)
{
    // The points sit at 50 and 50 + d, so the change is d whatever totals.visibility says. With no
    // change only a single point remains, which leaves no earlier point for a change line or a
    // trend chart.
    r.trend = d ? QList<Report::RunPoint>{point(50, 1), point(50 + *d)} : QList<Report::RunPoint>{point(50)};
}

// A row asked `samples` times in its latest check and named in the ones set.
Row sampledRow(const QString &text, QList<bool> samples)
{
    // Only the samples differ from promptRow's defaults: consistency 50 and no gap. The row can
    // therefore count as a coin flip or a never-named prompt without adding a fog warning.
    Row row = promptRow(text);
    row.samples = std::move(samples);
    return row;
}

Sources::DomainRow domainRow(const QString &domain, int share, Sources::Kind kind = Sources::Kind::editorial,
                             int withBrand = 1, int withoutBrand = 0)
{
    // The defaults give an editorial site cited once with the brand and never without, which
    // isGapSource does not flag. Tests pass reviews with 0 and 3 to make a gap source.
    Sources::DomainRow row;
    row.domain = domain;
    row.share = share;
    row.kind = kind;
    row.withBrand = withBrand;
    row.withoutBrand = withoutBrand;
    return row;
}

QStringList chipTexts(const Report &r)
{
    // The texts stay in the order ReportView::chips returns them, so comparisons check order as
    // well as content.
    QStringList texts;
    for (const ReportView::Chip &chip : ReportView::chips(r))
        texts.append(chip.text);
    return texts;
}

QStringList prompts(const QList<Row> &rows)
{
    // Prompt texts in row order. They are used to pick prompt TextBlocks out from the many other
    // TextBlocks on screen.
    QStringList texts;
    for (const Row &row : rows)
        texts.append(row.prompt);
    return texts;
}

template <class T> QList<T *> named(const QWidget &view, const QString &name)
{
    // findChildren searches recursively, so counts include every widget with that object name
    // anywhere under the view, across all cards.
    return view.findChildren<T *>(name);
}

TextBlock *textBlock(const QWidget &view, const QString &text)
{
    // Returns the first TextBlock whose whole text equals the string, or null when there is none.
    // A substring does not match, so "None." can be told apart from the longer sentence that
    // starts the same way.
    for (TextBlock *block : view.findChildren<TextBlock *>()) {
        if (block->text() == text)
            return block;
    }
    return nullptr;
}

// What a tooltip shows once its markup is read.
QString shownToolTip(const QWidget *widget)
{
    // Qt shows a tooltip as rich text when it looks like markup, so parsing it through
    // QTextDocument gives what a person would read. Escaped text comes back literal, and tags are
    // dropped.
    QTextDocument document;
    document.setHtml(widget->toolTip());
    return document.toPlainText();
}

// How many pixels of the bar's middle row, from the left, are its fill.
int filledWidth(Bar *bar, const QColor &fill)
{
    // The bar is rendered on the card colour so its track differs from the fill. The loop walks
    // the middle row from x = 0 while pixels stay within 24 of the fill colour. The first other
    // pixel ends the count, so a fill that starts past the left edge reads 0.
    const QImage image = renderOn(*bar, bar->size(), Theme::card.color());
    const int y = image.height() / 2;
    int x = 0;
    while (x < image.width() && near(image.pixelColor(x, y), fill, 24))
        ++x;
    return x;
}

} // namespace

// Holds one temporary folder for the whole run and a Defaults/Settings pair that init() rebuilds
// before each test. Every ReportView built through view() uses that Settings, and so reads and
// stores its prompt sort there.
class TestReportView : public QObject {
    Q_OBJECT
private:
    // Created once for the test object. defaults.json lives here, and the unwritable-settings test
    // puts a blocking file here too.
    QTemporaryDir m_dir;
    std::unique_ptr<Defaults> m_defaults;
    // Built on *m_defaults, so it must be destroyed before m_defaults is replaced; init() keeps
    // that order.
    std::unique_ptr<Settings> m_settings;

    // The caller owns the returned view, usually through unique_ptr. Empty actions mean no
    // tracking and no opening, which the view shows as plain capsules and text instead of buttons.
    ReportView *view(const Report &r, ReportView::TrackAction track = {}, ReportView::OpenPromptAction open = {})
    {
        auto *v = new ReportView(r, QStringLiteral("ChatGPT"), *m_settings, std::move(track), std::move(open));
        // heightForWidth returns a non-positive value when the layout has no height-for-width, so
        // sizeHint's height is the fallback. Width 1000 matches renderScreen's default.
        v->resize(1000, v->heightForWidth(1000) > 0 ? v->heightForWidth(1000) : v->sizeHint().height());
        return v;
    }

private slots:
    void initTestCase()
    {
        // Without a valid folder, defaults.json would have nowhere to be written.
        QVERIFY(m_dir.isValid());
        // Fonts are registered before any view is built, so text metrics, wrapping and pixel
        // checks all use the app's fonts.
        Theme::registerFonts();
        // Light is forced so that colour comparisons against amber, muted, ink and the card colour
        // all use one palette. renderScreen switches to dark and back.
        Theme::setAppearanceOverride(Appearance::light);
    }

    void init()
    {
        // Settings is dropped first because it refers to the Defaults that is about to be
        // replaced.
        m_settings.reset();
        // Removing the file makes each test start with nothing stored, so the prompt sort begins
        // at the view's default.
        QFile::remove(m_dir.filePath(QStringLiteral("defaults.json")));
        m_defaults = std::make_unique<Defaults>(m_dir.filePath(QStringLiteral("defaults.json")));
        m_settings = std::make_unique<Settings>(*m_defaults);
    }

    void headline_data()
    {
        // The rows pin the headline's rules. Visibility picks the word: 70 gives Clear, 69 gives
        // Mostly clear, 42 gives Hazy. A nonzero change adds a sentence. The first gap is named in
        // quotes, and "and N more" counts the rest. Every name sits inside U+2068/U+2069 isolates.
        QTest::addColumn<Report>("report");
        QTest::addColumn<QString>("expected");

        Report single = baseReport();
        // Both runs and trend drop to one, so the expected text loses "across N checks" and has no
        // change sentence.
        single.totals.runs = 1;
        setChange(single, std::nullopt);
        QTest::newRow("one check") << single << "Hazy for \u2068Acme\u2069 in ChatGPT: named in 42% of answers.";

        Report unchanged = baseReport();
        QTest::newRow("no change") << unchanged << "Hazy for \u2068Acme\u2069 in ChatGPT: named in 42% of answers across 5 checks.";

        Report shape = baseReport();
        shape.brand = QStringLiteral("BRAND");
        // A change of +8 reads as clearer. Three gap rows follow: the first is named and "and 2
        // more" counts the other two. The clear row at 90 is not a gap and is not counted.
        setChange(shape, 8);
        shape.prompts = {promptRow(QStringLiteral("PROMPT"), 0, {}, true), promptRow(QStringLiteral("second"), 0, {}, true),
                         promptRow(QStringLiteral("third"), 0, {}, true), promptRow(QStringLiteral("clear"), 90)};
        QTest::newRow("clearer with three gaps")
            << shape
            << "Hazy for \u2068BRAND\u2069 in ChatGPT: named in 42% of answers across 5 checks. The latest check was 8 points clearer "
               "than the one before. Fog on \u201C\u2068PROMPT\u2069\u201D and 2 more.";

        Report foggier = baseReport();
        // A negative change reads as foggier, using its absolute value of 9.
        setChange(foggier, -9);
        QTest::newRow("foggier") << foggier
                                 << "Hazy for \u2068Acme\u2069 in ChatGPT: named in 42% of answers across 5 checks. The latest check "
                                    "was 9 points foggier than the one before.";

        Report oneGap = baseReport();
        // The gap is second in report order, after a clear row, yet it is still the one named.
        oneGap.prompts = {promptRow(QStringLiteral("clear"), 90), promptRow(QStringLiteral("Cheapest CRM?"), 0, {}, true)};
        QTest::newRow("one gap") << oneGap
                                 << "Hazy for \u2068Acme\u2069 in ChatGPT: named in 42% of answers across 5 checks. Fog on \u201C\u2068Cheapest CRM?\u2069\u201D.";

        // Copies oneGap and appends a second gap. The count becomes "and 1 more" while the first
        // gap stays the named one.
        Report twoGaps = oneGap;
        twoGaps.prompts.append(promptRow(QStringLiteral("Other"), 0, {}, true));
        QTest::newRow("two gaps") << twoGaps
                                  << "Hazy for \u2068Acme\u2069 in ChatGPT: named in 42% of answers across 5 checks. Fog on "
                                     "\u201C\u2068" "Cheapest CRM?\u2069\u201D and 1 more.";

        Report clear = baseReport();
        clear.totals.visibility = 70;
        QTest::newRow("70 is clear") << clear << "Clear for \u2068Acme\u2069 in ChatGPT: named in 70% of answers across 5 checks.";
        // newRow stores a copy of the report, so changing visibility afterwards gives the 70 row
        // and the 69 row separate values at the boundary.
        clear.totals.visibility = 69;
        QTest::newRow("69 is mostly clear") << clear << "Mostly clear for \u2068Acme\u2069 in ChatGPT: named in 69% of answers across 5 checks.";

        // A name no sentence could show whole is cut where a tooltip cuts, and the sentence goes on.
        Report endless = baseReport();
        // A brand of a million characters. The expected text keeps longestToolTip characters plus
        // an ellipsis, inside the isolates, and the rest of the sentence follows unchanged.
        endless.brand = QString(1'000'000, u'W');
        QTest::newRow("endless brand") << endless
                                       << "Hazy for \u2068" + QString(longestToolTip, u'W')
                                              + "\u2026\u2069 in ChatGPT: named in 42% of answers across 5 checks.";
    }
    void headline()
    {
        QFETCH(Report, report);
        QFETCH(QString, expected);
        // The static builder is called with no view, so only the text is checked here.
        QCOMPARE(ReportView::headline(report, QStringLiteral("ChatGPT")), expected);
    }

    void changeLine_data()
    {
        QTest::addColumn<std::optional<int>>("change");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("sun");
        // No change gives no line at all, and 0 reads as no change in cloud colour. A drop gets
        // U+25BC in sun colour, and a rise gets U+25B2 in cloud colour. Both -9 and -10 get a
        // line, unlike the down chip, which starts at -10.
        QTest::newRow("none") << std::optional<int>() << QString() << false;
        QTest::newRow("0") << std::optional<int>(0) << "No change on the previous check" << false;
        QTest::newRow("-9") << std::optional<int>(-9) << "\u25BC 9 pts on the previous check" << true;
        QTest::newRow("-10") << std::optional<int>(-10) << "\u25BC 10 pts on the previous check" << true;
        QTest::newRow("+4") << std::optional<int>(4) << "\u25B2 4 pts on the previous check" << false;
    }
    void changeLine()
    {
        QFETCH(std::optional<int>, change);
        QFETCH(QString, text);
        QFETCH(bool, sun);
        const auto line = ReportView::changeLine(change);
        // An empty expected text stands for no line, so whether the optional is present is checked
        // first, and text and colour only when it is.
        QCOMPARE(line.has_value(), !text.isEmpty());
        if (!line)
            return;
        QCOMPARE(line->text, text);
        QVERIFY(line->color == (sun ? Theme::sun : Theme::cloud));
    }

    void changeLineIsShownUnderTheCondition()
    {
        Report r = baseReport();
        setChange(r, -9);
        // The same view is reused below. findChild also finds hidden widgets, so the later checks
        // need the change line and trend chart to be gone after setReport, not just hidden.
        std::unique_ptr<ReportView> v(view(r));
        auto *line = v->findChild<TextBlock *>(QStringLiteral("changeLine"));
        QVERIFY(line);
        QCOMPARE(line->text(), QStringLiteral("\u25BC 9 pts on the previous check"));
        setChange(r, std::nullopt);
        v->setReport(r, QStringLiteral("ChatGPT"));
        QVERIFY(!v->findChild<TextBlock *>(QStringLiteral("changeLine")));
        QVERIFY(!v->findChild<QWidget *>(QStringLiteral("trendChart")));
    }

    void trendChartStartsWithTheFirstCheckDayInTheLocale_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("date");
        QTest::newRow("en_US") << QLocale(QLocale::English, QLocale::UnitedStates) << "Mar 9";
        QTest::newRow("de_DE") << QLocale(QLocale::German, QLocale::Germany) << QStringLiteral("9. M\u00e4rz");
    }
    void trendChartStartsWithTheFirstCheckDayInTheLocale()
    {
        QFETCH(QLocale, locale);
        QFETCH(QString, date);
        // A default-constructed QLocale copies the current default, so it can be restored once the
        // view is built.
        const QLocale before;
        QLocale::setDefault(locale);
        // The locale is switched only around construction and restored before the checks, so the
        // label must already be fixed when the view is built. Restoring it early keeps other tests
        // in the usual locale. The first trend point is one day before point()'s fixed day.
        std::unique_ptr<ReportView> v(view(baseReport()));
        QLocale::setDefault(before);
        const auto *first = v->findChild<TextBlock *>(QStringLiteral("trendFirstDate"));
        QVERIFY(first);
        QCOMPARE(first->text(), date);
    }

    void chips_data()
    {
        QTest::addColumn<Report>("report");
        QTest::addColumn<QStringList>("expected");

        // The rows pin the chip thresholds. A drop of 10 or more makes a chip, but 9 does not.
        // Sentiment 49 is cool, but 50 is not. Counts take plural forms, and a discovered list
        // names only its first entry.
        QTest::newRow("nothing to flag") << baseReport() << QStringList();
        Report r = baseReport();
        setChange(r, -9);
        QTest::newRow("down 9: no chip") << r << QStringList();
        setChange(r, -10);
        QTest::newRow("down 10") << r << QStringList{"Down 10 pts"};

        r = baseReport();
        r.totals.sentiment = 49;
        QTest::newRow("sentiment 49") << r << QStringList{"Cool sentiment"};
        r.totals.sentiment = 50;
        QTest::newRow("sentiment 50") << r << QStringList();

        r = baseReport();
        r.prompts = {promptRow(QStringLiteral("gap"), 0, {}, true), sampledRow(QStringLiteral("flip"), {true, false, true})};
        QTest::newRow("one of each") << r << QStringList{"1 fog warning", "1 coin flip"};
        // += appends a second gap and a second mixed row. {false, true} counts as a coin flip too,
        // so two samples are enough.
        r.prompts += {promptRow(QStringLiteral("gap 2"), 0, {}, true), sampledRow(QStringLiteral("flip 2"), {false, true})};
        QTest::newRow("two of each") << r << QStringList{"2 fog warnings", "2 coin flips"};

        r = baseReport();
        // Only the first discovered name, Zed, gets a chip; Yak gets none.
        r.discovered = {{QStringLiteral("Zed"), 3}, {QStringLiteral("Yak"), 2}};
        QTest::newRow("discovered names the first") << r << QStringList{"\u2068Zed\u2069 keeps showing up"};

        // Every condition at once: only the first four in their fixed order remain.
        r.prompts = {promptRow(QStringLiteral("gap"), 0, {}, true), sampledRow(QStringLiteral("flip"), {true, false})};
        setChange(r, -12);
        r.totals.sentiment = 30;
        // fine.example keeps the default counts of 1 with and 0 without, and raises no chip.
        // rival.example is a reviews site cited 0 times with and 3 without, and is the site the
        // chip names. With six conditions holding, the coin-flip and Zed chips are the two that
        // fall off.
        r.sources.domains = {domainRow(QStringLiteral("fine.example"), 40), domainRow(QStringLiteral("rival.example"), 20,
                                                                                       Sources::Kind::reviews, 0, 3)};
        QTest::newRow("all six") << r
                                 << QStringList{"1 fog warning", "Down 12 pts", "Cool sentiment", "\u2068rival.example\u2069 cites rivals, not you"};
    }
    void chips()
    {
        QFETCH(Report, report);
        QFETCH(QStringList, expected);
        QCOMPARE(chipTexts(report), expected);
        // Whether a chip warns follows its symbol, not its place in the list: fog, the down arrow
        // and the low thermometer are the warning kinds.
        for (const ReportView::Chip &chip : ReportView::chips(report)) {
            // The first three kinds warn, the others inform.
            const bool warns = chip.symbol == QLatin1String("cloud.fog.fill") || chip.symbol == QLatin1String("arrow.down.right")
                || chip.symbol == QLatin1String("thermometer.low");
            QCOMPARE(chip.warn, warns);
        }
        // The hero card shows exactly these chips.
        std::unique_ptr<ReportView> v(view(report));
        QStringList shown;
        // Only capsules styled notice or warning count as hero chips, so other capsules on the
        // screen, such as discovered chips, stay out of the list compared with the static result.
        for (Capsule *chip : v->findChildren<Capsule *>()) {
            if (chip->style() == Capsule::Style::notice || chip->style() == Capsule::Style::warning)
                shown.append(chip->text());
        }
        QCOMPARE(shown, expected);
    }

    void readings()
    {
        Report r = baseReport();
        // Visibility 49 is under half, so the note says missing from most. The earlier trend
        // point, 30, becomes the visibility bullet's comparative.
        r.totals.visibility = 49;
        // A first-mention rate of 50 counts as usually first, and 49, in the second half, does
        // not.
        r.totals.firstMentionRate = 50;
        r.totals.avgPosition = 2.0;
        r.totals.sentiment = 70;
        r.trend = {point(30, 1), point(49)};
        const QList<ForecastCards::Reading> rows = ForecastCards::readings(r);
        QCOMPARE(rows.size(), 4);
        QCOMPARE(rows[0].note, QStringLiteral("Missing from most answers"));
        QVERIFY(rows[0].bullet && rows[0].bullet->comparative == 30.0);
        QCOMPARE(rows[1].note, QStringLiteral("Usually the first recommendation"));
        // The position reading shows one decimal, and its bullet is compared as one whole value.
        QCOMPARE(rows[2].value, QStringLiteral("2.0"));
        QCOMPARE(rows[2].bullet, (Bullet{3.5, 4.5, {1.5, 2.5, 3.5}, std::nullopt}));
        QCOMPARE(rows[3].value, QStringLiteral("70"));
        QCOMPARE(rows[3].note, QStringLiteral("Warm: answers recommend you"));

        r.totals.visibility = 50;
        r.totals.firstMentionRate = 49;
        // With position and sentiment unset, both readings show an en dash and carry no bullet.
        // Visibility keeps its bullet, but a one-point trend leaves it no comparative.
        r.totals.avgPosition.reset();
        r.totals.sentiment.reset();
        r.trend = {point(50)};
        const QList<ForecastCards::Reading> absent = ForecastCards::readings(r);
        QCOMPARE(absent[0].note, QStringLiteral("Named in most answers"));
        QVERIFY(absent[0].bullet && !absent[0].bullet->comparative);
        QCOMPARE(absent[1].note, QStringLiteral("Usually listed after someone else"));
        QCOMPARE(absent[2].value, QStringLiteral("\u2013"));
        QCOMPARE(absent[2].note, QStringLiteral("Not named yet"));
        QVERIFY(!absent[2].bullet);
        QCOMPARE(absent[3].value, QStringLiteral("\u2013"));
        QVERIFY(!absent[3].bullet);
    }

    void notesOfPositionAndSentiment_data()
    {
        QTest::addColumn<std::optional<double>>("position");
        QTest::addColumn<QString>("note");
        // The boundaries sit at .5: 1.49 is first and 1.5 is second, 2.5 and 3.4 are after 2
        // others, and 3.5 is after 3. No position means not named yet.
        QTest::newRow("1.49") << std::optional<double>(1.49) << "Usually named first";
        QTest::newRow("1.5") << std::optional<double>(1.5) << "Usually named second";
        QTest::newRow("2.5") << std::optional<double>(2.5) << "Usually named after 2 others";
        QTest::newRow("3.4") << std::optional<double>(3.4) << "Usually named after 2 others";
        QTest::newRow("3.5") << std::optional<double>(3.5) << "Usually named after 3 others";
        QTest::newRow("none") << std::optional<double>() << "Not named yet";
    }
    void notesOfPositionAndSentiment()
    {
        QFETCH(std::optional<double>, position);
        QFETCH(QString, note);
        QCOMPARE(ForecastCards::positionNote(position), note);

        Report r = baseReport();
        // Sentiment notes split at 45 and 70: 44 is cool, 45 through 69 is neutral, and 70 is
        // warm. The cool chip instead starts below 50, so a score of 47 is a neutral note with a
        // cool chip.
        const QList<std::pair<int, QString>> sentiments{{44, "Cool: answers raise doubts"},
                                                        {45, "Neutral: listed, not championed"},
                                                        {69, "Neutral: listed, not championed"},
                                                        {70, "Warm: answers recommend you"}};
        for (const auto &[score, text] : sentiments) {
            r.totals.sentiment = score;
            // Index 3 is the sentiment reading, the fourth of the four readings.
            QCOMPARE(ForecastCards::readings(r)[3].note, text);
        }
    }

    void reportWithoutAnswersShowsOnlyTheEmptyState()
    {
        // Zero answers wins over everything else: gaps and sources are present, yet only the empty
        // state is built and none of the seven sections is.
        Report r = baseReport();
        r.totals.answers = 0;
        r.prompts.append(promptRow(QStringLiteral("gap"), 0, {}, true));
        r.sources.domains = {domainRow(QStringLiteral("a.example"), 10)};
        std::unique_ptr<ReportView> v(view(r));
        QVERIFY(v->findChild<QWidget *>(QStringLiteral("emptyState")));
        QVERIFY(textBlock(*v, QStringLiteral("No forecast yet")));
        QVERIFY(textBlock(*v, QStringLiteral("Run your first check to see how visible \u2068Acme\u2069 is in ChatGPT, and who shows up instead.")));
        for (const char *section : {"forecastHeader", "readings", "fogWarnings", "whosVisible", "clearingAhead", "everyPrompt", "sourcesTable"})
            QVERIFY2(!v->findChild<QWidget *>(QLatin1String(section)), section);
    }

    void aReportShownAgainKeepsItsContentUntilItChanges()
    {
        Report r = baseReport();
        r.totals.visibility = 40;
        std::unique_ptr<ReportView> v(view(r));
        // QPointer turns null if its widget is deleted, so comparing it after setReport proves the
        // same widget survived, not a new one that happens to share the address.
        const QPointer<TextBlock> figure = v->findChild<TextBlock *>(QStringLiteral("visibilityFigure"));
        QVERIFY(figure);
        // Shown again as it is, as on a return to the tab: nothing is built anew.
        v->setReport(r, QStringLiteral("ChatGPT"));
        QCOMPARE(v->findChild<TextBlock *>(QStringLiteral("visibilityFigure")), figure.data());
        // A changed report, or the same one in another assistant's words, shows as it stands now.
        r.totals.visibility = 41;
        v->setReport(r, QStringLiteral("ChatGPT"));
        // The figure is looked up again by name because a changed report may rebuild it.
        QCOMPARE(v->findChild<TextBlock *>(QStringLiteral("visibilityFigure"))->text(), QStringLiteral("41%"));
        // Only the assistant changes, and the headline must still be rebuilt with the new name.
        v->setReport(r, QStringLiteral("Claude"));
        QVERIFY(v->findChild<TextBlock *>(QStringLiteral("headline"))->text().contains(QStringLiteral(" in Claude: ")));
    }

    void fogWarningsListFourAndCountAll()
    {
        // Five gaps: the count shows all five in amber while only four rows are listed, so Gap 5
        // is absent from the card.
        Report r = baseReport();
        r.prompts.clear();
        for (int i = 1; i <= 5; ++i)
            r.prompts.append(promptRow(QStringLiteral("Gap %1").arg(i), 0, {}, true));
        std::unique_ptr<ReportView> v(view(r));
        auto *count = v->findChild<TextBlock *>(QStringLiteral("fogWarningCount"));
        QVERIFY(count);
        QCOMPARE(count->text(), QStringLiteral("5"));
        QVERIFY(count->color() == Theme::amber);
        QCOMPARE(named<QWidget>(*v, QStringLiteral("fogWarningRow")).size(), 4);
        auto *card = v->findChild<QWidget *>(QStringLiteral("fogWarnings"));
        QVERIFY(textBlock(*card, QStringLiteral("Gap 4")));
        QVERIFY(!textBlock(*card, QStringLiteral("Gap 5")));
        QVERIFY(textBlock(*card, QStringLiteral("Visible instead: \u2068Bolt\u2069")));
        // Without the open action the prompts are plain text.
        QVERIFY(v->findChildren<TextButton *>().isEmpty());

        // With no gaps the count reads 0 in muted colour, next to the full sentence about every
        // prompt.
        r.prompts = {promptRow(QStringLiteral("Fine"), 80)};
        v->setReport(r, QStringLiteral("ChatGPT"));
        auto *none = v->findChild<TextBlock *>(QStringLiteral("fogWarningCount"));
        QCOMPARE(none->text(), QStringLiteral("0"));
        QVERIFY(none->color() == Theme::muted);
        QVERIFY(textBlock(*v, QStringLiteral("None. Every prompt names \u2068Acme\u2069 at least once.")));

        // A prompt that never names the brand, and no competitor either, is no gap; the sentence
        // about every prompt doesn't stand beside it.
        r.prompts = {promptRow(QStringLiteral("Fine"), 80), promptRow(QStringLiteral("Never named"), 0)};
        v->setReport(r, QStringLiteral("ChatGPT"));
        QCOMPARE(v->findChild<TextBlock *>(QStringLiteral("fogWarningCount"))->text(), QStringLiteral("0"));
        QVERIFY(textBlock(*v, QStringLiteral("None.")));
        QVERIFY(!textBlock(*v, QStringLiteral("None. Every prompt names \u2068Acme\u2069 at least once.")));
    }

    void discoveredChipsTrackOnlyWithAnAction()
    {
        // Six discovered names, each seen twice; only the first four become chips.
        Report r = baseReport();
        for (const char *name : {"One", "Two", "Three", "Four", "Five", "Six"})
            r.discovered.append({QString::fromLatin1(name), 2});
        QStringList tracked;
        // With a track action the chips are BorderedButtons whose click passes the name back.
        // Clicking the third records Three.
        std::unique_ptr<ReportView> v(view(r, [&](const QString &name) { tracked.append(name); }));
        const QList<BorderedButton *> buttons = named<BorderedButton>(*v, QStringLiteral("discoveredChip"));
        QCOMPARE(buttons.size(), 4);
        // Title format is a plus sign, the isolated name, then the count in brackets. The tooltip
        // carries the track hint, read back through markup parsing.
        QCOMPARE(buttons[0]->title(), QStringLiteral("+ \u2068One\u2069 (2)"));
        QCOMPARE(shownToolTip(buttons[0]), QStringLiteral("Track \u2068One\u2069 as a competitor"));
        QTest::mouseClick(buttons[2], Qt::LeftButton);
        QCOMPARE(tracked, QStringList{QStringLiteral("Three")});
        // The hero still names only the first.
        QVERIFY(chipTexts(r).contains(QStringLiteral("\u2068One\u2069 keeps showing up")));

        // Without an action the chips are Capsules with no plus sign and an empty tooltip, and no
        // BorderedButton exists anywhere in the view.
        std::unique_ptr<ReportView> plain(view(r));
        QVERIFY(plain->findChildren<BorderedButton *>().isEmpty());
        const QList<Capsule *> capsules = named<Capsule>(*plain, QStringLiteral("discoveredChip"));
        QCOMPARE(capsules.size(), 4);
        QCOMPARE(capsules[3]->text(), QStringLiteral("\u2068Four\u2069 (2)"));
        QVERIFY(capsules[3]->toolTip().isEmpty());
    }

    // A name of any length showing up is named on its chips as far as a tooltip shows it, and only
    // that is measured; the whole name is tracked.
    void aDiscoveredChipNamesALongNameAsFarAsATooltipShows()
    {
        Report r = baseReport();
        // Only the shown text is cut. A sizeHint width under 10000 shows the chip is measured on
        // the cut title, while the click still hands back all million characters.
        const QString endless(1'000'000, u'N');
        r.discovered.append({endless, 2});
        QStringList tracked;
        std::unique_ptr<ReportView> v(view(r, [&](const QString &name) { tracked.append(name); }));
        const QList<BorderedButton *> buttons = named<BorderedButton>(*v, QStringLiteral("discoveredChip"));
        QCOMPARE(buttons.size(), 1);
        QCOMPARE(buttons[0]->title(), QStringLiteral("+ \u2068") + QString(longestToolTip, u'N') + QStringLiteral("\u2026\u2069 (2)"));
        QVERIFY(buttons[0]->sizeHint().width() < 10000);
        // The hero names it as far too.
        QVERIFY(chipTexts(r).contains(QStringLiteral("\u2068") + QString(longestToolTip, u'N')
                                      + QStringLiteral("\u2026\u2069 keeps showing up")));
        QTest::mouseClick(buttons[0], Qt::LeftButton);
        QCOMPARE(tracked, QStringList{endless});
    }

    // A chip given focus by the window opening or by a click looks as one without focus; focus
    // moved with the keyboard draws the ring.
    void chipsRingOnlyKeyboardFocus()
    {
        // The two buttons are identical, so any difference between their grabbed images can only
        // come from focus drawing.
        QWidget window;
        auto *row = new QHBoxLayout(&window);
        auto *first = new BorderedButton(QStringLiteral("+ One (2)"));
        auto *second = new BorderedButton(QStringLiteral("+ One (2)"));
        row->addWidget(first);
        row->addWidget(second);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // ActiveWindowFocusReason stands in for focus given as the window opens.
        first->setFocus(Qt::ActiveWindowFocusReason);
        QVERIFY(first->hasFocus());
        QCOMPARE(first->grab().toImage(), second->grab().toImage());
        QTest::mouseClick(second, Qt::LeftButton);
        QVERIFY(second->hasFocus());
        QCOMPARE(second->grab().toImage(), first->grab().toImage());
        // Backtab moves focus from the second button back to the first by keyboard, which must
        // draw the ring and make the two images differ.
        QTest::keyClick(&window, Qt::Key_Backtab);
        QVERIFY(first->hasFocus());
        QVERIFY(first->grab().toImage() != second->grab().toImage());
    }

    void promptsOpenTheirAnswers()
    {
        // Only the gap row appears in the fog-warning card, so exactly one TextButton exists. With
        // an open action, clicking it passes that row's id.
        Report r = baseReport();
        const Row gap = promptRow(QStringLiteral("Where is Acme?"), 0, {}, true);
        r.prompts = {gap, promptRow(QStringLiteral("Fine"), 80)};
        QList<QUuid> opened;
        std::unique_ptr<ReportView> v(view(r, {}, [&](const QUuid &id) { opened.append(id); }));
        const QList<TextButton *> fog = v->findChildren<TextButton *>();
        QCOMPARE(fog.size(), 1);
        QCOMPARE(fog[0]->label(), gap.prompt);
        QTest::mouseClick(fog[0], Qt::LeftButton);
        QCOMPARE(opened, QList<QUuid>{gap.id});
        // The prompt button is reachable from the keyboard.
        QCOMPARE(fog[0]->focusPolicy(), Qt::StrongFocus);
        fog[0]->setFocus();
        // Space on the focused button opens the same id a second time.
        QTest::keyClick(fog[0], Qt::Key_Space);
        QCOMPARE(opened.size(), 2);

        // readAnswers links sit on every row of the prompt list, gap or not, in report order.
        const QList<QPushButton *> links = named<QPushButton>(*v, QStringLiteral("readAnswers"));
        QCOMPARE(links.size(), 2);
        // One on every row: each link's name says whose answers.
        QCOMPARE(links[0]->accessibleName(), QStringLiteral("Read the answers to \u201C\u2068Where is Acme?\u2069\u201D"));
        QCOMPARE(links[1]->accessibleName(), QStringLiteral("Read the answers to \u201C\u2068Fine\u2069\u201D"));
        links[1]->click();
        QCOMPARE(opened.last(), r.prompts[1].id);

        // Without an open action, neither the prompt buttons nor the links are built.
        std::unique_ptr<ReportView> plain(view(r));
        QVERIFY(named<QPushButton>(*plain, QStringLiteral("readAnswers")).isEmpty());
    }

    void sourcesListTenScaledByAllRows()
    {
        // Twelve sites at 40, with the eleventh raised to 80. Only ten rows are listed, yet the
        // scale is the largest share over all twelve, 80. The first bar therefore fills 40 of 80,
        // half its track, which the check expects at 45 ± 1 pixels.
        Report r = baseReport();
        for (int i = 1; i <= 12; ++i)
            r.sources.domains.append(domainRow(QStringLiteral("site%1.example").arg(i), 40));
        // The largest share is past the tenth row.
        r.sources.domains[10].share = 80;
        r.sources.answersWithSources = 12;
        r.totals.answers = 40;
        std::unique_ptr<ReportView> v(view(r));
        QCOMPARE(named<QWidget>(*v, QStringLiteral("sourceSite")).size(), 10);
        QVERIFY(!textBlock(*v, QStringLiteral("site11.example")));
        // The detail counts answersWithSources against totals.answers, here 12 of 40.
        QCOMPARE(SourcesTable::sourcesDetail(r), QStringLiteral("12 of 40 answers cited the web \u00B7 split = cited with you / without you"));
        QCOMPARE(SourcesTable::sourcesScale(r.sources.domains), 80.0);
        const QList<Bar *> bars = named<Bar>(*v, QStringLiteral("sourceBar"));
        QCOMPARE(bars.size(), 10);
        const int filled = filledWidth(bars[0], Theme::fog.color());
        QVERIFY2(std::abs(filled - 45) <= 1, qPrintable(QString::number(filled)));
    }

    // "Who's visible" bars are 14 points tall and "Cited in" bars 8, after a brand's first check
    // (no tick) as after later ones (a tick at the latest check).
    void barsAreAsTallWithOrWithoutATick_data()
    {
        QTest::addColumn<bool>("ticked");
        QTest::newRow("first check") << false;
        QTest::newRow("later checks") << true;
    }
    void barsAreAsTallWithOrWithoutATick()
    {
        // In the ticked row both voices get a latest value, 30 and 70, which draws a tick; the
        // measured heights must not change.
        QFETCH(bool, ticked);
        Report r = baseReport();
        // The fifth value is the voice's latest share, left unset here so no tick is drawn unless
        // ticked sets it.
        Report::Voice brand{QStringLiteral("Acme"), true, 4, 40, std::nullopt};
        Report::Voice rival{QStringLiteral("Bolt"), false, 6, 60, std::nullopt};
        if (ticked) {
            brand.latest = 30;
            rival.latest = 70;
        }
        r.shareOfVoice = {brand, rival};
        r.sources.domains = {domainRow(QStringLiteral("a.example"), 40)};
        r.sources.answersWithSources = 4;
        std::unique_ptr<ReportView> v(view(r));
        // The rows a bar paints across its middle, where its track or fill is at full height.
        const auto drawnHeight = [](Bar *bar) {
            // The lambda renders on white and counts non-white pixels down the middle column, so
            // it measures how tall the track or fill is painted there.
            const QImage image = renderOn(*bar, bar->size(), Qt::white);
            int rows = 0;
            for (int y = 0; y < image.height(); ++y)
                rows += image.pixelColor(image.width() / 2, y) != QColor(Qt::white);
            return rows;
        };
        const QList<Bar *> visible = v->findChild<QWidget *>(QStringLiteral("whosVisible"))->findChildren<Bar *>();
        QCOMPARE(visible.size(), 2);
        for (Bar *bar : visible)
            QCOMPARE(drawnHeight(bar), 14);
        const QList<Bar *> cited = named<Bar>(*v, QStringLiteral("sourceBar"));
        QCOMPARE(cited.size(), 1);
        QCOMPARE(drawnHeight(cited.first()), 8);
    }

    void sourcesWithAllSharesZeroDrawStubBars()
    {
        // All shares zero give a scale of 0. Each bar still draws a stub of 3 to 5 pixels rather
        // than no fill.
        Report r = baseReport();
        r.sources.domains = {domainRow(QStringLiteral("a.example"), 0), domainRow(QStringLiteral("b.example"), 0)};
        QCOMPARE(SourcesTable::sourcesScale(r.sources.domains), 0.0);
        std::unique_ptr<ReportView> v(view(r));
        for (Bar *bar : named<Bar>(*v, QStringLiteral("sourceBar"))) {
            const int filled = filledWidth(bar, Theme::fog.color());
            QVERIFY2(filled >= 3 && filled <= 5, qPrintable(QString::number(filled)));
        }
        // Zero shares are not zero answers, so no empty state is shown. With the domain list
        // cleared, the whole sources table goes.
        QVERIFY(!v->findChild<QWidget *>(QStringLiteral("emptyState")));
        r.sources.domains.clear();
        v->setReport(r, QStringLiteral("ChatGPT"));
        QVERIFY(!v->findChild<QWidget *>(QStringLiteral("sourcesTable")));
    }

    void gapSourcesCarryTheFogSymbol_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("withBrand");
        QTest::addColumn<int>("withoutBrand");
        QTest::addColumn<bool>("flagged");
        // Only a reviews site cited 0 times with the brand and 3 without is a gap source. A
        // competitor's own site, a site cited with the brand and a site cited for nobody are all
        // left unflagged.
        QTest::newRow("reviews cited for rivals only") << int(Sources::Kind::reviews) << 0 << 3 << true;
        QTest::newRow("a competitor's own site") << int(Sources::Kind::competitor) << 0 << 3 << false;
        QTest::newRow("cited with the brand") << int(Sources::Kind::reviews) << 2 << 0 << false;
        QTest::newRow("cited for nobody") << int(Sources::Kind::editorial) << 0 << 0 << false;
    }
    void gapSourcesCarryTheFogSymbol()
    {
        QFETCH(int, kind);
        QFETCH(int, withBrand);
        QFETCH(int, withoutBrand);
        QFETCH(bool, flagged);
        Report r = baseReport();
        // A brand with tags and an ampersand checks that the gap tooltip shows the name as
        // written.
        r.brand = QStringLiteral("<b>Acme</b> & Co");
        r.sources.domains = {domainRow(QStringLiteral("x.example"), 20, Sources::Kind(kind), withBrand, withoutBrand)};
        QCOMPARE(SourcesTable::isGapSource(r.sources.domains[0]), flagged);
        std::unique_ptr<ReportView> v(view(r));
        auto *symbol = v->findChild<SymbolIcon *>(QStringLiteral("gapSymbol"));
        QCOMPARE(symbol != nullptr, flagged);
        if (symbol)
            QCOMPARE(shownToolTip(symbol), QStringLiteral("Cited for competitors, never for \u2068<b>Acme</b> & Co\u2069"));
        auto *split = v->findChild<SplitBar *>(QStringLiteral("sourceSplit"));
        QVERIFY(split);
        // The split's raw tooltip is compared directly. It holds only the two counts around a
        // middle dot, so no parsing is needed.
        QCOMPARE(split->toolTip(), QStringLiteral("%1 with you \u00B7 %2 without").arg(withBrand).arg(withoutBrand));
        // The kind's raw value appears as text somewhere in the table.
        QVERIFY(textBlock(*v, Sources::rawValue(Sources::Kind(kind))));
    }

    void sortsKeepTiesInReportOrder_data()
    {
        QTest::addColumn<QList<Row>>("rows");
        QTest::addColumn<int>("sort");
        QTest::addColumn<QStringList>("expected");

        // Clearest first orders by consistency, highest first. Of the two at 80, the one with a
        // position comes before the one without, even though it is second in the input.
        const QList<Row> clearest{promptRow("80 at 3.0", 80, 3.0), promptRow("80 without", 80), promptRow("90 without", 90)};
        QTest::newRow("clearest first") << QList<Row>{clearest[1], clearest[0], clearest[2]} << int(Sort::clearest)
                                        << QStringList{"90 without", "80 at 3.0", "80 without"};
        // Best position: two rows at 2.5 fall back to consistency, 60 before 40, and the row with
        // no position goes last despite its 90.
        const QList<Row> position{promptRow("2.5/40", 40, 2.5), promptRow("none", 90), promptRow("2.5/60", 60, 2.5)};
        QTest::newRow("best position") << position << int(Sort::position) << QStringList{"2.5/60", "2.5/40", "none"};
        QTest::newRow("a to z ignores case") << QList<Row>{promptRow("Banana"), promptRow("apple"), promptRow("cherry")}
                                             << int(Sort::alphabetical) << QStringList{"apple", "Banana", "cherry"};
        // None of these rows is a gap, and foggiest leaves them in the order given.
        QTest::newRow("foggiest keeps the report's order") << position << int(Sort::foggiest) << QStringList{"2.5/40", "none", "2.5/60"};
        // Three rows equal in every field a sort could use, told apart only by snippet. Every sort
        // must keep them first, second, third, so each sort is stable.
        for (Sort sort : PromptList::allPromptSorts()) {
            QList<Row> twins{promptRow("Same", 50, 2.0), promptRow("Same", 50, 2.0), promptRow("Same", 50, 2.0)};
            twins[0].snippet = QStringLiteral("first");
            twins[1].snippet = QStringLiteral("second");
            twins[2].snippet = QStringLiteral("third");
            QTest::addRow("equal rows under %s", qPrintable(PromptList::rawValue(sort)))
                << twins << int(sort) << QStringList{"first", "second", "third"};
        }
    }
    void sortsKeepTiesInReportOrder()
    {
        QFETCH(QList<Row>, rows);
        QFETCH(int, sort);
        QFETCH(QStringList, expected);
        const QList<Row> sorted = PromptList::sortedPrompts(rows, Sort(sort));
        QStringList keys;
        for (const Row &row : sorted)
            keys.append(row.snippet.isEmpty() ? row.prompt : row.snippet);
        QCOMPARE(keys, expected);
    }

    void sortMenuReadsAndStoresTheOrder()
    {
        // The stored "a to z" is not one of the menu's labels. The view starts at Foggiest first
        // and leaves the stored string untouched until a choice is made.
        m_defaults->setString(Settings::promptSortKey, QStringLiteral("a to z"));
        Report r = baseReport();
        r.prompts = {promptRow("Gap", 10, std::nullopt, true), promptRow("Mid", 50, 3.0), promptRow("Top", 90, 1.0)};
        std::unique_ptr<ReportView> v(view(r));
        QCOMPARE(v->sort(), Sort::foggiest);
        auto *menu = v->findChild<FilterMenu *>(QStringLiteral("sortMenu"));
        QVERIFY(menu);
        QCOMPARE(menu->title(), QStringLiteral("Foggiest first"));
        QCOMPARE(shownToolTip(menu), QStringLiteral("Sort prompts"));
        QCOMPARE(m_defaults->string(Settings::promptSortKey), QStringLiteral("a to z"));

        // The menu offers the four orders with a mark by the current one only (the others have no
        // box to check); choosing one stores it.
        QMenu *popup = menu->menu();
        // aboutToShow is emitted by hand so the menu sets its marks as it would before opening,
        // without showing a popup.
        emit popup->aboutToShow();
        QStringList labels;
        QAction *best = nullptr;
        for (QAction *action : popup->actions()) {
            labels.append(action->text());
            QCOMPARE(action->isChecked(), action->text() == QLatin1String("Foggiest first"));
            QCOMPARE(action->isCheckable(), action->text() == QLatin1String("Foggiest first"));
            if (action->text() == QLatin1String("Best position"))
                best = action;
        }
        QCOMPARE(labels, (QStringList{"Foggiest first", "Clearest first", "Best position", "A to Z"}));
        // Triggering stores the label text itself, Best position, under the sort key, and retitles
        // the menu.
        best->trigger();
        QCOMPARE(m_defaults->string(Settings::promptSortKey), QStringLiteral("Best position"));
        QCOMPARE(menu->title(), QStringLiteral("Best position"));
        emit popup->aboutToShow();
        for (QAction *action : popup->actions())
            QCOMPARE(action->isChecked(), action->text() == QLatin1String("Best position"));

        QStringList shown;
        for (TextBlock *block : v->findChildren<TextBlock *>()) {
            // Prompt texts are picked out by their parent's object name, promptBlock, and by
            // matching one of the report's prompts.
            if (block->parentWidget()->objectName() == QLatin1String("promptBlock") && r.prompts.size() > 0
                && prompts(r.prompts).contains(block->text()))
                shown.append(block->text());
        }
        // Best position order: Top at 1.0, then Mid at 3.0, then Gap with no position.
        QCOMPARE(shown, (QStringList{"Top", "Mid", "Gap"}));
        // A new view reads the stored order.
        std::unique_ptr<ReportView> again(view(r));
        QCOMPARE(again->findChild<FilterMenu *>(QStringLiteral("sortMenu"))->title(), QStringLiteral("Best position"));
    }

    // A settings file that can't be written: the menu's choice still sorts, for this session, and
    // the settings tell why it won't be remembered (the app's notice shows it); nothing is thrown
    // at the menu.
    void aSortThatCannotBeStoredSaysSo()
    {
        // A plain file where a folder should be makes creating the settings folder fail.
        QFile blocker(m_dir.filePath(QStringLiteral("not-a-folder")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        Defaults unwritable(blocker.fileName() + QStringLiteral("/defaults.json"));
        Settings settings(unwritable);
        // The spy is attached before the choice so the single failure is caught.
        QSignalSpy failed(&settings, &Settings::writeFailed);
        Report r = baseReport();
        r.prompts = {promptRow("Gap", 10, std::nullopt, true), promptRow("Top", 90, 1.0)};
        ReportView v(r, QStringLiteral("ChatGPT"), settings);

        QMenu *popup = v.findChild<FilterMenu *>(QStringLiteral("sortMenu"))->menu();
        emit popup->aboutToShow();
        QAction *best = nullptr;
        for (QAction *action : popup->actions()) {
            if (action->text() == QLatin1String("Best position"))
                best = action;
        }
        QVERIFY(best);
        best->trigger();

        QCOMPARE(v.sort(), Sort::position);
        // The failure arrives by the time the flush is awaited, exactly once, carrying the message
        // the app's notice would show.
        testing::await(settings.flush());
        QCOMPARE(failed.size(), 1);
        QCOMPARE(failed.first().first().toString(), QStringLiteral("Couldn't create the folder for your settings."));
        QStringList shown;
        for (TextBlock *block : v.findChildren<TextBlock *>()) {
            if (block->parentWidget()->objectName() == QLatin1String("promptBlock") && prompts(r.prompts).contains(block->text()))
                shown.append(block->text());
        }
        // The sort still took effect: Top at 1.0 comes before the gap with no position.
        QCOMPARE(shown, (QStringList{"Top", "Gap"}));
    }

    // A prompt that wraps keeps its tags beside its first line, on that line's baseline, rather
    // than halfway down its height.
    void tagsStayWithAWrappedPrompt()
    {
        Report r = baseReport();
        // A prompt this long at the page's minimum width is sure to wrap, which the height check
        // confirms before the baselines are compared.
        Row row = promptRow(QStringLiteral("Which project tracker do agencies with more than fifty freelancers and several "
                                           "time zones recommend for client work across the whole year, when half the team "
                                           "works part time, the clients want weekly reports and every board needs its own "
                                           "permissions for contractors who come and go?"));
        row.tags = {QStringLiteral("usecase")};
        r.prompts = {row};
        QWidget page;
        auto *layout = new QVBoxLayout(&page);
        layout->setContentsMargins(0, 0, 0, 0);
        auto *v = new ReportView(r, QStringLiteral("ChatGPT"), *m_settings);
        layout->addWidget(v);
        // minimumSizeHint gives the narrowest width the page takes, and heightForWidth gives its
        // height at that width.
        const int width = page.minimumSizeHint().width();
        page.resize(width, page.heightForWidth(width));
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        TextBlock *prompt = textBlock(*v, row.prompt);
        TextBlock *tag = nullptr;
        for (TextBlock *block : v->findChildren<TextBlock *>()) {
            if (block->text().startsWith(u'#'))
                tag = block;
        }
        QVERIFY(prompt && tag);
        QVERIFY2(prompt->height() > 2 * QFontMetrics(prompt->font()).height(), "the prompt wraps");
        const QPoint promptTop = prompt->mapTo(v, QPoint(0, 0));
        const QPoint tagTop = tag->mapTo(v, QPoint(0, 0));
        // Each baseline is the block's top in view coordinates plus its font ascent; the prompt's
        // first line and the tag must agree within one pixel.
        const qreal promptBaseline = promptTop.y() + QFontMetricsF(prompt->font()).ascent();
        const qreal tagBaseline = tagTop.y() + QFontMetricsF(tag->font()).ascent();
        QVERIFY2(std::abs(promptBaseline - tagBaseline) <= 1, qPrintable(QStringLiteral("%1 vs %2").arg(promptBaseline).arg(tagBaseline)));
        // The tag starts to the right of the prompt block, at most 12 pixels past its right edge.
        QVERIFY(tagTop.x() >= promptTop.x() + prompt->width());
        QVERIFY(tagTop.x() <= promptTop.x() + prompt->width() + 12);
        // A tag is shown as a hash sign followed by the isolated tag text.
        QCOMPARE(tag->text(), QStringLiteral("#\u2068usecase\u2069"));
    }

    void dotsLegendFollowsTheSampleCount()
    {
        Report r = baseReport();
        // A single row with one sample gives the one-per-check legend. Once a row has five
        // samples, the legend speaks of the latest check's 5 answers.
        r.prompts = {sampledRow("one", {true})};
        QCOMPARE(PromptList::dotsLegend(r), QStringLiteral("Dots: one per check, filled when \u2068Acme\u2069 was named"));
        r.prompts.append(sampledRow("five", {true, false, true, true, false}));
        QCOMPARE(PromptList::dotsLegend(r), QStringLiteral("Dots: the latest check's 5 answers, filled when \u2068Acme\u2069 was named"));
    }

    // The prompt list's sentences name a brand of any length as far as a tooltip shows it.
    void promptListSentencesCutALongBrand()
    {
        Report r = baseReport();
        r.brand = QString(1'000'000, u'W');
        r.prompts = {sampledRow("one", {true})};
        // Both sentences cut the million-character brand the same way, to longestToolTip
        // characters plus an ellipsis inside the isolates.
        const QString cut = QStringLiteral("\u2068") + QString(longestToolTip, u'W') + QStringLiteral("\u2026\u2069");
        QCOMPARE(PromptList::dotsLegend(r), QStringLiteral("Dots: one per check, filled when ") + cut + QStringLiteral(" was named"));
        QCOMPARE(PromptList::oddsHelp(r.prompts.first(), r.brand),
                 QStringLiteral("The latest check asked this 1 times. ") + cut + QStringLiteral(" was named in 1."));
    }

    void oddsLineAndDots()
    {
        Report r = baseReport();
        // Three of five named is a coin flip, five of five unnamed is never, and a single sample
        // gives no odds line, so only two lines are drawn.
        Row coinFlip = sampledRow(QStringLiteral("coin"), {true, false, true, true, false});
        Row never = sampledRow(QStringLiteral("never"), {false, false, false, false, false});
        Row once = sampledRow(QStringLiteral("once"), {true});
        // Fifteen entries, true at even indexes: 8 of 15 named. The strip's name says 6 of 12,
        // which matches the last twelve entries, indexes 3 to 14, whose even ones are 4, 6, 8, 10,
        // 12 and 14.
        for (int i = 0; i < 15; ++i)
            once.history.append(i % 2 == 0);
        r.prompts = {coinFlip, never, once};
        QCOMPARE(PromptList::oddsLine(coinFlip), QStringLiteral("3 of 5 \u00B7 coin flip"));
        QCOMPARE(PromptList::oddsHelp(coinFlip, r.brand), QStringLiteral("The latest check asked this 5 times. \u2068Acme\u2069 was named in 3."));
        QCOMPARE(PromptList::oddsLine(never), QStringLiteral("0 of 5 \u00B7 never"));
        QCOMPARE(PromptList::oddsLine(once), QString());

        std::unique_ptr<ReportView> v(view(r));
        const QList<TextBlock *> odds = named<TextBlock>(*v, QStringLiteral("oddsLine"));
        QCOMPARE(odds.size(), 2);
        QCOMPARE(odds[0]->text(), QStringLiteral("3 of 5 \u00B7 coin flip"));
        // A coin flip is drawn muted, and a never is drawn amber.
        QVERIFY(odds[0]->color() == Theme::muted);
        QCOMPARE(odds[1]->text(), QStringLiteral("0 of 5 \u00B7 never"));
        QVERIFY(odds[1]->color() == Theme::amber);
        // The help text is the tooltip of the odds line's parent widget, not of the line itself.
        QCOMPARE(shownToolTip(odds[0]->parentWidget()), QStringLiteral("The latest check asked this 5 times. \u2068Acme\u2069 was named in 3."));
        const QList<DotStrip *> history = named<DotStrip>(*v, QStringLiteral("historyDots"));
        // Only the row with history gets a strip, so there is one.
        QCOMPARE(history.size(), 1);
        QCOMPARE(history[0]->accessibleName(), QStringLiteral("Named in 6 of 12 checks"));
    }

    void positionLabels_data()
    {
        QTest::addColumn<QList<int>>("positions");
        QTest::addColumn<std::optional<double>>("average");
        QTest::addColumn<QString>("label");
        // Equal positions show the average to one decimal after a hash. Differing ones show the
        // range from low to high joined by an en dash. No positions give a lone en dash.
        QTest::newRow("same place twice") << QList<int>{2, 2} << std::optional<double>(2.0) << "#2.0";
        QTest::newRow("spread") << QList<int>{1, 4} << std::optional<double>(2.5) << "#1\u2013#4";
        QTest::newRow("nothing") << QList<int>{} << std::optional<double>() << "\u2013";
    }
    void positionLabels()
    {
        QFETCH(QList<int>, positions);
        QFETCH(std::optional<double>, average);
        QFETCH(QString, label);
        Row row = promptRow(QStringLiteral("p"), 50, average);
        row.positions = positions;
        QCOMPARE(PromptList::positionLabel(row), label);
    }

    void competitorLines_data()
    {
        QTest::addColumn<QStringList>("competitors");
        QTest::addColumn<QStringList>("flickering");
        QTest::addColumn<QString>("line");
        QTest::newRow("none") << QStringList() << QStringList() << QString();
        // Steady names follow "Also named:", and flickering ones follow "sometimes" after a middle
        // dot. When all flicker, the line opens with "Sometimes:", and with no competitors it is
        // empty.
        QTest::newRow("steady") << QStringList{"Acme", "Bolt"} << QStringList() << "Also named: \u2068Acme\u2069, \u2068Bolt\u2069";
        QTest::newRow("one flickers") << QStringList{"Acme", "Bolt"} << QStringList{"Bolt"} << "Also named: \u2068Acme\u2069 \u00B7 sometimes \u2068Bolt\u2069";
        QTest::newRow("all flicker") << QStringList{"Acme", "Bolt"} << QStringList{"Acme", "Bolt"} << "Sometimes: \u2068Acme\u2069, \u2068Bolt\u2069";
    }
    void competitorLines()
    {
        QFETCH(QStringList, competitors);
        QFETCH(QStringList, flickering);
        QFETCH(QString, line);
        Row row = promptRow(QStringLiteral("p"));
        row.competitors = competitors;
        row.flickering = flickering;
        QCOMPARE(PromptList::competitorLine(row), line);
    }

    void gapConsistencyIsAmber()
    {
        Report r = baseReport();
        // A gap at 0% is amber, while a non-gap at 67% stays ink.
        r.prompts = {promptRow(QStringLiteral("gap"), 0, {}, true), promptRow(QStringLiteral("fine"), 67)};
        std::unique_ptr<ReportView> v(view(r));
        const QList<TextBlock *> values = named<TextBlock>(*v, QStringLiteral("consistency"));
        QCOMPARE(values.size(), 2);
        QCOMPARE(values[0]->text(), QStringLiteral("0%"));
        QVERIFY(values[0]->color() == Theme::amber);
        QCOMPARE(values[1]->text(), QStringLiteral("67%"));
        QVERIFY(values[1]->color() == Theme::ink);
    }

    void outsideTextStaysPlain()
    {
        // A tooltip reads text with "&lt;" or a tag as markup unless it is escaped.
        QLabel probe;
        // One text is already escaped and one carries tags; plainToolTip must make each tooltip
        // read exactly as written.
        for (const QString &text : {QStringLiteral("a &lt; b"), QStringLiteral("<b>bold</b> & <a href=x>link</a>")}) {
            probe.setToolTip(plainToolTip(text));
            QCOMPARE(shownToolTip(&probe), text);
        }
        Report r = baseReport();
        // The brand, a gap prompt and a discovered name all carry markup or an ampersand. Each
        // must show as written in the button label, the chip title, the tooltip and the hero line.
        r.brand = QStringLiteral("<i>Acme</i>");
        const Row gap = promptRow(QStringLiteral("<img src=x> & more"), 0, {}, true);
        r.prompts = {gap};
        r.discovered = {{QStringLiteral("Tom&Jerry"), 2}};
        std::unique_ptr<ReportView> v(view(r, [](const QString &) {}, [](const QUuid &) {}));
        QCOMPARE(v->findChildren<TextButton *>().first()->label(), gap.prompt);
        auto *chip = v->findChild<BorderedButton *>(QStringLiteral("discoveredChip"));
        QCOMPARE(chip->title(), QStringLiteral("+ \u2068Tom&Jerry\u2069 (2)"));
        QCOMPARE(shownToolTip(chip), QStringLiteral("Track \u2068Tom&Jerry\u2069 as a competitor"));
        QVERIFY(textBlock(*v, QStringLiteral("\u2068<i>Acme</i>\u2069 \u00B7 ChatGPT")));
    }

    // The whole screen over the sample project in both appearances, as a person would look at it.
    void rendersTheSampleForecast()
    {
        // The sample report must have answers, or the render would show the empty state instead of
        // the forecast.
        const Report report(SelfTest::sampleProject(true));
        QVERIFY(report.totals.answers > 0);
        renderScreen(report, QStringLiteral("ChatGPT and Claude"), QStringLiteral("report-view"));
    }

    // A stormy forecast shows what the sample has none of: fog warnings, odds, a dropping trend,
    // sites that cite only rivals, every chip.
    void rendersAStormyForecast()
    {
        renderScreen(stormyReport(), QStringLiteral("ChatGPT"), QStringLiteral("report-view-stormy"));
        // At the narrowest width the screen takes, text wraps and nothing is cut either.
        renderScreen(stormyReport(), QStringLiteral("ChatGPT"), QStringLiteral("report-view-stormy-narrow"), 0);
    }

    // Brand, rival and site names in right-to-left scripts are isolated inside the screen's
    // sentences, so a sentence that opens with one still reads left to right around it.
    void rightToLeftNamesKeepTheirSentencesInOrder()
    {
        // This report's chips come as fog warning, rival-citing site, then discovered name.
        // value(1) and value(2) are therefore the site chip and the rival chip, and value() gives
        // an empty chip if the list is shorter.
        const Report r = rightToLeftReport();
        const QString arabic = r.brand;
        const QString hebrew = r.discovered.first().name;
        std::unique_ptr<ReportView> v(view(r, [](const QString &) {}, [](const QUuid &) {}));
        TextBlock *hero = textBlock(*v, isolated(arabic) + QStringLiteral(" \u00B7 ChatGPT"));
        QVERIFY(hero);
        const QList<std::pair<QString, QString>> sentences{
            {ReportView::headline(r, QStringLiteral("ChatGPT")), arabic},
            {hero->text(), arabic},
            {ReportView::chips(r).value(1).text, r.sources.domains.first().domain},
            {ReportView::chips(r).value(2).text, hebrew},
            {PromptList::dotsLegend(r), arabic},
            {PromptList::competitorLine(r.prompts.first()), hebrew},
            {PromptList::oddsHelp(r.prompts.first(), arabic), arabic},
        };
        // Each sentence must contain its name isolated, and the whole sentence must not read as
        // right to left.
        for (const auto &[sentence, name] : sentences) {
            QVERIFY2(sentence.contains(isolated(name)), qPrintable(sentence));
            QVERIFY2(!sentence.isRightToLeft(), qPrintable(sentence));
        }
        // Rendered at minimum width with fallbackFonts, since the app's fonts lack these scripts.
        renderScreen(r, QStringLiteral("ChatGPT"), QStringLiteral("report-view-rtl"), 0, true);
    }

    void rendersTheEmptyState()
    {
        // With runs cleared, the built report has zero answers, which is the empty-state case.
        Project project = SelfTest::sampleProject(false);
        project.runs.clear();
        const Report report(project);
        QCOMPARE(report.totals.answers, 0);
        renderScreen(report, QStringLiteral("ChatGPT"), QStringLiteral("report-view-empty"));
    }

private:
    // An Arabic brand against a Hebrew rival, on an Arabic site that cites only the rival.
    static Report rightToLeftReport()
    {
        const QString arabic = QStringLiteral("\u0634\u0631\u0643\u0629 \u0627\u0644\u0646\u0648\u0631");
        const QString hebrew = QStringLiteral("\u05D0\u05D5\u05E8 \u05EA\u05D5\u05DB\u05E0\u05D4");
        Report r = baseReport();
        r.brand = arabic;
        r.totals.firstMentionRate = 30;
        r.totals.avgPosition = 2.4;
        // Sentiment 62 is neutral and raises no chip. The gap's samples are all false, so it
        // counts as never rather than a coin flip.
        r.totals.sentiment = 62;
        Row gap = promptRow(QStringLiteral("Which tracker do small agencies use?"), 0, {}, true);
        gap.competitors = {hebrew};
        gap.samples = {false, false, false};
        r.prompts = {gap, promptRow(QStringLiteral("Best boards?"), 60, 2.0)};
        // The fifth value is each voice's latest share, so both bars carry a tick.
        r.shareOfVoice = {{arabic, true, 4, 40, 30}, {hebrew, false, 6, 60, 70}};
        r.sources.domains = {domainRow(QStringLiteral("\u0645\u0631\u0627\u062C\u0639\u0627\u062A.example"), 30,
                                       Sources::Kind::reviews, 0, 3)};
        r.sources.answersWithSources = 3;
        r.discovered = {{hebrew, 3}};
        // The recommendation isolates the brand by hand with isolated(), as other report sentences
        // isolate names.
        r.recommendations = {QStringLiteral("Nobody names ") + isolated(arabic)
                             + QStringLiteral(" for \"Which tracker do small agencies use?\".")};
        return r;
    }

    // Gives the hero four chips: fog warnings for two gap rows, a drop of 12, cool sentiment at
    // 41, and a reviews site cited only for rivals.
    static Report stormyReport()
    {
        Report r;
        r.brand = QStringLiteral("Acme Boards");
        r.totals.runs = 6;
        r.totals.answers = 30;
        r.totals.visibility = 24;
        r.totals.firstMentionRate = 20;
        r.totals.avgPosition = 2.6;
        r.totals.sentiment = 41;
        for (int v : {30, 38, 35, 41, 36, 24})
            r.trend.append(point(v, 5 - int(r.trend.size())));
        r.shareOfVoice = {{QStringLiteral("Acme Boards"), true, 7, 24, 18},
                          {QStringLiteral("Tasklane"), false, 18, 60, 70},
                          {QStringLiteral("Kanbanize Enterprise Cloud"), false, 12, 40, 33}};
        // Five false samples make this row a never, and one of its two competitors flickers, so
        // its competitor line uses "sometimes".
        Row never = sampledRow(QStringLiteral("Which project tracker do agencies with more than fifty freelancers and "
                                              "several time zones recommend for client work?"),
                               {false, false, false, false, false});
        never.gap = true;
        never.competitors = {QStringLiteral("Tasklane"), QStringLiteral("Kanbanize Enterprise Cloud")};
        never.flickering = {QStringLiteral("Kanbanize Enterprise Cloud")};
        never.tags = {QStringLiteral("usecase"), QStringLiteral("alternatives")};
        never.snippet = QStringLiteral("Most agencies of that size settle on Tasklane for its client portals, guest seats and "
                                       "time tracking; Kanbanize Enterprise Cloud comes up for teams that already run lean "
                                       "boards, and a handful of smaller tools are named for their price alone.");
        Row gap2 = promptRow(QStringLiteral("Cheapest kanban board?"), 0, {}, true);
        gap2.samples = {false, false, false};
        // Mixed samples make a coin flip, and positions 1 and 3 show as a range.
        Row flip = sampledRow(QStringLiteral("Best tool for sprint planning?"), {true, false, true, true, false});
        flip.consistency = 60;
        flip.positions = {1, 3};
        flip.avgPosition = 2.0;
        flip.competitors = {QStringLiteral("Tasklane")};
        flip.snippet = QStringLiteral("Acme Boards and Tasklane both handle sprints well.");
        Row history = promptRow(QStringLiteral("Acme Boards vs Tasklane?"), 80, 1.0);
        history.samples = {true};
        // Fifteen entries, false at every third index, fill the history strip.
        for (int i = 0; i < 15; ++i)
            history.history.append(i % 3 != 0);
        history.tags = {QStringLiteral("compare")};
        r.prompts = {never, gap2, flip, history};
        r.sources.answersWithSources = 22;
        // Shares run from 40 down to 3. The first row, reviews cited only without the brand, is
        // the rival-citing chip. The competitor site with similar counts is not flagged, and the
        // last row, cited for nobody, draws a short bar.
        r.sources.domains = {domainRow(QStringLiteral("g2.com"), 40, Sources::Kind::reviews, 0, 9),
                             domainRow(QStringLiteral("tasklane.com"), 30, Sources::Kind::competitor, 0, 8),
                             domainRow(QStringLiteral("reddit.com"), 20, Sources::Kind::community, 3, 2),
                             domainRow(QStringLiteral("acmeboards.com"), 10, Sources::Kind::owned, 3, 0),
                             domainRow(QStringLiteral("projectmanagement-weekly-review.example"), 3, Sources::Kind::editorial, 0, 0)};
        // Six discovered names, of which the first four become chips.
        for (const char *name : {"Tasklane Go", "Boardly", "Sprintr", "Kanri", "Flowmatic", "Teamdeck"})
            r.discovered.append({QString::fromLatin1(name), 3});
        r.recommendations = {QStringLiteral("Get listed on g2.com: answers cite it for Tasklane and Kanbanize Enterprise Cloud, never for you."),
                             QStringLiteral("Publish a comparison page for agencies with many freelancers."),
                             QStringLiteral("Ask happy customers for reviews that mention sprint planning.")};
        return r;
    }

    // Lays the screen out `width` points wide (0: as narrow as it goes) on the window background,
    // checks that no text is cut, and writes it in light and dark at device pixel ratio 2 to
    // build/ui-renders/<name>[-dark].png.
    // Text in a script the app's fonts lack is drawn in a fallback font whose taller lines can
    // leave the page a point taller than its height for width: `fallbackFonts` allows that point.
    void renderScreen(const Report &report, const QString &assistant, const QString &name, int width = 1000,
                      bool fallbackFonts = false)
    {
        // The folder must already exist; the test fails rather than writing anywhere else.
        const QDir out = testing::renderFolder();
        QVERIFY(out.exists());
        QWidget page;
        auto *layout = new QVBoxLayout(&page);
        layout->setContentsMargins(0, 0, 0, 0);
        auto *v = new ReportView(report, assistant, *m_settings, [](const QString &) {}, [](const QUuid &) {});
        layout->addWidget(v);
        // Filling with the theme palette paints the window background behind the cards.
        page.setAutoFillBackground(true);
        Theme::applyPalette(&page);
        // Width 0 means the page's minimum width, which gives the narrow render.
        if (width == 0)
            width = page.minimumSizeHint().width();
        int height = page.heightForWidth(width);
        QVERIFY(height > 0);
        page.resize(width, height);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        // Only one extra point is accepted, and only when fallback fonts are allowed.
        if (fallbackFonts && page.height() == height + 1)
            height = page.height();
        QCOMPARE(page.height(), height);

        // No text is cut: every block is at least as large as its text needs at the width it got,
        // and nothing is narrower than it can be drawn.
        verifyNoTextCut(*v);
        // Every visible child must be at least as wide as its minimum size hint, and a failure
        // names the child's class.
        for (QWidget *child : v->findChildren<QWidget *>()) {
            if (child->isVisible() && child->minimumSizeHint().isValid())
                QVERIFY2(child->width() >= child->minimumSizeHint().width(), child->metaObject()->className());
        }

        // Every button, link and menu can be reached with Tab.
        for (QAbstractButton *button : v->findChildren<QAbstractButton *>())
            QVERIFY2(button->focusPolicy() & Qt::TabFocus, qPrintable(button->accessibleName()));

        for (const Appearance appearance : {Appearance::light, Appearance::dark}) {
            // The appearance changes on the live page, and processEvents lets the views restyle
            // before rendering.
            Theme::setAppearanceOverride(appearance);
            QCoreApplication::processEvents();
            // The image is twice the logical size with a device pixel ratio of 2, so render()
            // draws at that ratio.
            QImage image(QSize(width, height) * 2, QImage::Format_ARGB32);
            image.setDevicePixelRatio(2);
            image.fill(Theme::background.color());
            page.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
            const QString file = name + (appearance == Appearance::dark ? QStringLiteral("-dark.png") : QStringLiteral(".png"));
            QVERIFY(image.save(out.filePath(file)));

            // The hero card stays dark in both appearances; the empty state is a card.
            QWidget *hero = v->findChild<QWidget *>(QStringLiteral("forecastHeader"));
            QWidget *panel = hero ? hero : v->findChild<QWidget *>(QStringLiteral("emptyState"));
            QVERIFY(panel);
            // The sample point is 12 points in from the panel's right edge at mid height, in page
            // coordinates, doubled to reach image pixels.
            const QPoint inside = panel->mapTo(&page, QPoint(panel->width() - 12, panel->height() / 2)) * 2;
            // The hero must be night colour in both appearances, while the empty-state card takes
            // the theme's card colour.
            COMPARE_PIXEL(image, inside.x(), inside.y(), hero ? Theme::night.color() : Theme::card.color());
        }
        // Light is restored so later tests compare against light colours.
        Theme::setAppearanceOverride(Appearance::light);
    }
};

QTEST_MAIN(TestReportView)
#include "TestReportView.moc"
