#pragma once

#include "ui/theme/Theme.h"

#include <QWidget>

#include <optional>

namespace corvane {

// A horizontal bar across its frame: an inset capsule track, over it a capsule in `fill` as wide as
// value / upper (at least 4 points), and an optional ink tick at `comparative` standing 3 points
// above and below the bar. Widgets cannot draw outside their frame, so the frame keeps that
// overhang free above and below, tick or no tick: the bar is the frame's height less
// 2 × overhang, centred, and bars of one height stand alike whether or not they have a tick.
class Bar : public QWidget {
    Q_OBJECT
public:
    Bar(double value, double upper, std::optional<double> comparative, DynamicColor fill, QWidget *parent = nullptr);

    static constexpr int overhang = 3;
    static constexpr qreal minimumWidth = 4;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double m_value;
    double m_upper;
    std::optional<double> m_comparative;
    DynamicColor m_fill;
};

} // namespace corvane
