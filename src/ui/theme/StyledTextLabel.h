#pragma once

#include "analysis/Markdown.h"
#include "ui/theme/Theme.h"

#include <QTextCharFormat>
#include <QTextDocument>
#include <QUrl>
#include <QWidget>

#include <memory>

namespace corvane {

// Whether a link may be opened: http and https with a host, nothing else.
bool opensLink(const QUrl &url);

// Styled text drawn as text: its characters are laid out as they are, styled run by run, and never
// read as markup. Emphasis is italic, strong text bold, code in DM Mono, struck text struck through;
// a highlighted run sits semibold on the sun colour and an underlined one gets a muted underline.
// Only links that `opensLink` accepts are links (underlined, clickable, reachable with Tab); any
// other link target leaves its text plain. The text wraps at word boundaries, or anywhere a word is
// longer than the line, in the widget's font and text colour; the lines can stand further apart.
// With selection on, the mouse selects (a double click a word), Ctrl+C copies and Ctrl+A selects
// all, and the context menu offers both.
class StyledTextLabel : public QWidget {
    Q_OBJECT
public:
    explicit StyledTextLabel(Markdown::StyledText text, QWidget *parent = nullptr);
    ~StyledTextLabel() override;

    const Markdown::StyledText &styledText() const { return m_text; }
    QString text() const { return m_text.text; }

    // Extra space between wrapped lines, in points.
    void setLineSpacing(qreal spacing);
    qreal lineSpacing() const { return m_lineSpacing; }
    void setSelectable(bool selectable);
    bool isSelectable() const { return m_selectable; }

    // The selected characters (line breaks as line feeds); empty without a selection.
    QString selectedText() const;
    void select(int start, int end);
    void selectAll();

    // The links that open, in text order.
    QList<QUrl> links() const;
    // The link under a point of the widget, if it opens.
    std::optional<QUrl> linkAt(const QPoint &point) const;
    // The format the text is drawn with at a character, for tests and accessibility.
    QTextCharFormat formatAt(int position) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

signals:
    // A link the user clicked or pressed Return on.
    void linkActivated(const QUrl &url);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    bool focusNextPrevChild(bool next) override;
    void changeEvent(QEvent *event) override;

private:
    struct LinkRange {
        int start;
        int end;
        QUrl url;
    };

    // The document for the current font, appearance and width.
    QTextDocument &document(qreal width) const;
    void rebuild() const;
    int positionAt(const QPoint &point) const;
    void updateFocusPolicy();
    void copy() const;

    Markdown::StyledText m_text;
    QList<LinkRange> m_links;
    qreal m_lineSpacing = 0;
    bool m_selectable = false;

    mutable std::unique_ptr<QTextDocument> m_document;
    mutable std::optional<Appearance> m_builtFor;

    int m_anchor = -1;   // where a selection started
    int m_position = -1; // where it ends
    bool m_dragging = false;
    std::optional<QUrl> m_pressedLink;
    int m_focusedLink = -1;
};

} // namespace corvane
