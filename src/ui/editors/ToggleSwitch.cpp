/*
 * Draws a checkable button as a capsule track with a round knob, centred in whatever room the
 * layout gives and sized by its fixed size hint. Painting reads the checked, pressed, enabled and
 * focus states each time, and a palette change asks for a repaint so the theme colours are read
 * again.
 */
#include "ToggleSwitch.h"

#include "ui/theme/Focus.h"
#include "ui/theme/Shapes.h"
#include "ui/theme/Theme.h"

#include <QEvent>
#include <QPainter>

namespace corvane {

ToggleSwitch::ToggleSwitch(QString accessibleName, QWidget *parent) : QAbstractButton(parent)
{
    // Each click now flips isChecked, which decides both the track's fill and the knob's side.
    setCheckable(true);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(accessibleName);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void ToggleSwitch::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QSizeF size = sizeHint();
    // Centred in the widget: a 40×24 widget puts the 34×20 track at (3, 2).
    const QRectF track(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), size);
    // Disabled draws at 0.5, held down at 0.8, otherwise fully opaque.
    const qreal opacity = isEnabled() ? (isDown() ? 0.8 : 1.0) : 0.5;
    painter.setPen(Qt::NoPen);
    painter.setBrush(isChecked() ? Theme::ink.color(opacity) : Theme::fog.color(opacity));
    painter.drawPath(capsule(track));
    // A 20-high track gives a 16 knob with 2 on each side; while on, it starts 18 left of the
    // track's right edge.
    const qreal knob = track.height() - 4;
    const qreal x = isChecked() ? track.right() - 2 - knob : track.left() + 2;
    painter.setBrush(isChecked() ? Theme::card.color() : QColor(Qt::white));
    painter.drawEllipse(QRectF(x, track.top() + 2, knob, knob));
    if (Focus::shown(this))
        Focus::drawCapsuleRing(painter, track.adjusted(-3, -3, 3, 3), Theme::ink.color());
}

void ToggleSwitch::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange)
        update();
    QAbstractButton::changeEvent(event);
}

} // namespace corvane
