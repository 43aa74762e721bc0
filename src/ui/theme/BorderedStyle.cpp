/*
 * Paints the bordered buttons. The static helpers paintSmallBox, smallSize and paintSmallLabel are
 * shared with BorderedButton, so a style-dressed small button and a BorderedButton measure and
 * draw alike. The style's small dress goes through those helpers; the other dresses go through
 * drawLarge, which fills with a tint, shrinks the font by at most a fifth to fit, and elides
 * whatever still does not fit.
 */
#include "ui/theme/BorderedStyle.h"

#include "ui/theme/Focus.h"
#include "ui/theme/Shapes.h"
#include "ui/theme/TextBlock.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QStyleOptionButton>

#include <cmath>

namespace corvane {

namespace {
constexpr qreal smallPaddingX = 8;
constexpr qreal smallPaddingY = 3;
} // namespace

void BorderedStyle::paintSmallBox(QPainter &painter, const QRectF &rect, bool pressed, bool focused)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-point inset puts the 1-point border on pixel centres.
    const QRectF frame = rect.adjusted(0.5, 0.5, -0.5, -0.5);
    painter.fillPath(roundedRect(frame, 6), pressed ? Theme::selection.color() : Theme::inset.color());
    painter.setPen(QPen(Theme::line.color(), 1));
    painter.drawPath(roundedRect(frame, 6));
    if (focused)
        paintFocusRing(painter, rect, 6);
    painter.restore();
}

QSize BorderedStyle::smallSize(const QString &label, const QFont &font)
{
    const QFontMetricsF metrics(font);
    // Subtracting 0.001 keeps float noise from adding a pixel: 60.0004 rounds up to 60, not 61.
    return QSize(int(std::ceil(metrics.horizontalAdvance(label) + 2 * smallPaddingX - 0.001)),
                 int(std::ceil(metrics.height() + 2 * smallPaddingY - 0.001)));
}

void BorderedStyle::paintSmallLabel(QPainter &painter, const QString &label, const QFont &font, int height, bool enabled)
{
    const QFontMetricsF metrics(font);
    painter.setFont(font);
    painter.setPen(enabled ? Theme::ink.color() : Theme::muted.color());
    // The baseline centres the line box. For example, a height of 24, a line height of 16 and an
    // ascent of 12 give a baseline of 4 + 12 = 16.
    painter.drawText(QPointF(smallPaddingX, (height - metrics.height()) / 2 + metrics.ascent()), label);
}

QFont BorderedStyle::buttonFont() const
{
    if (m_dress == BorderedDress::small)
        return Theme::textFont(TextStyle::callout);
    return Theme::textFont(TextStyle::body, QFont::Medium);
}

QSize BorderedStyle::padding() const
{
    // The small values match smallPaddingX and smallPaddingY.
    return m_dress == BorderedDress::small ? QSize(8, 3) : QSize(buttonSidePadding, 11);
}

QSize BorderedStyle::labelSize(const QStyleOptionButton &option, const QSize &, const QWidget *widget) const
{
    if (m_dress != BorderedDress::small)
        return advanceSize(option, widget);
    // Measured to the fraction of a point, as the bordered buttons that carry outside text are, so
    // both stand the same size.
    return smallSize(option.text, widget ? widget->font() : buttonFont()) - 2 * padding();
}

void BorderedStyle::drawButton(QPainter *painter, const QStyleOptionButton &option, const QWidget *widget) const
{
    const QFont font = widget ? widget->font() : buttonFont();
    if (m_dress != BorderedDress::small) {
        drawLarge(painter, option, font);
        return;
    }
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->translate(option.rect.topLeft());
    const QRectF box(QPointF(0, 0), QSizeF(option.rect.size()));
    // Checked counts as pressed, as does sunken.
    paintSmallBox(*painter, box, option.state & (State_Sunken | State_On), Focus::shown(option));
    paintSmallLabel(*painter, option.text, font, option.rect.height(), option.state & State_Enabled);
    painter->restore();
}

void BorderedStyle::drawLarge(QPainter *painter, const QStyleOptionButton &option, const QFont &font) const
{
    // The destructive dress draws in red and every other dress in ink.
    const DynamicColor tint = m_dress == BorderedDress::destructive ? systemRed : Theme::ink;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // While disabled, the fill, ring and label are all drawn at half opacity.
    if (!(option.state & State_Enabled))
        painter->setOpacity(0.5);
    const QRectF box = QRectF(option.rect).adjusted(0.5, 0.5, -0.5, -0.5);
    // The pressed state passes 0.22 to tint.color instead of 0.12.
    painter->fillPath(roundedRect(box, 9), tint.color(option.state & (State_Sunken | State_On) ? 0.22 : 0.12));
    if (Focus::shown(option)) {
        painter->setPen(QPen(tint.color(), Focus::ringWidth));
        painter->drawPath(roundedRect(box.adjusted(1, 1, -1, -1), 8));
    }
    QFont shown = font;
    const qreal room = option.rect.width() - 2 * padding().width();
    const qreal natural = QFontMetricsF(shown).horizontalAdvance(option.text);
    // For example, a 15-pixel font whose text is 120 wide in a room of 100 gives max(12, 12) = 12.
    // The floor of 80% keeps the font from shrinking further.
    if (natural > room)
        shown.setPixelSize(std::max(int(shown.pixelSize() * 0.8), int(shown.pixelSize() * room / natural)));
    const QFontMetricsF metrics(shown);
    painter->setFont(shown);
    painter->setPen(tint.color());
    // Text still wider than the room after shrinking is cut with an ellipsis, measured in the
    // shrunk font and centred in the whole rect.
    painter->drawText(QRectF(option.rect), Qt::AlignCenter, metrics.elidedText(option.text, Qt::ElideRight, room));
    painter->restore();
}

} // namespace corvane
