/*
 * Tests how a prompt line is split into its text and its lower-cased tags, how the text alone is
 * read, and how a Prompt is written back as a line. parse_data() lists lines with the text and
 * tags expected from them, and parse() checks that parsePromptLine() and promptLineText() both
 * give that text. The line-break rows use the shared rows from addLineBreakRows() plus one double
 * break, and check that a break separates words just as a space does. writeBack() checks
 * promptLine() when the tags are unset, empty and present.
 */
#include "common/LineBreaks.h"
#include "model/Project.h"
#include "model/PromptLine.h"

#include <QTest>

using namespace corvane;
using namespace corvane::testing;

class TestPromptLine : public QObject {
    Q_OBJECT
private slots:
    // The rows set the rules: tags are the trailing words that start with '#' and have at least
    // one more character, only the first '#' of each is removed, and only spaces and line breaks
    // separate words.
    void parse_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("tags");
        QTest::newRow("tags lower-cased in order") << "best crm #Agency #smb" << "best crm" << QStringList{"agency", "smb"};
        QTest::newRow("longer text") << "best CRM for agencies #Agency #smb" << "best CRM for agencies" << QStringList{"agency", "smb"};
        QTest::newRow("only tags") << "#solo #pricing" << "" << QStringList{"solo", "pricing"};
        QTest::newRow("two characters are enough") << "top picks #1 #best" << "top picks" << QStringList{"1", "best"};
        QTest::newRow("lone hash stays in the text") << "best crm #" << "best crm #" << QStringList{};
        QTest::newRow("last word ends the tags") << "best # crm" << "best # crm" << QStringList{};
        // Scanning back from the end, "#b" is a tag and "best" is a plain word, so "#a" before it
        // stays in the text.
        QTest::newRow("tags stop at the first plain word") << "#a best #b" << "#a best" << QStringList{"b"};
        QTest::newRow("spaces vanish") << "  best   crm  #smb  " << "best crm" << QStringList{"smb"};
        // A tab does not separate words here, so "crm\t#smb" is a single plain word and the line
        // has no tags.
        QTest::newRow("tab joins words") << "best crm\t#smb" << "best crm\t#smb" << QStringList{};
        QTest::newRow("only the first hash removed") << "crm ##Deep" << "crm" << QStringList{"#deep"};
        QTest::newRow("empty") << "" << "" << QStringList{};
        // A million-character tag and a hundred-thousand-word text check that the result does not
        // depend on length.
        QTest::newRow("tags of any length")
            << QStringLiteral("best  crm #") + QString(1000000, u'T') + QStringLiteral(" #smb") << "best crm"
            << QStringList{QString(1000000, u't'), "smb"};
        QTest::newRow("a text of any length")
            << QStringLiteral("best anvils ").repeated(100000) + QStringLiteral("#a")
            << QStringLiteral("best anvils ").repeated(100000).trimmed() << QStringList{"a"};
        QTest::newRow("a text of any length, spaced")
            << QStringLiteral(" best\n\n anvils ").repeated(100000)
            << QStringLiteral("best anvils ").repeated(100000).trimmed() << QStringList{};
        QTest::newRow("a hash with a mark is no tag")
            << QStringLiteral("best crm #\u0301smb") << QStringLiteral("best crm #\u0301smb") << QStringList{};
    }
    void parse()
    {
        QFETCH(QString, line);
        QFETCH(QString, text);
        QFETCH(QStringList, tags);
        const auto [parsedText, parsedTags] = parsePromptLine(line);
        QCOMPARE(parsedText, text);
        QCOMPARE(parsedTags, tags);
        // The text-only reader must agree with the full parse on every row.
        QCOMPARE(promptLineText(line), text);
    }

    void aLineBreakPartsWordsAsASpaceDoes_data()
    {
        addLineBreakRows();
        QTest::newRow("two in a row") << "\n\n";
    }
    void aLineBreakPartsWordsAsASpaceDoes()
    {
        QFETCH(QString, lineBreak);
        // Text pasted over several lines: the break stays in neither the text nor the tag.
        const QString line = QStringLiteral("first line") + lineBreak + QStringLiteral("second line #Price") + lineBreak;
        const auto [text, tags] = parsePromptLine(line);
        QCOMPARE(text, QStringLiteral("first line second line"));
        QCOMPARE(tags, QStringList{"price"});
        // A break alone before a tag ends the text there too.
        QCOMPARE(parsePromptLine(QStringLiteral("cheap anvils") + lineBreak + QStringLiteral("#deal")).tags,
                 QStringList{"deal"});
        // A line holding only a break gives an empty text.
        QCOMPARE(parsePromptLine(lineBreak).text, QString());
    }

    // promptLine() appends " #" and the tag for each tag, so an unset or empty list adds nothing.
    void writeBack()
    {
        Prompt p;
        p.text = QStringLiteral("best crm");
        QCOMPARE(promptLine(p), QStringLiteral("best crm"));
        p.tags = QStringList();
        QCOMPARE(promptLine(p), QStringLiteral("best crm"));
        p.tags = QStringList{QStringLiteral("agency"), QStringLiteral("smb")};
        QCOMPARE(promptLine(p), QStringLiteral("best crm #agency #smb"));
        p.text.clear();
        // With empty text the line still starts with the space before the first tag.
        QCOMPARE(promptLine(p), QStringLiteral(" #agency #smb"));
    }
};

QTEST_GUILESS_MAIN(TestPromptLine)
#include "TestPromptLine.moc"
