#pragma once

// Reading an assistant's Markdown answer: a line-based block parser that never
// fails, inline Markdown as styled text for the views to draw, and the answer
// reduced to one line of plain text for the report's excerpts.

#include <QFlags>
#include <QList>
#include <QString>
#include <QStringList>

namespace corvane::Markdown {

// One block of a parsed text. Only the fields of its kind carry meaning; the
// others keep their defaults. Texts are still inline Markdown, except code.
struct Block {
    enum class Kind { Heading, Paragraph, Item, Table, Code, Rule };

    Kind kind = Kind::Paragraph;
    int level = 0;           // Heading: 1 to 6
    QString text;            // Heading, Paragraph, Item, Code (lines joined with line feeds)
    QString marker;          // Item: "•" for every bullet, else the number with its "." or ")"
    int indent = 0;          // Item: leading spaces and tabs / 2
    QStringList header;      // Table: as many cells as every row
    QList<QStringList> rows; // Table: the body rows, untouched

    static Block heading(int level, QString text);
    static Block paragraph(QString text);
    static Block item(QString text, QString marker, int indent);
    static Block table(QStringList header, QList<QStringList> rows);
    static Block code(QString text);
    static Block rule();

    // By kind and payload; texts by canonical equivalence.
    friend bool operator==(const Block &, const Block &);
};
size_t qHash(const Block &block, size_t seed = 0);

// Inline Markdown read into characters plus styles, for the views to draw
// (one QTextLayout::FormatRange per run, say) and to mark further ranges on,
// such as brand mentions. The runs cover `text` from start to end in order,
// without gaps; neighbouring runs differ in style or link.
struct StyledText {
    enum Style {
        Emphasis = 0x1,
        Strong = 0x2,
        Code = 0x4,
        Strikethrough = 0x8,
        // Laid over rendered text by a view's style, never read from Markdown: a mention of the
        // tracked brand, and of a competitor.
        Highlight = 0x10,
        Underline = 0x20,
    };
    Q_DECLARE_FLAGS(Styles, Style)

    struct Run {
        qsizetype start = 0; // UTF-16 code units into `text`
        qsizetype length = 0;
        Styles styles;
        QString link; // the target of a link, empty outside links

        friend bool operator==(const Run &, const Run &) = default;
    };

    QString text;
    QList<Run> runs;

    // A text with no styles at all.
    static StyledText plain(const QString &text);
    // Appends characters, merging with the last run when the style is the same.
    void append(const QString &characters, Styles styles = {}, const QString &link = {});
    void append(const StyledText &other);
    // Adds `styles` to the characters from `start` for `length`, splitting runs at the edges; the
    // part outside the text is ignored.
    void mark(qsizetype start, qsizetype length, Styles styles);

    friend bool operator==(const StyledText &, const StyledText &) = default;
};

// The blocks of a text, in order; an empty or blank text gives none.
QList<Block> blocks(const QString &text);

// The readable text of an answer on one line: blocks joined with single
// blanks, inline markup reduced to its visible text, parenthesised citation
// links removed with the white space before them, table cells joined with
// " · " and rows with ". ". Only fenced code keeps its line breaks; every
// other line break or control character, decoded ones included, is a blank.
QString plainText(const QString &text);

// The string read as inline Markdown only: emphasis, strong emphasis, code,
// strikethrough and links are read; block syntax at the start of a line is
// plain text; every space and line break is kept. (Named so because "inline"
// is a keyword.)
StyledText inlineText(const QString &markdown);

// The characters of a styled text without their styles.
QString plainString(const StyledText &styled);

} // namespace corvane::Markdown

Q_DECLARE_OPERATORS_FOR_FLAGS(corvane::Markdown::StyledText::Styles)
