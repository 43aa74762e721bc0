#include "common/LineBreaks.h"
#include "ui/Rendering.h"
#include "ui/theme/Focus.h"
#include "ui/theme/TextBlock.h"
#include "ui/theme/TextButton.h"
#include "ui/theme/Theme.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QTest>
#include <QToolTip>

using namespace corvane;
using namespace corvane::testing;

namespace {

const QString first = QStringLiteral("from $29 a month.");
const QString second = QStringLiteral("OpenAI API found 5 competitors.");

// How many bands of inked rows `block` paints at its size, on white: one per line of text.
int paintedLines(TextBlock &block)
{
    QImage image(block.size(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    block.render(&image);
    int bands = 0;
    bool inBand = false;
    for (int y = 0; y < image.height(); ++y) {
        bool inked = false;
        for (int x = 0; x < image.width() && !inked; ++x)
            inked = qGray(image.pixel(x, y)) < 160;
        bands += inked && !inBand ? 1 : 0;
        inBand = inked;
    }
    return bands;
}

// The tooltip Qt shows for `text` over `anchor`, or none.
QLabel *shownTip(QWidget &anchor, const QString &text)
{
    QToolTip::showText(anchor.mapToGlobal(QPoint(4, 4)), text, &anchor);
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (auto *label = qobject_cast<QLabel *>(top); label && label->isVisible() && label->text() == text)
            return label;
    }
    return nullptr;
}

const QChar mark(0x2026);

// A name of a million letters, as a record or an import may bring, in one word or in many.
QString millionLetters(bool words)
{
    return words ? QStringLiteral("Acme ").repeated(200000) : QString(1000000, u'W');
}

// The first `count` user-perceived characters of `text`: here each is a letter and a mark.
QString accented(int count)
{
    return QStringLiteral("e\u0301").repeated(count);
}

} // namespace

class TestTextBlock : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        Theme::registerFonts();
        Theme::setAppearanceOverride(Appearance::light);
    }

    void aLineBreakStartsANewLineOfWrappedText_data() { addLineBreakRows(); }

    void aLineBreakStartsANewLineOfWrappedText()
    {
        QFETCH(QString, lineBreak);
        const QFont font = Theme::textFont(TextStyle::body);
        // Wide enough for both sentences on one line: only the break parts them.
        TextBlock block(first + lineBreak + second, font, Theme::ink, TextFit::wrapped);
        const int width = 600;
        const int oneLine = TextBlock(first + u' ' + second, font, Theme::ink).heightForWidth(width);
        QVERIFY(block.heightForWidth(width) > oneLine);
        block.resize(width, block.heightForWidth(width));
        QCOMPARE(block.shownLines(), (QStringList{first, second}));
        QCOMPARE(paintedLines(block), 2);
        // Its natural width is that of its longer line.
        QCOMPARE(block.sizeHint().width(), TextBlock(second, font, Theme::ink).sizeHint().width());
        // A break at the end starts no empty line.
        QCOMPARE(TextBlock(first + lineBreak, font, Theme::ink).heightForWidth(width),
                 TextBlock(first, font, Theme::ink).heightForWidth(width));
    }

    // A block measured, then changed, measures as a block made in its changed state does.
    // A word of hundreds of letters, a brand or a prompt from outside, breaks anywhere: neither a
    // wrapped block nor a text button asks for its width, so no page scrolls sideways for it.
    void aVeryLongWordDoesNotWidenWhatHoldsIt()
    {
        const QFont font = Theme::textFont(TextStyle::body);
        const QString word = QString(300, u'w');
        const int longest = int(std::ceil(20 * QFontMetricsF(font).averageCharWidth())) + 1;
        TextBlock block(word, font, Theme::ink, TextFit::wrapped);
        QVERIFY2(block.minimumSizeHint().width() <= longest, qPrintable(QString::number(block.minimumSizeHint().width())));
        TextButton button(word, font, Theme::ink);
        QVERIFY2(button.minimumSizeHint().width() <= longest + 2 * Focus::linkPadding,
                 qPrintable(QString::number(button.minimumSizeHint().width())));
        // Words that fit still keep a line to themselves.
        const QString words = QStringLiteral("an early visibility");
        QCOMPARE(TextBlock(words, font, Theme::ink, TextFit::wrapped).minimumSizeHint().width(),
                 wholePixels(QFontMetricsF(font).horizontalAdvance(QStringLiteral("visibility"))));
    }

    void aChangedBlockMeasuresAsANewOne_data()
    {
        QTest::addColumn<QString>("change");
        for (const char *change : {"text", "font", "line limit", "maximum width"})
            QTest::newRow(change) << QString::fromLatin1(change);
    }
    void aChangedBlockMeasuresAsANewOne()
    {
        QFETCH(QString, change);
        const QFont font = Theme::textFont(TextStyle::body);
        QFont larger = font;
        if (font.pixelSize() > 0)
            larger.setPixelSize(font.pixelSize() * 2);
        else
            larger.setPointSizeF(font.pointSizeF() * 2);
        const QString text = first + u' ' + second;
        const auto sizes = [](const TextBlock &block) {
            return QList<int>{block.sizeHint().width(),         block.sizeHint().height(), block.minimumSizeHint().width(),
                              block.minimumSizeHint().height(), block.heightForWidth(120), block.heightForWidth(600)};
        };
        TextBlock block(text, font, Theme::ink);
        const QList<int> before = sizes(block);
        const auto changed = [&](TextBlock &b) {
            if (change == u"text")
                b.setText(first);
            else if (change == u"font")
                b.setFont(larger);
            else if (change == u"line limit")
                b.setMaximumLines(1);
            else
                b.setMaximumWidth(100);
        };
        changed(block);
        TextBlock fresh(text, font, Theme::ink);
        changed(fresh);
        QCOMPARE(sizes(block), sizes(fresh));
        QVERIFY(sizes(block) != before);
    }

    // Wrapped text aligned across puts each of its lines there on its own.
    void wrappedLinesFollowTheAlignment_data()
    {
        QTest::addColumn<int>("alignment");
        QTest::newRow("left") << int(Qt::AlignLeft);
        QTest::newRow("centred") << int(Qt::AlignHCenter);
        QTest::newRow("right") << int(Qt::AlignRight);
    }
    void wrappedLinesFollowTheAlignment()
    {
        QFETCH(int, alignment);
        const QFont font = Theme::textFont(TextStyle::body);
        TextBlock block(second + u'\n' + first, font, Theme::ink, TextFit::wrapped);
        block.setAlignment(Qt::Alignment(alignment));
        const int width = 400;
        block.resize(width, block.heightForWidth(width));
        QImage image(block.size(), QImage::Format_ARGB32);
        image.fill(Qt::white);
        block.render(&image);
        // The inked columns of each line's band of rows.
        const int middle = block.height() / 2;
        for (const auto &[top, bottom, text] :
             {std::tuple{0, middle, second}, std::tuple{middle, block.height(), first}}) {
            int left = width;
            int right = -1;
            for (int y = top; y < bottom; ++y) {
                for (int x = 0; x < width; ++x) {
                    if (qGray(image.pixel(x, y)) < 160) {
                        left = std::min(left, x);
                        right = std::max(right, x);
                    }
                }
            }
            QVERIFY(right > left);
            const int ink = QFontMetrics(font).horizontalAdvance(text);
            const int expected = alignment == Qt::AlignLeft ? 0 : alignment == Qt::AlignRight ? width - ink : (width - ink) / 2;
            QVERIFY2(std::abs(left - expected) <= 3, qPrintable(QStringLiteral("%1: %2 against %3").arg(text).arg(left).arg(expected)));
        }
    }

    void aLineBreakInOneLineTextShowsAsASpace_data()
    {
        QTest::addColumn<QString>("lineBreak");
        QTest::addColumn<bool>("elided");
        const QStringList breaks{"\n", "\r\n", "\u2028"};
        for (const QString &lineBreak : breaks) {
            const QByteArray kind = QByteArray::number(lineBreak.front().unicode(), 16);
            QTest::addRow("U+%s, on one line", kind.constData()) << lineBreak << false;
            QTest::addRow("U+%s, elided", kind.constData()) << lineBreak << true;
        }
    }
    void aLineBreakInOneLineTextShowsAsASpace()
    {
        QFETCH(QString, lineBreak);
        QFETCH(bool, elided);
        const QFont font = Theme::textFont(TextStyle::body);
        const TextFit fit = elided ? TextFit::elided : TextFit::line;
        TextBlock block(first + lineBreak + second, font, Theme::ink, fit);
        const TextBlock spaced(first + u' ' + second, font, Theme::ink, fit);
        QCOMPARE(block.sizeHint(), spaced.sizeHint());
        block.resize(block.sizeHint());
        QCOMPARE(block.shownLines(), QStringList{first + u' ' + second});
        QCOMPARE(paintedLines(block), 1);
    }

    // Whatever the length of its text, a block measures and draws what could show and no more: a
    // name of a million letters measures as its first few thousand do, ends its last line shown
    // with "…", and takes no longer than they would.
    void aTextOfAnyLengthIsLaidOutOnlyAsFarAsItCanShow_data()
    {
        QTest::addColumn<int>("fit");
        QTest::addColumn<int>("lines");
        QTest::addColumn<bool>("words");
        for (const bool words : {false, true}) {
            const char *kind = words ? "words" : "one word";
            QTest::addRow("on one line, %s", kind) << int(TextFit::line) << 0 << words;
            QTest::addRow("elided, %s", kind) << int(TextFit::elided) << 0 << words;
            QTest::addRow("wrapped in two lines, %s", kind) << int(TextFit::wrapped) << 2 << words;
            QTest::addRow("wrapped without a limit, %s", kind) << int(TextFit::wrapped) << 0 << words;
        }
    }
    void aTextOfAnyLengthIsLaidOutOnlyAsFarAsItCanShow()
    {
        QFETCH(int, fit);
        QFETCH(int, lines);
        QFETCH(bool, words);
        const QFont font = Theme::textFont(TextStyle::body);
        const QString name = millionLetters(words);
        // Far more than a screen shows of it, and still a small share of it.
        const QString start = name.left(20000);
        const auto measured = [&](const QString &text) {
            TextBlock block(text, font, Theme::ink, TextFit(fit));
            block.setMaximumLines(lines);
            const int width = 300;
            const int height = block.hasHeightForWidth() ? block.heightForWidth(width) : block.sizeHint().height();
            block.resize(fit == int(TextFit::line) ? block.sizeHint().width() : width, height);
            return std::tuple{block.sizeHint(), block.minimumSizeHint(), height, block.shownLines()};
        };
        const auto [size, minimum, height, shown] = measured(name);
        QCOMPARE(measured(start), std::tuple(size, minimum, height, shown));
        QVERIFY2(height < 10000, qPrintable(QString::number(height)));
        QVERIFY(shown.last().endsWith(mark));
        qsizetype laidOut = 0;
        for (const QString &line : shown)
            laidOut += line.size();
        QVERIFY2(laidOut < 10000, qPrintable(QString::number(laidOut)));
    }

    // The part of a text that could show is cut between user-perceived characters, holds more
    // than fits and ends with "…" only where the text goes on.
    void theShowablePartOfATextIsCutBetweenCharacters_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("lines");
        QTest::addColumn<bool>("cut");
        QTest::newRow("a short name") << QStringLiteral("Acme Boards") << 1 << false;
        QTest::newRow("letters with marks") << accented(100000) << 1 << true;
        QTest::newRow("letters with marks, three lines") << accented(100000) << 3 << true;
        QTest::newRow("letters with marks, no limit") << accented(100000) << 0 << true;
        QTest::newRow("a million letters") << millionLetters(false) << 1 << true;
    }
    void theShowablePartOfATextIsCutBetweenCharacters()
    {
        QFETCH(QString, text);
        QFETCH(int, lines);
        QFETCH(bool, cut);
        const QFont font = Theme::textFont(TextStyle::body);
        const qreal width = 300;
        const QString part = showablePart(text, font, width, lines);
        if (!cut) {
            QCOMPARE(part, text);
            return;
        }
        QVERIFY(part.endsWith(mark));
        const QString kept = part.chopped(1);
        QVERIFY(text.startsWith(kept));
        QVERIFY(kept.size() < 20000);
        QVERIFY(!QChar(text.at(kept.size())).isMark());
        // More than its lines could hold.
        QVERIFY(TextBlock::wrappedHeight(kept, font, width, 0)
                > TextBlock::wrappedHeight(QStringLiteral("W"), font, width, 0) * std::max(lines, 1));
    }

    // The mark of a cut line stands at the end of the text in reading order: at the left of a name
    // in a right-to-left script, drawn on a left-to-right line as the screens draw.
    void anElidedTextEndsWithTheMarkInReadingOrder_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("side");
        const QString hebrew = QStringLiteral("\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD ");
        const QString arabic = QStringLiteral("\u0634\u0631\u0643\u0629 \u0627\u0644\u0623\u0645\u0644 ");
        QTest::newRow("Latin") << QStringLiteral("Acme Boards ").repeated(10) << 1;
        QTest::newRow("Hebrew") << hebrew.repeated(10) << -1;
        QTest::newRow("Arabic") << arabic.repeated(10) << -1;
        QTest::newRow("Arabic with figures") << (arabic + QStringLiteral("2024 ")).repeated(10) << -1;
        QTest::newRow("a million Hebrew letters") << QString(1000000, QChar(0x05D0)) << -1;
    }
    void anElidedTextEndsWithTheMarkInReadingOrder()
    {
        QFETCH(QString, text);
        QFETCH(int, side);
        const QFont font = Theme::textFont(TextStyle::body);
        const qreal width = 160;
        const QString shown = elided(text, font, width);
        QVERIFY(shown.contains(mark));
        QVERIFY(QFontMetricsF(font).horizontalAdvance(shown) <= width);
        QCOMPARE(markSideOnALeftToRightLine(shown, font), side);
        // A text that fits is shown as it is.
        QCOMPARE(elided(text.left(4), font, width), text.left(4));
    }

    // A tooltip shows a few hundred characters of a text at most, cut between characters.
    void aToolTipShowsTheStartOfALongText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("as long as it may be") << accented(int(longestToolTip)) << accented(int(longestToolTip));
        QTest::newRow("one character more")
            << accented(int(longestToolTip) + 1) << accented(int(longestToolTip)) + mark;
        QTest::newRow("a million letters") << millionLetters(false) << QString(longestToolTip, u'W') + mark;
    }
    void aToolTipShowsTheStartOfALongText()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(plainToolTip(text), plainToolTip(shown));
    }

    void aToolTipKeepsItsLinesWholeUpToAReadableWidth_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("lines");
        QTest::addColumn<bool>("wraps");
        QTest::newRow("short sentence") << QStringLiteral("Ask ChatGPT every prompt for every brand.") << 1 << false;
        QTest::newRow("line break") << QStringLiteral("Tracked competitors:\nGlobex, Initech, Umbrella") << 2 << false;
        QTest::newRow("long sentence")
            << QStringLiteral("ChatGPT words its answer differently each time. Asking each prompt several times shows how "
                              "often your brand is named rather than whether it was named once.")
            << 2 << true;
    }

    void aToolTipKeepsItsLinesWholeUpToAReadableWidth()
    {
        QFETCH(QString, text);
        QFETCH(int, lines);
        QFETCH(bool, wraps);
        QWidget anchor;
        anchor.resize(200, 100);
        anchor.show();
        const QString tip = plainToolTip(text);
        QLabel *label = shownTip(anchor, tip);
        QVERIFY(label);
        const QFontMetrics metrics(label->font());
        const int readable = toolTipReadableWidth();
        if (wraps) {
            // A long text fills the readable width rather than a narrow column, and no more.
            QVERIFY2(label->width() >= readable * 3 / 4 && label->width() <= readable + 40,
                     qPrintable(QString::number(label->width())));
            QVERIFY(label->height() >= lines * metrics.lineSpacing());
        } else {
            // The lines of a short text stay whole: as many lines as it has, each as wide as its text.
            for (const QString &line : text.split(u'\n'))
                QVERIFY(label->width() >= metrics.horizontalAdvance(line));
            QVERIFY2(label->height() < (lines + 1) * metrics.lineSpacing(), qPrintable(QString::number(label->height())));
        }
        QToolTip::hideText();
    }
};

QTEST_MAIN(TestTextBlock)
#include "TestTextBlock.moc"
