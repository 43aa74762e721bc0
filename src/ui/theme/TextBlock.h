#pragma once

#include "ui/theme/KeptHeights.h"
#include "ui/theme/Theme.h"

#include <QFont>
#include <QStringList>
#include <QWidget>

#include <utility>

class QPainter;

namespace corvane {

// A tooltip that shows `text` exactly as written: outside text never turns into markup. It keeps
// its lines whole up to a readable width and wraps at that width beyond it.
QString plainToolTip(const QString &text);
// The width, in pixels of the tooltip font, at which a tooltip wraps.
int toolTipReadableWidth();
// The most user-perceived characters a tooltip shows; a longer text is cut there with "…".
inline constexpr qsizetype longestToolTip = 300;

// The part of `text` that `lines` lines `width` wide in `font` could show (0 lines: as much as a
// block without a line limit lays out, pages of it), ending in "…" where the text goes on beyond
// it, cut between user-perceived characters. Whatever measures, lays out or draws outside text
// takes this part rather than the whole: a name of any length then costs no more than what fits.
QString showablePart(const QString &text, const QFont &font, qreal width, int lines = 1);

// `text` on one line `width` wide in `font`, cut with "…" at its end in reading order: at the
// right of a left-to-right text and at the left of one that runs right to left (by its first
// strong character), whatever the direction of the line it is drawn in.
QString elided(const QString &text, const QFont &font, qreal width);

// `size` in whole pixels: rounded up, but for the trace of error that text measures carry.
int wholePixels(qreal size);

// How a block of text takes its width.
enum class TextFit {
    line,    // one line, never narrower than the text
    elided,  // one line, cut with "…" when narrower than the text
    wrapped, // as many lines as the width needs (up to a maximum), height for width
};

// Plain text in a font and a theme colour resolved when drawn, so it follows the appearance: the
// screens' text and the desktop widget's. The text is never read as markup. Wrapped text starts a
// new line at each line break of the text and breaks at word boundaries (a word longer than the
// line anywhere); it ends the last line it shows with "…" when the text goes on, at the line limit
// or where the height runs out. A one-line block stays one line: a line break shows as a space.
class TextBlock : public QWidget {
    Q_OBJECT
public:
    TextBlock(QString text, QFont font, DynamicColor color, TextFit fit = TextFit::wrapped, QWidget *parent = nullptr);

    const QString &text() const { return m_text; }
    // Shows `text` in place, the block keeping its look and its place in the layout.
    void setText(const QString &text);
    DynamicColor color() const { return m_color; }
    TextFit fit() const { return m_fit; }
    // 0: no limit.
    void setMaximumLines(int lines);
    // Where the text stands when the block is larger than it: left (the default), right or centred
    // across, each wrapped line on its own; a single line in the middle of the height unless
    // aligned to the top.
    void setAlignment(Qt::Alignment alignment);
    int maximumLines() const { return m_maximumLines; }
    // The colour drawn at `opacity`; 1 by default.
    void setOpacity(qreal opacity);
    qreal opacity() const { return m_opacity; }
    // An elided line first shrinks its font, down to `scale` of its size, before it is cut.
    void setMinimumScale(qreal scale);
    // A wrapped block claims no minimum width: a word wider than the width it gets breaks.
    void setWordsMayBreak(bool mayBreak);

    // The lines as they are drawn at the current size, each cut with "…" where the text is.
    QStringList shownLines() const;
    // The font as drawn at the current width (smaller than font() once an elided line has shrunk).
    QFont shownFont() const;
    // The distance from the top to the first line's baseline as drawn.
    qreal baseline() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return m_fit == TextFit::wrapped; }
    int heightForWidth(int width) const override;

    // The height of `text` wrapped to `width` in `font`, `maximumLines` at most (0: no limit).
    static qreal wrappedHeight(const QString &text, const QFont &font, qreal width, int maximumLines);
    // Draws `text` wrapped into `box` from its top, the lines that fit its height, each line at the
    // left, the right or centred across as `alignment` says.
    static void paintWrapped(QPainter &painter, const QString &text, const QFont &font, const QRectF &box, int maximumLines,
                             Qt::Alignment alignment = Qt::AlignLeft);
    // The narrowest width at which no word has to break, up to the width of twenty letters: a
    // longer word (a name or a prompt written as one word) breaks anywhere rather than widening
    // the page past the window.
    static qreal longestWord(const QString &text, const QFont &font);
    // The width of the widest of the lines `text` breaks itself into, of as much of it as a block
    // without a line limit shows.
    static qreal naturalWidth(const QString &text, const QFont &font);

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // The text as laid out: with line separators where it wraps, on one line where it does not.
    QString shownText() const;
    // The layouts ask the same block for its sizes over and over, each answer a fresh layout of
    // the text: they are kept until the text, its font or its limits change.
    void forgetMeasures();

    QString m_text;
    DynamicColor m_color;
    TextFit m_fit;
    int m_maximumLines = 0;
    Qt::Alignment m_alignment = Qt::AlignLeft;
    qreal m_opacity = 1.0;
    qreal m_minimumScale = 1.0;
    bool m_wordsMayBreak = false;
    struct Measures {
        int maximumWidth = -1; // the maximum width the size hints were taken at
        QSize sizeHint;        // invalid: not taken yet
        QSize minimumSizeHint;
        KeptHeights<int> heights;
    };
    mutable Measures m_measures;
};

// `block` showing `text` instead as a new block in its place in its parent's layout, styled and
// sized alike, when the text differs; `block` itself otherwise. setText keeps the block.
TextBlock *retext(TextBlock *block, const QString &text);

// Draws the ring that marks keyboard focus around `rect`.
void paintFocusRing(QPainter &painter, const QRectF &rect, qreal radius);

} // namespace corvane
