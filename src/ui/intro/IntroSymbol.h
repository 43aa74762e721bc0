#pragma once

// The pictograms the introduction's pages show: the theme's own where it has them, else simple
// line drawings of our own for the few only these pages use. Drawn in one colour.

#include "ui/theme/Theme.h"

#include <QString>
#include <QWidget>

class QPainter;

namespace corvane {

class IntroSymbol : public QWidget {
    Q_OBJECT
public:
    // `name` drawn `size` points square, centred in a frame `frame` points wide (0: as wide as the symbol).
    IntroSymbol(QString name, qreal size, DynamicColor colour, int frame = 0, QWidget *parent = nullptr);

    const QString &name() const { return m_name; }
    void setColour(DynamicColor colour);

    // Whether the name draws anything.
    static bool known(const QString &name);
    // Draws `name` into the square `box`; an unknown name draws nothing.
    static void paint(QPainter &painter, const QString &name, const QRectF &box, const QColor &colour);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_name;
    qreal m_size;
    DynamicColor m_colour;
    int m_frame;
};

} // namespace corvane
