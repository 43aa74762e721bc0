/*
 * Checks how MarkdownView turns Markdown text into child widgets, one per block, and how those
 * widgets behave. It covers which text reaches the styling callback, heading and list indents, and
 * fixed table widths. It also covers wheel scrolling and edge fades on wide tables, markup shown
 * literally, which links become links and open, line spacing, selection and copy, highlight and
 * underline formats, and code wrapping. Most checks read the built widgets directly. The scroll,
 * link and selection tests show the view and wait for its window, since they need real events and
 * geometry.
 */
#include "ui/Rendering.h"
#include "ui/theme/Divider.h"
#include "ui/theme/MarkdownView.h"
#include "ui/theme/Theme.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QSignalSpy>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

using namespace corvane;
using namespace corvane::testing;

namespace {
// One sample answer with a heading, a paragraph, a table with a centred column and a link in a
// cell, a list item with a nested numbered step, a fenced code line holding a pipe, and a rule.
const QString answer = QStringLiteral(
    "## Best tools\n"
    "Here is **what** I found.\n"
    "| Tool | Free | Notes |\n"
    "|---|:---:|---|\n"
    "| **Acme** | Yes ([acme.com](https://acme.com)) | Fast |\n"
    "- **Acme**: simple\n"
    "    1. nested step\n"
    "```js\n"
    "let x = 1 | 2;\n"
    "```\n"
    "---\n");

// The direct children of the view, one per block, in order.
QList<QWidget *> blockWidgets(const MarkdownView &view)
{
    // Direct children only, so labels inside table cells or list items are not counted as blocks.
    return view.findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
}
} // namespace

class TestMarkdownView : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        Theme::registerFonts();
        Theme::setAppearanceOverride(Appearance::light);
    }

    void showsOneViewPerBlockAndStylesOnlyTexts()
    {
        QStringList styled;
        // The callback records each text it is asked to style and returns the default inline
        // styling.
        MarkdownView view(answer, [&styled](const QString &text) {
            styled << text;
            return Markdown::inlineText(text);
        });
        // Only prose reaches the styler: heading text without its hashes, each table cell on its
        // own, list items without their markers. The alignment row, the code line and the rule
        // never do, and the pipe in the code does not make it a table.
        QCOMPARE(styled, (QStringList{QStringLiteral("Best tools"), QStringLiteral("Here is **what** I found."),
                                      QStringLiteral("Tool"), QStringLiteral("Free"), QStringLiteral("Notes"),
                                      QStringLiteral("**Acme**"), QStringLiteral("Yes ([acme.com](https://acme.com))"),
                                      QStringLiteral("Fast"), QStringLiteral("**Acme**: simple"), QStringLiteral("nested step")}));

        const QList<QWidget *> blocks = blockWidgets(view);
        // Seven blocks: heading, paragraph, table, list item, nested step, code and rule.
        QCOMPARE(blocks.size(), 7);
        auto *heading = qobject_cast<StyledTextLabel *>(blocks[0]);
        QVERIFY(heading);
        // The heading gets a 19-pixel font and 4 of top margin.
        QCOMPARE(heading->font().pixelSize(), 19);
        QCOMPARE(heading->contentsMargins().top(), 4);
        QVERIFY(qobject_cast<StyledTextLabel *>(blocks[1]));
        QVERIFY(blocks[2]->findChild<QScrollArea *>());
        // The top-level item sits flush left; the nested one, indented four spaces, is pushed in
        // by two steps of 18.
        QCOMPARE(blocks[3]->layout()->contentsMargins().left(), 0);
        QCOMPARE(blocks[4]->layout()->contentsMargins().left(), 2 * 18);
        QVERIFY(qobject_cast<Divider *>(blocks[6]));
        // The code keeps its literal text, pipe included, as its accessible name.
        QCOMPARE(blocks[5]->accessibleName(), QStringLiteral("let x = 1 | 2;"));
    }

    void emptyTextShowsNothing()
    {
        // Blank and whitespace-only lines give no blocks at all.
        MarkdownView view(QStringLiteral("\n  \n"));
        QVERIFY(blockWidgets(view).isEmpty());
    }

    void tableCellsTakeAWidthByColumnCount_data()
    {
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("width");
        QTest::newRow("1") << 1 << 300;
        QTest::newRow("2") << 2 << 300;
        // Cells get one fixed width by the table's column count: 300 up to two columns, 220 for
        // three, 180 from four on.
        QTest::newRow("3") << 3 << 220;
        QTest::newRow("4") << 4 << 180;
        QTest::newRow("6") << 6 << 180;
    }
    void tableCellsTakeAWidthByColumnCount()
    {
        QFETCH(int, columns);
        QFETCH(int, width);
        QStringList cells;
        for (int i = 0; i < columns; ++i)
            cells << QStringLiteral("c%1").arg(i);
        const QString row = QStringLiteral("| ") + cells.join(QStringLiteral(" | ")) + QStringLiteral(" |");
        // Two identical rows with no alignment row: the first is still read as the header.
        MarkdownView view(row + QStringLiteral("\n") + row);
        const QList<StyledTextLabel *> labels = view.findChildren<StyledTextLabel *>();
        // Every cell is its own label, so two rows give twice the column count.
        QCOMPARE(labels.size(), 2 * columns);
        for (const StyledTextLabel *label : labels) {
            QCOMPARE(label->minimumWidth(), width);
            QCOMPARE(label->maximumWidth(), width);
        }
        const QFont headerFont = labels.first()->font();
        // Header cells are 12-pixel demi-bold; body cells keep normal weight.
        QCOMPARE(headerFont.pixelSize(), 12);
        QCOMPARE(headerFont.weight(), QFont::DemiBold);
        QCOMPARE(labels.last()->font().weight(), QFont::Normal);
        // One divider under the header, then one at half strength before each further body row.
        QCOMPARE(view.findChildren<Divider *>().size(), 1);
    }

    // A table wider than its pane has no scroll bar to drag: a sideways wheel, or the vertical one
    // with Shift, scrolls it, while a plain vertical turn is left to the page around it. A fade
    // marks each edge beyond which more of the table lies.
    void wideTableScrollsWithTheWheelAndShowsWhatLiesBeyond()
    {
        const QString row = QStringLiteral("| a | b | c | d | e |");
        // Five columns of 180 each are far wider than the 400-point view, so the table must scroll
        // sideways.
        MarkdownView view(row + QStringLiteral("\n|---|---|---|---|---|\n") + row);
        view.resize(400, view.sizeHint().height());
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        auto *scroll = view.findChild<QScrollArea *>();
        QVERIFY(scroll);
        QScrollBar *bar = scroll->horizontalScrollBar();
        QVERIFY(bar->maximum() > 0);

        // Sends a wheel event straight to the viewport and reports whether it was accepted; an
        // unaccepted event is the one left to the enclosing page.
        const auto turn = [&](QPoint angle, Qt::KeyboardModifiers modifiers) {
            const QPointF at(40, 20);
            QWheelEvent event(at, scroll->viewport()->mapToGlobal(at), QPoint(), angle, Qt::NoButton, modifiers,
                              Qt::NoScrollPhase, false);
            QApplication::sendEvent(scroll->viewport(), &event);
            return event.isAccepted();
        };
        // A plain vertical turn is declined and leaves the table where it was.
        QVERIFY(!turn({0, -120}, Qt::NoModifier));
        QCOMPARE(bar->value(), 0);
        QVERIFY(turn({0, -120}, Qt::ShiftModifier));
        QVERIFY(bar->value() > 0);
        const int shifted = bar->value();
        // A negative horizontal delta moves further right; a positive one twice as large then
        // brings it back to the start, clamped at 0.
        QVERIFY(turn({-120, 0}, Qt::NoModifier));
        QVERIFY(bar->value() > shifted);
        QVERIFY(turn({240, 0}, Qt::NoModifier));
        QCOMPARE(bar->value(), 0);

        // The divider under the header runs the table's whole width, so the fade shows on it.
        QWidget *card = blockWidgets(view).constFirst();
        // The header divider's row, in card coordinates, is where the fades are probed.
        const int y = view.findChild<Divider *>()->mapTo(card, QPoint(0, 0)).y();
        const QColor line = Theme::line.color();
        const QColor surface = Theme::card.color();
        QImage image = renderOn(*card, card->size(), surface);
        // At the start the left edge, x 14, still shows the line, while the last column is faded
        // to the surface colour because more lies to the right.
        COMPARE_PIXEL(image, card->width() / 2, y, line);
        COMPARE_PIXEL(image, 14, y, line);
        COMPARE_PIXEL(image, card->width() - 1, y, surface);
        // Scrolled to the end, the fade moves to the left edge and the middle keeps the line.
        bar->setValue(bar->maximum());
        image = renderOn(*card, card->size(), surface);
        COMPARE_PIXEL(image, card->width() / 2, y, line);
        COMPARE_PIXEL(image, 0, y, surface);
    }

    // Markup in an answer is text: tags and entities show as typed, Markdown styles become formats.
    void textIsDrawnAsTextNeverAsMarkup()
    {
        // HTML tags, an ampersand and an image tag sit beside bold Markdown.
        MarkdownView view(QStringLiteral("<b>raw</b> & **bold** <img src=x>"));
        auto *label = view.findChild<StyledTextLabel *>();
        QVERIFY(label);
        // The asterisks are consumed; the rest, tags and ampersand included, stays as typed.
        QCOMPARE(label->text(), QStringLiteral("<b>raw</b> & bold <img src=x>"));
        QCOMPARE(label->formatAt(1).fontWeight(), int(QFont::Normal));
        // Only the word between asterisks turns bold; the text before it stays normal.
        QCOMPARE(label->formatAt(int(label->text().indexOf(QStringLiteral("bold")))).fontWeight(), int(QFont::Bold));
    }

    // Only http and https links with a host are links: the others keep their label as plain text,
    // with no underline and nothing to click.
    void onlyWebLinksAreLinks()
    {
        // Four links, only the first with a web scheme and a host; https:nohost has the scheme but
        // no host.
        MarkdownView view(QStringLiteral("[web](https://a.io/x) [script](javascript:alert(1)) [file](file:///etc/passwd) "
                                         "[bare](https:nohost)"));
        view.resize(600, view.heightForWidth(600));
        auto *label = view.findChild<StyledTextLabel *>();
        // Each link shows just its label, whether or not it ends up a link.
        QCOMPARE(label->text(), QStringLiteral("web script file bare"));
        // Only the web address is listed as a link, and its text is an underlined anchor.
        QCOMPARE(label->links(), QList<QUrl>{QUrl(QStringLiteral("https://a.io/x"))});
        QVERIFY(label->formatAt(0).isAnchor());
        QVERIFY(label->formatAt(0).fontUnderline());
        for (const char *word : {"script", "file", "bare"}) {
            const int at = int(label->text().indexOf(QLatin1String(word)));
            QVERIFY2(!label->formatAt(at).isAnchor(), word);
            QVERIFY2(!label->formatAt(at).fontUnderline(), word);
        }

        // Tab reaches the link and Return opens it, here through the view's handler.
        QSignalSpy opened(&view, &MarkdownView::linkOpened);
        // The handler records each URL it gets, so the test can see that both it and the
        // linkOpened signal receive the same address.
        QList<QUrl> handled;
        view.setLinkHandler([&handled](const QUrl &url) { handled << url; });
        QVERIFY(label->focusPolicy() & Qt::TabFocus);
        view.show();
        view.activateWindow();
        // Keyboard focus and the key press need an active window, so the test waits for
        // activation, not just exposure.
        QVERIFY(QTest::qWaitForWindowActive(&view));
        label->setFocus(Qt::TabFocusReason);
        QTest::keyClick(label, Qt::Key_Return);
        // One Return opens the link exactly once.
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened.first().first().toUrl(), QUrl(QStringLiteral("https://a.io/x")));
        QCOMPARE(handled, QList<QUrl>{QUrl(QStringLiteral("https://a.io/x"))});
    }

    // Line spacing sets wrapped lines further apart without adding space under the last line;
    // selectable text is selected with the mouse and copied with Ctrl+C.
    void linesSpreadAndTextSelects()
    {
        const QString text = QStringLiteral("one two three four five six seven eight nine ten eleven twelve");
        MarkdownView tight(text);
        MarkdownView spread(text);
        spread.setLineSpacing(4);
        const int width = 120;
        auto *tightLabel = tight.findChild<StyledTextLabel *>();
        auto *spreadLabel = spread.findChild<StyledTextLabel *>();
        // Counts wrapped lines by dividing the height by the font's line spacing and rounding; at
        // 120 wide the twelve words must take at least three.
        const int lines = int(std::lround(tightLabel->heightForWidth(width) / QFontMetricsF(tightLabel->font()).lineSpacing()));
        QVERIFY(lines >= 3);
        // Spacing of 4 adds 4 between each pair of lines and nothing below the last, so three
        // lines grow by 8.
        QCOMPARE(spreadLabel->heightForWidth(width), tightLabel->heightForWidth(width) + 4 * (lines - 1));
        MarkdownView single(QStringLiteral("one"));
        single.setLineSpacing(4);
        MarkdownView plain(QStringLiteral("one"));
        // A single line gains nothing from the spacing.
        QCOMPARE(single.findChild<StyledTextLabel *>()->heightForWidth(width),
                 plain.findChild<StyledTextLabel *>()->heightForWidth(width));

        // Text is not selectable until the view turns it on, and the change reaches the label
        // already built.
        QVERIFY(!spreadLabel->isSelectable());
        spread.setTextSelectable(true);
        QVERIFY(spreadLabel->isSelectable());
        spread.resize(400, spread.heightForWidth(400));
        spread.show();
        QVERIFY(QTest::qWaitForWindowExposed(&spread));
        // Half a font height down lies on the first line.
        const int y = QFontMetrics(spreadLabel->font()).height() / 2;
        // Dragging from x 1 to the advance of "one tw" selects exactly those six characters.
        QTest::mousePress(spreadLabel, Qt::LeftButton, {}, QPoint(1, y));
        QTest::mouseMove(spreadLabel, QPoint(QFontMetrics(spreadLabel->font()).horizontalAdvance(QStringLiteral("one tw")), y));
        QTest::mouseRelease(spreadLabel, Qt::LeftButton, {},
                            QPoint(QFontMetrics(spreadLabel->font()).horizontalAdvance(QStringLiteral("one tw")), y));
        QCOMPARE(spreadLabel->selectedText(), QStringLiteral("one tw"));
        // Clearing the clipboard first means the compared text can only come from the copy key
        // press.
        QGuiApplication::clipboard()->clear();
        QTest::keySequence(spreadLabel, QKeySequence::Copy);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("one tw"));
        // Select all takes the whole paragraph, across every wrapped line.
        QTest::keySequence(spreadLabel, QKeySequence::SelectAll);
        QCOMPARE(spreadLabel->selectedText(), text);
    }

    // A style's highlight and underline reach the drawn text.
    void highlightAndUnderlineAreDrawn()
    {
        MarkdownView view(QStringLiteral("Acme and Bolt"), [](const QString &text) {
            Markdown::StyledText styled = Markdown::inlineText(text);
            // Marks take a start and a length: 0, 4 covers Acme and 9, 4 covers Bolt.
            styled.mark(0, 4, Markdown::StyledText::Highlight);
            styled.mark(9, 4, Markdown::StyledText::Underline);
            return styled;
        });
        auto *label = view.findChild<StyledTextLabel *>();
        const QTextCharFormat acme = label->formatAt(0);
        // Highlight gives a sun background at 0.55 and demi-bold weight; the unmarked word at 5
        // has no background.
        QCOMPARE(acme.background().color(), Theme::sun.color(0.55));
        QCOMPARE(acme.fontWeight(), int(QFont::DemiBold));
        QCOMPARE(label->formatAt(5).background().style(), Qt::NoBrush);
        const QTextCharFormat bolt = label->formatAt(9);
        QVERIFY(bolt.fontUnderline());
        // Underline uses the muted colour and leaves the weight normal.
        QCOMPARE(bolt.underlineColor(), Theme::muted.color());
        QCOMPARE(bolt.fontWeight(), int(QFont::Normal));
    }

    void onlyWebLinksOpen_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("opens");
        QTest::newRow("https") << "https://example.com/a" << true;
        // The scheme is matched regardless of case, so upper-case HTTP still opens.
        QTest::newRow("http") << "HTTP://example.com" << true;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("script") << "javascript:alert(1)" << false;
        // Any scheme other than http or https is refused, as are a relative path and a web scheme
        // with no host.
        QTest::newRow("app scheme") << "corvane://brand/1" << false;
        QTest::newRow("relative") << "/settings" << false;
        QTest::newRow("no host") << "https:example.com" << false;
    }
    void onlyWebLinksOpen()
    {
        QFETCH(QString, link);
        QFETCH(bool, opens);
        QCOMPARE(opensLink(QUrl(link)), opens);
    }

    void longCodeLinesWrap()
    {
        // One 200-character code line with no spaces to break at.
        MarkdownView view(QStringLiteral("```\n") + QString(200, QLatin1Char('x')) + QStringLiteral("\n```"));
        QWidget *code = blockWidgets(view).constFirst();
        // The code block reports a height that depends on the width.
        QVERIFY(code->hasHeightForWidth());
        // Narrower means more wrapped lines and more height; once the whole line fits, more width
        // changes nothing.
        QVERIFY(code->heightForWidth(200) > code->heightForWidth(2000));
        QCOMPARE(code->heightForWidth(4000), code->heightForWidth(2000));
    }
};

QTEST_MAIN(TestMarkdownView)
#include "TestMarkdownView.moc"
