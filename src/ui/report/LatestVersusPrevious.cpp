/*
 * Builds the head of the check pane from the latest check and an optional previous one. The static
 * helpers turn checks into plain values (the per-model split, the change chips, the points change
 * and a column's tooltip), and the constructor turns those values into widgets: the latest column
 * with a delta badge, the previous column beside it through SideBySide, a per-model count row,
 * then the chips. column() builds each check's label, figure and mark strip, so both columns share
 * one shape and differ only in size and colour.
 */
#include "ui/report/LatestVersusPrevious.h"

#include "analysis/Bidi.h"
#include "analysis/Catalogue.h"
#include "model/Dates.h"
#include "base/Text.h"
#include "ui/report/DeltaBadge.h"
#include "ui/report/NamedMark.h"
#include "ui/report/SideBySide.h"
#include "ui/theme/Capsule.h"
#include "ui/theme/SymbolViews.h"
#include "ui/theme/TextBlock.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <cmath>

namespace corvane {

namespace {

// Written as "named/of": 2 and 5 give "2/5", used both for each model's cell and for a column's
// figure.
QString count(qint64 named, qint64 of)
{
    return QString::number(named) + QLatin1Char('/') + QString::number(of);
}

// The names in `from` that `without` lacks, in code-point order, the first two.
QStringList firstTwoMissing(const QSet<QString> &from, const QSet<QString> &without)
{
    QStringList names;
    for (const QString &name : from) {
        if (!without.contains(name))
            names.append(name);
    }
    // QSet iterates in no fixed order, so sorting before taking two keeps the chips the same from
    // run to run; mid returns fewer than two when fewer are missing.
    text::sort(names);
    return names.mid(0, 2);
}

} // namespace

// Keys are matched by a linear search in the parallel list `keys`, which keeps the order of first
// appearance. Example: answers from models A, B, A that name the brand in the first and third give
// A 2/2, then B 0/1.
QList<LatestVersusPrevious::Split> LatestVersusPrevious::modelSplit(const EvidenceCheck &latest)
{
    QList<Split> split;
    QStringList keys;
    for (const EvidenceItem &item : latest.items) {
        // The answer's own model wins, then the run's model, then "?" when neither is known.
        const QString key = item.answer.model.value_or(item.run.model.value_or(QStringLiteral("?")));
        qsizetype at = keys.indexOf(key);
        if (at < 0) {
            keys.append(key);
            // The "?" key is shown as it stands rather than passed through modelName.
            split.append(Split{key == QLatin1String("?") ? key : modelName(key), 0, 0});
            at = keys.size() - 1;
        }
        // Every answer counts toward `of`; only answers that name the brand count toward `named`.
        ++split[at].of;
        if (item.namesBrand())
            ++split[at].named;
    }
    return split;
}

QList<LatestVersusPrevious::Change> LatestVersusPrevious::changes(const EvidenceCheck &latest,
                                                                  const std::optional<EvidenceCheck> &previous)
{
    QList<Change> chips;
    if (!previous)
        return chips;
    // The place chip compares the brand's best position in each check: unplaced then placed gives
    // "Now named", placed then unplaced gives a warning "Dropped out", and two different places
    // give a move such as "#3 → #1" with an up arrow and no warning. A same place, or no place in
    // either check, adds no chip.
    const std::optional<int> before = previous->bestPosition();
    const std::optional<int> now = latest.bestPosition();
    if (!before && now) {
        chips.append({QStringLiteral("Now named"), QStringLiteral("checkmark.circle"), false});
    } else if (before && !now) {
        chips.append({QStringLiteral("Dropped out"), QStringLiteral("xmark.circle"), true});
    } else if (before && now && *before != *now) {
        chips.append({QStringLiteral("#%1 \u2192 #%2").arg(*before).arg(*now),
                      *now < *before ? QStringLiteral("arrow.up.forward") : QStringLiteral("arrow.down.forward"),
                      *before < *now});
    }
    // New rival names are warnings (plus sign); names that are gone are not (minus sign).
    const QSet<QString> latestNames = latest.othersNamed();
    const QSet<QString> previousNames = previous->othersNamed();
    for (const QString &name : firstTwoMissing(latestNames, previousNames))
        chips.append({name, QStringLiteral("plus.circle"), true});
    for (const QString &name : firstTwoMissing(previousNames, latestNames))
        chips.append({name, QStringLiteral("minus.circle"), false});
    return chips;
}

int LatestVersusPrevious::change(const EvidenceCheck &latest, const EvidenceCheck &previous)
{
    // Shares are fractions, so shares of 0.6 and 0.35 give 25 points.
    return int(std::lround((latest.share() - previous.share()) * 100));
}

QString LatestVersusPrevious::columnToolTip(const EvidenceCheck &check, const QString &brand)
{
    // Counts every answer in the check as the total, including answers that do not name the brand.
    return isolated(brand) + QStringLiteral(" named in %1 of %2 answers").arg(check.namedCount()).arg(check.items.size());
}

LatestVersusPrevious::LatestVersusPrevious(EvidenceCheck latest, std::optional<EvidenceCheck> previous, QString brand,
                                           QWidget *parent)
    : QWidget(parent)
{
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(12);

    auto *latestAndChange = new QWidget;
    auto *comparison = new QHBoxLayout(latestAndChange);
    comparison->setContentsMargins(0, 0, 0, 0);
    comparison->setSpacing(14);
    // Both columns stand at the top, so their labels share a line however much taller the
    // latest's figure and marks make it.
    comparison->addWidget(column(QStringLiteral("Latest"), latest, true, brand), 0, Qt::AlignTop);
    // The delta badge shows only when a previous check exists, between the two figures.
    if (previous) {
        auto *badge = DeltaBadge::create(change(latest, *previous));
        badge->setObjectName(QStringLiteral("change"));
        comparison->addWidget(badge, 0, Qt::AlignVCenter);
    }
    // The stretch keeps the latest column and the badge packed at the left.
    comparison->addStretch(1);
    // The check before stands beside the latest, or under it in a narrow pane.
    if (previous)
        stack->addLayout(new SideBySide(latestAndChange, column(QStringLiteral("Before"), *previous, false, brand), 14));
    else
        stack->addWidget(latestAndChange);

    const QList<Split> split = modelSplit(latest);
    // A single model would only repeat the latest column, so the row needs at least two.
    if (split.size() >= 2) {
        auto *row = new QWidget;
        row->setObjectName(QStringLiteral("modelSplit"));
        row->setToolTip(plainToolTip(QStringLiteral("The latest check, split by the model that answered")));
        auto *cells = new QHBoxLayout(row);
        cells->setContentsMargins(0, 0, 0, 0);
        cells->setSpacing(10);
        for (const Split &entry : split) {
            auto *cell = new QHBoxLayout;
            cell->setSpacing(4);
            cell->addWidget(new TextBlock(entry.name, Theme::monoFont(11), Theme::muted, TextFit::line));
            cell->addWidget(new TextBlock(count(entry.named, entry.of), Theme::monoFont(11, true),
                                          entry.named >= 1 ? Theme::ink : Theme::amber, TextFit::line));
            cells->addLayout(cell);
        }
        cells->addStretch(1);
        stack->addWidget(row);
    }

    // Empty whenever there is no previous check, so no chip list is added then.
    const QList<Change> chips = changes(latest, previous);
    if (!chips.isEmpty()) {
        auto *list = new QVBoxLayout;
        list->setSpacing(6);
        for (const Change &chip : chips) {
            // The chip's one colour is passed for all three of SymbolLabel's colours.
            const DynamicColor colour = chip.warn ? Theme::amber : Theme::ink;
            auto *label = new SymbolLabel(chip.symbol, chip.text, Theme::textFont(TextStyle::callout), colour, colour, colour);
            label->setObjectName(QStringLiteral("changeChip"));
            list->addWidget(label);
        }
        stack->addLayout(list);
    }
}

QWidget *LatestVersusPrevious::column(const QString &label, const EvidenceCheck &check, bool emphasised,
                                      const QString &brand)
{
    auto *column = new QWidget;
    column->setObjectName(emphasised ? QStringLiteral("latest") : QStringLiteral("previous"));
    column->setToolTip(plainToolTip(columnToolTip(check, brand)));
    auto *stack = new QVBoxLayout(column);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(6);
    // The date comes from the first answer's run; with no answers the heading ends with the bare
    // separator.
    const QString date = check.items.isEmpty() ? QString() : Dates::monthDay(check.items.first().run.at);
    auto *heading = new TextBlock((label + QStringLiteral(" \u00B7 ") + date).toUpper(), Theme::monoFont(10, true), Theme::muted,
                                  TextFit::line);
    heading->setObjectName(QStringLiteral("columnLabel"));
    stack->addWidget(heading);
    // The emphasised column has the larger 30-point ink figure and 14-point marks; the other has
    // 22 points, muted colour and 11-point marks.
    auto *figure = new TextBlock(count(check.namedCount(), check.items.size()), Theme::displayFont(emphasised ? 30 : 22, 800),
                                 emphasised ? Theme::ink : Theme::muted, TextFit::line);
    figure->setObjectName(QStringLiteral("figure"));
    stack->addWidget(figure);
    stack->addWidget(new MarkStrip(check.positions(), emphasised ? 14 : 11));
    return column;
}

} // namespace corvane
