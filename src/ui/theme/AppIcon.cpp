/*
 * Draws the app icon once, on a widget of fixed size, and derives every output from that widget.
 * image() renders it scaled into a transparent square, icon() gathers those images at eight sizes,
 * and svg() renders the same widget into an SVG generator writing to a byte array. The colours are
 * fixed RGB values rather than theme colours.
 */
#include "ui/theme/AppIcon.h"

#include "ui/theme/CorvaneMark.h"

#include <QBuffer>
#include <QPainter>
#include <QPixmap>
#include <QSvgGenerator>

#include <cmath>
#include <memory>

namespace corvane::AppIcon {

namespace {

constexpr QRgb sky = qRgb(214, 234, 248);
constexpr QRgb outline = qRgb(27, 42, 56);

// The icon's two layers: the sky, and the mark moved 42 points right and 20 up from the centre.
void paint(QPainter &p)
{
    p.fillRect(QRectF(0, 0, side, side), QColor(sky));
    const qreal mark = 780;
    // For example, (1024 − 780) / 2 = 122, so the mark's corner lands at (164, 102).
    const QPointF topLeft((side - mark) / 2 + 42, (side - mark) / 2 - 20);
    CorvaneMark::paint(p, topLeft, mark, QColor(outline));
}

class Artwork : public QWidget {
public:
    Artwork() { setFixedSize(side, side); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        paint(p);
    }
};

} // namespace

QWidget *artwork()
{
    return new Artwork;
}

QImage image(int pixels)
{
    // A non-positive size, or an image that could not be allocated, gives a null image.
    if (pixels <= 0)
        return {};
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return {};
    image.fill(Qt::transparent);
    const std::unique_ptr<QWidget> view(artwork());
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // For example, 256 pixels gives a scale of 0.25.
    const qreal scale = qreal(pixels) / side;
    p.scale(scale, scale);
    // Without DrawWindowBackground only paintEvent's own drawing lands on the image.
    view->render(&p, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

QIcon icon()
{
    QIcon icon;
    for (const int pixels : {16, 22, 24, 32, 48, 64, 128, 256})
        icon.addPixmap(QPixmap::fromImage(image(pixels)));
    return icon;
}

QByteArray svg()
{
    const std::unique_ptr<QWidget> view(artwork());
    QByteArray svg;
    QBuffer buffer(&svg);
    buffer.open(QIODevice::WriteOnly);
    QSvgGenerator generator;
    generator.setOutputDevice(&buffer);
    generator.setSize(view->size());
    // A view box equal to the size keeps SVG units equal to artwork points, so the document scales
    // as a whole.
    generator.setViewBox(QRect(QPoint(), view->size()));
    generator.setTitle(QStringLiteral("Corvane"));
    view->render(&generator, QPoint(), QRegion(), QWidget::DrawChildren);
    buffer.close();
    return svg;
}

} // namespace corvane::AppIcon
