/*
 * Wraps one forecast view in a rounded night-coloured tile at its family's fixed size, and can
 * draw itself into an image without being shown. The tile paints the background and, when the view
 * shows keyboard focus and has no focus proxy, the focus ring; the view's own focus events repaint
 * the tile for that.
 */
#include "ui/glance/ForecastTile.h"

#include "ui/theme/Focus.h"

#include <QLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <cmath>

namespace corvane {

ForecastTile::ForecastTile(const WidgetSnapshot &snapshot, WidgetFamily family, bool links, QWidget *parent)
    : QWidget(parent), m_view(new ForecastWidgetView(snapshot, family, links))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->addWidget(m_view);
    setFixedSize(tileSize(family));
}

QSize ForecastTile::tileSize(WidgetFamily family)
{
    // The view's content plus the margin on both sides: a small view of 138×138 gives a 170×170
    // tile.
    return ForecastWidgetView::contentSize(family) + QSize(2 * margin, 2 * margin);
}

QSize ForecastTile::sizeHint() const
{
    return tileSize(m_view->family());
}

QImage ForecastTile::render(qreal devicePixelRatio)
{
    // Polishing and activating the layout first gives the view its geometry even when the tile has
    // never been shown.
    ensurePolished();
    layout()->activate();
    // Rounded up so no edge pixel is lost: a 170-wide tile at ratio 1.5 takes 255 pixels.
    const QSize pixels(int(std::ceil(width() * devicePixelRatio)), int(std::ceil(height() * devicePixelRatio)));
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(devicePixelRatio);
    // Starting transparent keeps the pixels outside the rounded corners empty, since paintEvent
    // fills only the rounded path.
    image.fill(Qt::transparent);
    QWidget::render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

void ForecastTile::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
    p.fillPath(shape, Theme::night.color());
    // Keyboard focus on the view rings the whole tile, inside its edge. The large view's rows take
    // the focus themselves and ring their own panel; the tile adds no second ring round them.
    if (Focus::shown(m_view) && !m_view->focusProxy()) {
        // The inset keeps the ring's outer edge 3 inside the tile; shrinking the radius by the
        // same amount keeps its corners concentric with the tile's.
        const qreal inset = 3 + Focus::ringWidth / 2;
        QPainterPath ring;
        ring.addRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), cornerRadius - inset, cornerRadius - inset);
        p.strokePath(ring, QPen(Theme::sun.color(), Focus::ringWidth));
    }
}

} // namespace corvane
