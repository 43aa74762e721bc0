#pragma once

#include "ui/theme/Theme.h"

#include <QList>
#include <QWidget>

class QPainter;
class QPen;
class QTransform;

namespace corvane {

// A trend line of visibility percentages, oldest first, filling its frame: the points keep 4 points
// from the sides and 6 from top and bottom, the scale spans at least 10 percentage points, and a
// dot of diameter 10 marks the last value. Fewer than two values draw nothing.
class Sparkline : public QWidget {
    Q_OBJECT
public:
    Sparkline(QList<int> values, DynamicColor line, DynamicColor dot, QWidget *parent = nullptr);

    const QList<int> &values() const { return m_values; }
    void setValues(QList<int> values);

    // Where each value lies in a frame of `size`.
    static QList<QPointF> points(const QList<int> &values, const QSizeF &size);
    // The same scale with the first and last points `horizontalInset` in from the sides and the
    // lowest and highest `verticalInset` in from the bottom and top (smaller trend lines).
    static QList<QPointF> points(const QList<int> &values, const QSizeF &size, qreal horizontalInset, qreal verticalInset);

    // The points a line through `points` needs where `toDevice` puts them on the device: in each
    // column of device pixels, the lowest and the highest, in their order along the line (and the
    // line's own first and last point in the columns that hold them). A column of one or two
    // points keeps them as they are, so a short series keeps every point.
    static QList<QPointF> decimated(const QList<QPointF> &points, const QTransform &toDevice);

    // Strokes the line through `points` with `line` and puts a dot of `dotDiameter` in `dot` on
    // the last point; nothing for no points. A series packed more than two points to a device
    // pixel is drawn as the filled outline of its decimated line, `line`'s width thick: the pixels
    // the stroke would cover, at a fraction of its cost.
    static void draw(QPainter &painter, const QList<QPointF> &points, const QPen &line, const QColor &dot, qreal dotDiameter);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QList<int> m_values;
    DynamicColor m_line;
    DynamicColor m_dot;
};

} // namespace corvane
