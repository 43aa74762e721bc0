/*
 * Draws answer marks. NamedMark::paint draws either a sun disc with a night outline and the
 * brand's position in bold digits, or, when the position is empty, a dashed fog ring around a
 * muted cross. MarkStrip calls that same routine once per answer, placing the marks left to right
 * stripSpacing apart and centring them in the box's height. Both widgets have fixed size policies,
 * and their size hints come from the mark size through wholePixels. fittedSize lets a caller
 * shrink the marks to a given width before it builds a strip.
 */
#include "ui/report/NamedMark.h"

#include "analysis/Insights.h"
#include "ui/theme/Symbols.h"
#include "ui/theme/TextBlock.h"
#include "ui/theme/Theme.h"

#include <QPainter>

#include <algorithm>

#include <cmath>

namespace corvane {

namespace {
// The gap in points between neighbouring marks. stripSize and paint must use the same value, or
// the drawn marks would not match the hinted width.
constexpr qreal stripSpacing = 3;

} // namespace

NamedMark::NamedMark(std::optional<int> position, qreal size, QWidget *parent)
    : QWidget(parent), m_position(position), m_size(size)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(accessibleLabel(position));
}

qreal NamedMark::outlineWidth(qreal size)
{
    // The outline thins with the mark but never drops below 1. At size 28 it is 2; at size 10 it
    // would be about 0.71, so 1.0 is used instead.
    return std::max(size / 14, 1.0);
}

qreal NamedMark::ringWidth(qreal size)
{
    // The ring likewise keeps a floor of 1.2. At size 22 it is 2; at size 11 it would be 1, so it
    // is raised to 1.2.
    return std::max(size / 11, 1.2);
}

QString NamedMark::accessibleLabel(std::optional<int> position)
{
    if (!position)
        return QStringLiteral("Not named");
    return QStringLiteral("Named ") + Insights::ordinal(*position);
}

void NamedMark::paint(QPainter &painter, const QRectF &box, std::optional<int> position)
{
    // The mark fills the largest square centred in `box`, so a box that is not square leaves
    // margins rather than stretching the mark into an ellipse.
    const qreal size = std::min(box.width(), box.height());
    const QRectF square(box.center().x() - size / 2, box.center().y() - size / 2, size, size);
    // save and restore keep the pen, brush, font and antialiasing from leaking into the caller's
    // painter, which MarkStrip reuses for every mark.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (position) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(Theme::sun.color());
        painter.drawEllipse(square);
        const qreal width = outlineWidth(size);
        QPen outline(Theme::night.color(0.85), width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
        painter.setPen(outline);
        painter.setBrush(Qt::NoBrush);
        // The stroke is inset by half its width so it lies wholly inside the disc instead of
        // spilling past the square.
        painter.drawEllipse(square.adjusted(width / 2, width / 2, -width / 2, -width / 2));
        QFont digits = Theme::textFont(TextStyle::body, QFont::Bold);
        // The digits are about half the mark's height. At size 20 that is lround(10.4) = 10
        // pixels, and the floor of 1 keeps a tiny mark's font size valid.
        digits.setPixelSize(std::max(1, int(std::lround(0.52 * size))));
        painter.setFont(digits);
        painter.setPen(Theme::fixedInk.color());
        painter.drawText(square, Qt::AlignCenter, QString::number(*position));
    } else {
        const qreal width = ringWidth(size);
        QPen ring(Theme::fog.color(), width, Qt::CustomDashLine, Qt::FlatCap, Qt::MiterJoin);
        // A pen's dashes are measured in line widths.
        ring.setDashPattern({2.5 / width, 2 / width});
        painter.setPen(ring);
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(square.adjusted(width / 2, width / 2, -width / 2, -width / 2));
        // The cross takes 42% of the mark and is centred on the square.
        const QSizeF cross = Symbols::size(0.42 * size);
        const QColor muted = Theme::muted.color();
        Symbols::draw(painter, QStringLiteral("xmark"),
                      QRectF(square.center() - QPointF(cross.width() / 2, cross.height() / 2), cross), muted, muted);
    }
    painter.restore();
}

QSize NamedMark::sizeHint() const
{
    return QSize(wholePixels(m_size), wholePixels(m_size));
}

void NamedMark::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    paint(p, QRectF(rect()), m_position);
}

MarkStrip::MarkStrip(QList<std::optional<int>> positions, qreal size, QWidget *parent)
    : QWidget(parent), m_positions(std::move(positions)), m_size(size)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(accessibleLabel(m_positions));
}

QString MarkStrip::accessibleLabel(const QList<std::optional<int>> &positions)
{
    const auto named = std::count_if(positions.begin(), positions.end(), [](const auto &p) { return p.has_value(); });
    return QStringLiteral("Named in %1 of %2").arg(named).arg(positions.size());
}

QSize MarkStrip::stripSize(qsizetype count, qreal size)
{
    if (count == 0)
        return QSize(0, 0);
    // The width is count marks plus count - 1 gaps. For example, 5 marks of 16 give 5*16 + 4*3 =
    // 92.
    return QSize(wholePixels(count * size + (count - 1) * stripSpacing), wholePixels(size));
}

qreal MarkStrip::fittedSize(qsizetype count, qreal width, qreal size, qreal least)
{
    // With no marks any size fits, so the full size comes back and the division below never sees
    // zero.
    if (count <= 0)
        return size;
    // This solves stripSize's width for the mark size and clamps the result. For example, 5 marks
    // in 80 give (80 - 12) / 5 = 13.6, which is then kept between `least` and `size`. A width that
    // is too small still yields `least`, so the strip can be wider than `width`.
    return std::clamp((width - (count - 1) * stripSpacing) / qreal(count), least, size);
}

void MarkStrip::paint(QPainter &painter, const QRectF &box, const QList<std::optional<int>> &positions, qreal size)
{
    // All marks share one top, so a box taller than `size` centres them vertically; nothing limits
    // them to the box's width.
    const qreal top = box.top() + (box.height() - size) / 2;
    for (qsizetype i = 0; i < positions.size(); ++i)
        NamedMark::paint(painter, QRectF(box.left() + i * (size + stripSpacing), top, size, size), positions[i]);
}

QSize MarkStrip::sizeHint() const
{
    return stripSize(m_positions.size(), m_size);
}

void MarkStrip::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    paint(p, QRectF(rect()), m_positions, m_size);
}

} // namespace corvane
