#pragma once

#include "ui/report/EvidenceView.h"

#include <QWidget>

namespace corvane {

// The head of the check pane: the latest check's named count and marks, and when there is a check
// before it, the change in points and that check's count and marks; the latest check split by the
// model that answered when more than one did; and chips for what changed: the brand's best place,
// and rival names new or gone.
class LatestVersusPrevious : public QWidget {
    Q_OBJECT
public:
    struct Split {
        QString name;
        int named = 0;
        int of = 0;
        friend bool operator==(const Split &, const Split &) = default;
    };

    struct Change {
        QString text;
        QString symbol;
        bool warn = false;
        friend bool operator==(const Change &, const Change &) = default;
    };

    LatestVersusPrevious(EvidenceView::Check latest, std::optional<EvidenceView::Check> previous, QString brand,
                         QWidget *parent = nullptr);

    // One entry per model key of the latest check's answers, in order of first appearance.
    static QList<Split> modelSplit(const EvidenceView::Check &latest);
    // At most five: the place chip, two new rival names, two names gone; none without a previous check.
    static QList<Change> changes(const EvidenceView::Check &latest, const std::optional<EvidenceView::Check> &previous);
    // The latest share minus the previous one, in whole points, halves away from zero.
    static int change(const EvidenceView::Check &latest, const EvidenceView::Check &previous);
    // "Acme named in 2 of 5 answers".
    static QString columnToolTip(const EvidenceView::Check &check, const QString &brand);

private:
    QWidget *column(const QString &label, const EvidenceView::Check &check, bool emphasised, const QString &brand);
};

} // namespace corvane
