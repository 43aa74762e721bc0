// The "Every prompt" card: every prompt row with its condition, excerpt, dots, odds and position,
// in the order the user picked.

#include "ui/report/PromptList.h"

#include "analysis/Bidi.h"
#include "app/Settings.h"
#include "base/Text.h"
#include "ui/report/MarginlessGrid.h"
#include "ui/theme/ClearLayout.h"
#include "ui/theme/Condition.h"
#include "ui/theme/ConditionIcon.h"
#include "ui/theme/Divider.h"
#include "ui/theme/DotStrip.h"
#include "ui/theme/FilterMenu.h"
#include "ui/theme/Focus.h"
#include "ui/theme/SectionTitle.h"
#include "ui/theme/TextBlock.h"
#include "ui/theme/TextLinkStyle.h"

#include <QCollator>
#include <QFontMetricsF>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace corvane {

namespace {
// The widest a tag grows beside its prompt.
constexpr int widestTag = 200;

// A missing average position ranks after every real one.
double rankedPosition(const Report::PromptRow &row)
{
    // 99 ranks above any real average position, so rows without one sort last under both position
    // orders and in clearestFirst's tie-break.
    return row.avgPosition.value_or(99);
}

constexpr int rowPadding = 10;
constexpr int positionWidth = 44;
} // namespace


// This list sets the order of the sort menu. promptSort also searches it, so an order left out
// here could never be read back from settings.
const QList<PromptList::PromptSort> &PromptList::allPromptSorts()
{
    static const QList<PromptSort> sorts{PromptSort::foggiest, PromptSort::clearest, PromptSort::position,
                                         PromptSort::alphabetical};
    return sorts;
}

QString PromptList::rawValue(PromptSort sort)
{
    switch (sort) {
    case PromptSort::foggiest: return QStringLiteral("Foggiest first");
    case PromptSort::clearest: return QStringLiteral("Clearest first");
    case PromptSort::position: return QStringLiteral("Best position");
    case PromptSort::alphabetical: return QStringLiteral("A to Z");
    }
    // This is reached only for a value outside the enum. The empty string it returns matches no
    // order in promptSort.
    return QString();
}

// The label shown in the menu is also the stored value. Renaming a label therefore makes an older
// stored value unreadable, and storedSort then falls back to its default.
std::optional<PromptList::PromptSort> PromptList::promptSort(const QString &raw)
{
    for (PromptSort sort : allPromptSorts()) {
        if (rawValue(sort) == raw)
            return sort;
    }
    return std::nullopt;
}

PromptList::PromptSort PromptList::storedSort(const Settings &settings)
{
    // An unknown or empty stored value falls back to foggiest first.
    return promptSort(settings.promptSort()).value_or(PromptSort::foggiest);
}

// Higher consistency comes first. Between rows of equal consistency, the lower average position
// wins, and a row without one goes last.
bool PromptList::clearestFirst(const Report::PromptRow &a, const Report::PromptRow &b)
{
    if (a.consistency != b.consistency)
        return a.consistency > b.consistency;
    return rankedPosition(a) < rankedPosition(b);
}

// Lower average positions come first, so 1.5 sorts before 3.0. Ties, including two rows with no
// position (both 99), go to the more consistent row.
bool PromptList::bestPositionFirst(const Report::PromptRow &a, const Report::PromptRow &b)
{
    if (rankedPosition(a) != rankedPosition(b))
        return rankedPosition(a) < rankedPosition(b);
    return a.consistency > b.consistency;
}

QList<Report::PromptRow> PromptList::sortedPrompts(const QList<Report::PromptRow> &rows, PromptSort sort)
{
    // The list is sorted as a copy, so m_rows keeps the report's order, which foggiest first shows
    // unchanged.
    QList<Report::PromptRow> sorted = rows;
    switch (sort) {
    case PromptSort::foggiest:
        break;
    case PromptSort::clearest:
        // stable_sort keeps the report's order among rows the comparator treats as equal.
        std::stable_sort(sorted.begin(), sorted.end(), clearestFirst);
        break;
    case PromptSort::position:
        std::stable_sort(sorted.begin(), sorted.end(), bestPositionFirst);
        break;
    case PromptSort::alphabetical: {
        // Compares by the current locale and ignores case, so "apple" comes before "Banana" rather
        // than following code-point order.
        QCollator collator{QLocale()};
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        std::stable_sort(sorted.begin(), sorted.end(), [&](const Report::PromptRow &a, const Report::PromptRow &b) {
            return collator.compare(a.prompt, b.prompt) < 0;
        });
        break;
    }
    }
    return sorted;
}

QString PromptList::dotsLegend(const Report &report)
{
    // A name longer than a tooltip shows is cut where a tooltip cuts it.
    const QString brand = isolated(text::truncated(report.brand, longestToolTip));
    // With fewer than two samples, answerDots shows the check history rather than answers, so the
    // legend speaks of checks.
    const int samples = report.maxSamples();
    if (samples < 2)
        return QStringLiteral("Dots: one per check, filled when ") + brand + QStringLiteral(" was named");
    return QStringLiteral("Dots: the latest check's ") + QString::number(samples) + QStringLiteral(" answers, filled when ")
        + brand + QStringLiteral(" was named");
}

QString PromptList::oddsLine(const Report::PromptRow &row)
{
    const std::optional<Report::Odds> odds = row.odds();
    if (!odds)
        return QString();
    // For example, 3 named answers out of 5 give "3 of 5 · " followed by the odds label.
    return QString::number(row.namedSamples()) + QStringLiteral(" of ") + QString::number(row.samples.size())
        + QStringLiteral(" \u00B7 ") + odds->label();
}

QString PromptList::oddsHelp(const Report::PromptRow &row, const QString &brand)
{
    return QStringLiteral("The latest check asked this ") + QString::number(row.samples.size()) + QStringLiteral(" times. ")
        + isolated(text::truncated(brand, longestToolTip)) + QStringLiteral(" was named in ")
        + QString::number(row.namedSamples()) + QStringLiteral(".");
}

QString PromptList::positionLabel(const Report::PromptRow &row)
{
    // A spread, when the row has one, takes precedence over the average. An average of 2.34 shows
    // as "#2.3", and a row with neither shows an en dash.
    if (const std::optional<QString> spread = row.positionSpread())
        return *spread;
    if (row.avgPosition)
        return QStringLiteral("#") + QString::asprintf("%.1f", *row.avgPosition);
    return QStringLiteral("\u2013");
}

QString PromptList::competitorLine(const Report::PromptRow &row)
{
    if (row.competitors.isEmpty())
        return QString();
    QStringList steady;
    QStringList flickering;
    // A competitor that also appears in `flickering` is left out of the steady list. Every
    // flickering name is listed in that list's own order.
    for (const QString &name : row.competitors) {
        if (!row.flickering.contains(name))
            steady.append(isolated(name));
    }
    for (const QString &name : row.flickering)
        flickering.append(isolated(name));
    QString text;
    // Steady A with flickering B gives "Also named: A · sometimes B"; B alone gives "Sometimes:
    // B".
    if (!steady.isEmpty())
        text = QStringLiteral("Also named: ") + steady.join(QStringLiteral(", "));
    if (!flickering.isEmpty())
        text += (steady.isEmpty() ? QStringLiteral("Sometimes: ") : QStringLiteral(" \u00B7 sometimes "))
            + flickering.join(QStringLiteral(", "));
    return text;
}

PromptList::PromptList(const Report &report, Settings &settings, OpenPromptAction onOpenPrompt, QWidget *parent)
    : Card(parent), m_rows(report.prompts), m_brand(report.brand), m_settings(settings), m_onOpenPrompt(std::move(onOpenPrompt))
{
    setObjectName(QStringLiteral("everyPrompt"));
    auto *header = new QHBoxLayout;
    header->setSpacing(8);
    header->addWidget(new SectionTitle(QStringLiteral("Every prompt"), dotsLegend(report)), 1, Qt::AlignTop);
    // The lambda reads sort() when it runs, so the checked entry follows the stored order.
    m_sortMenu = new FilterMenu(rawValue(sort()), false, [this](QMenu *menu) {
        const PromptSort current = sort();
        for (PromptSort option : allPromptSorts()) {
            QAction *action = menu->addAction(rawValue(option));
            // Only the current order is checkable: a menu draws an empty box by every other one.
            action->setCheckable(option == current);
            action->setChecked(option == current);
            // Choosing an option stores it and rebuilds the rows through setSort.
            connect(action, &QAction::triggered, this, [this, option] { setSort(option); });
        }
    });
    m_sortMenu->setObjectName(QStringLiteral("sortMenu"));
    m_sortMenu->setToolTip(plainToolTip(QStringLiteral("Sort prompts")));
    header->addWidget(m_sortMenu, 0, Qt::AlignTop);
    content()->addLayout(header);

    // m_promptGrid is a fixed holder that fillPromptGrid empties and refills, so re-sorting leaves
    // the card's other content in place. The holder's layout must exist before the first fill.
    m_promptGrid = new QWidget;
    auto *holder = new QVBoxLayout(m_promptGrid);
    holder->setContentsMargins(0, 0, 0, 0);
    addWidget(m_promptGrid);
    fillPromptGrid();
}

void PromptList::setSort(PromptSort sort)
{
    // A write that fails later keeps the order for this session and is the app's notice.
    m_settings.setPromptSort(rawValue(sort));
    // The menu's title follows the chosen order before the rows are rebuilt.
    m_sortMenu->setTitle(rawValue(sort));
    fillPromptGrid();
}

void PromptList::fillPromptGrid()
{
    QLayout *holder = m_promptGrid->layout();
    // The old rows are cleared first, and a fresh grid widget takes their place.
    clearLayout(holder);
    auto *gridWidget = new QWidget;
    gridWidget->setObjectName(QStringLiteral("promptGrid"));
    QGridLayout *rows = marginlessGrid(gridWidget, 18, 0);
    // Only the prompt column stretches; the icon, dots, percentage and position keep their natural
    // widths.
    rows->setColumnStretch(1, 1);
    int row = 0;
    for (const Report::PromptRow &prompt : sortedPrompts(m_rows, sort())) {
        promptRow(rows, row, prompt);
        // Each prompt takes four grid rows (divider, padding, cells, padding), so prompt k starts
        // at row 4k.
        row += 4;
    }
    holder->addWidget(gridWidget);
}

void PromptList::promptRow(QGridLayout *grid, int row, const Report::PromptRow &prompt)
{
    // The divider spans all five columns.
    grid->addWidget(new Divider, row, 0, 1, 5);
    grid->setRowMinimumHeight(row + 1, rowPadding);
    grid->setRowMinimumHeight(row + 3, rowPadding);
    const int cells = row + 2;

    auto *icon = new ConditionIcon(Condition(prompt.consistency), 18, Theme::fog);
    icon->setFixedWidth(24);
    grid->addWidget(icon, cells, 0, Qt::AlignTop | Qt::AlignHCenter);
    grid->addWidget(promptBlock(prompt), cells, 1, Qt::AlignTop);
    grid->addWidget(answerDots(prompt), cells, 2, Qt::AlignTop | Qt::AlignLeft);

    auto *consistency = new TextBlock(QString::number(prompt.consistency) + QStringLiteral("%"), Theme::displayFont(20, 700),
                                      prompt.gap ? Theme::amber : Theme::ink, TextFit::line);
    consistency->setObjectName(QStringLiteral("consistency"));
    grid->addWidget(consistency, cells, 3, Qt::AlignTop | Qt::AlignRight);

    auto *position = new TextBlock(positionLabel(prompt), Theme::monoFont(12), Theme::muted, TextFit::line);
    position->setObjectName(QStringLiteral("positionLabel"));
    // The fixed width keeps the position column aligned across rows, whatever the label says.
    position->setFixedWidth(positionWidth);
    position->setAlignment(Qt::AlignRight);
    grid->addWidget(position, cells, 4, Qt::AlignTop);
}

QWidget *PromptList::promptBlock(const Report::PromptRow &prompt)
{
    auto *block = new QWidget;
    block->setObjectName(QStringLiteral("promptBlock"));
    auto *stack = new QVBoxLayout(block);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(3);
    stack->addLayout(promptTitle(prompt));
    if (!prompt.snippet.isEmpty()) {
        auto *snippet = new TextBlock(prompt.snippet, Theme::textFont(TextStyle::callout), Theme::muted);
        snippet->setMaximumLines(2);
        stack->addWidget(snippet);
    }
    if (const QString competitors = competitorLine(prompt); !competitors.isEmpty()) {
        auto *line = new TextBlock(competitors, Theme::monoFont(11), Theme::muted);
        line->setObjectName(QStringLiteral("competitorLine"));
        if (!prompt.flickering.isEmpty())
            line->setToolTip(plainToolTip(QStringLiteral("Named in some of the latest answers to this question, not all of them")));
        stack->addWidget(line);
    }
    // Without an open action no row gets a link, so no prompt can be opened from this card.
    if (m_onOpenPrompt) {
        auto *link = new QPushButton(QStringLiteral("Read the answers"));
        link->setObjectName(QStringLiteral("readAnswers"));
        // Every row has one: the name says whose answers.
        link->setAccessibleName(QStringLiteral("Read the answers to \u201C")
                                + isolated(text::truncated(prompt.prompt, longestToolTip)) + QStringLiteral("\u201D"));
        TextLinkStyle::apply(link);
        // The id is copied because `prompt` refers into the temporary sorted list that
        // fillPromptGrid iterates, and that list is gone by the time the link is clicked.
        const QUuid id = prompt.id;
        Focus::onPress(link, Focus::Press::shows, &QPushButton::clicked, this, [this, id] { m_onOpenPrompt(id); });
        stack->addWidget(link, 0, Qt::AlignLeft);
    }
    return block;
}

QLayout *PromptList::promptTitle(const Report::PromptRow &prompt)
{
    auto *title = new QHBoxLayout;
    title->setSpacing(6);
    const QFont promptFont = Theme::textFont(TextStyle::body, QFont::Medium);
    const QFont tagFont = Theme::monoFont(11);
    // A prompt longer than a tooltip shows is cut where a tooltip cuts it.
    title->addWidget(new TextBlock(text::truncated(prompt.prompt, longestToolTip), promptFont, Theme::ink), 0,
                     Qt::AlignTop);
    if (!prompt.tags.isEmpty()) {
        // The tags stand on the first line's baseline, beside the text however many lines it takes.
        auto *tags = new QHBoxLayout;
        tags->setSpacing(6);
        // The top margin is the difference between the two fonts' ascents, which sets the tags'
        // baseline level with the prompt's first line. For example, ascents of 14 and 10.5 give
        // lround(3.5) = 4. max(0, …) keeps the margin from going negative when the tag font is
        // taller.
        tags->setContentsMargins(
            0, std::max(0, int(std::lround(QFontMetricsF(promptFont).ascent() - QFontMetricsF(tagFont).ascent()))), 0, 0);
        for (const QString &tag : prompt.tags) {
            const QString text = QStringLiteral("#") + isolated(text::truncated(tag, longestToolTip));
            auto *label = new TextBlock(text, tagFont, Theme::muted, TextFit::elided);
            label->setObjectName(QStringLiteral("promptTag"));
            // A tag from outside can be any length: one wider than `widestTag` gives way with "…"
            // and shows whole in its tooltip; a shorter one keeps its whole width.
            label->setMaximumWidth(widestTag);
            // The tag is cut only when eliding it at widestTag changes the text.
            if (elided(text, tagFont, widestTag) != text)
                label->setToolTip(plainToolTip(text));
            else
                label->setMinimumWidth(label->sizeHint().width());
            tags->addWidget(label);
        }
        title->addLayout(tags);
        title->setAlignment(tags, Qt::AlignTop);
    }
    // The stretch keeps the prompt and its tags on the left.
    title->addStretch(1);
    return title;
}

QWidget *PromptList::answerDots(const Report::PromptRow &prompt) const
{
    // With fewer than two samples, the dots show the last shownHistory checks instead. For
    // example, 12 history entries with shownHistory of 8 would give entries 4 to 11.
    if (prompt.samples.size() < 2) {
        auto *dots = new DotStrip(prompt.history.mid(std::max<qsizetype>(0, prompt.history.size() - shownHistory)),
                                  QStringLiteral("checks"));
        dots->setObjectName(QStringLiteral("historyDots"));
        return dots;
    }
    auto *dots = new QWidget;
    dots->setObjectName(QStringLiteral("answerDots"));
    auto *dotsStack = new QVBoxLayout(dots);
    dotsStack->setContentsMargins(0, 0, 0, 0);
    dotsStack->setSpacing(3);
    dotsStack->addWidget(new DotStrip(prompt.samples, QStringLiteral("answers")));
    // A prompt whose odds are "never" has its odds line in amber.
    const bool never = prompt.odds() == Report::Odds(Report::Odds::never);
    auto *odds = new TextBlock(oddsLine(prompt), Theme::monoFont(10), never ? Theme::amber : Theme::muted, TextFit::line);
    odds->setObjectName(QStringLiteral("oddsLine"));
    dotsStack->addWidget(odds);
    // The tooltip sits on the whole stack, so it covers both the dots and the odds line.
    dots->setToolTip(plainToolTip(oddsHelp(prompt, m_brand)));
    return dots;
}

} // namespace corvane
