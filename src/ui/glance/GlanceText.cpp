/*
 * Draws one run of text as a widget, either on a single line that can shrink and then elide, or
 * wrapped over several lines with the last one elided. The constructor cuts and flattens the text
 * once, so every later measurement works on the same string. At paint time shownFont picks the
 * size, linesThatFit turns the height into a line count, and layoutLines returns each line's
 * string and width, which paintEvent aligns and draws and shownLines reports. Layout queries
 * (sizeHint, heightForWidth) measure at the unshrunk font with maximumLines, while painting uses
 * the current width and height.
 */
#include "ui/glance/GlanceText.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <cmath>

namespace corvane {

namespace {
// No widget shows more than a few hundred characters; a longer text from the snapshot file is cut
// before it is measured, so a hostile name cannot stall the layout.
constexpr qsizetype longestShown = 2000;

QString shortened(const QString &text)
{
    if (text.size() <= longestShown)
        return text;
    qsizetype cut = longestShown;
    // If the last kept character is the high half of a surrogate pair, keeping it would strand it
    // without its low half, so the cut moves back by one: a pair at indexes 1999–2000 leaves 1999
    // characters.
    if (text.at(cut - 1).isHighSurrogate())
        --cut;
    return text.left(cut);
}

// A line break in the data would start a line of its own; the views show one flowing text.
QString flowing(QString text)
{
    // Each character is swapped one for one in the copy, so the length does not change.
    for (QChar &c : text) {
        if (c == u'\n' || c == u'\r' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator || c == u'\t')
            c = u' ';
    }
    return text;
}

qreal textHeight(const QFontMetricsF &metrics, int lines)
{
    // One line's full height plus one line spacing for each further line; zero lines measure the
    // same as one.
    return metrics.height() + std::max(0, lines - 1) * metrics.lineSpacing();
}
} // namespace

GlanceText::GlanceText(const QString &text, const QFont &font, DynamicColor colour, qreal opacity, QWidget *parent)
    : QWidget(parent), m_text(flowing(shortened(text))), m_font(font), m_colour(colour), m_opacity(opacity)
{
    // Assistive tools get the cut, flattened text, the same string that is drawn.
    setAccessibleName(m_text);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Single line by default, so the height is that of one line.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void GlanceText::setMaximumLines(int lines)
{
    m_maximumLines = std::max(0, lines);
    // Any limit other than one lets the height follow the width through heightForWidth, so the
    // layout has to be told the policy changed.
    QSizePolicy policy(QSizePolicy::Preferred, m_maximumLines == 1 ? QSizePolicy::Fixed : QSizePolicy::Preferred);
    policy.setHeightForWidth(m_maximumLines != 1);
    setSizePolicy(policy);
    updateGeometry();
    update();
}

void GlanceText::setMinimumScale(qreal scale)
{
    // Kept within 0.1 to 1, so a shrunk font never collapses to nothing; 1 turns shrinking off.
    m_minimumScale = std::clamp(scale, 0.1, 1.0);
    update();
}

void GlanceText::setAlignment(Qt::Alignment alignment)
{
    m_alignment = alignment;
    update();
}

qreal GlanceText::naturalWidth() const
{
    return QFontMetricsF(m_font).horizontalAdvance(m_text);
}

QFont GlanceText::shownFont() const
{
    // Shrinking applies only to a single line whose minimum scale is below 1.
    if (m_maximumLines != 1 || m_minimumScale >= 1.0)
        return m_font;
    const qreal natural = naturalWidth();
    // A zero natural width would divide by zero below, so it returns the font unchanged.
    if (natural <= width() || natural <= 0)
        return m_font;
    // The scale that fits the width, but never below the minimum: a natural width of 200 in 150
    // gives 0.75, so a 40-pixel font draws at 30; in 100 the scale stays at a minimum of 0.7 (28
    // pixels) and layoutLines elides the rest.
    const qreal scale = std::max(m_minimumScale, width() / natural);
    QFont font = m_font;
    font.setPixelSize(std::max(1, int(std::floor(m_font.pixelSize() * scale))));
    // The tracking shrinks by the same scale so the letters keep their proportions.
    font.setLetterSpacing(QFont::AbsoluteSpacing, m_font.letterSpacing() * scale);
    return font;
}

qreal GlanceText::baseline() const
{
    // Measured with the shown font, so a shrunk line has a higher baseline.
    return QFontMetricsF(shownFont()).ascent();
}

QList<GlanceText::Line> GlanceText::layoutLines(const QFont &font, qreal width, int maxLines) const
{
    QList<Line> lines;
    const QFontMetricsF metrics(font);
    // A single line never wraps; the whole text is elided to the width.
    if (maxLines == 1) {
        const QString shown = metrics.elidedText(m_text, Qt::ElideRight, width);
        lines.append({shown, metrics.horizontalAdvance(shown)});
        return lines;
    }
    QTextLayout layout(m_text, font);
    QTextOption option;
    // Breaks at spaces where it can, and inside a word only when that word alone is wider than the
    // line.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        // The line at index maxLines − 1 is the last allowed; with maxLines 0 no line is last.
        const bool last = maxLines > 0 && lines.size() == maxLines - 1;
        const qsizetype end = line.textStart() + line.textLength();
        // When text remains after the last allowed line, that line takes everything from its start
        // and elides it, so the "…" marks where the text is cut.
        if (last && end < m_text.size()) {
            const QString rest = metrics.elidedText(m_text.mid(line.textStart()), Qt::ElideRight, width);
            lines.append({rest, metrics.horizontalAdvance(rest)});
            break;
        }
        // Trimming drops the space left at the wrap point, so the measured width covers only what
        // is drawn and right or centre alignment stays true.
        const QString text = m_text.mid(line.textStart(), line.textLength()).trimmed();
        lines.append({text, metrics.horizontalAdvance(text)});
    }
    layout.endLayout();
    // Empty text still yields one empty line, so heights always count at least one line.
    if (lines.isEmpty())
        lines.append({QString(), 0});
    return lines;
}

int GlanceText::linesThatFit() const
{
    const QFontMetricsF metrics(m_font);
    // The first line needs the font's height and each further one a line spacing; the small
    // epsilon keeps an exact fit from rounding down. Height 50, font height 16, spacing 17: 1 +
    // floor(34 / 17) = 3 lines.
    const int fit = 1 + int(std::floor((height() - metrics.height()) / metrics.lineSpacing() + 1e-6));
    const int lines = std::max(1, fit);
    // A maximum of 0 takes every line that fits.
    return m_maximumLines == 0 ? lines : std::min(lines, m_maximumLines);
}

QStringList GlanceText::shownLines() const
{
    QStringList result;
    for (const Line &line : layoutLines(shownFont(), width(), linesThatFit()))
        result.append(line.text);
    return result;
}

QSize GlanceText::sizeHint() const
{
    const int width = int(std::ceil(naturalWidth()));
    // The width is the one-line natural width; the height is one line, or the wrapped height at
    // that width.
    return QSize(width, m_maximumLines == 1 ? int(std::ceil(QFontMetricsF(m_font).height())) : heightForWidth(width));
}

QSize GlanceText::minimumSizeHint() const
{
    // No minimum width, so the text can narrow to its ellipsis, but always one line's height.
    return QSize(0, int(std::ceil(QFontMetricsF(m_font).height())));
}

bool GlanceText::hasHeightForWidth() const
{
    return m_maximumLines != 1;
}

int GlanceText::heightForWidth(int width) const
{
    // Counts the wrapped lines at the unshrunk font; a maximum of 0 counts them all.
    const int lines = int(layoutLines(m_font, width, m_maximumLines).size());
    return int(std::ceil(textHeight(QFontMetricsF(m_font), lines)));
}

void GlanceText::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QFont font = shownFont();
    const QFontMetricsF metrics(font);
    p.setFont(font);
    p.setPen(drawnColour());
    qreal y = metrics.ascent();
    for (const Line &line : layoutLines(font, width(), linesThatFit())) {
        qreal x = 0;
        // Each line is placed by its own measured width; right alignment wins over centre, and
        // left leaves x at 0.
        if (m_alignment & Qt::AlignRight)
            x = width() - line.width;
        else if (m_alignment & Qt::AlignHCenter)
            x = (width() - line.width) / 2;
        p.drawText(QPointF(x, y), line.text);
        y += metrics.lineSpacing();
    }
}

} // namespace corvane
