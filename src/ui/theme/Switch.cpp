/*
 * Sizes and paints an on/off switch in one of three dresses, which steer every other step.
 * trackSize gives each dress its track, trackBox places that track inside the widget, and
 * sizeHint, minimumSizeHint and heightForWidth use the same numbers, so layout and painting agree.
 * paintEvent draws the row's label or the card's background and wrapped text first, then the
 * track, knob and focus ring over them. Checking and clicks come from QAbstractButton, and
 * setCheckedQuietly changes the shown state with signals blocked.
 */
#include "ui/theme/Switch.h"

#include "ui/theme/Focus.h"
#include "ui/theme/Shapes.h"
#include "ui/theme/TextBlock.h"
#include "ui/theme/Theme.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace corvane {

namespace {

// Sizes in pixels; the empty size after the switch is only reached for a value outside the enum.
QSizeF trackSize(SwitchDress dress)
{
    switch (dress) {
    case SwitchDress::bare:
        return {34, 20};
    case SwitchDress::row:
        return {32, 18};
    case SwitchDress::card:
        return {40, 22};
    }
    return {};
}

// The card's text column: its padding, and the room kept for the switch after it.
constexpr qreal cardPadding = 16;
// At a card width of 400 the text column is 400 - 2×16 - 40 - 12 = 316.
constexpr qreal cardGap = 12;

QFont titleFont()
{
    return Theme::textFont(TextStyle::body, QFont::DemiBold);
}

QFont detailFont()
{
    return Theme::textFont(TextStyle::callout);
}

} // namespace

Switch::Switch(SwitchDress dress, QString label, QWidget *parent)
    : QAbstractButton(parent), m_dress(dress), m_label(std::move(label))
{
    // Checkable lets QAbstractButton flip the state on each click or Space, and StrongFocus lets
    // both Tab and a click give it the focus that Space needs.
    setCheckable(true);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(m_label);
    // Only the row has no pointing cursor. The bare switch keeps its fixed track size, and the
    // card asks the layout for height-for-width, because its wrapped text grows taller as it
    // narrows.
    switch (m_dress) {
    case SwitchDress::bare:
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        break;
    case SwitchDress::row:
        setFont(Theme::textFont(TextStyle::body));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        break;
    case SwitchDress::card: {
        setCursor(Qt::PointingHandCursor);
        QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
        break;
    }
    }
}

void Switch::setDetail(QString detail)
{
    m_detail = std::move(detail);
    // The detail changes the card's height, so the layout is told to ask again, and the widget
    // repaints.
    setAccessibleDescription(m_detail);
    updateGeometry();
    update();
}

void Switch::setCheckedQuietly(bool on)
{
    // blockSignals returns the earlier state, and restoring that state rather than false leaves
    // any block set by a caller in place.
    const bool blocked = blockSignals(true);
    setChecked(on);
    blockSignals(blocked);
    update();
}

QSize Switch::sizeHint() const
{
    const QSizeF track = trackSize(m_dress);
    switch (m_dress) {
    case SwitchDress::bare:
        return track.toSize();
    case SwitchDress::row: {
        const QFontMetricsF metrics(font());
        // Label advance plus a gap of 16 plus the track. With a 100-pixel label in a 20-pixel-high
        // font, 100 + 16 + 32 = 148 by max(20, 18 + 4) = 22.
        return QSize(int(std::ceil(metrics.horizontalAdvance(m_label) + 16 + track.width())),
                     int(std::ceil(std::max(metrics.height(), track.height() + 4))));
    }
    case SwitchDress::card:
        // The card prefers 400 wide, at whatever height its text needs at that width.
        return QSize(400, heightForWidth(400));
    }
    return {};
}

QSize Switch::minimumSizeHint() const
{
    // A card can shrink to 200 wide, with a text column of 116; the other dresses cannot shrink
    // below their hint.
    return m_dress == SwitchDress::card ? QSize(200, heightForWidth(200)) : sizeHint();
}

int Switch::heightForWidth(int width) const
{
    if (m_dress != SwitchDress::card)
        return QAbstractButton::heightForWidth(width);
    // Must match the column that paintEvent lays out, or the text would not fit the height given
    // here.
    const qreal textWidth = width - 2 * cardPadding - trackSize(m_dress).width() - cardGap;
    // Title, a gap of 2, then detail, rounded up as a whole, plus 16 above and 16 below.
    return int(std::ceil(TextBlock::wrappedHeight(m_label, titleFont(), textWidth, 0) + 2
                         + TextBlock::wrappedHeight(m_detail, detailFont(), textWidth, 0)))
           + 2 * int(cardPadding);
}

QRectF Switch::trackBox() const
{
    const QSizeF size = trackSize(m_dress);
    // The track is centred vertically in every dress; only its horizontal place differs.
    const qreal top = (height() - size.height()) / 2;
    switch (m_dress) {
    case SwitchDress::bare:
        return {QPointF((width() - size.width()) / 2, top), size};
    case SwitchDress::row:
        // The row's track sits 2 in from the right edge, room enough for the focus ring drawn 3
        // outside it to stay mostly visible.
        return {QPointF(width() - size.width() - 2, top), size};
    case SwitchDress::card:
        // At a card width of 400 the track starts at x = 400 - 16 - 40 = 344.
        return {QPointF(width() - cardPadding - size.width(), top), size};
    }
    return {};
}

void Switch::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The bare switch fades its track alone; a row dims as a whole.
    qreal trackOpacity = 1;
    // Bare: 0.8 while held down, 0.5 while disabled. Row: the painter's opacity dims label and
    // track alike. A card is not dimmed.
    if (m_dress == SwitchDress::bare)
        trackOpacity = isEnabled() ? (isDown() ? 0.8 : 1.0) : 0.5;
    else if (m_dress == SwitchDress::row && !isEnabled())
        painter.setOpacity(0.45);

    if (m_dress == SwitchDress::row) {
        const QFontMetricsF metrics(font());
        painter.setFont(font());
        painter.setPen(Theme::ink.color());
        // The same room as sizeHint allows, so the label is elided only once the row is narrower
        // than its hint.
        const qreal textWidth = width() - trackSize(m_dress).width() - 16;
        // Centres the line's height, then steps down by the ascent to reach the baseline.
        painter.drawText(QPointF(0, (height() - metrics.height()) / 2 + metrics.ascent()),
                         metrics.elidedText(m_label, Qt::ElideRight, textWidth));
    } else if (m_dress == SwitchDress::card) {
        painter.fillPath(roundedRect(QRectF(rect()), 16), Theme::card.color());
        if (Focus::shown(this))
            paintFocusRing(painter, QRectF(rect()).adjusted(1, 1, -1, -1), 15);
        const qreal textWidth = width() - 2 * cardPadding - trackSize(m_dress).width() - cardGap;
        const qreal titleHeight = TextBlock::wrappedHeight(m_label, titleFont(), textWidth, 0);
        painter.setPen(Theme::ink.color());
        // One spare pixel of height keeps the last title line from being clipped by rounding.
        TextBlock::paintWrapped(painter, m_label, titleFont(), QRectF(16, 16, textWidth, titleHeight + 1), 0);
        painter.setPen(Theme::muted.color());
        TextBlock::paintWrapped(painter, m_detail, detailFont(),
                                QRectF(16, 16 + titleHeight + 2, textWidth, height() - titleHeight - 34), 0);
    }

    const QRectF track = trackBox();
    // Off, every dress uses the fog fill; on, the card uses sun and the others use ink.
    const DynamicColor on = m_dress == SwitchDress::card ? Theme::sun : Theme::ink;
    painter.setPen(Qt::NoPen);
    painter.fillPath(capsule(track), isChecked() ? on.color(trackOpacity) : Theme::fog.color(trackOpacity));
    // The knob is inset 2 on each side; in the bare 34-by-20 track it is 16 across and starts at x
    // 2 off and at 34 - 2 - 16 = 16 on, relative to the track.
    const qreal knob = track.height() - 4;
    // The knob is white on a card and on a bare switch while off; otherwise it takes the card
    // colour, set apart from the ink track.
    const bool whiteKnob = m_dress == SwitchDress::card || (m_dress == SwitchDress::bare && !isChecked());
    painter.setBrush(whiteKnob ? QColor(Qt::white) : Theme::card.color());
    painter.drawEllipse(QRectF(isChecked() ? track.right() - 2 - knob : track.left() + 2, track.top() + 2, knob, knob));
    // Bare and row ring the track 3 outside it: sun for a row, ink for a bare switch.
    if (m_dress != SwitchDress::card && Focus::shown(this))
        Focus::drawCapsuleRing(painter, track.adjusted(-3, -3, 3, 3),
                               m_dress == SwitchDress::row ? Theme::sun.color() : Theme::ink.color());
}

void Switch::changeEvent(QEvent *event)
{
    // Colours are read from the theme at paint time, so a palette change only needs a repaint.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange)
        update();
    QAbstractButton::changeEvent(event);
}

} // namespace corvane
