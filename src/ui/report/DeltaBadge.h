#pragma once

#include <QWidget>

namespace corvane {

// A change in percentage points as a small capsule: an up arrow and the number in dark ink on the
// sun colour, an "equal" sign alone in ink on fog, or a down arrow and the magnitude in white on
// amber. Its tooltip
// reads "Up 12 points", "No change" or "Down 7 points".
class DeltaBadge : public QWidget {
    Q_OBJECT
public:
    explicit DeltaBadge(int points, QWidget *parent = nullptr);

    int points() const { return m_points; }

    static QString symbol(int points);
    static QString toolTipText(int points);
    QColor fill() const;
    QColor foreground() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_points;
};

} // namespace corvane
