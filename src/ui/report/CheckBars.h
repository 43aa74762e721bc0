#pragma once

#include "ui/report/EvidenceChecks.h"

#include <QWidget>

#include <functional>
#include <optional>

namespace corvane {

// One bar per check, left to right, at most 28 points wide and 4 apart, as tall as the share of the
// check's answers naming the brand (at least a 3-point stub, in fog when none does); a 2-point
// marker stands under the selected check. A click anywhere in a check's column picks that check;
// hovering a column shows its date and count.
//
// Where the gaps leave less than a point a bar, the gaps narrow, down to none; then the bars, down
// to a device pixel; narrower still, only the newest checks that fit a device pixel each are shown,
// so the latest check always has its bar.
class CheckBars : public QWidget {
    Q_OBJECT
public:
    using Pick = std::function<void(const EvidenceCheck &)>;

    CheckBars(EvidenceChecks checks, std::optional<QUuid> selected, Pick pick, QWidget *parent = nullptr);

    const EvidenceChecks &checks() const { return m_checks; }
    void setSelected(const std::optional<QUuid> &selected);
    const std::optional<QUuid> &selected() const { return m_selected; }

    // "Share named per check: 0%, 50%, 100%".
    static QString accessibleLabel(const EvidenceChecks &checks);
    // "May 14: 2 of 5".
    static QString columnToolTip(const EvidenceCheck &check);

    // Where each column stands in the current width (empty for an old check with no room left),
    // and how tall its bar is.
    QRectF columnRect(qsizetype index) const;
    qreal barHeight(qsizetype index) const;
    // The column under a point; -1 outside every column.
    qsizetype columnAt(const QPoint &point) const;

    QSize sizeHint() const override { return QSize(200, 64); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    bool event(QEvent *event) override;

private:
    // How the columns share the width: the oldest check shown, each column's width and the gap
    // between two.
    struct Columns {
        qsizetype first = 0;
        qreal width = 0;
        qreal gap = 0;
    };
    Columns columns() const;
    QRectF columnRect(qsizetype index, const Columns &columns) const;

    EvidenceChecks m_checks;
    std::optional<QUuid> m_selected;
    Pick m_pick;
    qsizetype m_pressed = -1;
};

} // namespace corvane
