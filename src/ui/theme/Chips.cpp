/*
 * Small painted pieces: SymbolLabel draws a pictogram and then text, SymbolIcon draws a pictogram
 * centred, and BorderedButton draws a padded title in a bordered rounded box. File-local helpers
 * size the pictogram from the font, set the gap and round sizes up. SymbolLabel's static
 * contentSize and paint work without the widget, and the widget's sizeHint and paintEvent call
 * them with its own font and colours. Each widget resolves its DynamicColor members only when it
 * paints.
 */
#include "ui/theme/Chips.h"

#include "ui/theme/Focus.h"
#include "ui/theme/Shapes.h"
#include "ui/theme/Symbols.h"
#include "ui/theme/TextBlock.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace corvane {

namespace {
QFont calloutFont() { return Theme::textFont(TextStyle::callout); }

// The pictogram's font size for text in `font`.
qreal symbolPoints(const QFont &font)
{
    return font.pixelSize() > 0 ? font.pixelSize() : QFontMetricsF(font).height() * 0.75;
}

qreal symbolSpacing(const QFont &font)
{
    return std::round(symbolPoints(font) * 0.4);
}

QSize ceilSize(const QSizeF &s)
{
    // The 0.001 keeps floating-point noise from rounding up a whole extra point: 24.0005 gives 24,
    // while 24.2 gives 25.
    return QSize(int(std::ceil(s.width() - 0.001)), int(std::ceil(s.height() - 0.001)));
}

constexpr qreal capsulePaddingX = 8;
constexpr qreal capsulePaddingY = 3;

// A title padded 8 by 3, as bordered buttons show it.
QSize paddedTextSize(const QString &text, const QFont &font)
{
    const QFontMetricsF metrics(font);
    return ceilSize(QSizeF(metrics.horizontalAdvance(text) + 2 * capsulePaddingX, metrics.height() + 2 * capsulePaddingY));
}

void drawPaddedText(QPainter &painter, const QString &text, const QFont &font, int height, const QColor &color)
{
    const QFontMetricsF metrics(font);
    painter.setFont(font);
    painter.setPen(color);
    // The title starts 8 from the left and its line is centred in `height`. It is not centred
    // across the width, so a button wider than its hint leaves the extra room on the right.
    painter.drawText(QPointF(capsulePaddingX, (height - metrics.height()) / 2 + metrics.ascent()), text);
}
} // namespace

QSizeF SymbolLabel::contentSize(const QString &text, const QFont &font)
{
    const QFontMetricsF metrics(font);
    const QSizeF symbol = Symbols::size(symbolPoints(font));
    // The width adds the pictogram, the gap and the text advance, and the gap is counted even for
    // empty text. The height is the taller of the pictogram and the line.
    return QSizeF(symbol.width() + symbolSpacing(font) + metrics.horizontalAdvance(text),
                  std::max(symbol.height(), metrics.height()));
}

void SymbolLabel::paint(QPainter &painter, const QRectF &box, const QString &symbol, const QString &text, const QFont &font,
                        const QColor &textColor, const QColor &primary, const QColor &secondary)
{
    const QFontMetricsF metrics(font);
    const QSizeF symbolSize = Symbols::size(symbolPoints(font));
    const qreal centre = box.center().y();
    Symbols::draw(painter, symbol, QRectF(QPointF(box.left(), centre - symbolSize.height() / 2), symbolSize), primary, secondary);
    painter.setFont(font);
    painter.setPen(textColor);
    const qreal left = box.left() + symbolSize.width() + symbolSpacing(font);
    painter.drawText(QPointF(left, centre - metrics.height() / 2 + metrics.ascent()),
                     metrics.elidedText(text, Qt::ElideRight, std::max<qreal>(0, box.right() - left)));
}

SymbolLabel::SymbolLabel(QString symbol, QString text, QFont font, DynamicColor textColor, DynamicColor primary,
                         DynamicColor secondary, QWidget *parent)
    : QWidget(parent), m_symbol(std::move(symbol)), m_text(std::move(text)), m_textColor(textColor), m_primary(primary),
      m_secondary(secondary)
{
    setFont(font);
    setAccessibleName(m_text);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QSize SymbolLabel::sizeHint() const
{
    return ceilSize(contentSize(m_text, font()));
}

void SymbolLabel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    paint(p, QRectF(rect()), m_symbol, m_text, font(), m_textColor.color(), m_primary.color(), m_secondary.color());
}

SymbolIcon::SymbolIcon(QString symbol, qreal size, DynamicColor primary, DynamicColor secondary, QWidget *parent)
    : QWidget(parent), m_symbol(std::move(symbol)), m_size(size), m_primary(primary), m_secondary(secondary)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize SymbolIcon::sizeHint() const
{
    return ceilSize(Symbols::size(m_size));
}

void SymbolIcon::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QSizeF s = Symbols::size(m_size);
    // The pictogram keeps its fixed size and is centred in whatever space the widget gets.
    Symbols::draw(p, m_symbol, QRectF(QPointF((width() - s.width()) / 2, (height() - s.height()) / 2), s),
                  m_primary.color(), m_secondary.color());
}

BorderedButton::BorderedButton(QString title, QWidget *parent) : QAbstractButton(parent), m_title(std::move(title))
{
    setFont(calloutFont());
    setAccessibleName(m_title);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize BorderedButton::sizeHint() const
{
    return paddedTextSize(m_title, font());
}

void BorderedButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The half-point inset puts the 1-point border on pixel centres, so it is drawn whole instead
    // of half clipped at the widget's edge.
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.fillPath(roundedRect(frame, 6), isDown() ? Theme::selection.color() : Theme::inset.color());
    p.setPen(QPen(Theme::line.color(), 1));
    p.drawPath(roundedRect(frame, 6));
    // Only focus that came from the keyboard is drawn: a click, or the window opening, draws none.
    if (Focus::shown(this))
        paintFocusRing(p, QRectF(rect()), 6);
    // A disabled button keeps its box and border and shows only its title muted.
    drawPaddedText(p, m_title, font(), height(), isEnabled() ? Theme::ink.color() : Theme::muted.color());
}

} // namespace corvane
