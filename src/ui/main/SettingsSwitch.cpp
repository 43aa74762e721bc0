/*
 * Sizes and paints the settings switch row: the label at the left, cut with "…" to leave room, and
 * a capsule track with a round knob at the right. Being checked sets the track colour and the
 * knob's side, being disabled dims the whole row, and focus rings the track. setCheckedQuietly
 * repaints without emitting toggled.
 */
#include "SettingsSwitch.h"

#include "ui/theme/Focus.h"
#include "ui/theme/Shapes.h"
#include "ui/theme/Theme.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace corvane {

namespace {
constexpr QSizeF track(32, 18);
}

SettingsSwitch::SettingsSwitch(QString label, QWidget *parent) : QAbstractButton(parent), m_label(std::move(label))
{
    setCheckable(true);
    setFont(Theme::textFont(TextStyle::body));
    setAccessibleName(m_label);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void SettingsSwitch::setCheckedQuietly(bool on)
{
    // blockSignals returns the earlier state, so restoring it keeps any outer block in place.
    const bool blocked = blockSignals(true);
    setChecked(on);
    blockSignals(blocked);
    update();
}

QSize SettingsSwitch::sizeHint() const
{
    const QFontMetricsF metrics(font());
    // Width is label, 16 gap and 32 track: a 100-wide label gives 148.
    return QSize(int(std::ceil(metrics.horizontalAdvance(m_label) + 16 + track.width())),
                 int(std::ceil(std::max(metrics.height(), track.height() + 4))));
}

QSize SettingsSwitch::minimumSizeHint() const
{
    return sizeHint();
}

void SettingsSwitch::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        p.setOpacity(0.45);
    const QFontMetricsF metrics(font());
    p.setFont(font());
    p.setPen(Theme::ink.color());
    const qreal textWidth = width() - track.width() - 16;
    p.drawText(QPointF(0, (height() - metrics.height()) / 2 + metrics.ascent()),
               metrics.elidedText(m_label, Qt::ElideRight, textWidth));

    // The track sits 2 in from the right edge, vertically centred.
    const QRectF box(width() - track.width() - 2, (height() - track.height()) / 2, track.width(), track.height());
    p.fillPath(capsule(box), isChecked() ? Theme::ink.color() : Theme::fog.color());
    const qreal knob = track.height() - 4;
    // A 14 knob inset 2: at left+2 when off, left+16 when on.
    const QRectF disc(isChecked() ? box.right() - 2 - knob : box.left() + 2, box.top() + 2, knob, knob);
    p.fillPath(capsule(disc), Theme::card.color());
    if (Focus::shown(this))
        Focus::drawCapsuleRing(p, box.adjusted(-3, -3, 3, 3), Theme::sun.color());
}

} // namespace corvane
