#include "ui/theme/TextBlock.h"

#include "base/Text.h"
#include "ui/theme/Shapes.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QLayout>
#include <QPainter>
#include <QRegularExpression>
#include <QTextLayout>
#include <QToolTip>

#include <algorithm>
#include <cmath>
#include <limits>

namespace corvane {

namespace {

// No character the screens draw advances less than this share of its font's size, but those that
// advance nothing (marks of direction, joiners), of which a line is allowed a few besides.
constexpr qreal narrowestAdvance = 1.0 / 8;
constexpr qsizetype invisiblesPerLine = 16;
// The most user-perceived characters laid out for one block: pages of any text the screens show.
constexpr qsizetype mostLaidOut = 5000;
// Wider than any screen.
constexpr qreal widerThanAnyScreen = 16384;

} // namespace

QString showablePart(const QString &text, const QFont &font, qreal width, int lines)
{
    qsizetype most = mostLaidOut;
    if (lines > 0) {
        const int size = font.pixelSize() > 0 ? font.pixelSize() : QFontInfo(font).pixelSize();
        const qreal advance = std::max<qreal>(1, size * narrowestAdvance);
        // One more than fits, and the line break that may end the line.
        const qreal perLine =
            std::ceil(std::clamp<qreal>(width, 0, widerThanAnyScreen) / advance) + 2 + invisiblesPerLine;
        most = qsizetype(std::min<qreal>(qreal(lines) * perLine, mostLaidOut));
    }
    // A user-perceived character is one UTF-16 unit or more.
    return text.size() <= most ? text : text::truncated(text, most);
}

QString elided(const QString &text, const QFont &font, qreal width)
{
    const QString part = showablePart(text, font, width);
    const QString shown = QFontMetricsF(font).elidedText(part, Qt::ElideRight, width);
    if (part.size() == text.size() && shown.size() == part.size())
        return text;
    // The mark follows the text's last character shown; drawn on a left-to-right line after a
    // right-to-left name, it would stand at the name's right, its start. A right-to-left mark after
    // it keeps it inside the name's run, at the run's end.
    if (part.isRightToLeft())
        return shown + QChar(0x200F);
    return shown;
}

QString plainToolTip(const QString &given)
{
    if (given.isEmpty())
        return given;
    const QString text = text::truncated(given, longestToolTip);
    // Rich text with every character escaped: a tooltip otherwise guesses whether text is markup.
    // A tooltip lays wrapped rich text out in a narrow column, three or four lines for a short
    // sentence; so a text that fits a readable width keeps its lines whole, and a longer one
    // wraps at that width.
    const QFontMetrics metrics(QToolTip::font());
    const int readable = toolTipReadableWidth();
    int widest = 0;
    for (const QString &line : text.split(u'\n'))
        widest = std::max(widest, metrics.horizontalAdvance(line));
    if (widest <= readable)
        return QStringLiteral("<p style='white-space:pre'>") + text.toHtmlEscaped() + QStringLiteral("</p>");
    return QStringLiteral("<table><tr><td width=%1 style='white-space:pre-wrap'>").arg(readable) +
           text.toHtmlEscaped() + QStringLiteral("</td></tr></table>");
}

int toolTipReadableWidth()
{
    return QFontMetrics(QToolTip::font()).averageCharWidth() * 60;
}

namespace {

// Lays `text` out in lines of `width`, `maximumLines` at most (0: no limit) and, after the first,
// only lines that end within `height`; returns the lines kept and whether text was left over.
struct Wrapped {
    QList<QTextLine> lines;
    bool truncated = false;
};

Wrapped wrap(QTextLayout &layout, qreal width, int maximumLines, qreal height = std::numeric_limits<qreal>::max())
{
    Wrapped result;
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.setCacheEnabled(true);
    layout.beginLayout();
    qreal y = 0;
    const qreal leading = QFontMetricsF(layout.font()).leading();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        if (maximumLines > 0 && result.lines.size() == maximumLines) {
            result.truncated = true;
            break;
        }
        line.setLineWidth(width);
        if (!result.lines.isEmpty() && y + line.height() > height + 0.001) {
            result.truncated = true;
            break;
        }
        line.setPosition(QPointF(0, y));
        y += line.height() + leading;
        result.lines.append(line);
    }
    layout.endLayout();
    return result;
}

// Wrapped text starts a new line at each line break of its own, but for breaks at its end, which
// would only add empty lines. A text layout ends a line only at the line separator and draws the
// other breaks as nothing, running the lines together.
QString laidOut(const QString &text)
{
    QString out = text::withLineBreaksAs(text, QChar::LineSeparator);
    while (!out.isEmpty() && out.back().isSpace())
        out.chop(1);
    return out;
}

// The width of the widest line of laid-out text.
qreal widestLine(const QString &text, const QFont &font, qreal (*width)(const QString &, const QFont &))
{
    qreal widest = 0;
    for (const QString &line : text.split(QChar::LineSeparator))
        widest = std::max(widest, width(line, font));
    return widest;
}

} // namespace

int wholePixels(qreal size)
{
    return int(std::ceil(size - 0.001));
}

qreal TextBlock::wrappedHeight(const QString &text, const QFont &font, qreal width, int maximumLines)
{
    if (text.isEmpty())
        return QFontMetricsF(font).height();
    QTextLayout layout(laidOut(showablePart(text, font, width, maximumLines)), font);
    const Wrapped wrapped = wrap(layout, std::max<qreal>(1, width), maximumLines);
    if (wrapped.lines.isEmpty())
        return QFontMetricsF(font).height();
    const QTextLine &last = wrapped.lines.last();
    return last.y() + last.height();
}

void TextBlock::paintWrapped(QPainter &painter, const QString &given, const QFont &font, const QRectF &box, int maximumLines,
                             Qt::Alignment alignment)
{
    const QString text = laidOut(showablePart(given, font, box.width(), maximumLines));
    QTextLayout layout(text, font);
    const Wrapped wrapped = wrap(layout, std::max<qreal>(1, box.width()), maximumLines, box.height());
    painter.setFont(font);
    const QFontMetricsF metrics(font);
    // Each line stands on its own: left, right or centred across the box.
    const auto indent = [&](qreal lineWidth) {
        if (alignment & Qt::AlignRight)
            return std::max<qreal>(0, box.width() - lineWidth);
        if (alignment & Qt::AlignHCenter)
            return std::max<qreal>(0, (box.width() - lineWidth) / 2);
        return qreal(0);
    };
    for (qsizetype i = 0; i < wrapped.lines.size(); ++i) {
        const QTextLine &line = wrapped.lines[i];
        if (wrapped.truncated && i == wrapped.lines.size() - 1) {
            // The last line kept takes the rest of the text, cut to fit.
            const QString rest = elided(text.mid(line.textStart()).simplified(), font, box.width());
            painter.drawText(QPointF(box.left() + indent(metrics.horizontalAdvance(rest)), box.top() + line.y() + line.ascent()),
                             rest);
        } else {
            line.draw(&painter, box.topLeft() + QPointF(indent(line.naturalTextWidth()), 0));
        }
    }
}

qreal TextBlock::longestWord(const QString &text, const QFont &font)
{
    const QFontMetricsF metrics(font);
    qreal widest = 0;
    static const QRegularExpression space(QStringLiteral("\\s+"), QRegularExpression::UseUnicodePropertiesOption);
    for (const QString &word : showablePart(text, font, widerThanAnyScreen, 0).split(space, Qt::SkipEmptyParts))
        widest = std::max(widest, metrics.horizontalAdvance(word));
    return std::min(widest, 20 * metrics.averageCharWidth());
}

qreal TextBlock::naturalWidth(const QString &text, const QFont &font)
{
    const auto advance = [](const QString &line, const QFont &lineFont) {
        return QFontMetricsF(lineFont).horizontalAdvance(line);
    };
    return widestLine(laidOut(showablePart(text, font, widerThanAnyScreen, 0)), font, advance);
}

TextBlock::TextBlock(QString text, QFont font, DynamicColor color, TextFit fit, QWidget *parent)
    : QWidget(parent), m_text(std::move(text)), m_color(color), m_fit(fit)
{
    setFont(font);
    setAccessibleName(m_text);
    QSizePolicy policy(fit == TextFit::line ? QSizePolicy::Fixed : QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(fit == TextFit::wrapped);
    setSizePolicy(policy);
}

void TextBlock::setText(const QString &text)
{
    if (m_text == text)
        return;
    m_text = text;
    setAccessibleName(m_text);
    forgetMeasures();
    updateGeometry();
    update();
}

void TextBlock::setMaximumLines(int lines)
{
    m_maximumLines = lines;
    forgetMeasures();
    updateGeometry();
    update();
}

void TextBlock::setAlignment(Qt::Alignment alignment)
{
    m_alignment = alignment;
    update();
}

void TextBlock::setOpacity(qreal opacity)
{
    m_opacity = opacity;
    update();
}

void TextBlock::setMinimumScale(qreal scale)
{
    m_minimumScale = std::clamp(scale, 0.1, 1.0);
    update();
}

void TextBlock::setWordsMayBreak(bool mayBreak)
{
    m_wordsMayBreak = mayBreak;
    forgetMeasures();
    updateGeometry();
}

void TextBlock::forgetMeasures()
{
    m_measures = Measures();
}

void TextBlock::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        forgetMeasures();
    QWidget::changeEvent(event);
}

QFont TextBlock::shownFont() const
{
    if (m_fit != TextFit::elided || m_minimumScale >= 1.0)
        return font();
    const qreal natural = QFontMetricsF(font()).horizontalAdvance(shownText());
    if (natural <= width() || natural <= 0)
        return font();
    const qreal scale = std::max(m_minimumScale, width() / natural);
    QFont shrunk = font();
    shrunk.setPixelSize(std::max(1, int(std::floor(font().pixelSize() * scale))));
    shrunk.setLetterSpacing(QFont::AbsoluteSpacing, font().letterSpacing() * scale);
    return shrunk;
}

QStringList TextBlock::shownLines() const
{
    const QFont font = shownFont();
    const QFontMetricsF metrics(font);
    const QString text = shownText();
    if (m_fit != TextFit::wrapped)
        return {m_fit == TextFit::elided ? elided(text, font, width()) : text};
    QTextLayout layout(text, font);
    const Wrapped wrapped = wrap(layout, std::max(1, width()), m_maximumLines, height());
    QStringList lines;
    for (qsizetype i = 0; i < wrapped.lines.size(); ++i) {
        const QTextLine &line = wrapped.lines[i];
        if (wrapped.truncated && i == wrapped.lines.size() - 1)
            lines.append(elided(text.mid(line.textStart()).simplified(), font, width()));
        else
            lines.append(text.mid(line.textStart(), line.textLength()).trimmed());
    }
    if (lines.isEmpty())
        lines.append(QString());
    return lines;
}

qreal TextBlock::baseline() const
{
    const QFontMetricsF metrics(shownFont());
    if (m_fit == TextFit::wrapped || m_alignment.testFlag(Qt::AlignTop))
        return metrics.ascent();
    return (height() - metrics.height()) / 2 + metrics.ascent();
}

namespace {
// The width a line of `text` covers: its advance, less nothing for a tighter tracking, which the
// advance also takes off after the last letter although that letter is drawn in full.
qreal lineWidth(const QString &text, const QFont &font)
{
    const qreal advance = QFontMetricsF(font).horizontalAdvance(text);
    if (font.letterSpacingType() == QFont::AbsoluteSpacing && font.letterSpacing() < 0 && !text.isEmpty())
        return advance - font.letterSpacing();
    return advance;
}
} // namespace

QString TextBlock::shownText() const
{
    // Wrapped, what its lines could show at the widest; on one line, what the widest line could.
    const QString part = showablePart(m_text, font(), maximumWidth(), m_fit == TextFit::wrapped ? m_maximumLines : 1);
    return m_fit == TextFit::wrapped ? laidOut(part) : text::withLineBreaksAs(part, u' ');
}

QSize TextBlock::sizeHint() const
{
    if (m_measures.maximumWidth != maximumWidth()) {
        m_measures.maximumWidth = maximumWidth();
        m_measures.sizeHint = m_measures.minimumSizeHint = QSize();
    }
    if (m_measures.sizeHint.isValid())
        return m_measures.sizeHint;
    const QFontMetricsF metrics(font());
    const int width = std::min(wholePixels(widestLine(shownText(), font(), lineWidth)), maximumWidth());
    m_measures.sizeHint =
        QSize(width, m_fit == TextFit::wrapped ? heightForWidth(width) : wholePixels(metrics.height()));
    return m_measures.sizeHint;
}

QSize TextBlock::minimumSizeHint() const
{
    switch (m_fit) {
    case TextFit::line:
        return sizeHint();
    case TextFit::elided:
        return QSize(0, sizeHint().height());
    case TextFit::wrapped:
        break;
    }
    // The height is the one at the natural width: measured at the narrowest width it would claim
    // room the layout hands out again as height for the width it really gets.
    const QSize natural = sizeHint();
    if (!m_measures.minimumSizeHint.isValid()) {
        const int width = m_wordsMayBreak ? 0 : std::min(wholePixels(longestWord(shownText(), font())), maximumWidth());
        m_measures.minimumSizeHint = QSize(width, heightForWidth(natural.width()));
    }
    return m_measures.minimumSizeHint;
}

int TextBlock::heightForWidth(int width) const
{
    if (m_fit != TextFit::wrapped)
        return -1;
    return m_measures.heights.at(std::min(width, maximumWidth()), [this](int at) {
        return wholePixels(wrappedHeight(m_text, font(), at, m_maximumLines));
    });
}

void TextBlock::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setPen(m_color.color(m_opacity));
    if (m_fit == TextFit::wrapped) {
        p.setFont(font());
        paintWrapped(p, m_text, font(), QRectF(rect()), m_maximumLines, m_alignment);
        return;
    }
    const QFont font = shownFont();
    p.setFont(font);
    const QFontMetricsF metrics(font);
    const QString text = shownText();
    const QString shown = m_fit == TextFit::elided ? elided(text, font, width()) : text;
    qreal left = 0;
    if (m_alignment & Qt::AlignRight)
        left = std::max<qreal>(0, width() - metrics.horizontalAdvance(shown));
    else if (m_alignment & Qt::AlignHCenter)
        left = std::max<qreal>(0, (width() - metrics.horizontalAdvance(shown)) / 2);
    p.drawText(QPointF(left, baseline()), shown);
}

void paintFocusRing(QPainter &painter, const QRectF &rect, qreal radius)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Theme::ink.color(0.55), 1.5));
    painter.drawPath(roundedRect(rect.adjusted(0.75, 0.75, -0.75, -0.75), radius));
    painter.restore();
}

TextBlock *retext(TextBlock *block, const QString &text)
{
    if (block->text() == text)
        return block;
    auto *fresh = new TextBlock(text, block->font(), block->color(), block->fit(), block->parentWidget());
    fresh->setObjectName(block->objectName());
    fresh->setMaximumLines(block->maximumLines());
    fresh->setSizePolicy(block->sizePolicy());
    fresh->setMinimumWidth(block->minimumWidth());
    fresh->setVisible(!block->isHidden());
    if (QLayout *layout = block->parentWidget()->layout())
        delete layout->replaceWidget(block, fresh);
    delete block;
    return fresh;
}

} // namespace corvane
