/*
 * Draws a checkable disclosure row whose look depends on the dress fixed at construction. Callout
 * draws its chevron as a two-segment line; body rotates the shared chevron symbol. sizeHint and
 * paintEvent both reserve a chevron column at the left, and the title is drawn after it, from x 20
 * for callout or x 18 for body.
 */
#include "ui/theme/DisclosureButton.h"

#include "ui/theme/Focus.h"
#include "ui/theme/Symbols.h"
#include "ui/theme/TextBlock.h"
#include "ui/theme/Theme.h"

#include <QKeyEvent>
#include <QPainter>

namespace corvane {

DisclosureButton::DisclosureButton(DisclosureDress dress, const QString &title, QWidget *parent)
    : QAbstractButton(parent), m_dress(dress)
{
    setText(title);
    setAccessibleName(title);
    setCheckable(true);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    // Only the callout dress is fixed in size; the body dress keeps the default policy and can
    // stretch with its row.
    if (m_dress == DisclosureDress::callout) {
        setFont(Theme::textFont(TextStyle::callout));
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    } else {
        setFont(Theme::textFont(TextStyle::body));
    }
}

QSize DisclosureButton::sizeHint() const
{
    const QFontMetrics metrics(font());
    if (m_dress == DisclosureDress::callout)
        return QSize(metrics.horizontalAdvance(text()) + 24, 22);
    // An 18-point chevron column plus 6 trailing points: a 50-point title gives a width of 74.
    return QSize(18 + metrics.horizontalAdvance(text()) + 6, metrics.height() + 8);
}

void DisclosureButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool callout = m_dress == DisclosureDress::callout;
    if (Focus::shown(this))
        paintFocusRing(painter, QRectF(rect()).adjusted(1, 1, -1, -1), callout ? 6 : 4);
    if (callout) {
        painter.setPen(QPen(Theme::muted.color(), 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        const QPointF c(7, height() / 2.0);
        // Open draws a V pointing down about c; closed draws one pointing right.
        if (isChecked())
            painter.drawPolyline(QList<QPointF>{c + QPointF(-3.5, -2), c + QPointF(0, 2), c + QPointF(3.5, -2)});
        else
            painter.drawPolyline(QList<QPointF>{c + QPointF(-1.5, -4), c + QPointF(2, 0), c + QPointF(-1.5, 4)});
    } else {
        const QRectF box(3, (height() - 11) / 2.0, 11, 11);
        painter.save();
        painter.translate(box.center());
        // The symbol points down, so a closed button turns it -90 degrees. Translating to the box
        // centre and back makes the rotation pivot in place instead of swinging the box away.
        if (!isChecked())
            painter.rotate(-90);
        painter.translate(-box.center());
        Symbols::draw(painter, QStringLiteral("chevron.down"), box, Theme::muted.color(), Theme::muted.color());
        painter.restore();
    }
    const qreal textLeft = callout ? 20 : 18;
    painter.setPen(Theme::ink.color());
    painter.setFont(font());
    painter.drawText(QRectF(textLeft, 0, width() - textLeft, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
}

void DisclosureButton::keyPressEvent(QKeyEvent *event)
{
    // Return and Enter go through click(), which toggles and emits the same signals as a mouse
    // click; every other key, Space included, is left to the base class.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

} // namespace corvane
