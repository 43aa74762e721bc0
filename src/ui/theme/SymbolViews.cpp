/*
 * Lays out and paints a pictogram from Symbols with a line of text after it, or a pictogram alone.
 * The static contentSize and paint hold the layout, so other widgets can draw the same pair, and
 * SymbolLabel's sizeHint and paintEvent go through them too. The pictogram's size is derived from
 * the text font by symbolPoints, and the gap from that size. The DynamicColor members are resolved
 * each time the widget paints.
 */
#include "ui/theme/SymbolViews.h"

#include "ui/theme/Symbols.h"
#include "ui/theme/TextBlock.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace corvane {

namespace {
// The pictogram's font size for text in `font`.
qreal symbolPoints(const QFont &font)
{
    // A pixel size is used as is; otherwise three quarters of the line height, so a font with a
    // 20-pixel line gives 15.
    return font.pixelSize() > 0 ? font.pixelSize() : QFontMetricsF(font).height() * 0.75;
}

qreal symbolSpacing(const QFont &font)
{
    // For 15 the gap is round(6.0) = 6.
    return std::round(symbolPoints(font) * 0.4);
}

QSize ceilSize(const QSizeF &s)
{
    // The small subtraction keeps a width such as 24.0000001, left by floating error, from
    // rounding up to 25.
    return QSize(int(std::ceil(s.width() - 0.001)), int(std::ceil(s.height() - 0.001)));
}
} // namespace

QSizeF SymbolLabel::contentSize(const QString &text, const QFont &font)
{
    const QFontMetricsF metrics(font);
    const QSizeF symbol = Symbols::size(symbolPoints(font));
    // Width: pictogram, gap and text advance; height: the taller of the pictogram and the text
    // line.
    return QSizeF(symbol.width() + symbolSpacing(font)
                      + metrics.horizontalAdvance(showablePart(text, font, QWIDGETSIZE_MAX)),
                  std::max(symbol.height(), metrics.height()));
}

void SymbolLabel::paint(QPainter &painter, const QRectF &box, const QString &symbol, const QString &text, const QFont &font,
                        const QColor &textColor, const QColor &primary, const QColor &secondary)
{
    const QFontMetricsF metrics(font);
    const QSizeF symbolSize = Symbols::size(symbolPoints(font));
    const qreal centre = box.center().y();
    // The pictogram and the text line share the box's vertical centre.
    Symbols::draw(painter, symbol, QRectF(QPointF(box.left(), centre - symbolSize.height() / 2), symbolSize), primary, secondary);
    painter.setFont(font);
    painter.setPen(textColor);
    const qreal left = box.left() + symbolSize.width() + symbolSpacing(font);
    painter.drawText(QPointF(left, centre - metrics.height() / 2 + metrics.ascent()),
                     elided(text, font, std::max<qreal>(0, box.right() - left)));
}

SymbolLabel::SymbolLabel(QString symbol, QString text, QFont font, DynamicColor textColor, DynamicColor primary,
                         DynamicColor secondary, QWidget *parent)
    : QWidget(parent), m_symbol(std::move(symbol)), m_text(std::move(text)), m_textColor(textColor), m_primary(primary),
      m_secondary(secondary)
{
    setFont(font);
    setAccessibleName(m_text);
    // Fixed height: the row is one line tall at any width.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QSize SymbolLabel::sizeHint() const
{
    return ceilSize(contentSize(m_text, font()));
}

void SymbolLabel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // Colours are resolved at each paint, so they follow theme changes without being set again.
    paint(p, QRectF(rect()), m_symbol, m_text, font(), m_textColor.color(), m_primary.color(), m_secondary.color());
}

SymbolIcon::SymbolIcon(QString symbol, qreal size, DynamicColor primary, DynamicColor secondary, QWidget *parent)
    : QWidget(parent), m_symbol(std::move(symbol)), m_size(size), m_primary(primary), m_secondary(secondary)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize SymbolIcon::sizeHint() const
{
    // The icon's hint is the pictogram's box rounded up, 1.2 times its size in points on each
    // side.
    return ceilSize(Symbols::size(m_size));
}

void SymbolIcon::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QSizeF s = Symbols::size(m_size);
    // Centred in the widget, so a widget larger than its hint keeps the pictogram in the middle.
    Symbols::draw(p, m_symbol, QRectF(QPointF((width() - s.width()) / 2, (height() - s.height()) / 2), s),
                  m_primary.color(), m_secondary.color());
}

} // namespace corvane
