#pragma once

#include "ui/theme/Theme.h"

#include <QWidget>

class QPainter;

namespace corvane {

// The logo mark: a sun disc behind a white cloud-shaped speech bubble with an outline, drawn in a
// square of `size` points on a 64-unit grid.
class CorvaneMark : public QWidget {
    Q_OBJECT
public:
    CorvaneMark(qreal size, DynamicColor outline, QWidget *parent = nullptr);

    QSize sizeHint() const override;

    // Draws the mark into the square at `topLeft` of side `size`; used by the icon renderer too.
    static void paint(QPainter &painter, QPointF topLeft, qreal size, const QColor &outline);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qreal m_size;
    DynamicColor m_outline;
};

} // namespace corvane
