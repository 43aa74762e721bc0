/*
 * Checks brand and competitor detection. detect lists the names a text mentions, each once, in
 * order of first mention, with the brand ahead of competitors on a tie. firstOffset gives the
 * earliest UTF-16 offset that any listed name matches. The cases cover blank runs that once made
 * the matcher give up, lone surrogates, names with no pattern, million-letter names, and one name
 * set shared by eight threads.
 */
#include "matching/Detector.h"
#include "matching/NameScanner.h"
#include "matching/Patterns.h"

#include <QTest>
#include <atomic>
#include <thread>

using namespace corvane;

namespace {

// The shared set has brand HubSpot, alias HubSpot CRM, and competitors Salesforce, Pipedrive and
// Zoho; a match of the alias is reported under the brand.
NameSet hubSpot()
{
    return {QStringLiteral("HubSpot"),
            {QStringLiteral("HubSpot CRM")},
            {QStringLiteral("Salesforce"), QStringLiteral("Pipedrive"), QStringLiteral("Zoho")}};
}

} // namespace

class TestDetector : public QObject {
    Q_OBJECT
private slots:
    void blanksInANameCannotExhaustTheMatcher()
    {
        // Tabs and blanks that the separator could share out in ever more ways
        // before the real mention; past the matcher's limit it found nothing.
        NameSet p = hubSpot();
        const QString name = QStringLiteral("a") + QStringLiteral(" \t").repeated(40) + QStringLiteral("b");
        p.competitors = {name};
        // The 39 tabs after the first a nearly fit the name but run into x. The real mention a b
        // starts at 1 + 39 + 8 = 48, where the 8 units are x, comma, blank, then, and a blank.
        const QString text = QStringLiteral("a") + QString(39, u'\t') + QStringLiteral("x, then a b and HubSpot");
        // The competitor comes first because its offset 48 lies before HubSpot; the name's run of
        // blanks and tabs stands for one separator, so a b matches it.
        QCOMPARE(Metrics::detect(text, p).order, (QStringList{name, QStringLiteral("HubSpot")}));
        QCOMPARE(Metrics::firstOffset({name}, text), qsizetype(48));
    }

    void loneSurrogateInTheTextKeepsOffsets()
    {
        // An unpaired high surrogate opens the text and an unpaired low one ends it. Zoho starts
        // at unit 2, after the surrogate and a blank, so offsets count units as they stand.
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
        NameSet p = hubSpot();
        p.competitors.prepend(broken);
        QCOMPARE(Metrics::detect(QStringLiteral("Zoho and HubSpot"), p).order,
                 (QStringList{QStringLiteral("Zoho"), QStringLiteral("HubSpot")}));
        // The broken name and the empty one are passed over, leaving Zoho at offset 2 in a Zoho.
        QCOMPARE(Metrics::firstOffset({broken, QString(), QStringLiteral("Zoho")}, QStringLiteral("a Zoho")), qsizetype(2));
    }

    // An alias and a competitor of a million letters each (from sync or import) cost a brand's
    // detector no pattern while no answer could hold them, and the other names are found as before.
    void namesLongerThanTheAnswersCostNoPattern()
    {
        NameSet p = hubSpot();
        const QString alias = QString(1000000, u'h');
        const QString competitor = QString(1000000, u'z');
        p.aliases.append(alias);
        p.competitors.append(competitor);
        const Metrics::Detector detector(p);
        const Metrics::Detection found = detector.detect(QStringLiteral("Zoho, then HubSpot CRM and Pipedrive"));
        QCOMPARE(found.order,
                 (QStringList{QStringLiteral("Zoho"), QStringLiteral("HubSpot"), QStringLiteral("Pipedrive")}));
        // Checked after a real detection: neither long name got a pattern for this 36-unit answer,
        // yet the short names were found in order.
        QVERIFY(!NameScanner::hasPrepared(alias));
        QVERIFY(!NameScanner::hasPrepared(competitor));
    }

    // Each row gives a text, the expected order and the brand's 1-based place in it; for example,
    // each once, by first mention yields Zoho, Salesforce, HubSpot, so position 3.
    void detection_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("order");
        QTest::addColumn<int>("position"); // 0: not named
        QTest::newRow("competitor first") << "Pipedrive, then HubSpot." << QStringList{"Pipedrive", "HubSpot"} << 2;
        QTest::newRow("alias stands under the brand") << "HubSpot CRM." << QStringList{"HubSpot"} << 1;
        // hubspot-crm matches the alias HubSpot CRM because case is ignored and the hyphen stands
        // for the blank.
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
        // namesBrand must agree with position: it is true exactly when the brand has a place in
        // the order.
        QCOMPARE(d.namesBrand(), position > 0);
        QCOMPARE(d.position().value_or(0), position);
    }

    void detectionTiesKeepTrackedOrder()
    {
        NameSet p;
        p.brand = QStringLiteral("Acme");
        p.competitors = {QStringLiteral("Acme Labs"), QStringLiteral("Acme")};
        // All three match at offset 0: the brand first, then competitors as listed;
        // the competitor spelled like the brand stands twice.
        QCOMPARE(Metrics::detect(QStringLiteral("Acme Labs rocks"), p).order,
                 (QStringList{QStringLiteral("Acme"), QStringLiteral("Acme Labs"), QStringLiteral("Acme")}));
    }

    void patternCacheIsSafeAcrossThreads()
    {
        NameSet p;
        p.brand = QStringLiteral("Threadbrand");
        for (int i = 0; i < 40; ++i)
            p.competitors << QStringLiteral("Rival%1 Co").arg(i);
        // rival39-co matches Rival39 Co by case and hyphen, while Rival3 Co fails there because
        // the digit 9 follows it; Rival7 Co comes last.
        const QString text = QStringLiteral("rival39-co then threadbrand then Rival7 Co");
        const QStringList expected{QStringLiteral("Rival39 Co"), QStringLiteral("Threadbrand"), QStringLiteral("Rival7 Co")};
        // Failures are counted in an atomic and compared once on the test thread after the joins;
        // 8 threads run 50 detections each on the same set.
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

QTEST_GUILESS_MAIN(TestDetector)
#include "TestDetector.moc"
