#pragma once

#include <QList>
#include <QString>
#include <QWidget>

namespace corvane {

// A row of text capsules 6 points apart, each its text verbatim in the callout style padded 10 by
// 4: an emphasised chip in the fixed dark ink on the sun colour, any other in ink on the inset
// colour. Chips that do not fit the width go on to a further row rather than out of sight.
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

// One chip of a FlowChips row.
class FlowChip : public QWidget {
    Q_OBJECT
public:
    FlowChip(QString text, bool emphasised, QWidget *parent = nullptr);

    const QString &text() const { return m_text; }
    bool isEmphasised() const { return m_emphasised; }
    QColor fill() const;
    QColor textColor() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
    bool m_emphasised;
};

} // namespace corvane
