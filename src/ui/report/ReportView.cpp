/*
 * Builds the forecast screen from a Report and an assistant name, and replaces its whole content
 * widget on construction and whenever setReport receives something new. rebuild wraps build in a
 * focus hand-over. build chooses the empty state when there are no answers; otherwise it stacks
 * the hero panel, ForecastCards, PromptList and, when there are cited domains, SourcesTable. The
 * static headline, chips and changeLine derive their text from the report alone, so they work
 * without a widget. Panel is a local container that paints a rounded fill behind a vertical stack.
 */
#include "ui/report/ReportView.h"

#include "analysis/Bidi.h"
#include "base/Text.h"
#include "model/Dates.h"
#include "ui/report/ForecastCards.h"
#include "ui/report/SideBySide.h"
#include "ui/report/SourcesTable.h"
#include "ui/theme/Capsule.h"
#include "ui/theme/Card.h"
#include "ui/theme/ClearLayout.h"
#include "ui/theme/Condition.h"
#include "ui/theme/ConditionIcon.h"
#include "ui/theme/CorvaneMark.h"
#include "ui/theme/FlowLayout.h"
#include "ui/theme/Focus.h"
#include "ui/theme/Shapes.h"
#include "ui/theme/Sparkline.h"
#include "ui/theme/TextBlock.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace corvane {

namespace {

// Decimal text for a count; int values widen to qint64 here.
QString number(qint64 n)
{
    return QString::number(n);
}

// A panel in one colour with rounded corners, holding a vertical stack.
class Panel : public QWidget {
public:
    // Expanding horizontally lets a panel take the full width of its column, while its height
    // follows its contents.
    Panel(DynamicColor fill, qreal radius, int padding, int spacing) : m_fill(fill), m_radius(radius)
    {
        auto *stack = new QVBoxLayout(this);
        stack->setContentsMargins(padding, padding, padding, padding);
        stack->setSpacing(spacing);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    }
    // The cast relies on the constructor having installed a QVBoxLayout; giving the panel another
    // layout would break it.
    QVBoxLayout *stack() const { return static_cast<QVBoxLayout *>(layout()); }

protected:
    // Only the rounded fill is painted; child widgets draw over it, and antialiasing smooths the
    // corners.
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillPath(roundedRect(QRectF(rect()), m_radius), m_fill.color());
    }

private:
    DynamicColor m_fill;
    qreal m_radius;
};

const DynamicColor white{QColor(Qt::white)};
// The condition pictogram's cloud on the night card.
const DynamicColor heroCloud{qRgb(227, 231, 234)};

} // namespace

// m_stack is created with this as parent, so it becomes the view's own layout before rebuild runs;
// building in the constructor means the view never shows without content.
ReportView::ReportView(Report report, QString assistant, Settings &settings, TrackAction onTrack,
                       OpenPromptAction onOpenPrompt, QWidget *parent)
    : QWidget(parent), m_report(std::move(report)), m_assistant(std::move(assistant)), m_settings(settings),
      m_onTrack(std::move(onTrack)), m_onOpenPrompt(std::move(onOpenPrompt)), m_stack(new QVBoxLayout(this))
{
    m_stack->setContentsMargins(0, 0, 0, 0);
    m_stack->setSpacing(0);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    rebuild();
}

// The comparison uses Report's own equality, so whatever that operator ignores does not cause a
// rebuild.
void ReportView::setReport(Report report, QString assistant)
{
    // The same report in the same words is on show already: built again, it would only be laid out
    // and drawn anew as it stands.
    if (report == m_report && assistant == m_assistant)
        return;
    m_report = std::move(report);
    m_assistant = std::move(assistant);
    rebuild();
}

// Read from the settings on every call, because PromptList writes the order there and the view
// keeps no copy.
PromptList::PromptSort ReportView::sort() const
{
    return PromptList::storedSort(m_settings);
}

void ReportView::rebuild()
{
    // The keyboard on the old content goes to the control built anew in its stead, else it waits in
    // the quiet place.
    Focus::keepThrough(this, [this] { build(); }, Focus::Kept::alike);
}

void ReportView::build()
{
    if (m_content) {
        // The old content may be the sender of the signal that led here; it goes once that returns.
        m_stack->removeWidget(m_content);
        retireWidget(m_content);
    }
    // Each build starts from a fresh content widget, so nothing from the previous report survives
    // into the new one.
    m_content = new QWidget(this);
    auto *stack = new QVBoxLayout(m_content);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(16);
    m_stack->addWidget(m_content);

    // Zero answers shows only the empty panel, and the stretch keeps it at the top; none of the
    // cards are built.
    if (m_report.totals.answers == 0) {
        stack->addWidget(emptyState());
        stack->addStretch(1);
        return;
    }
    stack->addWidget(forecastHeader());
    stack->addWidget(new ForecastCards(m_report, m_onTrack, m_onOpenPrompt));
    // PromptList receives the same settings object, so its stored order and sort() read one value.
    stack->addWidget(new PromptList(m_report, m_settings, m_onOpenPrompt));
    // The sources card appears only when the report cites at least one domain.
    if (!m_report.sources.domains.isEmpty())
        stack->addWidget(new SourcesTable(m_report));
    // A host taller than the forecast leaves the room below it, not inside the cards.
    stack->addStretch(1);
}

// The brand is cut to tooltip length, but the assistant text is inserted as given.
QWidget *ReportView::emptyState()
{
    auto *panel = new Panel(Theme::card, 26, 32, 10);
    panel->setObjectName(QStringLiteral("emptyState"));
    panel->stack()->addWidget(new CorvaneMark(56, Theme::night));
    panel->stack()->addWidget(new TextBlock(QStringLiteral("No forecast yet"), Theme::displayFont(30, 700), Theme::ink));
    auto *invitation = new TextBlock(QStringLiteral("Run your first check to see how visible ")
                                         + isolated(text::truncated(m_report.brand, longestToolTip))
                                         + QStringLiteral(" is in ") + m_assistant + QStringLiteral(", and who shows up instead."),
                                     Theme::textFont(TextStyle::title3), Theme::muted);
    // A brand that is one long word may be wider than the panel, so it is allowed to break.
    invitation->setWordsMayBreak(true);
    panel->stack()->addWidget(invitation);
    return panel;
}

// Example: visibility 42, 3 runs, a change of -5 and two gap prompts give "<label> for <brand> in
// <assistant>: named in 42% of answers across 3 checks. The latest check was 5 points foggier than
// the one before. Fog on “<first gap prompt>” and 1 more."
QString ReportView::headline(const Report &report, const QString &assistant)
{
    const Report::Totals &totals = report.totals;
    // A name longer than a tooltip shows is cut where a tooltip cuts it: the sentence is then read
    // to its end, and laid out no longer than its words.
    const QString brand = isolated(text::truncated(report.brand, longestToolTip));
    QString text = Condition(totals.visibility).label + QStringLiteral(" for ") + brand + QStringLiteral(" in ")
        + assistant + QStringLiteral(": named in ") + number(totals.visibility) + QStringLiteral("% of answers");
    // With 0 or 1 runs, the sentence ends after "of answers".
    text += totals.runs >= 2 ? QStringLiteral(" across ") + number(totals.runs) + QStringLiteral(" checks.")
                             : QStringLiteral(".");
    // A missing change or a change of zero adds no sentence; the sign chooses "clearer" or
    // "foggier", and the magnitude is shown without sign.
    if (const auto d = report.visibilityChange(); d && *d != 0) {
        text += QStringLiteral(" The latest check was ") + number(std::abs(*d)) + QStringLiteral(" points ")
            + (*d > 0 ? QStringLiteral("clearer") : QStringLiteral("foggier")) + QStringLiteral(" than the one before.");
    }
    // One pass counts the gap rows and keeps the first in report order; first points into
    // report.prompts, which lives through this call.
    qsizetype gaps = 0;
    const Report::PromptRow *first = nullptr;
    for (const Report::PromptRow &row : report.prompts) {
        if (!row.gap)
            continue;
        if (!first)
            first = &row;
        ++gaps;
    }
    if (first) {
        text += QStringLiteral(" Fog on \u201C") + isolated(text::truncated(first->prompt, longestToolTip))
            + QStringLiteral("\u201D");
        // With a single gap, only that prompt is named, with no "and N more".
        if (gaps >= 2)
            text += QStringLiteral(" and ") + number(gaps - 1) + QStringLiteral(" more");
        text += QStringLiteral(".");
    }
    return text;
}

// Candidates are appended in a fixed order: fog warnings, a drop, cool sentiment, a rival-citing
// domain, coin flips, a discovered name. mid(0, 4) keeps the first four, so when all six apply,
// the coin flips and discovered chips are dropped. Only the first three kinds set warn.
QList<ReportView::Chip> ReportView::chips(const Report &report)
{
    QList<Chip> chips;
    const qsizetype gaps = std::count_if(report.prompts.cbegin(), report.prompts.cend(),
                                         [](const Report::PromptRow &row) { return row.gap; });
    if (gaps >= 1)
        chips.append({number(gaps) + QStringLiteral(" fog warning") + (gaps == 1 ? QString() : QStringLiteral("s")),
                      QStringLiteral("cloud.fog.fill"), true});
    // A change of -9 adds no chip; -10 or lower does, shown as "Down 10 pts".
    if (const auto d = report.visibilityChange(); d && *d <= -10)
        chips.append({QStringLiteral("Down ") + number(std::abs(*d)) + QStringLiteral(" pts"),
                      QStringLiteral("arrow.down.right"), true});
    // A missing sentiment adds nothing; 49 adds the chip and 50 does not.
    if (report.totals.sentiment && *report.totals.sentiment <= 49)
        chips.append({QStringLiteral("Cool sentiment"), QStringLiteral("thermometer.low"), true});
    // Only the first domain in the order Sources::gapRows returns is named.
    if (const QList<Sources::DomainRow> rivals = Sources::gapRows(report.sources.domains); !rivals.isEmpty())
        chips.append({isolated(rivals.first().domain) + QStringLiteral(" cites rivals, not you"), QStringLiteral("link"), false});
    if (const qsizetype flips = report.sometimesNamed().size(); flips >= 1)
        chips.append({number(flips) + QStringLiteral(" coin flip") + (flips == 1 ? QString() : QStringLiteral("s")),
                      QStringLiteral("dice"), false});
    if (!report.discovered.isEmpty())
        chips.append({isolated(text::truncated(report.discovered.first().name, longestToolTip))
                          + QStringLiteral(" keeps showing up"),
                      QStringLiteral("person.2"), false});
    return chips.mid(0, 4);
}

// Example: -7 gives "▼ 7 pts on the previous check" in sun, +3 gives "▲ 3 pts…" in cloud, 0 gives
// the no-change text, and no change at all gives no line.
std::optional<ReportView::ChangeLine> ReportView::changeLine(std::optional<int> change)
{
    if (!change)
        return std::nullopt;
    const int d = *change;
    if (d == 0)
        return ChangeLine{QStringLiteral("No change on the previous check"), Theme::cloud};
    return ChangeLine{(d > 0 ? QStringLiteral("\u25B2 ") : QStringLiteral("\u25BC ")) + number(std::abs(d))
                          + QStringLiteral(" pts on the previous check"),
                      d < 0 ? Theme::sun : Theme::cloud};
}

QWidget *ReportView::forecastHeader()
{
    auto *hero = new Panel(Theme::night, 26, 26, 18);
    hero->setObjectName(QStringLiteral("forecastHeader"));
    auto *summaryBox = new QWidget;
    auto *summary = new QVBoxLayout(summaryBox);
    summary->setContentsMargins(0, 0, 0, 0);
    summary->setSpacing(6);
    summary->addWidget(new TextBlock(isolated(text::truncated(m_report.brand, longestToolTip)) + QStringLiteral(" \u00B7 ") + m_assistant,
                                     Theme::monoFont(13), Theme::cloud, TextFit::elided));

    // The figure, and beside it the condition and the change, standing on the figure's baseline.
    auto *figureRow = new QHBoxLayout;
    figureRow->setSpacing(14);
    summary->addLayout(figureRow);
    // A negative absolute letter spacing tightens the digits of the large figure.
    QFont figureFont = Theme::displayFont(96, 800);
    figureFont.setLetterSpacing(QFont::AbsoluteSpacing, -3.5);
    auto *figure = new TextBlock(number(m_report.totals.visibility) + QStringLiteral("%"), figureFont, white, TextFit::line);
    figure->setObjectName(QStringLiteral("visibilityFigure"));
    figureRow->addWidget(figure, 0, Qt::AlignTop);

    const Condition condition(m_report.totals.visibility);
    auto *conditionStack = new QVBoxLayout;
    conditionStack->setSpacing(2);
    auto *conditionRow = new QHBoxLayout;
    conditionRow->setSpacing(8);
    auto *icon = new ConditionIcon(condition, 26, heroCloud);
    const QFont labelFont = Theme::displayFont(24, 650);
    conditionRow->addWidget(icon, 0, Qt::AlignVCenter);
    conditionRow->addWidget(new TextBlock(condition.label, labelFont, white, TextFit::line), 0, Qt::AlignVCenter);
    conditionRow->addStretch();
    conditionStack->addLayout(conditionRow);
    if (const auto change = changeLine(m_report.visibilityChange())) {
        auto *line = new TextBlock(change->text, Theme::monoFont(12), change->color, TextFit::line);
        line->setObjectName(QStringLiteral("changeLine"));
        conditionStack->addWidget(line);
    }
    // The figure is top-aligned, so a top margin on the condition stack lowers the label until its
    // baseline meets the figure's. Example: figure ascent 90, icon 26 tall, label height 30 and
    // ascent 24 give rowHeight 30, a label baseline of 0 + 24 = 24, and a margin of 66. A negative
    // result is clamped to 0.
    const QFontMetricsF figureMetrics(figureFont);
    const QFontMetricsF labelMetrics(labelFont);
    // Icon and label are both vertically centred in their row, so the taller of the two sets the
    // row height that the label is centred in.
    const qreal rowHeight = std::max<qreal>(icon->sizeHint().height(), std::ceil(labelMetrics.height()));
    const qreal labelBaseline = (rowHeight - labelMetrics.height()) / 2 + labelMetrics.ascent();
    conditionStack->setContentsMargins(0, std::max(0, int(std::lround(figureMetrics.ascent() - labelBaseline))), 0, 0);
    // The stretch holds the condition and change lines at the top, next to the figure's top edge.
    conditionStack->addStretch();
    figureRow->addLayout(conditionStack, 1);

    // An alpha of 235 makes the headline a slightly dimmed white against the night panel.
    auto *headlineText = new TextBlock(headline(m_report, m_assistant), Theme::textFont(TextStyle::title3),
                                       DynamicColor(QColor(255, 255, 255, 235)));
    headlineText->setObjectName(QStringLiteral("headline"));
    // The brand and the prompt in it may each be one word wider than the card.
    headlineText->setWordsMayBreak(true);
    headlineText->setMaximumWidth(560);
    summary->addWidget(headlineText);

    // The trend stands beside the summary, or under it where the window is narrow.
    if (m_report.trend.size() >= 2)
        hero->stack()->addLayout(new SideBySide(summaryBox, trendChart(), 32));
    else
        hero->stack()->addWidget(summaryBox);

    const QList<Chip> shown = chips(m_report);
    // With no chips, no chip row is added at all.
    if (!shown.isEmpty()) {
        auto *row = new QWidget;
        row->setObjectName(QStringLiteral("chips"));
        auto *flow = new FlowLayout(8, row);
        for (const Chip &chip : shown)
            flow->addWidget(new Capsule(chip.warn ? Capsule::Style::warning : Capsule::Style::notice, chip.text, chip.symbol));
        hero->stack()->addWidget(row);
    }
    return hero;
}

// The sparkline takes the trend's visibility values in order; below it, the first check's date
// sits at the left and the latest value at the right, both within the same fixed width as the
// chart.
QWidget *ReportView::trendChart()
{
    constexpr int chartWidth = 260;
    auto *chart = new QWidget;
    chart->setObjectName(QStringLiteral("trendChart"));
    chart->setFixedWidth(chartWidth);
    auto *stack = new QVBoxLayout(chart);
    stack->setContentsMargins(0, 8, 0, 0);
    stack->setSpacing(6);
    stack->addWidget(new TextBlock(QStringLiteral("Visibility by check"), Theme::monoFont(11, true), Theme::cloud, TextFit::elided));
    QList<int> values;
    for (const Report::RunPoint &point : std::as_const(m_report.trend))
        values.append(point.visibility);
    auto *sparkline = new Sparkline(values, white, Theme::sun);
    sparkline->setFixedSize(chartWidth, 84);
    stack->addWidget(sparkline);
    auto *labels = new QHBoxLayout;
    labels->setSpacing(0);
    auto *firstDate = new TextBlock(Dates::monthDay(m_report.trend.first().at), Theme::monoFont(11), Theme::cloud, TextFit::line);
    firstDate->setObjectName(QStringLiteral("trendFirstDate"));
    labels->addWidget(firstDate);
    labels->addStretch();
    labels->addWidget(new TextBlock(QStringLiteral("latest ") + number(m_report.trend.last().visibility) + QStringLiteral("%"),
                                    Theme::monoFont(11), Theme::cloud, TextFit::line));
    stack->addLayout(labels);
    return chart;
}

} // namespace corvane
