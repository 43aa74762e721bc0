/*
 * Holds NameScanner, a matcher over many names at once, to the regex engine behind Metrics::regex
 * and firstMatch. Its word, separator and case rules are compared for every BMP unit. Its
 * first-match offsets are compared on thousands of random texts with each vector unit and with the
 * plain walk. Further cases put a sign above ASCII before a name, and check that a long name is
 * prepared only for a text long enough to hold it. Each test that picks a vector unit restores the
 * default through a scope guard, so later tests are unaffected.
 */
#include "matching/NameScanner.h"
#include "matching/Patterns.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTest>
#include <array>
#include <numeric>
#include <span>

using namespace corvane;

namespace {

// Wraps one UTF-16 unit as a whole string so that the anchored patterns below test that unit
// alone.
bool engineMatches(const QRegularExpression &re, char16_t unit)
{
    return re.match(QString(QChar(unit))).hasMatch();
}

// Names of every kind: plain ASCII (the fixed matcher), with blanks, hyphens
// and case changes, with marks and digits, and ones the regex engine decides.
const QStringList names{QStringLiteral("Acme"),       QStringLiteral("ACME Corp"),  QStringLiteral("HubSpot"),
                        QStringLiteral("monday.com"), QStringLiteral("Zoho-CRM"),   QStringLiteral("A&B"),
                        QStringLiteral("3M"),         QStringLiteral("Café"),       QStringLiteral("Straße"),
                        QStringLiteral("X"),          QStringLiteral("e.l.f."),     QStringLiteral("ÅngströmSoft")};

// Random text made of the names' pieces and what sits around them: word and
// non-word characters, blanks of several kinds, hyphens, case changes,
// letters beyond ASCII and outside the Basic Multilingual Plane.
QString randomText(QRandomGenerator &random)
{
    // The pieces pair forms that only Unicode rules tell apart. Examples are composed é beside e
    // with a combining accent, ß beside SS, the Kelvin sign beside K, and dotless ı. They also
    // include blanks such as no-break space, em space and U+0085, an Arabic-Indic digit, and two
    // characters outside the BMP that take two units each.
    static const QStringList bits{QStringLiteral("acme"),  QStringLiteral("Acme"),  QStringLiteral("ACME"),
                                  QStringLiteral("corp"),  QStringLiteral("Hub"),   QStringLiteral("spot"),
                                  QStringLiteral("Spot"),  QStringLiteral("monday"), QStringLiteral(".com"),
                                  QStringLiteral("zoho"),  QStringLiteral("CRM"),   QStringLiteral("a&b"),
                                  QStringLiteral("3m"),    QStringLiteral("café"),  QStringLiteral("cafe\u0301"),
                                  QStringLiteral("STRASSE"), QStringLiteral("straße"), QStringLiteral("x"),
                                  QStringLiteral("e.l.f."), QStringLiteral("ångström"), QStringLiteral("soft"),
                                  QStringLiteral(" "),     QStringLiteral("  "),    QStringLiteral("-"),
                                  QStringLiteral("\t"),    QStringLiteral("\n"),    QStringLiteral("\u00a0"),
                                  QStringLiteral("\u2003"), QStringLiteral("\u0085"), QStringLiteral("_"),    QStringLiteral("."),
                                  QStringLiteral("é"),     QStringLiteral("7"),     QStringLiteral("\u0661"),
                                  QStringLiteral("\U0001D400"), QStringLiteral("\U0001F600"), QStringLiteral("中"),
                                  QStringLiteral("ı"),     QStringLiteral("K"),     QStringLiteral("\u212a"),
                                  QStringLiteral("**"),    QStringLiteral("["),     QStringLiteral("]")};
    QString text;
    // bounded(40) gives 0 to 39 pieces, so the text may be empty.
    for (int n = random.bounded(40); n > 0; --n)
        text += bits.at(random.bounded(int(bits.size())));
    return text;
}

} // namespace

class TestNameScanner : public QObject {
    Q_OBJECT
private slots:
    void characterRulesAreTheEnginesForEveryUnit()
    {
        const auto unicode = QRegularExpression::UseUnicodePropertiesOption;
        const QRegularExpression word(QStringLiteral("^[\\p{L}\\p{N}]$"), unicode);
        const QRegularExpression separator(QStringLiteral("^[\\s\\-]$"), unicode);
        // The counter is char32_t so that it can pass 0xFFFF and end the loop; a char16_t counter
        // would wrap to 0 and never stop.
        for (char32_t u = 0; u <= 0xFFFF; ++u) {
            // Surrogates are skipped because a lone one is no valid text for the engine.
            if (u >= 0xD800 && u <= 0xDFFF)
                continue;
            const char16_t unit = char16_t(u);
            if (NameScanner::isWordCharacter(unit) != engineMatches(word, unit))
                QFAIL(qPrintable(QStringLiteral("word character U+%1").arg(uint(u), 4, 16, QChar(u'0'))));
            if (NameScanner::isSeparatorCharacter(unit) != engineMatches(separator, unit))
                QFAIL(qPrintable(QStringLiteral("separator U+%1").arg(uint(u), 4, 16, QChar(u'0'))));
        }
        // Every printable ASCII character is compared with every BMP unit, so any non-ASCII unit
        // the engine folds onto an ASCII one must be folded by equalsIgnoringCase too.
        for (char c = 0x20; c < 0x7f; ++c) {
            // The character is escaped so that signs such as . or + match only themselves.
            const QRegularExpression same(QStringLiteral("^") + QRegularExpression::escape(QString(QChar(c)))
                                              + QStringLiteral("$"),
                                          unicode | QRegularExpression::CaseInsensitiveOption);
            for (char32_t u = 0; u <= 0xFFFF; ++u) {
                if (u >= 0xD800 && u <= 0xDFFF)
                    continue;
                if (NameScanner::equalsIgnoringCase(c, char16_t(u)) != engineMatches(same, char16_t(u)))
                    QFAIL(qPrintable(QStringLiteral("'%1' against U+%2").arg(QChar(c)).arg(uint(u), 4, 16, QChar(u'0'))));
            }
        }
    }

    void findsWhatTheEngineFinds_data()
    {
        // Two widths of vector unit and no vector unit; every row must give the engine's offsets.
        QTest::addColumn<NameScanner::VectorUnit>("vectorUnit");
        QTest::newRow("vector unit") << NameScanner::VectorUnit::Avx512;
        QTest::newRow("narrower vector unit") << NameScanner::VectorUnit::Avx2;
        QTest::newRow("plain walk") << NameScanner::VectorUnit::None;
    }
    void findsWhatTheEngineFinds()
    {
        QFETCH(NameScanner::VectorUnit, vectorUnit);
        NameScanner::useVectorUnit(vectorUnit);
        const auto restore = qScopeGuard([] { NameScanner::useVectorUnit(true); });
        const NameScanner scanner(names);
        QList<int> all(scanner.size());
        // Asks for every name, by indices 0 to size - 1.
        std::iota(all.begin(), all.end(), 0);
        QList<std::optional<qsizetype>> offsets(scanner.size());
        // A fixed seed makes a failing text appear again on every run.
        QRandomGenerator random(22);
        for (int i = 0; i < 4000; ++i) {
            // Long texts too, so the vector unit's blocks and their edges are crossed.
            QString text = randomText(random);
            // Every fourth text is repeated 1 to 6 times and extended, so that matches straddle
            // block edges.
            if (i % 4 == 0)
                text = text.repeated(1 + random.bounded(6)) + randomText(random);
            scanner.firstMatches(text, all, offsets);
            // The names from a random place on asked only whether any matches.
            const qsizetype anyFrom = random.bounded(scanner.size() + 1);
            QList<std::optional<qsizetype>> grouped(scanner.size());
            scanner.firstMatches(text, all, grouped, anyFrom);
            bool anyExpected = false;
            bool anyInGroupExpected = false;
            bool anyInGroup = false;
            for (int n = 0; n < scanner.size(); ++n) {
                const auto re = Metrics::regex(names.at(n));
                // A name the engine has no pattern for is expected never to match.
                const std::optional<qsizetype> expected = re ? Metrics::firstMatch(*re, text) : std::nullopt;
                anyExpected |= expected.has_value();
                if (offsets.at(n) != expected) {
                    qWarning() << "name" << names.at(n) << "text" << text;
                    QCOMPARE(offsets.at(n), expected);
                }
                // Before anyFrom every offset must equal the engine's. From anyFrom on, an offset
                // that was filled in must still be the right one.
                if (n < anyFrom || grouped.at(n)) {
                    if (grouped.at(n) != expected) {
                        qWarning() << "name" << names.at(n) << "from" << anyFrom << "text" << text;
                        QCOMPARE(grouped.at(n), expected);
                    }
                }
                if (n >= anyFrom) {
                    anyInGroupExpected |= expected.has_value();
                    anyInGroup |= grouped.at(n).has_value();
                }
            }
            // Within the group, the scanner must find a match exactly when the engine finds one
            // for some name.
            QCOMPARE(anyInGroup, anyInGroupExpected);
            // matchesAny over all names must be true exactly when some name has an expected
            // offset.
            QCOMPARE(scanner.matchesAny(text, all), anyExpected);
        }
    }

    // The vector units read a unit up to U+00FF as its low byte: a sign
    // there is no letter, whatever ASCII letter shares its low seven bits.
    void findsNamesAfterSignsBeyondAscii_data()
    {
        QTest::addColumn<NameScanner::VectorUnit>("vectorUnit");
        QTest::addColumn<QString>("text");
        QTest::addColumn<qsizetype>("offset");
        const QString sign = QStringLiteral("\u00d7"); // as 'W' when the top bit goes
        for (const auto unit : {NameScanner::VectorUnit::Avx512, NameScanner::VectorUnit::Avx2}) {
            const QByteArray suffix = unit == NameScanner::VectorUnit::Avx2 ? " (narrower)" : "";
            // The sign sits at unit 0 and HubSpot at 1, so a sign misread as a letter would glue
            // onto the name and hide it.
            QTest::newRow("short text" + suffix) << unit << sign + QStringLiteral("HubSpot") << qsizetype(1);
            // Here 70 dots move the sign to unit 70 and the name to 71, deep enough that the scan
            // runs over more than one block.
            QTest::newRow("long text" + suffix)
                << unit << QString(70, u'.') + sign + QStringLiteral("HubSpot CRM") << qsizetype(71);
        }
    }
    void findsNamesAfterSignsBeyondAscii()
    {
        QFETCH(NameScanner::VectorUnit, vectorUnit);
        QFETCH(QString, text);
        QFETCH(qsizetype, offset);
        NameScanner::useVectorUnit(vectorUnit);
        const auto restore = qScopeGuard([] { NameScanner::useVectorUnit(true); });
        const NameScanner scanner(QStringList{QStringLiteral("HubSpot")});
        const int first = 0;
        std::optional<qsizetype> found;
        // One name at index 0; the spans of one element hold the wanted index and its result.
        scanner.firstMatches(text, std::span(&first, 1), std::span(&found, 1));
        QCOMPARE(found, std::optional<qsizetype>(offset));
    }

    // A name comes from sync or import in any length, and making its pattern takes time in
    // proportion: a name of a million letters held every detector of its brand for a second. A name
    // longer than a text could hold is made no pattern for it, and one that might be in a text is
    // found where the engine finds it.
    void aNameIsPreparedOnlyForATextThatCouldHoldIt_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("prepared");
        QTest::addColumn<std::optional<qsizetype>>("offset");
        const auto letters = [](int count, char16_t letter) { return QString(count, QChar(letter)); };
        const QString answer = QStringLiteral("Try Acme, or ask around.");
        // A million-letter name against a 25-unit answer gets no pattern and no match.
        QTest::newRow("a million letters, an answer")
            << letters(1000000, u'm') << answer << false << std::optional<qsizetype>();
        // The text has one letter fewer than the name, so it cannot hold it and nothing is
        // prepared.
        QTest::newRow("fewer letters in the text than in the name")
            << letters(3000, u'n') << letters(2999, u'n') << false << std::optional<qsizetype>();
        // With equal letter counts the name is prepared, though x never matches o.
        QTest::newRow("as many letters, not the name")
            << letters(3000, u'o') << letters(3000, u'x') << true << std::optional<qsizetype>();
        // The name has 3003 letters and the text more; it matches at 4, after Try and a blank,
        // ignoring case.
        QTest::newRow("the name in another case")
            << QStringLiteral("Big") + letters(3000, u'p') << QStringLiteral("Try BIG") + letters(3000, u'P') + u'.'
            << true << std::optional<qsizetype>(4);
        // The name counts only two letters, Q and R, since the separators between them may be
        // absent; QR fits and is found at 4.
        QTest::newRow("blanks and hyphens take no room in the text")
            << QStringLiteral("Q") + letters(3000, u' ') + QStringLiteral("-R") << QStringLiteral("see QR") << true
            << std::optional<qsizetype>(4);
    }
    void aNameIsPreparedOnlyForATextThatCouldHoldIt()
    {
        QFETCH(QString, name);
        QFETCH(QString, text);
        QFETCH(bool, prepared);
        QFETCH(std::optional<qsizetype>, offset);
        NameScanner scanner;
        scanner.add(QStringLiteral("Acme"));
        const int index = scanner.add(name);
        // Adding a name does not prepare it; only a scan with a long enough text does.
        QVERIFY(!NameScanner::hasPrepared(name));
        const std::array<int, 2> wanted{0, index};
        std::array<std::optional<qsizetype>, 2> found;
        scanner.firstMatches(text, wanted, found);
        QCOMPARE(NameScanner::hasPrepared(name), prepared);
        QCOMPARE(found[1], offset);
        // Acme beside the long name must still be found where the engine finds it: at 4 in the
        // answer row and nowhere in the others.
        QCOMPARE(found[0], Metrics::firstMatch(*Metrics::regex(QStringLiteral("Acme")), text));
        // matchesAny over just the long name must agree with the expected offset.
        QCOMPARE(scanner.matchesAny(text, std::span(&index, 1)), offset.has_value());
        if (prepared) {
            const auto re = Metrics::regex(name);
            // When the name was prepared, the scanner's offset must equal the engine's own.
            QCOMPARE(found[1], re ? Metrics::firstMatch(*re, text) : std::nullopt);
        }
    }
};

QTEST_GUILESS_MAIN(TestNameScanner)
#include "TestNameScanner.moc"
