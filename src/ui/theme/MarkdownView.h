#pragma once

#include "analysis/Markdown.h"

#include <QUrl>
#include <QWidget>

#include <functional>

class QLabel;
class QVBoxLayout;

namespace corvane {

// An answer shown block by block, 10 points apart: headings (levels 1 and 2 in the display font
// 19/700, deeper ones in the headline style), paragraphs in the view's own font and colour, list
// items with their markers right-aligned in a 16-point column, tables in a sideways-scrolling card
// with fixed-width cells (the wheel scrolls it sideways, the vertical one with Shift, and a fade
// marks an edge that more lies beyond), fenced code in DM Mono 12 on a card, and rules. `style` turns the text of
// every heading, paragraph, item and table cell into the styled text that is drawn; markers and
// code are shown as they are. Only http and https links open, in the desktop's browser.
class MarkdownView : public QWidget {
    Q_OBJECT
public:
    using Style = std::function<Markdown::StyledText(const QString &)>;

    explicit MarkdownView(QString text, Style style = Markdown::inlineText, QWidget *parent = nullptr);

    const QString &text() const { return m_text; }

    // A table's cell width for its number of columns: 300 for one or two, 220 for three, 180 beyond.
    static int cellWidth(qsizetype columns);
    // Styled text as the rich text of a label, links underlined in `linkColour`; every character
    // of the text is escaped.
    static QString html(const Markdown::StyledText &styled, const QColor &linkColour);
    // Whether a link may be opened: http and https only.
    static bool opensLink(const QUrl &url);

signals:
    // A link the user clicked that is about to open.
    void linkOpened(const QUrl &url);

private:
    // Rebuilt when the appearance changes, since rich text fixes its link colour when it is set.
    void build();
    QLabel *styledLabel(const QString &text);
    QWidget *itemRow(const Markdown::Block &block);
    QWidget *table(const Markdown::Block &block);
    QWidget *code(const Markdown::Block &block);
    void openLink(const QString &link);

    QString m_text;
    Style m_style;
    QVBoxLayout *m_blocks;
};

} // namespace corvane
