/*
 * Exercises the Markdown reader. blocks splits text into headings, paragraphs, list items, tables,
 * fenced code and rules. plainText flattens text into one readable line, and inlineText turns
 * inline markup into StyledText, a string plus back-to-back runs of styles and links. The tests
 * pin which line patterns open or close each block, how table rows are cleaned and padded, and
 * what plainText drops or turns into blanks. They also pin how StyledText merges runs on append
 * and splits them when a range is marked.
 */
#include "analysis/Markdown.h"

#include <QTest>

using namespace corvane;
using Markdown::Block;
using Markdown::StyledText;

// Registers QList<Block> with Qt's meta-type system.
Q_DECLARE_METATYPE(QList<Block>)

namespace {

// A typical assistant reply: a heading, a table whose alignment row must vanish, a bullet and a
// numbered item.
const QString answer = QStringLiteral(
    "## Best CRMs\n"
    "| Name | Free plan | Price |\n"
    "|---|:---:|---|\n"
    "| **HubSpot** | Yes ([hubspot.com](https://hubspot.com)) | Free |\n"
    "- **HubSpot**: best for small teams\n"
    "1. Start with the free plan");

// Flattens blocks to one line each, so a whole parse compares as one string. Items show marker and
// indent, and a table's rows are joined by " / " with cells joined by "|".
QString describe(const QList<Block> &blocks)
{
    QStringList out;
    for (const Block &b : blocks) {
        switch (b.kind) {
        case Block::Kind::Heading:
            out << QStringLiteral("heading %1 [%2]").arg(b.level).arg(b.text);
            break;
        case Block::Kind::Paragraph:
            out << QStringLiteral("paragraph [%1]").arg(b.text);
            break;
        case Block::Kind::Item:
            out << QStringLiteral("item %1 %2 [%3]").arg(b.marker).arg(b.indent).arg(b.text);
            break;
        case Block::Kind::Table: {
            QStringList rows{b.header.join(u'|')};
            for (const auto &r : b.rows)
                rows << r.join(u'|');
            out << QStringLiteral("table [%1]").arg(rows.join(QStringLiteral(" / ")));
            break;
        }
        case Block::Kind::Code:
            out << QStringLiteral("code [%1]").arg(b.text);
            break;
        case Block::Kind::Rule:
            out << QStringLiteral("rule");
            break;
        }
    }
    return out.join(u'\n');
}

} // namespace

class TestMarkdown : public QObject {
    Q_OBJECT
private slots:
    // In blocks, table cells keep their inline markup, the "-" bullet becomes a bullet dot, and
    // "1." stays. In plainText, header cells are joined by a middle dot and rows by a period and a
    // blank, while bold marks and the parenthesised link vanish.
    void answerWithTableAndItems()
    {
        const QList<Block> expected{
            Block::heading(2, QStringLiteral("Best CRMs")),
            Block::table({QStringLiteral("Name"), QStringLiteral("Free plan"), QStringLiteral("Price")},
                         {{QStringLiteral("**HubSpot**"), QStringLiteral("Yes ([hubspot.com](https://hubspot.com))"),
                           QStringLiteral("Free")}}),
            Block::item(QStringLiteral("**HubSpot**: best for small teams"), QStringLiteral("\u2022"), 0),
            Block::item(QStringLiteral("Start with the free plan"), QStringLiteral("1."), 0),
        };
        QCOMPARE(Markdown::blocks(answer), expected);
        QCOMPARE(Markdown::plainText(answer),
                 QStringLiteral("Best CRMs Name \u00B7 Free plan \u00B7 Price. HubSpot \u00B7 Yes \u00B7 Free "
                                "HubSpot: best for small teams Start with the free plan"));
    }

    void blockParsing_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // A row of dashes is dropped wherever it appears, not only under the header.
        QTest::newRow("separator between rows is dropped")
            << "| a | b |\n| 1 | 2 |\n|---|---|\n| 3 | 4 |" << "table [a|b / 1|2 / 3|4]";
        QTest::newRow("row of one empty cell is data") << "| a |\n|  |" << "table [a / ]";
        // The header "a" becomes "a||" and the short row "x" becomes "x||", matching the widest
        // row of three cells.
        QTest::newRow("rows padded to the longest, header included") << "| a |\n| 1 | 2 | 3 |\n| x" << "table [a|| / 1|2|3 / x||]";
        // With no data row left, no table is produced at all.
        QTest::newRow("only separators give no table") << "|---|\n| :-: |" << "";
        // A cell holding only a colon is not a separator, so the row stays as data.
        QTest::newRow("separator cell needs a dash") << "| a |\n| : |" << "table [a / :]";
        QTest::newRow("tables split by a paragraph line")
            << "| a |\ntext\n| b |" << "table [a]\nparagraph [text]\ntable [b]";
        QTest::newRow("table ended by a blank line") << "| a |\n\n| b |" << "table [a]\ntable [b]";
        QTest::newRow("table ended by a fence") << "| a |\n```\nx\n```" << "table [a]\ncode [x]";
        QTest::newRow("table row inside a paragraph") << "one\n| a |\ntwo" << "paragraph [one]\ntable [a]\nparagraph [two]";
        QTest::newRow("rules") << "---\n___\n* * *\n- - -\n***" << "rule\nrule\nrule\nrule\nrule";
        QTest::newRow("dash glued to text") << "-text" << "paragraph [-text]";
        QTest::newRow("hash glued to text") << "#text" << "paragraph [#text]";
        QTest::newRow("seven hashes") << "####### text" << "paragraph [####### text]";
        // The level is the number of hashes, up to six, and trailing blanks after the heading text
        // are trimmed.
        QTest::newRow("six hashes") << "###### text  " << "heading 6 [text]";
        QTest::newRow("indented heading") << "   # Title" << "heading 1 [Title]";
        QTest::newRow("bold start is a paragraph") << "**Bold** start" << "paragraph [**Bold** start]";
        // Numbered markers are kept as written, while "+", "*" and bullet-dot markers all become
        // the bullet dot.
        QTest::newRow("markers as written")
            << "2) two\n10. ten\n+ plus\n* star\n\u2022 dot"
            << "item 2) 0 [two]\nitem 10. 0 [ten]\nitem \u2022 0 [plus]\nitem \u2022 0 [star]\nitem \u2022 0 [dot]";
        // Four leading spaces give indent 2 and three give 1, while a leading tab gives 0.
        QTest::newRow("indents") << "    - four\n   - three\n\t- tab" << "item \u2022 2 [four]\nitem \u2022 1 [three]\nitem \u2022 0 [tab]";
        // The info string after the opening fence and the text after the closing fence are
        // dropped. The lines between keep their indentation and are never read as a table, heading
        // or item.
        QTest::newRow("fence keeps its lines")
            << "```python\n  | x\n# y\n- z\n``` trailing\nafter"
            << "code [  | x\n# y\n- z]\nparagraph [after]";
        QTest::newRow("unclosed fence keeps its lines") << "```\na\nb" << "code [a\nb]";
        QTest::newRow("fence on the last line") << "text\n```" << "paragraph [text]\ncode []";
        // Consecutive plain lines are trimmed and joined by one blank into a paragraph until a
        // heading, item, rule or blank line ends it.
        QTest::newRow("plain lines join around blocks")
            << "  a \n\tb\n# H\nc\n- i\nd\ne\n---\nf"
            << "paragraph [a b]\nheading 1 [H]\nparagraph [c]\nitem \u2022 0 [i]\nparagraph [d e]\nrule\nparagraph [f]";
        // A dash underline makes a rule, not a setext heading, and "===" is simply more text.
        QTest::newRow("dashes under text are a rule") << "Title\n---" << "paragraph [Title]\nrule";
        QTest::newRow("equals under text join it") << "Title\n===" << "paragraph [Title ===]";
        // Blockquotes, indented code and lazy item continuation are not recognised. The
        // eight-space line joins the paragraph, and "continued" starts its own.
        QTest::newRow("no quotes, no indented code, no lazy items")
            << "> quoted\n        code\n- item\ncontinued" << "paragraph [> quoted code]\nitem \u2022 0 [item]\nparagraph [continued]";
        // With CR LF endings each line becomes its own paragraph or table, as after a blank line,
        // whereas lone line feeds join plain lines.
        QTest::newRow("carriage return and line feed")
            << "a\r\nb\r\n| x |\r\n| y |" << "paragraph [a]\nparagraph [b]\ntable [x]\ntable [y]";
        // U+2028 and NEL end lines just as a line feed does.
        QTest::newRow("other newlines") << QStringLiteral("a\u2028b\u0085c") << "paragraph [a b c]";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("blank lines") << " \n\t\n\n" << "";
    }
    void blockParsing()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(describe(Markdown::blocks(text)), expected);
    }

    // Equality and hashing compare kind and payload and treat composed and decomposed text alike.
    // A paragraph therefore never equals a code block of the same text, and items differing only
    // in indent differ.
    void blocksCompareByPayload()
    {
        QCOMPARE(Block::paragraph(QStringLiteral("Caf\u00e9")), Block::paragraph(QStringLiteral("Cafe\u0301")));
        QCOMPARE(qHash(Block::paragraph(QStringLiteral("Caf\u00e9"))), qHash(Block::paragraph(QStringLiteral("Cafe\u0301"))));
        QVERIFY(!(Block::paragraph(QStringLiteral("a")) == Block::code(QStringLiteral("a"))));
        QVERIFY(!(Block::item(QStringLiteral("a"), QStringLiteral("1."), 0) == Block::item(QStringLiteral("a"), QStringLiteral("1."), 1)));
        QVERIFY(!(Block::table({QStringLiteral("a")}, {}) == Block::table({QStringLiteral("a")}, {{QStringLiteral("b")}})));
    }

    void plainText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("emphasis, code and links") << "Use *the* `api` via [docs](https://x.com) ~~now~~." << "Use the api via docs now.";
        // A parenthesised link is dropped together with the blank before it, whatever its link
        // text.
        QTest::newRow("citation removed with its space")
            << "HubSpot is free ([hubspot.com](https://hubspot.com)) and ([b](c)) good." << "HubSpot is free and good.";
        // Fenced code keeps its line feed and indentation, and the rule contributes nothing.
        QTest::newRow("code keeps line feeds") << "intro\n```\na\n  b\n```\n---\nend" << "intro a\n  b end";
        // The second row's first cell, an empty link, is empty once flattened and is left out too.
        QTest::newRow("empty cells left out") << "| a |  | b |\n| [](https://x) | c |" << "a \u00B7 b. c";
        // An empty header row still contributes its ". " separator, so the text starts with a
        // period.
        QTest::newRow("empty header row kept in the join") << "|  |\n| x |" << ". x";
        QTest::newRow("empty text") << "" << "";
        // Item content is not parsed again, so the heading marker inside stays literal.
        QTest::newRow("block syntax inside an item") << "- # not a heading" << "# not a heading";
        QTest::newRow("entities") << "AT&amp;T &copy; 2026" << QStringLiteral("AT&T \u00A9 2026");
        // Only fenced code keeps line breaks; decoded ones and other control characters become blanks.
        QTest::newRow("decoded line feed") << "a&#10;b" << "a b";
        QTest::newRow("decoded line breaks of every kind")
            << "a&#13;b&#x2028;c&#x2029;d&#x85;e&#xB;f" << "a b c d e f";
        QTest::newRow("decoded and raw control characters") << QStringLiteral("a&#7;b\u0001c\td") << "a b c d";
        QTest::newRow("decoded line feed in a table cell") << "| a&#10;b | c |" << QStringLiteral("a b \u00B7 c");
        // A decoded line feed at the end becomes a blank that is then trimmed away.
        QTest::newRow("decoded line feed at the end") << "# Title&#10;" << "Title";
    }
    void plainText()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(Markdown::plainText(text), expected);
    }

    void inlineStyles()
    {
        // Runs are {start, length, styles, link} and cover the text back to back. The unstyled
        // gaps between markup are runs of their own.
        const StyledText s = Markdown::inlineText(QStringLiteral("**Bold** and *em* `c` ~~x~~ [link](https://a.example)"));
        QCOMPARE(Markdown::plainString(s), QStringLiteral("Bold and em c x link"));
        using R = StyledText::Run;
        const QList<R> expected{
            R{0, 4, StyledText::Strong, {}},          R{4, 5, {}, {}},
            R{9, 2, StyledText::Emphasis, {}},        R{11, 1, {}, {}},
            R{12, 1, StyledText::Code, {}},           R{13, 1, {}, {}},
            R{14, 1, StyledText::Strikethrough, {}},  R{15, 1, {}, {}},
            R{16, 4, {}, QStringLiteral("https://a.example")},
        };
        QCOMPARE(s.runs, expected);
    }

    void inlineNesting()
    {
        // Triple stars apply both Strong and Emphasis. Inside the link, the bold "a" gets Strong
        // plus the link, and the rest of the link text, " b", carries the link alone.
        const StyledText s = Markdown::inlineText(QStringLiteral("***both*** [**a** b](u)"));
        QCOMPARE(s.text, QStringLiteral("both a b"));
        QCOMPARE(s.runs.first().styles, StyledText::Styles(StyledText::Strong | StyledText::Emphasis));
        QCOMPARE(s.runs.last(), (StyledText::Run{6, 2, {}, QStringLiteral("u")}));
        QCOMPARE(s.runs.at(s.runs.size() - 2), (StyledText::Run{5, 1, StyledText::Strong, QStringLiteral("u")}));
    }

    // Inline reading never turns a line into a block, and keeps every space and line break.
    void inlineKeepsText_data()
    {
        QTest::addColumn<QString>("markdown");
        QTest::addColumn<QString>("expected");
        QTest::newRow("heading") << "# Title" << "# Title";
        QTest::newRow("bullet") << "- item" << "- item";
        QTest::newRow("star bullet") << "* item" << "* item";
        QTest::newRow("numbered") << "1. one" << "1. one";
        QTest::newRow("parenthesis numbered") << "2) two" << "2) two";
        QTest::newRow("quote") << "> quoted" << "> quoted";
        QTest::newRow("rule") << "***" << "***";
        QTest::newRow("underscore rule") << "_ _ _" << "_ _ _";
        QTest::newRow("fence") << "```swift" << "```swift";
        QTest::newRow("tilde fence") << "~~~" << "~~~";
        QTest::newRow("link definition") << "[a]: https://x.com" << "[a]: https://x.com";
        QTest::newRow("html") << "<b>x</b> <div>" << "<b>x</b> <div>";
        QTest::newRow("indented") << "    four spaces " << "    four spaces ";
        QTest::newRow("lines") << "a  \n  - b\r\n\n# c" << "a  \n  - b\r\n\n# c";
        QTest::newRow("setext underline") << "Title\n===" << "Title\n===";
        QTest::newRow("decimal") << "1.5 million" << "1.5 million";
        QTest::newRow("escapes") << "\\*not em\\*" << "*not em*";
        // The entity for code point zero decodes to U+FFFD, and one beyond the basic plane decodes
        // to a surrogate pair.
        QTest::newRow("numeric entities") << "&#65;&#x1F600;&#0;" << QString::fromUcs4(U"A\U0001F600\uFFFD");
        // &check; is not decoded and stays as written.
        QTest::newRow("rare entity as written") << "&check;" << "&check;";
    }
    void inlineKeepsText()
    {
        QFETCH(QString, markdown);
        QFETCH(QString, expected);
        const StyledText s = Markdown::inlineText(markdown);
        QCOMPARE(Markdown::plainString(s), expected);
        // Checks that the runs tile the text from 0 to its end, with no gap or overlap.
        qsizetype covered = 0;
        for (const auto &run : s.runs) {
            QCOMPARE(run.start, covered);
            covered += run.length;
        }
        QCOMPARE(covered, s.text.size());
    }

    void styledTextAppendMergesEqualRuns()
    {
        // Appending with the same styles extends the last run, so "ab" and "c" form one run of 3.
        // A new style opens a new run, and an empty append adds none.
        StyledText s = StyledText::plain(QStringLiteral("ab"));
        s.append(QStringLiteral("c"));
        s.append(QStringLiteral("d"), StyledText::Strong);
        s.append(QString(), StyledText::Code);
        QCOMPARE(s.text, QStringLiteral("abcd"));
        QCOMPARE(s.runs, (QList<StyledText::Run>{{0, 3, {}, {}}, {3, 1, StyledText::Strong, {}}}));
    }

    // A mark across a run boundary splits both runs and keeps their own styles and links; a range
    // reaching past the text is cut at its end.
    void markAddsStylesToARangeAcrossRuns()
    {
        // Before marking, the runs are "go " plain, "Acme" Strong, " " plain and "now" linked.
        // Marking 5 to 9 splits "Acme" before "me" and "now" after "n".
        StyledText s = Markdown::inlineText(QStringLiteral("go **Acme** [now](https://a.io)"));
        QCOMPARE(s.text, QStringLiteral("go Acme now"));
        s.mark(5, 4, StyledText::Highlight);
        QCOMPARE(s.runs, (QList<StyledText::Run>{{0, 3, {}, {}},
                                                 {3, 2, StyledText::Strong, {}},
                                                 {5, 2, StyledText::Strong | StyledText::Highlight, {}},
                                                 {7, 1, StyledText::Highlight, {}},
                                                 {8, 1, StyledText::Highlight, QStringLiteral("https://a.io")},
                                                 {9, 2, {}, QStringLiteral("https://a.io")}}));
        // The range 9 to 59 is cut at the text's end at 11, so only "ow" gains Underline.
        s.mark(9, 50, StyledText::Underline);
        QCOMPARE(s.runs.last(), (StyledText::Run{9, 2, StyledText::Underline, QStringLiteral("https://a.io")}));
        const StyledText before = s;
        // A range starting past the end and a zero-length range both leave the runs unchanged.
        s.mark(20, 3, StyledText::Underline);
        s.mark(2, 0, StyledText::Underline);
        QCOMPARE(s, before);
    }
};

// Expands to a main function that runs the slots without a GUI application.
QTEST_GUILESS_MAIN(TestMarkdown)
#include "TestMarkdown.moc"
