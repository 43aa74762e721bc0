/*
 * Checks the text helpers against Unicode rules rather than raw UTF-16 units. Strings that
 * decompose alike compare and hash equal, ordering follows code points, and cutting, counting and
 * truncating work on whole grapheme clusters. Timestamps and UUIDs are read strictly, rejecting
 * anything outside the exact expected form, and written back in one canonical form. Each
 * data-driven test pairs a _data function giving rows with a test that reads them through QFETCH.
 */
#include "base/Text.h"

#include <QTest>

using namespace corvane;

class TestText : public QObject {
    Q_OBJECT
private slots:
    // A precomposed letter and its base-plus-combining-mark form differ as QStrings but must be
    // equal and hash alike; list equality and contains apply the same rule to each element, and
    // lists of different sizes are unequal.
    void canonicalEquivalence()
    {
        const QString nfc = QStringLiteral("Caf\u00e9");
        const QString nfd = QStringLiteral("Cafe\u0301");
        QVERIFY(nfc != nfd);
        QVERIFY(text::equal(nfc, nfd));
        QCOMPARE(text::hash(nfc), text::hash(nfd));
        QVERIFY(!text::equal(nfc, QStringLiteral("Cafe")));
        QVERIFY(text::equal(QStringList{nfc, QStringLiteral("x")}, QStringList{nfd, QStringLiteral("x")}));
        QVERIFY(!text::equal(QStringList{nfc}, QStringList{nfd, QStringLiteral("x")}));
        QVERIFY(text::contains(QStringList{QStringLiteral("x"), nfc}, nfd));
        QVERIFY(!text::contains(QStringList{nfc}, QStringLiteral("Cafe")));
    }

    // Texts of very different lengths are equal when they decompose alike, and only then.
    void equalityAcrossLengths_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("equal");
        // Each true row pairs one precomposed character with the sequence it decomposes to, one of
        // them outside the basic plane and so a surrogate pair.
        QTest::newRow("one into four") << QStringLiteral("\u1F87") << QStringLiteral("\u03B1\u0314\u0342\u0345") << true;
        QTest::newRow("one into three") << QStringLiteral("\uFB2C") << QStringLiteral("\u05E9\u05BC\u05C1") << true;
        QTest::newRow("Hangul syllable") << QStringLiteral("\uD4DB") << QStringLiteral("\u1111\u1171\u11B6") << true;
        QTest::newRow("outside the basic plane")
            << QString::fromUcs4(U"\U0001D160") << QString::fromUcs4(U"\U0001D158\U0001D165\U0001D16E") << true;
        QTest::newRow("empty and not") << QString() << QStringLiteral("a") << false;
        // The million-character rows check that long texts of different length are unequal and
        // that long identical texts still compare equal.
        QTest::newRow("a name and a longer one") << QStringLiteral("W") << QString(1'000'000, u'W') << false;
        QTest::newRow("long and alike") << QString(1'000'000, u'W') << QString(1'000'000, u'W') << true;
    }
    void equalityAcrossLengths()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(bool, equal);
        QCOMPARE(text::equal(a, b), equal);
        // Checked both ways, since equality must be symmetric.
        QCOMPARE(text::equal(b, a), equal);
    }

    void codePointOrder()
    {
        // U+1F600 is one code point above U+FFFD although its first UTF-16 unit is below.
        const QString emoji = QString::fromUcs4(U"\U0001F600");
        const QString replacement = QStringLiteral("\uFFFD");
        QVERIFY(emoji < replacement); // UTF-16 order
        QVERIFY(text::less(replacement, emoji));
        QVERIFY(!text::less(emoji, replacement));
        // text::sort uses code point order, so upper-case ASCII precedes lower-case and the
        // character outside the basic plane sorts last.
        QStringList list{emoji, replacement, QStringLiteral("b"), QStringLiteral("B"), QStringLiteral("a")};
        text::sort(list);
        QCOMPARE(list, (QStringList{QStringLiteral("B"), QStringLiteral("a"), QStringLiteral("b"), replacement, emoji}));
        // A proper prefix sorts first, giving -1; identical texts give 0.
        QCOMPARE(text::compare(QStringLiteral("ab"), QStringLiteral("abc")), -1);
        QCOMPARE(text::compare(QStringLiteral("abc"), QStringLiteral("abc")), 0);
    }

    void folding_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        QTest::newRow("accents") << QStringLiteral("Cr\u00e8me Br\u00fbl\u00e9e") << QStringLiteral("creme brulee");
        QTest::newRow("decomposed") << QStringLiteral("Cafe\u0301") << QStringLiteral("cafe");
        QTest::newRow("dotted capital I") << QStringLiteral("\u0130stanbul") << QStringLiteral("istanbul");
    }
    void folding()
    {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        QCOMPARE(text::folded(input), expected);
    }

    void graphemes()
    {
        // The family is three code points joined by zero-width joiners and counts as one cluster,
        // so s has four: the accented e, the family, x and y.
        const QString family = QString::fromUcs4(U"\U0001F468\u200D\U0001F469\u200D\U0001F467");
        const QString s = QStringLiteral("e\u0301") + family + QStringLiteral("xy");
        QCOMPARE(text::graphemeCount(s), 4);
        QCOMPARE(text::graphemePrefix(s, 2), QStringLiteral("e\u0301") + family);
        // A count past the number of clusters returns the whole text; a count of 0 returns an
        // empty string.
        QCOMPARE(text::graphemePrefix(s, 10), s);
        QCOMPARE(text::graphemePrefix(s, 0), QString());
        QCOMPARE(text::graphemeCount(QString()), 0);
        // A cluster longer than many characters stays whole, however far it runs.
        const QString longCluster = u'e' + QString(100, QChar(0x0301));
        QCOMPARE(text::graphemePrefix(longCluster + u'x' + longCluster, 2), longCluster + u'x');
        QCOMPARE(text::graphemePrefix(longCluster, 1), longCluster);
        // Each flag is a pair of regional-indicator code points outside the basic plane, four
        // UTF-16 units, so three flags are the first 12 units.
        const QString flags = QString::fromUcs4(U"🇫🇷🇩🇪").repeated(10);
        QCOMPARE(text::graphemePrefix(flags, 3), flags.left(12));
    }

    void truncatedTextsEndWithTheMark()
    {
        // The limit counts graphemes: 3 keeps the whole three-cluster text unmarked, while 2 keeps
        // two clusters and appends the ellipsis after them.
        QCOMPARE(text::truncated(QStringLiteral("e\u0301xy"), 3), QStringLiteral("e\u0301xy"));
        QCOMPARE(text::truncated(QStringLiteral("e\u0301xy"), 2), QStringLiteral("e\u0301x\u2026"));
        QCOMPARE(text::truncated(QString(1000000, u'W'), 300), QString(300, u'W') + QChar(0x2026));
    }

    void dates_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<bool>("reads");
        QTest::addColumn<QString>("written");
        // Only a full date and time with Z or a signed hh:mm offset is read, and it is written
        // back in UTC to whole seconds with Z: 02:30 at +02:30 becomes 00:00Z.
        QTest::newRow("utc") << "2026-10-01T00:00:00Z" << true << "2026-10-01T00:00:00Z";
        QTest::newRow("offset") << "2026-10-01T02:30:00+02:30" << true << "2026-10-01T00:00:00Z";
        QTest::newRow("negative offset") << "2026-09-30T19:00:00-05:00" << true << "2026-10-01T00:00:00Z";
        QTest::newRow("fraction dropped") << "2026-10-01T00:00:00.750Z" << true << "2026-10-01T00:00:00Z";
        QTest::newRow("no zone") << "2026-10-01T00:00:00" << false << "";
        QTest::newRow("no time") << "2026-10-01" << false << "";
        QTest::newRow("bad day") << "2026-02-30T00:00:00Z" << false << "";
        QTest::newRow("bad hour") << "2026-10-01T24:00:00Z" << false << "";
        QTest::newRow("space") << "2026-10-01 00:00:00Z" << false << "";
        QTest::newRow("empty") << "" << false << "";
        // A trailing line feed is rejected, so the pattern must match the whole input rather than
        // a prefix.
        QTest::newRow("trailing line feed") << "2026-10-01T00:00:00Z\n" << false << "";
        QTest::newRow("line feed after an offset") << "2026-10-01T02:00:00+02:00\n" << false << "";
        QTest::newRow("last second of the years") << "9999-12-31T23:59:59Z" << true << "9999-12-31T23:59:59Z";
        QTest::newRow("first second of the years") << "0001-01-01T00:00:00Z" << true << "0001-01-01T00:00:00Z";
        // An offset that would move the UTC instant past the last year or before the first is
        // rejected, though the local fields alone are valid.
        QTest::newRow("offset past the last year") << "9999-12-31T23:59:59-01:00" << false << "";
        QTest::newRow("offset before the first year") << "0001-01-01T00:30:00+01:00" << false << "";
    }
    void dates()
    {
        QFETCH(QString, input);
        QFETCH(bool, reads);
        QFETCH(QString, written);
        const auto date = text::parseDate(input);
        QCOMPARE(date.has_value(), reads);
        if (reads)
            QCOMPARE(text::formatDate(*date), written);
    }

    void wholeSecondsFloorsBeforeEpoch()
    {
        // wholeSeconds floors toward earlier times: -1500 ms becomes -2000, not -1000, while 1999
        // becomes 1000.
        const QDateTime d = QDateTime::fromMSecsSinceEpoch(-1500, Qt::UTC);
        QCOMPARE(text::wholeSeconds(d).toMSecsSinceEpoch(), qint64(-2000));
        QCOMPARE(text::wholeSeconds(QDateTime::fromMSecsSinceEpoch(1999, Qt::UTC)).toMSecsSinceEpoch(), qint64(1000));
    }

    void uuids_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<bool>("reads");
        // Only the bare hyphenated 8-4-4-4-12 hex form reads, in either case; formatUuid writes
        // upper case, so an id read and written again equals the input upper-cased.
        QTest::newRow("upper") << "0F8FAD5B-D9CB-469F-A165-70867728950E" << true;
        QTest::newRow("lower") << "0f8fad5b-d9cb-469f-a165-70867728950e" << true;
        QTest::newRow("braces") << "{0F8FAD5B-D9CB-469F-A165-70867728950E}" << false;
        QTest::newRow("no hyphens") << "0F8FAD5BD9CB469FA16570867728950E" << false;
        QTest::newRow("bad digit") << "0F8FAD5B-D9CB-469F-A165-70867728950G" << false;
        QTest::newRow("short") << "0F8FAD5B-D9CB-469F-A165-70867728950" << false;
        QTest::newRow("nil") << "00000000-0000-0000-0000-000000000000" << true;
    }
    void uuids()
    {
        QFETCH(QString, input);
        QFETCH(bool, reads);
        const auto id = text::parseUuid(input);
        QCOMPARE(id.has_value(), reads);
        if (reads)
            QCOMPARE(text::formatUuid(*id), input.toUpper());
    }

    void letterCase_data()
    {
        QTest::addColumn<QString>("character");
        QTest::addColumn<bool>("lower");
        QTest::addColumn<bool>("upper");
        // The checks take one grapheme; a letter with a combining mark keeps its base letter's
        // case, while digits, punctuation and caseless letters are neither.
        QTest::newRow("ascii lower") << "b" << true << false;
        QTest::newRow("ascii upper") << "S" << false << true;
        QTest::newRow("digit") << "7" << false << false;
        QTest::newRow("hyphen") << "-" << false << false;
        QTest::newRow("caseless letter") << QStringLiteral("\u4E2D") << false << false;
        // Lowercase by property although not of category Ll.
        QTest::newRow("feminine ordinal") << QStringLiteral("\u00AA") << true << false;
        // Upper-case by property, although a symbol rather than a letter.
        QTest::newRow("circled capital") << QStringLiteral("\u24B6") << false << true;
        QTest::newRow("decomposed lower") << QStringLiteral("e\u0301") << true << false;
        QTest::newRow("decomposed upper") << QStringLiteral("E\u0301") << false << true;
    }
    void letterCase()
    {
        QFETCH(QString, character);
        QFETCH(bool, lower);
        QFETCH(bool, upper);
        QCOMPARE(text::isLowercase(character), lower);
        QCOMPARE(text::isUppercase(character), upper);
    }

    // isAlphabeticOrNumeric takes one code point: letters and numbers of any script count, numeral
    // letters and fractions included, while punctuation, space and emoji do not.
    void alphabeticOrNumeric()
    {
        QVERIFY(text::isAlphabeticOrNumeric(U'a'));
        QVERIFY(text::isAlphabeticOrNumeric(U'\u0416'));   // Cyrillic
        QVERIFY(text::isAlphabeticOrNumeric(U'\u2167'));   // Roman numeral eight
        QVERIFY(text::isAlphabeticOrNumeric(U'\u00BD'));   // one half
        QVERIFY(text::isAlphabeticOrNumeric(U'\u0663'));   // Arabic-Indic three
        QVERIFY(!text::isAlphabeticOrNumeric(U'-'));
        QVERIFY(!text::isAlphabeticOrNumeric(U' '));
        QVERIFY(!text::isAlphabeticOrNumeric(U'\U0001F600'));
    }

    void graphemeList()
    {
        const QString family = QString::fromUcs4(U"\U0001F468\u200D\U0001F469");
        // graphemes splits into clusters in order, keeping a combining mark and a joined emoji
        // sequence whole; an empty string gives an empty list.
        QCOMPARE(text::graphemes(QStringLiteral("e\u0301x") + family),
                 (QStringList{QStringLiteral("e\u0301"), QStringLiteral("x"), family}));
        QCOMPARE(text::graphemes(QString()), QStringList());
    }

    void trimmingBlanksKeepsLineBreaks()
    {
        // Spaces, tabs and the no-break space go from both ends, while line feeds stay; a text of
        // blanks only becomes empty.
        QCOMPARE(text::trimmedBlanks(u" \t\u00A0a b\t "), QStringLiteral("a b"));
        QCOMPARE(text::trimmedBlanks(u"\na\n"), QStringLiteral("\na\n"));
        QCOMPARE(text::trimmedBlanks(u" \t "), QString());
    }
};

QTEST_GUILESS_MAIN(TestText)
#include "TestText.moc"
