#pragma once

#include <QList>
#include <QString>
#include <QWidget>

namespace corvane {

class Capsule;

// A single row of text capsules 6 points apart, each its text verbatim as a tag, an emphasised one
// as a highlight (Capsule). The row never wraps: where the width is short the longest chips give
// way first, each cut with "…" and its whole text in its tooltip, so no chip widens its host.
class FlowChips : public QWidget {
    Q_OBJECT
public:
    struct Chip {
        QString text;
        bool emphasised = false;
        friend bool operator==(const Chip &, const Chip &) = default;
    };

    explicit FlowChips(QList<Chip> chips, QWidget *parent = nullptr);

    const QList<Chip> &chips() const { return m_chips; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // The chips' widths in `room`: each its `natural` width, the longest cut first down to a
    // common width, none below its `least`.
    static QList<int> chipWidths(const QList<int> &natural, const QList<int> &least, int room);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QList<Chip> m_chips;
    QList<Capsule *> m_capsules;
};

} // namespace corvane
