#pragma once

#include "ui/theme/Theme.h"

#include <QList>
#include <QWidget>

namespace corvane {

// The widget's small trend line: visibility percentages, oldest first, in white with a dot of
// `dot` on the last value. The points keep 3 from every edge and the scale spans at least 10
// percentage points; fewer than two values draw nothing.
class WidgetSparkline : public QWidget {
    Q_OBJECT
public:
    WidgetSparkline(QList<int> values, DynamicColor dot, QWidget *parent = nullptr);

    // The newest values drawn at most.
    static constexpr qsizetype maximumValues = 256;

    const QList<int> &values() const { return m_values; }
    DynamicColor dot() const { return m_dot; }

    // Where each value lies in a frame of `size`.
    static QList<QPointF> points(const QList<int> &values, const QSizeF &size);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QList<int> m_values;
    DynamicColor m_dot;
};

} // namespace corvane
