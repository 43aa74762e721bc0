#pragma once

#include <QList>
#include <QString>
#include <QWidget>

namespace corvane {

// A row of text capsules 6 points apart, each its text verbatim as a tag, an emphasised one as a
// highlight (Capsule). Chips that do not fit the width go on to a further row rather than out of
// sight.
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

private:
    QList<Chip> m_chips;
};

} // namespace corvane
