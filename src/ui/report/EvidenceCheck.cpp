/*
 * Derives what the Answers panes show from one answer or from one run's answers. For an
 * EvidenceItem it builds a label, a tooltip, chips and highlighted text. For an EvidenceCheck it
 * gives counts, the best place, the share and the other names. Every check value is recomputed
 * from items on each call. An empty check yields a null ID, zero, none or an empty string instead
 * of failing.
 */
#include "ui/report/EvidenceCheck.h"

#include "analysis/Bidi.h"
#include "analysis/Catalogue.h"
#include "analysis/Insights.h"
#include "base/Text.h"
#include "model/Dates.h"
#include "ui/theme/TextBlock.h"

#include <algorithm>

namespace corvane {

std::optional<int> EvidenceItem::position() const
{
    return detection.position();
}

QString EvidenceItem::modelPart() const
{
    // The answer's own model takes precedence over its run's.
    const std::optional<QString> model = answer.model ? answer.model : run.model;
    if (!model)
        return QString();
    return QStringLiteral(" \u00B7 ") + modelName(*model);
}

QString EvidenceItem::toolTip(const QString &brand) const
{
    // sample is 0-based, so sample 1 reads "Answer 2".
    const std::optional<int> place = position();
    // Shown as a tooltip and spoken: a name longer than a tooltip shows is cut where one cuts it.
    return QStringLiteral("Answer ") + QString::number(sample + 1) + modelPart() + QStringLiteral(": ")
        + isolated(text::truncated(brand, longestToolTip))
        + (place ? QStringLiteral(" named ") + Insights::ordinal(*place) : QStringLiteral(" not named"));
}

QList<EvidenceChip> evidenceChips(const EvidenceItem &item, const Project &project)
{
    QList<EvidenceChip> chips;
    const QStringList &order = item.detection.order;
    // The check uses the detection's brand but the label uses the project's. The "not named" chip
    // comes before the ordered names.
    if (!order.contains(item.detection.brand))
        chips.append({isolated(project.brand) + QStringLiteral(" not named"), false});
    // Numbering follows mention order from 1: order {"Acme", "Bolt"} gives "1. Acme" and "2.
    // Bolt", and a chip is highlighted only where its name equals the project brand.
    for (qsizetype i = 0; i < order.size(); ++i)
        chips.append({QString::number(i + 1) + QStringLiteral(". ") + isolated(order[i]), order[i] == project.brand});
    if (item.answer.sentiment)
        chips.append({QStringLiteral("Tone: ") + *item.answer.sentiment, false});
    return chips;
}

Markdown::StyledText highlightMentions(const QString &text, const Project &project)
{
    Markdown::StyledText styled = Markdown::inlineText(text);
    // The mentions are searched in the rendered characters, whose positions are those of the
    // styled text, so markup neither hides a mention nor shifts its mark.
    for (const Insights::Mention &mention : Insights::mentions(Markdown::plainString(styled), project))
        styled.mark(mention.range.start, mention.range.length(),
                    mention.isBrand ? Markdown::StyledText::Highlight : Markdown::StyledText::Underline);
    return styled;
}

QUuid EvidenceCheck::id() const
{
    // The ID is the first item's run. EvidenceChecks builds every item of a check from the same
    // run.
    return items.isEmpty() ? QUuid() : items.first().run.id;
}

int EvidenceCheck::namedCount() const
{
    return int(std::count_if(items.begin(), items.end(), [](const EvidenceItem &item) { return item.namesBrand(); }));
}

std::optional<int> EvidenceCheck::bestPosition() const
{
    std::optional<int> best;
    // Places are 1-based, so the lowest is the best: positions {3, none, 2} give 2. All none gives
    // none.
    for (const EvidenceItem &item : items) {
        if (const std::optional<int> position = item.position(); position && (!best || *position < *best))
            best = position;
    }
    return best;
}

QSet<QString> EvidenceCheck::othersNamed() const
{
    QSet<QString> names;
    for (const EvidenceItem &item : items) {
        for (const QString &name : item.detection.order)
            names.insert(name);
    }
    // The brand is taken from the first item's detection and removed once, after every item's
    // names are gathered.
    if (!items.isEmpty())
        names.remove(items.first().detection.brand);
    return names;
}

std::optional<EvidenceItem> EvidenceCheck::representative() const
{
    for (const EvidenceItem &item : items) {
        if (item.namesBrand())
            return item;
    }
    // With no answer naming the brand, the first answer stands for the check.
    if (items.isEmpty())
        return std::nullopt;
    return items.first();
}

double EvidenceCheck::share() const
{
    // For example, 3 named of 4 answers gives 0.75. The empty guard avoids dividing zero by zero.
    return items.isEmpty() ? 0.0 : double(namedCount()) / double(items.size());
}

QList<std::optional<int>> EvidenceCheck::positions() const
{
    QList<std::optional<int>> positions;
    for (const EvidenceItem &item : items)
        positions.append(item.position());
    return positions;
}

QString EvidenceCheck::toolTip() const
{
    if (items.isEmpty())
        return QString();
    const Run &run = items.first().run;
    // This is the date and time of the first item's run. Without a stored model, the assistant
    // name for its host is shown instead.
    return Dates::dateTime(run.at) + QStringLiteral(" \u00B7 ") + run.model.value_or(assistantName(run.host));
}

} // namespace corvane
