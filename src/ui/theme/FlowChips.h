#pragma once

#include <QList>
#include <QString>
#include <QWidget>

namespace corvane {

class Capsule;

// Text capsules 6 points apart, each its text verbatim as a tag, an emphasised one as a highlight
// (Capsule). Chips that do not fit the width go on to a further row; only a chip wider than the
// whole width is cut, with "…" and its whole text in its tooltip, so no chip widens its host.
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

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QList<Chip> m_chips;
};

} // namespace corvane
