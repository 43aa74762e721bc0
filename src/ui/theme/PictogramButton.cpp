/*
 * Draws one of the theme's pictograms as a borderless, focusable button in one of two dresses
 * chosen at construction. The constructor works out the square's side from the dress. paintEvent
 * then branches on the dress. The ring dress dims the whole painter while pressed and draws the
 * glyph in a square of the given size. The patch dress folds focus, pressing and disabling into
 * the colour's opacity. Opacity and palette changes only schedule a repaint.
 */
#include "ui/theme/PictogramButton.h"

#include "ui/theme/Focus.h"
#include "ui/theme/Symbols.h"
#include "ui/theme/TextBlock.h"

#include <QEvent>
#include <QPainter>
#include <QtMath>

namespace corvane {

PictogramButton::PictogramButton(PictogramDress dress, QString name, qreal size, DynamicColor colour, QString help,
                                 QWidget *parent, int side)
    : QAbstractButton(parent), m_dress(dress), m_name(std::move(name)), m_size(size), m_colour(colour)
{
    // Patch: a size of 16 gives ceil(16 × 1.25) + 6 = 26. Ring: `side` defaults to 0, so a size of
    // 20.4 gives max(0, 21) = 21.
    m_side = m_dress == PictogramDress::patch ? qCeil(m_size * 1.25) + 6 : std::max(side, qCeil(m_size));
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setHelp(help);
    // Only the ring is pinned. The patch gets its square through sizeHint and minimumSizeHint,
    // which both give m_side.
    if (m_dress == PictogramDress::ring)
        setFixedSize(m_side, m_side);
}

void PictogramButton::setOpacity(qreal opacity)
{
    if (qFuzzyCompare(m_opacity, opacity))
        return;
    m_opacity = opacity;
    update();
}

void PictogramButton::setHelp(const QString &help)
{
    setToolTip(plainToolTip(help));
    setAccessibleName(help);
}

QSize PictogramButton::sizeHint() const
{
    return QSize(m_side, m_side);
}

void PictogramButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area = QRectF(rect()).adjusted(1, 1, -1, -1);
    if (m_dress == PictogramDress::ring) {
        // Pressing scales everything painted after this, the focus ring included. An opacity of
        // 0.5 drops to 0.3.
        painter.setOpacity(isDown() ? 0.6 * m_opacity : m_opacity);
        if (Focus::shown(this))
            paintFocusRing(painter, area, area.width() / 2);
        // Here the glyph box is a centred square whose side is the size itself, not the
        // Symbols::size measure the patch uses.
        const QRectF box((width() - m_size) / 2, (height() - m_size) / 2, m_size, m_size);
        Symbols::draw(painter, m_name, box, m_colour.color(), m_colour.color());
        return;
    }
    // The theme's ring, which stands out from the row or card under it; a pale patch did not.
    if (Focus::shown(this))
        Focus::drawRing(painter, area, 5);
    // A focused patch ignores a low base opacity so the glyph stays readable. Pressing and
    // disabling still multiply: focused, pressed and disabled gives 1 × 0.6 × 0.5 = 0.3.
    qreal opacity = Focus::shown(this) ? 1.0 : m_opacity;
    if (isDown())
        opacity *= 0.6;
    if (!isEnabled())
        opacity *= 0.5;
    // The box is centred on the area's centre, so a glyph wider or taller than the square spills
    // evenly on both sides.
    const QSizeF glyph = Symbols::size(m_size);
    const QRectF box(QPointF(area.center().x() - glyph.width() / 2, area.center().y() - glyph.height() / 2), glyph);
    const QColor colour = m_colour.color(opacity);
    Symbols::draw(painter, m_name, box, colour, colour);
}

void PictogramButton::changeEvent(QEvent *event)
{
    // Colours are looked up from m_colour at paint time, so a palette change only needs a repaint
    // to show the new appearance.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange)
        update();
    QAbstractButton::changeEvent(event);
}

} // namespace corvane
