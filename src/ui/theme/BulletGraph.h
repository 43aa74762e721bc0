#pragma once

#include <QList>
#include <QWidget>

#include <optional>

class QPainter;

namespace corvane {

// One reading to draw as a bullet graph: `value` on a scale whose full width is `max`, the band
// limits in ascending order, and the previous reading as a tick.
struct Bullet {
    double value = 0;
    double max = 100;
    QList<double> bands;
    std::optional<double> comparative;

    friend bool operator==(const Bullet &, const Bullet &) = default;
};

// A bullet graph filling its frame, square-cornered: a fog track at 0.35, bands darkening toward
// the leading edge, an ink value bar 0.34 × H tall and an optional ink tick 2.5 wide, 0.8 × H tall.
class BulletGraph : public QWidget {
    Q_OBJECT
public:
    explicit BulletGraph(Bullet bullet, QWidget *parent = nullptr);

    // Draws `bullet` into `frame`; ReadingRow draws its graph with it.
    static void paint(QPainter &painter, const QRectF &frame, const Bullet &bullet);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Bullet m_bullet;
};

} // namespace corvane
