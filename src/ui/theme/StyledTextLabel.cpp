/*
 * Lays out a Markdown StyledText in a QTextDocument built lazily, paints it, and supports mouse
 * selection, copying and links reached by click or keyboard. The constructor merges the runs'
 * openable links into ranges, and rebuild inserts each run with its own format. document() caches
 * the result until the font, line spacing or theme appearance changes, and sets only the width on
 * each call. Size hints, painting, hit tests and format queries all go through document(), so a
 * position in the label's text is the same position in the document. m_anchor and m_position hold
 * the selection and m_focusedLink the keyboard link, and both are cleared when focus leaves, the
 * selection except for a popup.
 */
#include "ui/theme/StyledTextLabel.h"
#include "ui/theme/TextBlock.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontMetricsF>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>

#include <cmath>

namespace corvane {

using Markdown::StyledText;

bool opensLink(const QUrl &url)
{
    // The scheme is lowered so "HTTPS" counts. A URL without a host, such as a relative path or
    // "mailto:", is refused.
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty()
        && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

namespace {
// The label's characters one to one in the document: a line break stays a break within the block,
// so a position in the text is the same position in the document.
QString documentCharacters(QString text)
{
    for (QChar &c : text) {
        // Each CR or LF becomes its own separator, so a CRLF gives two and the character count
        // stays equal to the text's.
        if (c == u'\n' || c == u'\r')
            c = QChar::LineSeparator;
    }
    return text;
}

} // namespace

StyledTextLabel::StyledTextLabel(StyledText text, QWidget *parent) : QWidget(parent), m_text(std::move(text))
{
    // Runs merge only when one ends exactly where the next starts with the same URL: [0,5) and
    // [5,9) to one address become [0,9), but a plain run between them keeps two ranges.
    for (const StyledText::Run &run : std::as_const(m_text.runs)) {
        const QUrl url(run.link);
        if (run.link.isEmpty() || !opensLink(url))
            continue;
        // Neighbouring runs of one link (a bold word inside it, say) are one link.
        if (!m_links.isEmpty() && m_links.last().end == run.start && m_links.last().url == url)
            m_links.last().end = int(run.start + run.length);
        else
            m_links.append({int(run.start), int(run.start + run.length), url});
    }
    setAccessibleName(m_text.text);
    setMouseTracking(true);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    updateFocusPolicy();
}

StyledTextLabel::~StyledTextLabel() = default;

void StyledTextLabel::setLineSpacing(qreal spacing)
{
    if (spacing == m_lineSpacing)
        return;
    m_lineSpacing = spacing;
    // Dropping the document makes the next document() call rebuild it with the new block line
    // height.
    m_document.reset();
    updateGeometry();
    update();
}

void StyledTextLabel::setSelectable(bool selectable)
{
    m_selectable = selectable;
    // Turning selection off also drops any current selection.
    if (!selectable)
        m_anchor = m_position = -1;
    updateFocusPolicy();
    update();
}

void StyledTextLabel::updateFocusPolicy()
{
    // Links need Tab focus, so StrongFocus. Text that is only selectable takes focus on a click so
    // Ctrl+C reaches it. Anything else takes no focus.
    if (!m_links.isEmpty())
        setFocusPolicy(Qt::StrongFocus);
    else
        setFocusPolicy(m_selectable ? Qt::ClickFocus : Qt::NoFocus);
}

void StyledTextLabel::rebuild() const
{
    auto document = std::make_unique<QTextDocument>();
    document->setUndoRedoEnabled(false);
    // A zero margin makes contents-rect coordinates, shifted by its top-left, the document's own.
    document->setDocumentMargin(0);
    document->setDefaultFont(font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    document->setDefaultTextOption(option);

    QTextCursor cursor(document.get());
    QTextBlockFormat block;
    if (m_lineSpacing > 0)
        block.setLineHeight(m_lineSpacing, QTextBlockFormat::LineDistanceHeight);
    cursor.setBlockFormat(block);
    // A font set in points has no pixel size, so the code font's size falls back to 0.75 of the
    // line height: 16 gives 12.
    const QFont code =
        Theme::monoFont(font().pixelSize() > 0 ? font().pixelSize() : QFontMetricsF(font()).height() * 0.75);
    for (const StyledText::Run &run : std::as_const(m_text.runs)) {
        QTextCharFormat format;
        if (run.styles & StyledText::Emphasis)
            format.setFontItalic(true);
        if (run.styles & StyledText::Strong)
            format.setFontWeight(QFont::Bold);
        if (run.styles & StyledText::Code) {
            // Only the family and style name are taken from the code font, so the run keeps the
            // label's size, weight and italics.
            format.setFontFamilies(QStringList{code.family()});
            format.setFontStyleName(code.styleName());
        }
        if (run.styles & StyledText::Strikethrough)
            format.setFontStrikeOut(true);
        if (run.styles & StyledText::Highlight) {
            format.setBackground(Theme::sun.color(0.55));
            if (!(run.styles & StyledText::Strong))
                format.setFontWeight(QFont::DemiBold);
        }
        if (run.styles & StyledText::Underline) {
            format.setUnderlineStyle(QTextCharFormat::SingleUnderline);
            format.setUnderlineColor(Theme::muted.color());
        }
        // The anchor is added only for links that open, so anchorAt in linkAt never returns a
        // rejected target.
        if (!run.link.isEmpty() && opensLink(QUrl(run.link))) {
            format.setAnchor(true);
            format.setAnchorHref(run.link);
            format.setUnderlineStyle(QTextCharFormat::SingleUnderline);
        }
        cursor.insertText(documentCharacters(m_text.text.mid(run.start, run.length)), format);
    }
    m_document = std::move(document);
    // Theme colours are baked into the formats, so the appearance is recorded and a change of it
    // forces a rebuild.
    m_builtFor = Theme::appearance();
}

QTextDocument &StyledTextLabel::document(qreal width) const
{
    if (!m_document || m_builtFor != Theme::appearance())
        rebuild();
    // The width is set only when it differs, because setting it relays out the document. A width
    // of -1 lays out without wrapping.
    if (m_document->textWidth() != width)
        m_document->setTextWidth(width);
    return *m_document;
}

int StyledTextLabel::heightForWidth(int width) const
{
    const QMargins m = contentsMargins();
    // At least 1, so a widget no wider than its margins still lays out, one narrow column.
    const int inner = std::max(1, width - m.left() - m.right());
    QTextDocument &doc = document(inner);
    qreal height = doc.size().height();
    // The extra line distance stands between lines, not under the last one.
    if (m_lineSpacing > 0 && !m_text.text.isEmpty())
        height -= m_lineSpacing;
    // Empty text still keeps one line's height, so an empty label does not collapse.
    if (m_text.text.isEmpty())
        height = QFontMetricsF(font()).height();
    return wholePixels(height) + m.top() + m.bottom();
}

QSize StyledTextLabel::sizeHint() const
{
    const QMargins m = contentsMargins();
    // Unwrapped, idealWidth is the longest line: 900 pixels of text asks for 480 plus margins.
    QTextDocument &doc = document(-1);
    const int natural = wholePixels(doc.idealWidth());
    // Like a word-wrapped label: a long text asks for a readable width, not its whole line.
    const int width = std::min(natural, 480) + m.left() + m.right();
    return QSize(width, heightForWidth(width));
}

QSize StyledTextLabel::minimumSizeHint() const
{
    // The height is the one at the usual width: measured at the narrowest width it would claim
    // room the layout hands out again as height for the width the text really gets.
    const QSize hint = sizeHint();
    // Text narrower than 40 keeps its own width as its minimum.
    return QSize(std::min(hint.width(), 40), hint.height());
}

void StyledTextLabel::paintEvent(QPaintEvent *event)
{
    QPainter p(this);
    const QRect r = contentsRect();
    QTextDocument &doc = document(r.width());
    p.translate(r.topLeft());
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette = palette();
    // The document draws in the Text role, so it is given WindowText to match ordinary labels.
    context.palette.setColor(QPalette::Text, palette().color(QPalette::WindowText));
    context.clip = QRectF(event->rect()).translated(-r.topLeft());
    // The index check skips a stale focused link, which is shown as a selection in the theme's
    // selection colour.
    if (m_focusedLink >= 0 && m_focusedLink < m_links.size()) {
        QAbstractTextDocumentLayout::Selection focus;
        focus.cursor = QTextCursor(&doc);
        focus.cursor.setPosition(m_links[m_focusedLink].start);
        focus.cursor.setPosition(m_links[m_focusedLink].end, QTextCursor::KeepAnchor);
        focus.format.setBackground(Theme::selection.color());
        context.selections.append(focus);
    }
    // An empty selection, where anchor equals position, draws nothing.
    if (m_anchor >= 0 && m_position >= 0 && m_anchor != m_position) {
        QAbstractTextDocumentLayout::Selection selection;
        selection.cursor = QTextCursor(&doc);
        selection.cursor.setPosition(m_anchor);
        selection.cursor.setPosition(m_position, QTextCursor::KeepAnchor);
        selection.format.setBackground(palette().color(QPalette::Highlight));
        selection.format.setForeground(palette().color(QPalette::HighlightedText));
        context.selections.append(selection);
    }
    doc.documentLayout()->draw(&p, context);
}

int StyledTextLabel::positionAt(const QPoint &point) const
{
    const QRect r = contentsRect();
    QTextDocument &doc = document(r.width());
    // FuzzyHit gives the nearest position even for a point outside the text, which is then kept
    // within the text's length.
    const int position = doc.documentLayout()->hitTest(QPointF(point - r.topLeft()), Qt::FuzzyHit);
    return std::clamp(position, 0, int(m_text.text.size()));
}

std::optional<QUrl> StyledTextLabel::linkAt(const QPoint &point) const
{
    const QRect r = contentsRect();
    QTextDocument &doc = document(r.width());
    const QString href = doc.documentLayout()->anchorAt(QPointF(point - r.topLeft()));
    if (href.isEmpty() || !opensLink(QUrl(href)))
        return std::nullopt;
    return QUrl(href);
}

QList<QUrl> StyledTextLabel::links() const
{
    QList<QUrl> urls;
    for (const LinkRange &link : m_links)
        urls.append(link.url);
    return urls;
}

QTextCharFormat StyledTextLabel::formatAt(int position) const
{
    QTextDocument &doc = document(std::max(1, contentsRect().width()));
    QTextCursor cursor(&doc);
    // A cursor reports the format of the character before it.
    cursor.setPosition(std::clamp(position + 1, 0, doc.characterCount() - 1));
    return cursor.charFormat();
}

QString StyledTextLabel::selectedText() const
{
    if (m_anchor < 0 || m_position < 0 || m_anchor == m_position)
        return QString();
    const qsizetype from = std::min(m_anchor, m_position);
    // Anchor 7 and position 3 give mid(3, 4). The text keeps the original line breaks, not the
    // document's separators.
    return m_text.text.mid(from, std::abs(m_position - m_anchor));
}

void StyledTextLabel::select(int start, int end)
{
    // Ignored while selection is off, and both ends are clamped to the text.
    if (!m_selectable)
        return;
    const int size = int(m_text.text.size());
    m_anchor = std::clamp(start, 0, size);
    m_position = std::clamp(end, 0, size);
    update();
}

void StyledTextLabel::selectAll()
{
    select(0, int(m_text.text.size()));
}

void StyledTextLabel::copy() const
{
    const QString text = selectedText();
    if (!text.isEmpty())
        QGuiApplication::clipboard()->setText(text);
}

void StyledTextLabel::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // The link under the press is kept, and the release checks it to decide on a click.
    m_pressedLink = linkAt(event->position().toPoint());
    if (m_selectable) {
        // A press collapses the selection to one caret position, which the drag then extends.
        m_anchor = m_position = positionAt(event->position().toPoint());
        m_dragging = true;
        update();
    }
    // The event is accepted even when nothing is selectable, so the press does not reach the
    // parent.
    event->accept();
}

void StyledTextLabel::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint point = event->position().toPoint();
    if (m_dragging && (event->buttons() & Qt::LeftButton)) {
        m_position = positionAt(point);
        update();
    }
    // A link shows the hand cursor over the I-beam; a plain label returns to its inherited cursor.
    if (linkAt(point))
        setCursor(Qt::PointingHandCursor);
    else if (m_selectable)
        setCursor(Qt::IBeamCursor);
    else
        unsetCursor();
}

void StyledTextLabel::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    m_dragging = false;
    // The pressed link is cleared whatever follows. It is activated only if the release lands on
    // the same link.
    const std::optional<QUrl> pressed = std::exchange(m_pressedLink, std::nullopt);
    // A drag that selected text is no click on the link it started on.
    if (pressed && selectedText().isEmpty() && linkAt(event->position().toPoint()) == pressed)
        emit linkActivated(*pressed);
}

void StyledTextLabel::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (!m_selectable || event->button() != Qt::LeftButton) {
        QWidget::mouseDoubleClickEvent(event);
        return;
    }
    // The word is found at the hit position and then selected through select, which clamps it.
    QTextCursor cursor(&document(contentsRect().width()));
    cursor.setPosition(positionAt(event->position().toPoint()));
    cursor.select(QTextCursor::WordUnderCursor);
    select(cursor.anchor(), cursor.position());
}

void StyledTextLabel::keyPressEvent(QKeyEvent *event)
{
    // While selection is off, Copy and Select All fall through to the other keys and then to the
    // base class.
    if (m_selectable && event->matches(QKeySequence::Copy)) {
        copy();
        return;
    }
    if (m_selectable && event->matches(QKeySequence::SelectAll)) {
        selectAll();
        return;
    }
    const int key = event->key();
    // Return, Enter and Space open the focused link. Other keys go on to the base class.
    if ((key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) && m_focusedLink >= 0
        && m_focusedLink < m_links.size()) {
        emit linkActivated(m_links[m_focusedLink].url);
        return;
    }
    QWidget::keyPressEvent(event);
}

void StyledTextLabel::contextMenuEvent(QContextMenuEvent *event)
{
    if (!m_selectable) {
        QWidget::contextMenuEvent(event);
        return;
    }
    QMenu menu(this);
    // The menu runs modally. Copy is enabled only with a selection, and that selection survives
    // because the popup's focus change keeps it.
    QAction *copyAction = menu.addAction(tr("Copy"), this, &StyledTextLabel::copy);
    copyAction->setEnabled(!selectedText().isEmpty());
    menu.addAction(tr("Select All"), this, &StyledTextLabel::selectAll);
    menu.exec(event->globalPos());
}

void StyledTextLabel::focusInEvent(QFocusEvent *event)
{
    // Focus from the keyboard or the window lands on a link, the last one when going backwards; a
    // click leaves the links alone.
    if (!m_links.isEmpty()) {
        // Focus out always resets m_focusedLink, so a Tab into the label lands on the first link
        // again.
        if (event->reason() == Qt::BacktabFocusReason)
            m_focusedLink = int(m_links.size()) - 1;
        else if (event->reason() != Qt::MouseFocusReason && event->reason() != Qt::PopupFocusReason
                 && m_focusedLink < 0)
            m_focusedLink = 0;
    }
    update();
    QWidget::focusInEvent(event);
}

void StyledTextLabel::focusOutEvent(QFocusEvent *event)
{
    m_focusedLink = -1;
    // The context menu takes focus for a moment; the selection stays for its Copy.
    if (event->reason() != Qt::PopupFocusReason)
        m_anchor = m_position = -1;
    update();
    QWidget::focusOutEvent(event);
}

bool StyledTextLabel::focusNextPrevChild(bool next)
{
    // Tab walks through the links before it leaves the text.
    if (m_focusedLink >= 0) {
        // With three links and the last focused, Tab gives 3, out of range, and the base class
        // moves on to the next widget. After a click focus no link is focused, so Tab leaves at
        // once.
        const int to = m_focusedLink + (next ? 1 : -1);
        if (to >= 0 && to < m_links.size()) {
            m_focusedLink = to;
            update();
            return true;
        }
    }
    return QWidget::focusNextPrevChild(next);
}

void StyledTextLabel::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange) {
        // The default font and the code font's size come from font(), so a font change rebuilds
        // the document and asks for new geometry.
        m_document.reset();
        updateGeometry();
    }
    QWidget::changeEvent(event);
}

} // namespace corvane
