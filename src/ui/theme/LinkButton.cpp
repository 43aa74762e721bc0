/*
 * Sizes and paints the inline link. sizeHint asks for the whole label plus the focus padding,
 * while minimumSizeHint lets layouts squeeze it; paintEvent then elides the label into whatever
 * width it was given.
 */
#include "ui/theme/LinkButton.h"

#include "ui/theme/Focus.h"
#include "ui/theme/TextBlock.h"
#include "ui/theme/Theme.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace corvane {

LinkButton::LinkButton(QString text, QWidget *parent) : QAbstractButton(parent), m_label(std::move(text))
{
    QFont font = Theme::textFont(TextStyle::callout, QFont::Medium);
    font.setUnderline(true);
    setFont(font);
    setAccessibleName(m_label);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QSize LinkButton::sizeHint() const
{
    // The label with room round it for the focus ring.
    const QFontMetricsF metrics(font());
    return QSize(int(std::ceil(metrics.horizontalAdvance(showablePart(m_label, font(), QWIDGETSIZE_MAX)))),
                 int(std::ceil(metrics.height())))
        + 2 * QSize(Focus::linkPadding, Focus::linkPadding);
}

QSize LinkButton::minimumSizeHint() const
{
    const QSize hint = sizeHint();
    // Capped at 60 so a long link can shrink in a tight row; paintEvent cuts whatever no longer
    // fits.
    return QSize(std::min(hint.width(), 60), hint.height());
}

void LinkButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QFontMetricsF metrics(font());
    const qreal room = width() - 2 * Focus::linkPadding;
    if (Focus::shown(this)) {
        // The ring hugs the text rather than the whole button. It is clamped to the room left
        // after the padding, so it never runs past the widget.
        const qreal text = std::min<qreal>(metrics.horizontalAdvance(showablePart(m_label, font(), room)), room);
        Focus::drawRing(p, QRectF(0, 0, text + 2 * Focus::linkPadding, height()), 4);
    }
    // Dimmed after the ring is drawn, so only the label fades while pressed.
    if (isDown())
        p.setOpacity(0.6);
    p.setFont(font());
    p.setPen(Theme::ink.color());
    // The baseline is placed so that the font's line box sits centred vertically in the widget.
    p.drawText(QPointF(Focus::linkPadding, (height() - metrics.height()) / 2 + metrics.ascent()),
               elided(m_label, font(), room));
}

} // namespace corvane
