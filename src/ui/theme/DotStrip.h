#pragma once

#include <QList>
#include <QWidget>

namespace corvane {

// A row of 10-point dots, 4 points apart, one per entry, oldest first: a named entry is a sun disc
// with an ink ring, an unnamed one an empty fog ring. The row is at least 60 points wide.
class DotStrip : public QWidget {
    Q_OBJECT
public:
    DotStrip(QList<bool> history, QString unit, QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    static constexpr int dotSize = 10;
    static constexpr int spacing = 4;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QList<bool> m_history;
    QString m_unit;
};

} // namespace corvane
