#include "common/LineBreaks.h"
#include "ui/theme/TextBlock.h"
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
