#pragma once

#include "ui/report/EvidenceCheck.h"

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

    LatestVersusPrevious(EvidenceCheck latest, std::optional<EvidenceCheck> previous, QString brand,
                         QWidget *parent = nullptr);

    // One entry per model key of the latest check's answers, in order of first appearance.
    static QList<Split> modelSplit(const EvidenceCheck &latest);
    // At most five: the place chip, two new rival names, two names gone; none without a previous check.
    static QList<Change> changes(const EvidenceCheck &latest, const std::optional<EvidenceCheck> &previous);
    // The latest share minus the previous one, in whole points, halves away from zero.
    static int change(const EvidenceCheck &latest, const EvidenceCheck &previous);
    // "Acme named in 2 of 5 answers".
    static QString columnToolTip(const EvidenceCheck &check, const QString &brand);

private:
    QWidget *column(const QString &label, const EvidenceCheck &check, bool emphasised, const QString &brand);
};

} // namespace corvane
