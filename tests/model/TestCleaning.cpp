/*
 * Tests the text-cleaning helpers, each against exact expected outputs. nameKey folds a brand name
 * into a comparison key. cleanNames keeps the first spelling of each key and drops names whose key
 * matches an excluded name. withoutControlCharacters strips control characters but keeps tabs and
 * line breaks. cleanPromptTexts trims prompts and drops repeats.
 */
#include "model/Cleaning.h"

#include <QTest>

using namespace corvane;

class TestCleaning : public QObject {
    Q_OBJECT
private slots:
    void nameKey_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("key");
        QTest::newRow("case") << "HubSpot" << "hubspot";
        QTest::newRow("hyphen and spaces") << " Hub-Spot " << "hubspot";
        QTest::newRow("accents") << QStringLiteral("Cr\u00e8me Br\u00fbl\u00e9e") << "cremebrulee";
        // E followed by a combining acute accent is the decomposed spelling; it must fold to the
        // same key as the precomposed one.
        QTest::newRow("decomposed accent") << QStringLiteral("E\u0301TOILE") << "etoile";
        QTest::newRow("digits kept") << "Web 3.0" << "web30";
        // Non-ASCII numerals count as digits and stay, and the expected key shows the first one
        // lowered like a letter.
        QTest::newRow("other numerals kept") << QStringLiteral("Area \u2167\u00BD") << QStringLiteral("area\u2177\u00BD");
        QTest::newRow("other scripts") << QStringLiteral("\u042F\u043D\u0434\u0435\u043A\u0441") << QStringLiteral("\u044F\u043D\u0434\u0435\u043A\u0441");
        // A name of nothing but blanks and punctuation gives an empty key, which cleanNames below
        // treats like an empty name.
        QTest::newRow("punctuation only") << " -.&! " << "";
        // fromUcs4 builds the emoji as a surrogate pair, and the key must drop both halves,
        // leaving no lone surrogate behind.
        QTest::newRow("emoji dropped") << QString::fromUcs4(U"Go\U0001F680") << "go";
    }
    void nameKey()
    {
        QFETCH(QString, name);
        QFETCH(QString, key);
        QCOMPARE(corvane::nameKey(name), key);
    }

    void cleanNamesKeepsFirstSpelling()
    {
        // Trace: " Salesforce" survives, trimmed; "salesforce" and "Sales-force" share its key;
        // the empty string and "?!" have empty keys; "HubSpot" matches the excluded name, so one
        // name is left.
        const QStringList names{QStringLiteral(" Salesforce"), QStringLiteral("salesforce"), QStringLiteral("Sales-force"),
                                QString(), QStringLiteral("HubSpot"), QStringLiteral("?!")};
        QCOMPARE(cleanNames(names, {QStringLiteral("HubSpot")}), QStringList{QStringLiteral("Salesforce")});
        // Accent folding makes "CAFE CO" a repeat of "Café Co", and the first spelling is the one
        // kept; Zoho's trailing newline is trimmed off.
        QCOMPARE(cleanNames({QStringLiteral("Caf\u00e9 Co"), QStringLiteral("CAFE CO"), QStringLiteral("Zoho\n")}),
                 (QStringList{QStringLiteral("Caf\u00e9 Co"), QStringLiteral("Zoho")}));
        // Exclusions compare by key as well, so "HUB-SPOT" removes "hub spot" and the result is
        // empty.
        QCOMPARE(cleanNames({QStringLiteral("hub spot")}, {QStringLiteral("Acme"), QStringLiteral("HUB-SPOT")}), QStringList());
    }

    void controlCharactersAreDroppedButLineBreaksAndTabs_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("kept");
        QTest::newRow("none") << QStringLiteral("Acme Anvils") << QStringLiteral("Acme Anvils");
        // Only the escape character goes; the rest of each colour sequence stays as ordinary text.
        QTest::newRow("terminal colour") << QStringLiteral("Acme\u001B[31m Anvils\u001B[0m")
                                         << QStringLiteral("Acme[31m Anvils[0m");
        // Covers the C0 controls, DEL and the C1 range: every character of the row but the four
        // letters is dropped.
        QTest::newRow("bell, null, delete and the eight-bit ones")
            << QStringLiteral("A\u0007c\u0000m\u007Fe\u009B\u0085") << QStringLiteral("Acme");
        QTest::newRow("line breaks and tabs") << QStringLiteral("a\tb\nc\r\nd") << QStringLiteral("a\tb\nc\r\nd");
        // A carriage return is kept only as part of a CR LF pair; on its own it is dropped like
        // any other control character.
        QTest::newRow("lone carriage returns") << QStringLiteral("real\rfake\r") << QStringLiteral("realfake");
        // A zero-width joiner and a line separator are format and separator characters rather than
        // controls, so both stay.
        QTest::newRow("format characters are no control characters")
            << QStringLiteral("a\u200Db\u2028c") << QStringLiteral("a\u200Db\u2028c");
    }
    void controlCharactersAreDroppedButLineBreaksAndTabs()
    {
        QFETCH(QString, text);
        QFETCH(QString, kept);
        QCOMPARE(withoutControlCharacters(text), kept);
    }

    void cleanPromptTextsDropsRepeatsIgnoringCase()
    {
        // The second text differs from the first only in case and surrounding blanks, and the
        // blank and whitespace-only entries drop out; the first spelling survives, trimmed.
        const QStringList texts{QStringLiteral("  Best CRM for agencies \n"), QStringLiteral("best crm for agencies"),
                                QString(), QStringLiteral(" \t"), QStringLiteral("Cheapest CRM?")};
        QCOMPARE(cleanPromptTexts(texts),
                 (QStringList{QStringLiteral("Best CRM for agencies"), QStringLiteral("Cheapest CRM?")}));
        // Only case is ignored: other wording keeps a text apart.
        QCOMPARE(cleanPromptTexts({QStringLiteral("best crm"), QStringLiteral("best  crm")}),
                 (QStringList{QStringLiteral("best crm"), QStringLiteral("best  crm")}));
    }
};

QTEST_GUILESS_MAIN(TestCleaning)
#include "TestCleaning.moc"
