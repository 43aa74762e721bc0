/*
 * Draws a capsule-shaped chip whose look comes from its Style through the helpers below. styleFont
 * picks the font, padding picks the insets, fill and textColor pick the colours, and the symbol
 * helpers give the pictogram's size and gap. sizeHint and paintEvent lay out with the same
 * helpers, pictogram first and then text, so the painted content fits the hinted size. The three
 * badge styles share a fixed 11-point pictogram and a bold 13-pixel figure; the two notice styles
 * use the callout font at medium weight.
 */
#include "ui/theme/Capsule.h"

#include "ui/theme/Shapes.h"
#include "ui/theme/Symbols.h"
#include "ui/theme/TextBlock.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace corvane {

namespace {

bool isBadge(Capsule::Style style)
{
    return style == Capsule::Style::rise || style == Capsule::Style::steady || style == Capsule::Style::fall;
}

bool isNotice(Capsule::Style style)
{
    return style == Capsule::Style::notice || style == Capsule::Style::warning;
}

QFont styleFont(Capsule::Style style)
{
    if (isBadge(style)) {
        QFont font = Theme::textFont(TextStyle::body, QFont::Bold);
        font.setPixelSize(13);
        return font;
    }
    return isNotice(style) ? Theme::textFont(TextStyle::callout, QFont::Medium) : Theme::textFont(TextStyle::callout);
}

QSizeF padding(Capsule::Style style)
{
    switch (style) {
    case Capsule::Style::name: return QSizeF(8, 3);
    case Capsule::Style::tag:
    case Capsule::Style::highlight: return QSizeF(10, 4);
    case Capsule::Style::notice:
    case Capsule::Style::warning: return QSizeF(12, 6);
    case Capsule::Style::rise:
    case Capsule::Style::steady:
    case Capsule::Style::fall: break;
    }
    // The three badge styles break out of the switch and take this shared 8 by 4.
    return QSizeF(8, 4);
}

// The pictogram's font size: a badge's is fixed, a notice's follows its text.
qreal symbolPoints(Capsule::Style style, const QFont &font)
{
    if (isBadge(style))
        return 11;
    return font.pixelSize() > 0 ? font.pixelSize() : QFontMetricsF(font).height() * 0.75;
}

qreal symbolSpacing(Capsule::Style style, const QFont &font)
{
    // A notice's gap is 40 % of its pictogram size, rounded: a 15-point pictogram gives 6. A
    // badge's gap is always 3.
    return isBadge(style) ? 3 : std::round(symbolPoints(style, font) * 0.4);
}

// The pale blue behind a notice, in both appearances.
constexpr QRgb noticePale = qRgb(214, 234, 248);

} // namespace

Capsule::Capsule(Style style, QString text, QString symbol, QWidget *parent)
    : QWidget(parent), m_style(style), m_text(std::move(text)), m_symbol(std::move(symbol))
{
    setFont(styleFont(style));
    setAccessibleName(m_text);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QColor Capsule::fill() const
{
    switch (m_style) {
    case Style::name:
    case Style::tag: return Theme::inset.color();
    case Style::notice: return QColor(noticePale);
    case Style::highlight:
    case Style::warning:
    case Style::rise: return Theme::sun.color();
    case Style::steady: return Theme::fog.color(0.6);
    case Style::fall: break;
    }
    return Theme::amber.color();
}

QColor Capsule::textColor() const
{
    switch (m_style) {
    case Style::name:
    case Style::tag:
    // On fog the ink follows the appearance, or it would sink into the dark fog of a dark card (in
    // the light appearance the two inks are one).
    case Style::steady: return Theme::ink.color();
    case Style::highlight:
    case Style::notice:
    case Style::warning:
    case Style::rise: return Theme::fixedInk.color();
    case Style::fall: break;
    }
    return Qt::white;
}

QSize Capsule::sizeHint() const
{
    const QFontMetricsF metrics(font());
    qreal width = metrics.horizontalAdvance(showablePart(m_text, font(), QWIDGETSIZE_MAX));
    qreal height = metrics.height();
    if (!m_symbol.isEmpty()) {
        const QSizeF symbol = Symbols::size(symbolPoints(m_style, font()));
        // The gap is counted only when there is text after the pictogram, and the height takes the
        // taller of the text line and the pictogram.
        width += symbol.width() + (m_text.isEmpty() ? 0 : symbolSpacing(m_style, font()));
        height = std::max(height, symbol.height());
    }
    const QSizeF pad = padding(m_style);
    // Taking 0.001 off before rounding up stops floating-point noise from adding a whole point:
    // 40.0004 gives 40, while 40.3 gives 41.
    return QSize(int(std::ceil(width + 2 * pad.width() - 0.001)), int(std::ceil(height + 2 * pad.height() - 0.001)));
}

void Capsule::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(capsule(QRectF(rect())), fill());
    const QColor ink = textColor();
    const QSizeF pad = padding(m_style);
    // Both the pictogram and the text line are centred on this middle line, so a taller pictogram
    // and a shorter line still share one centre.
    const qreal centre = height() / 2.0;
    qreal left = pad.width();
    if (!m_symbol.isEmpty()) {
        const QSizeF symbol = Symbols::size(symbolPoints(m_style, font()));
        Symbols::draw(p, m_symbol, QRectF(QPointF(left, centre - symbol.height() / 2), symbol), ink, ink);
        left += symbol.width() + symbolSpacing(m_style, font());
    }
    if (m_text.isEmpty())
        return;
    const QFontMetricsF metrics(font());
    p.setFont(font());
    p.setPen(ink);
    // The baseline sits one ascent below the top of the centred line. The text is elided to the
    // room left before the right padding, clamped at 0 so a narrow widget asks for no negative
    // width.
    p.drawText(QPointF(left, centre - metrics.height() / 2 + metrics.ascent()),
               elided(m_text, font(), std::max<qreal>(0, width() - pad.width() - left)));
}

} // namespace corvane
