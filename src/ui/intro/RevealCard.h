#pragma once

#include "analysis/Report.h"

#include <QList>
#include <QWidget>

namespace corvane {

// The first reading's share of voice as bars that grow in: the brand always (even at 0 %), then
// the competitors some answer named, at most five rows in the report's order.
class RevealCard : public QWidget {
    Q_OBJECT
public:
    explicit RevealCard(Report report, QWidget *parent = nullptr);

    const Report &report() const { return m_report; }
    // The rows shown.
    static QList<Report::Voice> rows(const Report &report);
    bool grown() const { return m_grown; }
    // The fill's width of a bar `width` wide at `visibility`: a 6-point stub until grown.
    static qreal fillWidth(qreal width, int visibility, bool grown);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void grow();

    Report m_report;
    bool m_grown = false;
    bool m_started = false;
};

} // namespace corvane
