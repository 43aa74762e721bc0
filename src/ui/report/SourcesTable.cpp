// The last card of the forecast: which sites the answers cite, how often, and for whom.

#include "ui/report/SourcesTable.h"

#include "analysis/Bidi.h"
#include "base/Text.h"
#include "ui/report/MarginlessGrid.h"
#include "ui/theme/Bar.h"
#include "ui/theme/SectionTitle.h"
#include "ui/theme/SplitBar.h"
#include "ui/theme/SymbolViews.h"
#include "ui/theme/TextBlock.h"

#include <QGridLayout>
#include <QHBoxLayout>

#include <algorithm>

namespace corvane {

namespace {
constexpr int barWidth = 90;
constexpr int barHeight = 8;
constexpr int splitWidth = 140;
// Where the card is narrow the bars narrow down to these, and the sites' names give way.
constexpr int leastBarWidth = 30;
constexpr int leastSplitWidth = 48;
constexpr int leastSiteWidth = 60;
} // namespace

double SourcesTable::sourcesScale(const QList<Sources::DomainRow> &rows)
{
    if (rows.isEmpty())
        return 1;
    int largest = 0;
    for (const Sources::DomainRow &row : rows)
        largest = std::max(largest, row.share);
    // All shares 0 give a scale of 0; the bar reads that as an empty ratio, not a division by zero.
    return largest;
}

bool SourcesTable::isGapSource(const Sources::DomainRow &row)
{
    return row.withBrand == 0 && row.withoutBrand >= 1 && row.kind != Sources::Kind::competitor;
}

QString SourcesTable::sourcesDetail(const Report &report)
{
    return QString::number(report.sources.answersWithSources) + QStringLiteral(" of ") + QString::number(report.totals.answers)
        + QStringLiteral(" answers cited the web \u00B7 split = cited with you / without you");
}

SourcesTable::SourcesTable(const Report &report, QWidget *parent) : Card(parent)
{
    setObjectName(QStringLiteral("sourcesTable"));
    addWidget(new SectionTitle(QStringLiteral("Where the answers come from"), sourcesDetail(report)));

    auto *gridWidget = new QWidget;
    QGridLayout *rows = marginlessGrid(gridWidget, 16, 9);
    // The columns take their content's width; what is left stays empty at the end.
    rows->setColumnStretch(5, 1);
    const QFont headerFont = Theme::monoFont(11, true);
    const auto header = [&](const QString &text, int column, Qt::Alignment alignment = Qt::AlignLeft) {
        rows->addWidget(new TextBlock(text, headerFont, Theme::muted, TextFit::line), 0, column, alignment | Qt::AlignVCenter);
    };
    header(QStringLiteral("Site"), 0);
    header(QStringLiteral("Type"), 1);
    header(QStringLiteral("Cited in"), 2, Qt::AlignRight);
    header(QStringLiteral("With you \u00B7 without"), 4);

    const double scale = sourcesScale(report.sources.domains);
    int row = 1;
    for (const Sources::DomainRow &domain : report.sources.domains.mid(0, shownSources))
        sourceRow(rows, row++, domain, scale, report.brand);
    addWidget(gridWidget);
}

void SourcesTable::sourceRow(QGridLayout *grid, int row, const Sources::DomainRow &domain, double scale, const QString &brand)
{
    const QFont callout = Theme::textFont(TextStyle::callout);
    auto *site = new QWidget;
    site->setObjectName(QStringLiteral("sourceSite"));
    auto *siteRow = new QHBoxLayout(site);
    siteRow->setContentsMargins(0, 0, 0, 0);
    siteRow->setSpacing(6);
    auto *name = new TextBlock(domain.domain, callout, Theme::ink, TextFit::elided);
    name->setObjectName(QStringLiteral("sourceDomain"));
    name->setToolTip(plainToolTip(domain.domain));
    name->setMinimumWidth(std::min(name->sizeHint().width(), leastSiteWidth));
    siteRow->addWidget(name, 1);
    if (isGapSource(domain)) {
        auto *fog = new SymbolIcon(QStringLiteral("cloud.fog.fill"), callout.pixelSize(), Theme::amber, Theme::amber);
        fog->setObjectName(QStringLiteral("gapSymbol"));
        // A tooltip shows a sentence only so far: the rest of a longer name is not copied in.
        fog->setToolTip(plainToolTip(QStringLiteral("Cited for competitors, never for ")
                                     + isolated(text::truncated(brand, longestToolTip))));
        siteRow->addWidget(fog);
    }
    grid->addWidget(site, row, 0, Qt::AlignVCenter);
    grid->addWidget(new TextBlock(Sources::rawValue(domain.kind), callout, Theme::muted, TextFit::line), row, 1, Qt::AlignVCenter);
    grid->addWidget(new TextBlock(QString::number(domain.share) + QStringLiteral("%"),
                                  Theme::monoFont(13), Theme::ink, TextFit::line),
                    row, 2, Qt::AlignRight | Qt::AlignVCenter);
    auto *bar = new Bar(domain.share, scale, std::nullopt, Theme::fog);
    bar->setObjectName(QStringLiteral("sourceBar"));
    // An 8-point bar; its frame keeps the tick's room above and below, as every bar's does.
    bar->setFixedHeight(barHeight + 2 * Bar::overhang);
    bar->setMinimumWidth(leastBarWidth);
    bar->setMaximumWidth(barWidth);
    grid->addWidget(bar, row, 3, Qt::AlignVCenter);
    auto *split = new SplitBar(domain.withBrand, domain.withoutBrand, isGapSource(domain));
    split->setObjectName(QStringLiteral("sourceSplit"));
    split->setFixedHeight(barHeight);
    split->setMinimumWidth(leastSplitWidth);
    split->setMaximumWidth(splitWidth);
    grid->addWidget(split, row, 4, Qt::AlignVCenter);
}

} // namespace corvane
