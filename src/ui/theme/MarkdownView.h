#pragma once

#include "analysis/Markdown.h"
#include "ui/theme/StyledTextLabel.h"

#include <QUrl>
#include <QWidget>

#include <functional>

class QVBoxLayout;

namespace corvane {

// An answer shown block by block, 10 points apart: headings (levels 1 and 2 in the display font
// 19/700, deeper ones in the headline style), paragraphs in the view's own font and colour, list
// items with their markers right-aligned in a 16-point column, tables in a sideways-scrolling card
// with fixed-width cells (the wheel scrolls it sideways, the vertical one with Shift, and a fade
// marks an edge that more lies beyond), fenced code in DM Mono 12 on a card, and rules. `style` turns the text of
// every heading, paragraph, item and table cell into the styled text that is drawn; markers and
// code are shown as they are. Every text is drawn as text (never read as markup), and only http and
// https links with a host are links, opening in the desktop's browser; any other link target stays
// plain text. The texts can be made selectable and their wrapped lines set further apart.
class MarkdownView : public QWidget {
    Q_OBJECT
public:
    using Style = std::function<Markdown::StyledText(const QString &)>;

    explicit MarkdownView(QString text, Style style = Markdown::inlineText, QWidget *parent = nullptr);

    const QString &text() const { return m_text; }

    // A table's cell width for its number of columns: 300 for one or two, 220 for three, 180 beyond.
    static int cellWidth(qsizetype columns);
    // Extra space between the wrapped lines of every text, in points (0 by default).
    void setLineSpacing(qreal spacing);
    // Whether the mouse can select the texts and Ctrl+C copy them (off by default).
    void setTextSelectable(bool selectable);
    // Opens the links the user activates instead of the desktop's browser; only http and https
    // links with a host ever reach it.
    void setLinkHandler(std::function<void(const QUrl &)> handler) { m_linkHandler = std::move(handler); }

signals:
    // A link the user clicked that is about to open.
    void linkOpened(const QUrl &url);

private:
    void build();
    StyledTextLabel *styledLabel(const QString &text);
    QWidget *itemRow(const Markdown::Block &block);
    QWidget *table(const Markdown::Block &block);
    QWidget *code(const Markdown::Block &block);
    void openLink(const QUrl &url);

    QString m_text;
    Style m_style;
    QVBoxLayout *m_blocks;
    std::function<void(const QUrl &)> m_linkHandler;
    qreal m_lineSpacing = 0;
    bool m_selectable = false;
};

} // namespace corvane
