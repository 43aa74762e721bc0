#pragma once

#include "analysis/Report.h"
#include "ui/theme/Card.h"

class QGridLayout;

namespace corvane {

// The last card of the forecast: which sites the answers cite, how often, and for whom; a site
// cited for competitors and never for the brand carries a fog pictogram.
class SourcesTable : public Card {
    Q_OBJECT
public:
    explicit SourcesTable(const Report &report, QWidget *parent = nullptr);

    // The bars' full width: the largest share of all rows (1 without rows, 0 when all shares are 0).
    static double sourcesScale(const QList<Sources::DomainRow> &rows);
    // A site cited for competitors and never for the brand that is not itself a competitor's.
    static bool isGapSource(const Sources::DomainRow &row);
    static QString sourcesDetail(const Report &report);

    // How many domains are listed at most.
    static constexpr int shownSources = 10;

private:
    void sourceRow(QGridLayout *grid, int row, const Sources::DomainRow &domain, double scale, const QString &brand);
};

} // namespace corvane
