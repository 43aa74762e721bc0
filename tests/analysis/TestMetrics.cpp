#include "analysis/Metrics.h"
#include "model/AppError.h"
#include "model/Project.h"

#include "common/Fixtures.h"

#include <QTest>
#include <atomic>
#include <thread>

using namespace corvane;

namespace {

using testing::hubSpot;

QString words(int from, int count)
{
    QStringList out;
    for (int i = from; i < from + count; ++i)
        out << QStringLiteral("w%1").arg(i);
    return out.join(u' ');
}

} // namespace

class TestMetrics : public QObject {
    Q_OBJECT
private slots:
    void wholeWordMatching_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("matches");
        QTest::newRow("any case") << "HubSpot" << "I like hubspot." << true;
        QTest::newRow("longer word") << "HubSpot" << "HubSpotter is new." << false;
        QTest::newRow("blank at camel boundary") << "HubSpot" << "Hub Spot works" << true;
        QTest::newRow("hyphen at camel boundary") << "HubSpot" << "Hub-Spot works" << true;
        QTest::newRow("two blanks") << "HubSpot" << "Hub  Spot" << false;
        QTest::newRow("glued to a letter before") << "HubSpot" << "myHubSpot" << false;
        QTest::newRow("glued to a number after") << "HubSpot" << "HubSpot2" << false;
        QTest::newRow("punctuation around") << "HubSpot" << "(HubSpot)," << true;
        QTest::newRow("two words hyphenated") << "Live Transcribe" << "Live-Transcribe" << true;
        QTest::newRow("two words joined") << "Live Transcribe" << "livetranscribe" << true;
        QTest::newRow("line break between words") << "Live Transcribe" << "Live\nTranscribe" << true;
        QTest::newRow("pattern characters are literal") << "C++ (beta)" << "use c++ (BETA) now" << true;
        QTest::newRow("dot is literal") << "a.b" << "axb" << false;
        QTest::newRow("accented letters fold case") << QStringLiteral("Caf\u00e9") << QStringLiteral("CAF\u00c9 time") << true;
        QTest::newRow("other scripts") << QStringLiteral("\u042f\u043d\u0434\u0435\u043a\u0441")
                                       << QStringLiteral("\u044f\u043d\u0434\u0435\u043a\u0441!") << true;
        QTest::newRow("glued to another script") << "Zoho" << QStringLiteral("\u0416Zoho") << false;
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
        QCOMPARE(Metrics::pattern(QStringLiteral(" - HubSpot -")), plain);
        QCOMPARE(Metrics::pattern(QStringLiteral("Hub Spot")), plain);
        QCOMPARE(Metrics::pattern(QStringLiteral("Hub--Spot")), plain);
        QVERIFY(!Metrics::pattern(QStringLiteral(" - -")));
        QVERIFY(!Metrics::pattern(QString()));
        QVERIFY(!Metrics::regex(QStringLiteral(" -  ")));
        QCOMPARE(Metrics::pattern(QStringLiteral("Hub\t-\u00A0Spot")), plain);
        QCOMPARE(Metrics::pattern(QStringLiteral("Hub \t \t\r\nSpot")), plain);
        QVERIFY(!Metrics::pattern(QStringLiteral("\t\u00A0-\u2003")));
    }

    void blanksInANameCannotExhaustTheMatcher()
    {
        // Tabs and blanks that the separator could share out in ever more ways
        // before the real mention; past the matcher's limit it found nothing.
        Project p = hubSpot();
        const QString name = QStringLiteral("a") + QStringLiteral(" \t").repeated(40) + QStringLiteral("b");
        p.competitors = {name};
        const QString text = QStringLiteral("a") + QString(39, u'\t') + QStringLiteral("x, then a b and HubSpot");
        QCOMPARE(Metrics::detect(text, p).order, (QStringList{name, QStringLiteral("HubSpot")}));
        QCOMPARE(Metrics::firstOffset({name}, text), qsizetype(48));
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
        QCOMPARE(Metrics::firstMatch(re, QStringLiteral("-a") + QString(80, u'\t') + u'b'), qsizetype(1));
    }

    void loneSurrogateInTheTextKeepsOffsets()
    {
        const QString text = QString(QChar(0xD800)) + QStringLiteral(" Zoho and HubSpot ") + QChar(0xDC00);
        QCOMPARE(Metrics::detect(text, hubSpot()).order,
                 (QStringList{QStringLiteral("Zoho"), QStringLiteral("HubSpot")}));
        QCOMPARE(Metrics::firstOffset({QStringLiteral("Zoho")}, text), qsizetype(2));
    }

    void nameThatDoesNotCompileIsSkipped()
    {
        // A lone surrogate is no valid text for the pattern compiler.
        const QString broken = QString(QChar(0xD800)) + QStringLiteral("x");
        QVERIFY(!Metrics::regex(broken));
        QVERIFY(!Metrics::regex(broken));
        Project p = hubSpot();
        p.competitors.prepend(broken);
        QCOMPARE(Metrics::detect(QStringLiteral("Zoho and HubSpot"), p).order,
                 (QStringList{QStringLiteral("Zoho"), QStringLiteral("HubSpot")}));
        QCOMPARE(Metrics::firstOffset({broken, QString(), QStringLiteral("Zoho")}, QStringLiteral("a Zoho")), qsizetype(2));
    }

    void detection_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("order");
        QTest::addColumn<int>("position"); // 0: not named
        QTest::newRow("competitor first") << "Pipedrive, then HubSpot." << QStringList{"Pipedrive", "HubSpot"} << 2;
        QTest::newRow("alias stands under the brand") << "HubSpot CRM." << QStringList{"HubSpot"} << 1;
        QTest::newRow("alias only") << "Try hubspot-crm today" << QStringList{"HubSpot"} << 1;
        QTest::newRow("brand not named") << "Salesforce only." << QStringList{"Salesforce"} << 0;
        QTest::newRow("each once, by first mention")
            << "Zoho, Salesforce, Zoho and HubSpot, then Salesforce"
            << QStringList{"Zoho", "Salesforce", "HubSpot"} << 3;
        QTest::newRow("markdown searched as stored") << "**Zoho** beats [HubSpot](https://x.com)"
                                                     << QStringList{"Zoho", "HubSpot"} << 2;
        QTest::newRow("nothing") << "No names here." << QStringList{} << 0;
    }
    void detection()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, order);
        QFETCH(int, position);
        const auto d = Metrics::detect(text, hubSpot());
        QCOMPARE(d.order, order);
        QCOMPARE(d.brand, QStringLiteral("HubSpot"));
        QCOMPARE(d.namesBrand(), position > 0);
        QCOMPARE(d.position().value_or(0), position);
    }

    void detectionTiesKeepTrackedOrder()
    {
        Project p;
        p.brand = QStringLiteral("Acme");
        p.competitors = {QStringLiteral("Acme Labs"), QStringLiteral("Acme")};
        // All three match at offset 0: the brand first, then competitors as listed;
        // the competitor spelled like the brand stands twice.
        QCOMPARE(Metrics::detect(QStringLiteral("Acme Labs rocks"), p).order,
                 (QStringList{QStringLiteral("Acme"), QStringLiteral("Acme Labs"), QStringLiteral("Acme")}));
    }

    void firstOffsetCountsUtf16Units()
    {
        const QString text = QString::fromUcs4(U"\U0001F600 caf\u00e9 Zoho hubspot");
        QCOMPARE(Metrics::firstOffset({QStringLiteral("HubSpot"), QStringLiteral("Zoho")}, text), qsizetype(8));
        QCOMPARE(Metrics::firstOffset({QStringLiteral("HubSpot")}, text), qsizetype(13));
        QVERIFY(!Metrics::firstOffset({}, text));
        QVERIFY(!Metrics::firstOffset({QStringLiteral("Salesforce")}, text));
    }

    void percent_data()
    {
        QTest::addColumn<qint64>("count");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<int>("expected");
        QTest::newRow("no total") << qint64(5) << qint64(0) << 0;
        QTest::newRow("half up") << qint64(1) << qint64(8) << 13;
        QTest::newRow("third") << qint64(1) << qint64(3) << 33;
        QTest::newRow("two thirds") << qint64(2) << qint64(3) << 67;
        QTest::newRow("four sixths") << qint64(4) << qint64(6) << 67;
        // 0.145 is a little below in double arithmetic.
        QTest::newRow("double arithmetic") << qint64(29) << qint64(200) << 14;
        QTest::newRow("all") << qint64(7) << qint64(7) << 100;
    }
    void percent()
    {
        QFETCH(qint64, count);
        QFETCH(qint64, total);
        QFETCH(int, expected);
        QCOMPARE(Metrics::percent(count, total), expected);
    }

    void mean()
    {
        QCOMPARE(Metrics::mean({1, 2}), std::optional<double>(1.5));
        QCOMPARE(Metrics::mean({1, 2, 2}), std::optional<double>(1.7));
        QCOMPARE(Metrics::mean({1, 1, 1, 2, 2, 2, 2, 2}), std::optional<double>(1.6)); // 1.625
        QCOMPARE(Metrics::mean({}), std::nullopt);
    }

    void sentimentScore()
    {
        using S = std::optional<QString>;
        QCOMPARE(Metrics::sentimentScore({S("positive"), S("negative")}), std::optional<int>(50));
        QCOMPARE(Metrics::sentimentScore({S("positive"), S("neutral"), S("neutral")}), std::optional<int>(67));
        QCOMPARE(Metrics::sentimentScore({S(), S("mixed")}), std::nullopt);
        QCOMPARE(Metrics::sentimentScore({S("Positive"), S("negative")}), std::optional<int>(0));
        QCOMPARE(Metrics::sentimentScore({}), std::nullopt);
    }

    void snippet_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("expected");
        QTest::newRow("match after 20 words")
            << words(1, 20) + QStringLiteral(" HubSpot ") + words(21, 5) << QStringList{"HubSpot"}
            << QStringLiteral("\u2026") + words(9, 12) + QStringLiteral(" HubSpot ") + words(21, 5);
        QTest::newRow("match first, long tail")
            << QStringLiteral("HubSpot ") + words(1, 30) << QStringList{"HubSpot"}
            << QStringLiteral("HubSpot ") + words(1, 23) + QStringLiteral("\u2026");
        QTest::newRow("exactly 12 before and 24 after")
            << words(1, 12) + QStringLiteral(" HubSpot ") + words(13, 23) << QStringList{"HubSpot"}
            << words(1, 12) + QStringLiteral(" HubSpot ") + words(13, 23);
        QTest::newRow("glued parenthesis is a word of its own")
            << "Try (HubSpot) now" << QStringList{"HubSpot"} << "Try ( HubSpot) now";
        QTest::newRow("earliest of several names")
            << "a b HubSpot CRM c" << QStringList{"HubSpot CRM", "hubspot"} << "a b HubSpot CRM c";
        QTest::newRow("white space normalised")
            << "one\n\ntwo   three\tfour" << QStringList{} << "one two three four";
        QTest::newRow("markdown reduced") << "## Top\n- **Zoho** ([z](https://z.com))\n\n| a | b |"
                                          << QStringList{"Zoho"} << QStringLiteral("Top Zoho a \u00B7 b");
        QTest::newRow("name not found") << "short answer" << QStringList{"HubSpot"} << "short answer";
        QTest::newRow("exactly 200 characters") << QString(200, u'x') << QStringList{} << QString(200, u'x');
        QTest::newRow("250 characters")
            << QString(250, u'x') << QStringList{} << QString(200, u'x') + QStringLiteral("\u2026");
        QTest::newRow("cut at whole characters")
            << QString(199, u'x') + QStringLiteral("e\u0301e\u0301") << QStringList{}
            << QString(199, u'x') + QStringLiteral("e\u0301\u2026");
    }
    void snippet()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, names);
        QFETCH(QString, expected);
        QCOMPARE(Metrics::snippet(text, names), expected);
    }

    void patternCacheIsSafeAcrossThreads()
    {
        Project p;
        p.brand = QStringLiteral("Threadbrand");
        for (int i = 0; i < 40; ++i)
            p.competitors << QStringLiteral("Rival%1 Co").arg(i);
        const QString text = QStringLiteral("rival39-co then threadbrand then Rival7 Co");
        const QStringList expected{QStringLiteral("Rival39 Co"), QStringLiteral("Threadbrand"), QStringLiteral("Rival7 Co")};
        std::atomic<int> wrong{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < 8; ++t) {
            threads.emplace_back([&] {
                for (int i = 0; i < 50; ++i) {
                    if (Metrics::detect(text, p).order != expected)
                        ++wrong;
                }
            });
        }
        for (auto &t : threads)
            t.join();
        QCOMPARE(wrong.load(), 0);
    }
};

QTEST_GUILESS_MAIN(TestMetrics)
#include "TestMetrics.moc"
