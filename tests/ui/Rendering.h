#pragma once

// Helpers of the view tests: draw a widget into an image and compare colours.

#include <QColor>
#include <QImage>
#include <QWidget>

namespace corvane::testing {

// The widget at `size`, painted over `background` (its own window background left out).
inline QImage renderOn(QWidget &widget, QSize size, QColor background = Qt::white)
{
    widget.resize(size);
    QImage image(size, QImage::Format_ARGB32);
    image.fill(background);
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

inline QImage renderOn(QWidget &widget, QColor background = Qt::white)
{
    return renderOn(widget, widget.sizeHint(), background);
}

// `colour` drawn over an opaque `background`.
inline QColor over(const QColor &colour, const QColor &background)
{
    const double a = colour.alphaF();
    return QColor::fromRgbF(colour.redF() * a + background.redF() * (1 - a), colour.greenF() * a + background.greenF() * (1 - a),
                            colour.blueF() * a + background.blueF() * (1 - a));
}

inline bool near(const QColor &actual, const QColor &expected, int tolerance = 4)
{
    return std::abs(actual.red() - expected.red()) <= tolerance && std::abs(actual.green() - expected.green()) <= tolerance
        && std::abs(actual.blue() - expected.blue()) <= tolerance && std::abs(actual.alpha() - expected.alpha()) <= tolerance;
}

inline QString describe(const QColor &c)
{
    return QStringLiteral("rgba(%1, %2, %3, %4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
}

} // namespace corvane::testing

// Fails with both colours when the pixel at (x, y) of `image` is not near `expected`; the looser
// form is for pixels an antialiased edge only nearly covers.
#define COMPARE_PIXEL(image, x, y, expected) COMPARE_PIXEL_WITHIN(image, x, y, expected, 4)
#define COMPARE_PIXEL_WITHIN(image, x, y, expected, tolerance)                                                            \
    do {                                                                                                                  \
        const QColor actual_ = (image).pixelColor((x), (y));                                                              \
        const QColor expected_ = (expected);                                                                              \
        QVERIFY2(corvane::testing::near(actual_, expected_, (tolerance)),                                                 \
                 qPrintable(QStringLiteral("pixel (%1, %2) is %3, expected %4")                                           \
                                .arg(x).arg(y).arg(corvane::testing::describe(actual_), corvane::testing::describe(expected_)))); \
    } while (false)
