/*
 * Tests the pattern helpers of Metrics. regex builds a case-free whole-word pattern for a name.
 * pattern gives its body, normalised over separator runs. firstMatch reports a matcher giving up
 * as an AppError rather than as no match. firstOffset counts UTF-16 units. The wholeWordMatching
 * rows show where a separator may appear: where the name has blanks or hyphens, or where its
 * letters change from lower to upper case.
 */
#include "matching/Patterns.h"
#include "base/AppError.h"

#include <QTest>

using namespace corvane;

class TestPatterns : public QObject {
    Q_OBJECT
private slots:
    void wholeWordMatching_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("matches");
        QTest::newRow("any case") << "HubSpot" << "I like hubspot." << true;
        // A match must end at a word boundary, so a longer word does not count.
        QTest::newRow("longer word") << "HubSpot" << "HubSpotter is new." << false;
        QTest::newRow("blank at camel boundary") << "HubSpot" << "Hub Spot works" << true;
        QTest::newRow("hyphen at camel boundary") << "HubSpot" << "Hub-Spot works" << true;
        // The text may put at most one separator at a camel boundary.
        QTest::newRow("two blanks") << "HubSpot" << "Hub  Spot" << false;
        QTest::newRow("glued to a letter before") << "HubSpot" << "myHubSpot" << false;
        QTest::newRow("glued to a number after") << "HubSpot" << "HubSpot2" << false;
        QTest::newRow("punctuation around") << "HubSpot" << "(HubSpot)," << true;
        QTest::newRow("two words hyphenated") << "Live Transcribe" << "Live-Transcribe" << true;
        // A separator in the name may also be absent in the text.
        QTest::newRow("two words joined") << "Live Transcribe" << "livetranscribe" << true;
        QTest::newRow("line break between words") << "Live Transcribe" << "Live\nTranscribe" << true;
        QTest::newRow("pattern characters are literal") << "C++ (beta)" << "use c++ (BETA) now" << true;
        QTest::newRow("dot is literal") << "a.b" << "axb" << false;
        QTest::newRow("accented letters fold case") << QStringLiteral("Caf\u00e9") << QStringLiteral("CAF\u00c9 time") << true;
        QTest::newRow("other scripts") << QStringLiteral("\u042f\u043d\u0434\u0435\u043a\u0441")
                                       << QStringLiteral("\u044f\u043d\u0434\u0435\u043a\u0441!") << true;
        QTest::newRow("glued to another script") << "Zoho" << QStringLiteral("\u0416Zoho") << false;
        // These letters have no case change and the name no separator, so no separator may stand
        // between them.
        QTest::newRow("caseless script has no boundary")
            << QStringLiteral("\u4E2D\u6587") << QStringLiteral("\u4E2D \u6587") << false;
        QTest::newRow("no-break space in the name is a separator")
            << QStringLiteral("Live\u00A0Transcribe") << "Live-Transcribe" << true;
        QTest::newRow("run of white space in the name is one separator")
            << "Live \t Transcribe" << "Live Transcribe" << true;
        QTest::newRow("white space in the text is one separator")
            << "Live Transcribe" << QStringLiteral("Live\u00A0Transcribe") << true;
    }
    void wholeWordMatching()
    {
        QFETCH(QString, name);
        QFETCH(QString, text);
        QFETCH(bool, matches);
        const auto re = Metrics::regex(name);
        QVERIFY(re);
        QCOMPARE(re->match(text).hasMatch(), matches);
        QCOMPARE(Metrics::regex(name)->pattern(), re->pattern()); // from the cache, unchanged
    }

    void patternBody()
    {
        const auto plain = Metrics::pattern(QStringLiteral("HubSpot"));
        QVERIFY(plain);
        // Leading and trailing separators drop out, and a blank or a double hyphen between words
        // gives the same body as the camel form.
        QCOMPARE(Metrics::pattern(QStringLiteral(" - HubSpot -")), plain);
        QCOMPARE(Metrics::pattern(QStringLiteral("Hub Spot")), plain);
        QCOMPARE(Metrics::pattern(QStringLiteral("Hub--Spot")), plain);
        // A name of nothing but separators, or no name at all, gives no body and no regex.
        QVERIFY(!Metrics::pattern(QStringLiteral(" - -")));
        QVERIFY(!Metrics::pattern(QString()));
        QVERIFY(!Metrics::regex(QStringLiteral(" -  ")));
        QCOMPARE(Metrics::pattern(QStringLiteral("Hub\t-\u00A0Spot")), plain);
        QCOMPARE(Metrics::pattern(QStringLiteral("Hub \t \t\r\nSpot")), plain);
        QVERIFY(!Metrics::pattern(QStringLiteral("\t\u00A0-\u2003")));
    }

    void matcherLimitIsAnErrorNotAbsence()
    {
        // A pattern that does share characters out (no name builds one now).
        QString body = QStringLiteral("a");
        for (int i = 0; i < 40; ++i)
            body += QStringLiteral("\\s?\\t");
        const QRegularExpression re(body + QStringLiteral("b"));
        const QString text = QStringLiteral("a") + QString(39, u'\t') + QStringLiteral("x b");
        QVERIFY_THROWS_EXCEPTION(AppError, Metrics::firstMatch(re, text));
        // With 80 tabs each group takes two and the match at 1, after the hyphen, is found.
        QCOMPARE(Metrics::firstMatch(re, QStringLiteral("-a") + QString(80, u'\t') + u'b'), qsizetype(1));
    }

    void firstOffsetCountsUtf16Units()
    {
        // The emoji takes two units, so café starts at 3, Zoho at 8 and hubspot at 13.
        const QString text = QString::fromUcs4(U"\U0001F600 caf\u00e9 Zoho hubspot");
        // Among several names the earliest match wins: Zoho at 8 before HubSpot at 13.
        QCOMPARE(Metrics::firstOffset({QStringLiteral("HubSpot"), QStringLiteral("Zoho")}, text), qsizetype(8));
        QCOMPARE(Metrics::firstOffset({QStringLiteral("HubSpot")}, text), qsizetype(13));
        QVERIFY(!Metrics::firstOffset({}, text));
        QVERIFY(!Metrics::firstOffset({QStringLiteral("Salesforce")}, text));
    }
};

QTEST_GUILESS_MAIN(TestPatterns)
#include "TestPatterns.moc"
