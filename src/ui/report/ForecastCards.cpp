// The four cards under the hero: Readings, Fog warnings, Who's visible and Clearing ahead.

#include "ui/report/ForecastCards.h"

#include "analysis/Bidi.h"
#include "base/Text.h"
#include "ui/report/MarginlessGrid.h"
#include "ui/report/SideBySide.h"
#include "ui/theme/Bar.h"
#include "ui/theme/BorderedButton.h"
#include "ui/theme/Capsule.h"
#include "ui/theme/Card.h"
#include "ui/theme/Divider.h"
#include "ui/theme/FlowLayout.h"
#include "ui/theme/Focus.h"
#include "ui/theme/ReadingRow.h"
#include "ui/theme/SectionTitle.h"
#include "ui/theme/SymbolViews.h"
#include "ui/theme/TextBlock.h"
#include "ui/theme/TextButton.h"

#include <QFontMetricsF>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace corvane {

namespace {
// An integer percentage as text, with no space before the sign: 42 gives "42%".
QString percent(int value)
{
    return QString::number(value) + QStringLiteral("%");
}

// A widget holding a vertical stack without margins.
QWidget *column(int spacing, QVBoxLayout **stack)
{
    // The layout is handed back through `stack` so the caller can fill the column it gets.
    auto *widget = new QWidget;
    *stack = new QVBoxLayout(widget);
    (*stack)->setContentsMargins(0, 0, 0, 0);
    (*stack)->setSpacing(spacing);
    return widget;
}

// The gap from the top of text in `small` to the top of text in `large` when both stand on one baseline.
int baselineOffset(const QFont &large, const QFont &small)
{
    // The difference of the two ascents, rounded and never negative. For example, ascents of 15.6
    // and 11.2 give 4.4, so 4 points; a `small` font taller than `large` gives 0.
    return std::max(0, int(std::lround(QFontMetricsF(large).ascent() - QFontMetricsF(small).ascent())));
}
} // namespace

ForecastCards::ForecastCards(const Report &report, TrackAction onTrack, OpenPromptAction onOpenPrompt, QWidget *parent)
    : QWidget(parent), m_onTrack(std::move(onTrack)), m_onOpenPrompt(std::move(onOpenPrompt))
{
    // 16 points stand between the two rows of cards.
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(16);
    // Where the window is too narrow for both, the side card goes under the wide one.
    const auto pair = [&](Card *wide, Card *side) { stack->addLayout(new SideBySide(wide, side, 16, sideCardWidth)); };
    // Readings sits beside Fog warnings and Who's visible beside Clearing ahead, each side card
    // sideCardWidth wide with a 16-point gap.
    pair(readingsCard(report), fogWarningsCard(report));
    pair(whosVisibleCard(report), clearingAheadCard(report));
}

QString ForecastCards::positionNote(std::optional<double> p)
{
    // No average position means the brand is in no answer yet.
    if (!p)
        return QStringLiteral("Not named yet");
    // The cut-offs round to the nearest place. 1.4 is first and 2.0 is second. 3.6 rounds to 4,
    // which gives "after 3 others", and 2.5 rounds to 3, which gives "after 2 others".
    if (*p < 1.5)
        return QStringLiteral("Usually named first");
    if (*p < 2.5)
        return QStringLiteral("Usually named second");
    return QStringLiteral("Usually named after ") + QString::number(std::lround(*p) - 1) + QStringLiteral(" others");
}

// Always four rows in this order: visibility, named first, position and sentiment.
QList<ForecastCards::Reading> ForecastCards::readings(const Report &report)
{
    const Report::Totals &t = report.totals;
    QList<Reading> rows;

    // The trend's next-to-last point is the check before the latest, drawn as the tick. With fewer
    // than two points there is none. Visibility is the only row given one.
    std::optional<double> previous;
    if (report.trend.size() >= 2)
        previous = report.trend.at(report.trend.size() - 2).visibility;
    // Exactly 50 already counts as most answers.
    rows.append({QStringLiteral("Visibility"), percent(t.visibility),
                 t.visibility >= 50 ? QStringLiteral("Named in most answers") : QStringLiteral("Missing from most answers"),
                 Bullet{double(t.visibility), 100, {30, 50, 70}, previous}});

    rows.append({QStringLiteral("Named first"), percent(t.firstMentionRate),
                 t.firstMentionRate >= 50 ? QStringLiteral("Usually the first recommendation")
                                          : QStringLiteral("Usually listed after someone else"),
                 Bullet{double(t.firstMentionRate), 100, {25, 50, 75}, std::nullopt}});

    // An en dash and no bar stand in while there is no average position.
    Reading position{QStringLiteral("Position"), QStringLiteral("\u2013"), positionNote(t.avgPosition), std::nullopt};
    if (t.avgPosition) {
        position.value = QString::asprintf("%.1f", *t.avgPosition);
        // The scale is turned round so that a longer bar is a better place.
        position.bullet = Bullet{5.5 - *t.avgPosition, 4.5, {1.5, 2.5, 3.5}, std::nullopt};
    }
    rows.append(position);

    Reading sentiment{QStringLiteral("Sentiment"), QStringLiteral("\u2013"),
                      QStringLiteral("Read on this computer once answers name you"), std::nullopt};
    // Scores of 70 and up read as warm, 45 to 69 as neutral, and below 45 as cool.
    if (t.sentiment) {
        const int s = *t.sentiment;
        sentiment.value = QString::number(s);
        sentiment.note = s >= 70   ? QStringLiteral("Warm: answers recommend you")
                         : s >= 45 ? QStringLiteral("Neutral: listed, not championed")
                                   : QStringLiteral("Cool: answers raise doubts");
        sentiment.bullet = Bullet{double(s), 100, {40, 60, 80}, std::nullopt};
    }
    rows.append(sentiment);
    return rows;
}

Card *ForecastCards::readingsCard(const Report &report)
{
    auto *card = new Card;
    card->setObjectName(QStringLiteral("readings"));
    card->addWidget(new SectionTitle(QStringLiteral("Readings"), QStringLiteral("Bars show this period \u00B7 tick marks the previous check")));
    // Each reading becomes one row under the title, in the order readings() gives.
    for (const Reading &r : readings(report))
        card->addWidget(new ReadingRow(r.label, r.value, r.note, r.bullet));
    return card;
}

Card *ForecastCards::fogWarningsCard(const Report &report)
{
    auto *card = new Card;
    card->setObjectName(QStringLiteral("fogWarnings"));
    // The gap rows, kept in the report's order.
    QList<Report::PromptRow> gaps;
    for (const Report::PromptRow &row : std::as_const(report.prompts)) {
        if (row.gap)
            gaps.append(row);
    }

    auto *header = new QHBoxLayout;
    header->setSpacing(8);
    header->addWidget(new SymbolLabel(QStringLiteral("cloud.fog.fill"), QStringLiteral("Fog warnings"), Theme::displayFont(18, 650),
                                      Theme::ink, Theme::ink, Theme::ink));
    header->addStretch();
    // The count is amber when there is at least one warning and muted at zero.
    auto *count = new TextBlock(QString::number(gaps.size()), Theme::displayFont(18, 700),
                                gaps.isEmpty() ? Theme::muted : Theme::amber, TextFit::line);
    count->setObjectName(QStringLiteral("fogWarningCount"));
    header->addWidget(count);
    card->content()->addLayout(header);
    card->addWidget(new TextBlock(QStringLiteral("Prompts where competitors are named and you never are"), Theme::monoFont(11), Theme::muted));

    if (gaps.isEmpty()) {
        // A prompt that never names the brand, with no competitor named either, is no gap, but
        // the sentence about every prompt would not hold for it.
        const bool everyPromptNames = std::all_of(report.prompts.cbegin(), report.prompts.cend(),
                                                  [](const Report::PromptRow &row) { return row.consistency > 0; });
        const QString none = everyPromptNames
            ? QStringLiteral("None. Every prompt names ") + isolated(text::truncated(report.brand, longestToolTip))
                + QStringLiteral(" at least once.")
            : QStringLiteral("None.");
        auto *noneText = new TextBlock(none, Theme::textFont(TextStyle::callout), Theme::muted);
        // A brand's name may be one word wider than the card.
        noneText->setWordsMayBreak(true);
        card->addWidget(noneText);
        return card;
    }
    // At most shownFogWarnings rows; mid returns all of them when there are fewer.
    for (const Report::PromptRow &row : gaps.mid(0, shownFogWarnings)) {
        card->addWidget(new Divider);
        QVBoxLayout *stack;
        QWidget *entry = column(3, &stack);
        entry->setObjectName(QStringLiteral("fogWarningRow"));
        const QFont promptFont = Theme::textFont(TextStyle::callout, QFont::Medium);
        // A prompt longer than a tooltip shows is cut where a tooltip cuts it.
        const QString prompt = text::truncated(row.prompt, longestToolTip);
        // Without a callback the prompt is plain text that cannot be pressed.
        if (m_onOpenPrompt) {
            auto *button = new TextButton(prompt, promptFont, Theme::ink);
            // The id is copied because `row` refers into the local `gaps` list, which is gone by
            // the time the button is pressed.
            const QUuid id = row.id;
            Focus::onPress(button, Focus::Press::shows, &QAbstractButton::clicked, this, [this, id] { m_onOpenPrompt(id); });
            stack->addWidget(button);
        } else {
            stack->addWidget(new TextBlock(prompt, promptFont, Theme::ink));
        }
        QStringList instead;
        // The competitors are listed in the row's order, joined by commas.
        for (const QString &name : row.competitors)
            instead.append(isolated(name));
        auto *insteadText = new TextBlock(QStringLiteral("Visible instead: ") + instead.join(QStringLiteral(", ")),
                                          Theme::monoFont(11), Theme::muted);
        insteadText->setWordsMayBreak(true);
        stack->addWidget(insteadText);
        card->addWidget(entry);
    }
    return card;
}

Card *ForecastCards::whosVisibleCard(const Report &report)
{
    auto *card = new Card;
    card->setObjectName(QStringLiteral("whosVisible"));
    // The subtitle mentions the tick only when at least one brand has a latest value to draw it.
    const bool ticks = std::any_of(report.shareOfVoice.cbegin(), report.shareOfVoice.cend(),
                                   [](const Report::Voice &v) { return v.latest.has_value(); });
    card->addWidget(new SectionTitle(QStringLiteral("Who's visible"),
                                     ticks ? QStringLiteral("Share of answers naming each brand \u00B7 tick = latest check")
                                           : QStringLiteral("Share of answers naming each brand")));
    auto *gridHolder = new QWidget;
    QGridLayout *rows = marginlessGrid(gridHolder, 14, 10);
    // Only the bar column stretches; the name and the percentage keep their own widths.
    rows->setColumnStretch(1, 1);
    int row = 0;
    for (const Report::Voice &voice : std::as_const(report.shareOfVoice)) {
        auto *name = new TextBlock(voice.name, Theme::textFont(TextStyle::body, voice.isBrand ? QFont::DemiBold : QFont::Normal),
                                   Theme::ink, TextFit::elided);
        name->setObjectName(QStringLiteral("voiceName"));
        name->setToolTip(plainToolTip(voice.name));
        // A name gives way, but never to nothing: its first letters stay, and a card too narrow
        // for them goes under its neighbour instead.
        name->setMinimumWidth(std::min(name->sizeHint().width(), leastVoiceNameWidth));
        rows->addWidget(name, row, 0, Qt::AlignVCenter);
        auto *bar = new Bar(voice.visibility, 100, voice.latest ? std::optional<double>(*voice.latest) : std::nullopt,
                            voice.isBrand ? Theme::sun : Theme::fog);
        bar->setObjectName(QStringLiteral("voiceBar"));
        // A 14-point bar; its frame keeps room above and below for the tick. A long name gives way
        // before the bar does.
        bar->setFixedHeight(14 + 2 * Bar::overhang);
        // The bar never shrinks below its hint, so the name column narrows first.
        bar->setMinimumWidth(bar->sizeHint().width());
        rows->addWidget(bar, row, 1, Qt::AlignVCenter);
        rows->addWidget(new TextBlock(percent(voice.visibility), Theme::monoFont(13, voice.isBrand), Theme::ink, TextFit::line), row, 2,
                        Qt::AlignRight | Qt::AlignVCenter);
        ++row;
    }
    card->addWidget(gridHolder);
    // The chip row is added only when the report found other names.
    if (!report.discovered.isEmpty())
        card->addWidget(alsoShowingUp(report));
    return card;
}

QWidget *ForecastCards::alsoShowingUp(const Report &report)
{
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("alsoShowingUp"));
    auto *flow = new FlowLayout(8, row);
    auto *label = new TextBlock(QStringLiteral("Also showing up:"), Theme::textFont(TextStyle::callout), Theme::muted, TextFit::line);
    flow->addWidget(label);
    int chipHeight = 0;
    // At most shownDiscovered chips. Each carries its answer count, so a name found in 3 answers
    // shows "+ name (3)" as a button.
    for (const Report::Discovered &found : report.discovered.mid(0, shownDiscovered)) {
        const QString count = QStringLiteral(" (") + QString::number(found.answers) + QStringLiteral(")");
        // A name longer than a tooltip shows is cut where a tooltip cuts it; it is tracked whole.
        const QString shown = isolated(text::truncated(found.name, longestToolTip));
        QWidget *chip;
        if (m_onTrack) {
            auto *button = new BorderedButton(QStringLiteral("+ ") + shown + count);
            button->setToolTip(plainToolTip(QStringLiteral("Track ") + shown + QStringLiteral(" as a competitor")));
            // The lambda keeps the full, uncut name so tracking uses it rather than the shortened
            // label.
            const QString name = found.name;
            Focus::onPress(button, Focus::Press::acts, &QAbstractButton::clicked, this, [this, name] { m_onTrack(name); });
            chip = button;
        } else {
            // Without a track callback the chip is a plain capsule that cannot be pressed.
            chip = new Capsule(Capsule::Style::name, shown + count);
        }
        chip->setObjectName(QStringLiteral("discoveredChip"));
        // The tallest chip decides the label's height below.
        chipHeight = std::max(chipHeight, chip->sizeHint().height());
        flow->addWidget(chip);
    }
    // The label stands as tall as the chips so its text is centred on theirs.
    label->setFixedHeight(std::max(chipHeight, label->sizeHint().height()));
    return row;
}

Card *ForecastCards::clearingAheadCard(const Report &report)
{
    auto *card = new Card;
    card->setObjectName(QStringLiteral("clearingAhead"));
    card->addWidget(new SymbolLabel(QStringLiteral("sun.max.fill"), QStringLiteral("Clearing ahead"), Theme::displayFont(18, 650),
                                    Theme::ink, Theme::ink, Theme::sun));
    card->addWidget(new TextBlock(QStringLiteral("What would most likely put you in more answers"), Theme::monoFont(11), Theme::muted));
    // With no recommendations, one muted sentence replaces the list.
    if (report.recommendations.isEmpty()) {
        card->addWidget(new TextBlock(QStringLiteral("Nothing to fix yet. Keep checking to see trends."),
                                      Theme::textFont(TextStyle::callout), Theme::muted));
        return card;
    }
    const QFont numberFont = Theme::monoFont(12, true);
    const QFont textFont = Theme::textFont(TextStyle::callout);
    // The recommendations are numbered from 1, in the report's order.
    int n = 0;
    for (const QString &recommendation : std::as_const(report.recommendations)) {
        card->addWidget(new Divider);
        auto *line = new QHBoxLayout;
        line->setSpacing(8);
        auto *numberText = new TextBlock(QString::number(++n), numberFont, Theme::muted, TextFit::line);
        auto *numberBox = new QVBoxLayout;
        // The top margin puts the smaller number's baseline on the text's first baseline. The
        // stretch under it keeps the number at the top when the text wraps.
        numberBox->setContentsMargins(0, baselineOffset(textFont, numberFont), 0, 0);
        numberBox->addWidget(numberText);
        numberBox->addStretch();
        line->addLayout(numberBox);
        auto *text = new TextBlock(recommendation, textFont, Theme::ink);
        text->setObjectName(QStringLiteral("recommendation"));
        // It names brands and sites, any of which may be one word wider than the card.
        text->setWordsMayBreak(true);
        // The text takes all the width left after the number and is aligned to the top like it.
        line->addWidget(text, 1, Qt::AlignTop);
        card->content()->addLayout(line);
    }
    return card;
}

} // namespace corvane
