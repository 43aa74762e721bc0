/*
 * Tests the Sources helpers. They fold a cited URL to a site domain, sort a domain into a kind
 * relative to the project's website, brand and competitors, and summarise which sites a set of
 * answers cites. They also pick gap sites from that summary and remove a tracking parameter from
 * cited URLs. Summaries read CitingAnswer entries that hold a pointer to an answer plus two flags,
 * so the answers must outlive the call. The domain and kind checks use a project built from the
 * shared fixture with its website replaced.
 */
#include "analysis/Sources.h"

#include "common/Fixtures.h"

#include <QTest>

using namespace corvane;
using Sources::Kind;

// Registers Kind with the meta-type system so it can be a column in QTest data tables.
Q_DECLARE_METATYPE(Sources::Kind)

namespace {

// A null website clears the fixture's own website.
Project crmProject(std::optional<QString> website)
{
    Project p = testing::hubSpot();
    p.website = std::move(website);
    return p;
}

// Adds one source per URL, titled from its URL so sample titles can be checked. An empty list
// still leaves a source list that is set but empty, unlike a default answer.
Answer citing(const QStringList &urls)
{
    Answer a;
    a.text = QStringLiteral("answer");
    QList<Source> sources;
    for (const QString &url : urls)
        sources.append(Source{url, QStringLiteral("Title of ") + url});
    a.sources = sources;
    return a;
}

} // namespace

class TestSources : public QObject {
    Q_OBJECT
private slots:
    void domainFolding_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("domain"); // empty = none
        QTest::newRow("www and capitals") << "https://WWW.Example.COM/page?q=1" << "example.com";
        QTest::newRow("bare host") << "www.example.com" << "example.com";
        QTest::newRow("bare website with path") << "Example.com/pricing" << "example.com";
        QTest::newRow("no dot") << "https://localhost/x" << "";
        QTest::newRow("only www") << "https://www./x" << "";
        QTest::newRow("one label after the prefixes") << "https://www.m.com/x" << "";
        QTest::newRow("trailing dot after www") << "www.example." << "";
        QTest::newRow("does not parse") << "not a url at all" << "";
        QTest::newRow("empty") << "" << "";
        // Both the en. and de. prefixes fold to the bare reference domain.
        QTest::newRow("language prefix of a reference site") << "https://en.wikipedia.org/wiki/CRM" << "wikipedia.org";
        QTest::newRow("mobile prefix only") << "https://m.example.co.uk/a" << "example.co.uk";
        QTest::newRow("prefixes in order") << "https://www.m.en.example.com" << "example.com";
        QTest::newRow("other language stays") << "https://de.wikipedia.org/wiki/CRM" << "wikipedia.org";
        // Sub-hosts of the listed forum and review sites fold onto the site itself. An unlisted
        // host such as blog.example.com keeps all its labels, and the aggregator host stays whole,
        // along with anything in front of it.
        QTest::newRow("forum sub-host folds") << "https://old.reddit.com/r/crm" << "reddit.com";
        QTest::newRow("review sub-host folds") << "https://www.capterra.com/p/1" << "capterra.com";
        QTest::newRow("other three-label host stays") << "https://blog.example.com/post" << "blog.example.com";
        QTest::newRow("aggregator discussion site") << "https://news.ycombinator.com/item?id=1" << "news.ycombinator.com";
        QTest::newRow("under the aggregator site stays whole") << "https://old.news.ycombinator.com/" << "old.news.ycombinator.com";
        QTest::newRow("other scheme") << "ftp://files.example.org/x" << "files.example.org";
    }
    void domainFolding()
    {
        QFETCH(QString, input);
        QFETCH(QString, domain);
        const auto folded = Sources::domain(input);
        // An empty expected domain means folding must yield nothing; on failure, the unexpected
        // result is printed.
        if (domain.isEmpty())
            QVERIFY2(!folded, qPrintable(folded.value_or(QString())));
        else
            QCOMPARE(folded.value_or(QStringLiteral("<none>")), domain);
    }

    void knownSiteListsHaveTheirSizes()
    {
        QCOMPARE(Sources::communitySites().size(), 17);
        QCOMPARE(Sources::reviewSites().size(), 12);
        QCOMPARE(Sources::referenceSites().size(), 4);
        // Every known site folds to itself, so folding and the kind test agree.
        for (const auto *set : {&Sources::communitySites(), &Sources::reviewSites(), &Sources::referenceSites()}) {
            for (const QString &site : *set)
                QCOMPARE(Sources::domain(QStringLiteral("https://www.") + site).value_or(QString()), site);
        }
    }

    void kindOfDomain_data()
    {
        QTest::addColumn<QString>("website"); // empty = none
        QTest::addColumn<QString>("domain");
        QTest::addColumn<Kind>("kind");
        // Owned means the website's domain or a host under it. With a website set, a domain that
        // merely contains the brand, or ends in the domain without a dot boundary, is editorial.
        QTest::newRow("own website") << "https://www.hubspot.com" << "hubspot.com" << Kind::owned;
        QTest::newRow("host under own website") << "hubspot.com" << "blog.hubspot.com" << Kind::owned;
        QTest::newRow("merely containing the brand, website set") << "hubspot.com" << "hubspotfans.net" << Kind::editorial;
        QTest::newRow("lookalike suffix is not owned") << "hubspot.com" << "nothubspot.com" << Kind::editorial;
        // Without a usable website, including one without a dot that does not fold, the brand
        // inside a domain's labels is enough for it to be owned.
        QTest::newRow("brand in stem, no website") << "" << "hubspotfans.net" << Kind::owned;
        QTest::newRow("website that does not fold") << "hubspot" << "hubspot.io" << Kind::owned;
        QTest::newRow("competitor") << "hubspot.com" << "salesforce.com" << Kind::competitor;
        // A competitor's name as one label of a longer host is enough, whatever the suffix.
        QTest::newRow("competitor in a longer stem") << "hubspot.com" << "help.zoho.eu" << Kind::competitor;
        QTest::newRow("review site") << "hubspot.com" << "g2.com" << Kind::reviews;
        QTest::newRow("community site") << "hubspot.com" << "reddit.com" << Kind::community;
        QTest::newRow("aggregator discussion") << "hubspot.com" << "news.ycombinator.com" << Kind::community;
        QTest::newRow("reference site") << "hubspot.com" << "wikipedia.org" << Kind::reference;
        // gov and edu count as institutional in any label position, and so does a host ending in
        // ac.uk.
        QTest::newRow("gov") << "hubspot.com" << "sba.gov" << Kind::institutional;
        QTest::newRow("edu") << "hubspot.com" << "mit.edu" << Kind::institutional;
        QTest::newRow("gov inside") << "hubspot.com" << "gov.uk.gov.example" << Kind::institutional;
        QTest::newRow("academic") << "hubspot.com" << "ox.ac.uk" << Kind::institutional;
        QTest::newRow("other") << "hubspot.com" << "techcrunch.com" << Kind::editorial;
    }
    void kindOfDomain()
    {
        QFETCH(QString, website);
        QFETCH(QString, domain);
        QFETCH(Kind, kind);
        const Project p = crmProject(website.isEmpty() ? std::nullopt : std::optional<QString>(website));
        QCOMPARE(Sources::kind(domain, p), kind);
    }

    // Raw values are the display titles, in allKinds order. Reading them back is exact and
    // case-sensitive, so 'you' and 'editorial' match nothing.
    void kindRawValues()
    {
        QStringList titles;
        for (Kind k : Sources::allKinds()) {
            titles.append(Sources::rawValue(k));
            QCOMPARE(Sources::kindFromRawValue(Sources::rawValue(k)), std::optional<Kind>(k));
        }
        QCOMPARE(titles, (QStringList{"You", "Competitor", "Reviews", "Community", "Reference",
                                      "Institutional", "Editorial & other"}));
        QVERIFY(!Sources::kindFromRawValue(QStringLiteral("you")));
        QVERIFY(!Sources::kindFromRawValue(QStringLiteral("editorial")));
    }

    void summaryCountsEachAnswerOncePerSite()
    {
        const Project p = crmProject(QStringLiteral("hubspot.com"));
        // a1 cites one review site under two spellings and the forum through a sub-host; a5's
        // unparsable entry is dropped.
        const Answer a1 = citing({"https://www.g2.com/crm", "https://g2.com/other", "https://old.reddit.com/r/x"});
        const Answer a2 = citing({"https://reddit.com/r/y"});
        const Answer a3; // no sources: counts only in the share's total
        Answer a4 = citing({});
        const Answer a5 = citing({"not a url", "https://hubspot.com/blog"});
        const QList<Sources::CitingAnswer> answers{
            {&a1, true, true}, {&a2, false, true}, {&a3, true, false}, {&a4, false, false}, {&a5, false, false}};
        const Sources::Summary s = Sources::summary(answers, p);

        // a1, a2 and a5 cite something; a4's empty list and a3's missing one do not count.
        QCOMPARE(s.answersWithSources, 3);
        QCOMPARE(s.domains.size(), 3);
        const Sources::DomainRow &reddit = s.domains.at(0);
        QCOMPARE(reddit.domain, QStringLiteral("reddit.com"));
        QCOMPARE(reddit.answers, 2);
        // The share is over all five answers passed in, with sources or not: the forum gets 2 of 5
        // = 40 and the review site 1 of 5 = 20.
        QCOMPARE(reddit.share, 40);
        // withBrand counts citing answers with the first flag set, here a1, and withoutBrand those
        // with only the second flag set, here a2. a5 has neither flag and adds to neither count.
        QCOMPARE(reddit.withBrand, 1);
        QCOMPARE(reddit.withoutBrand, 1);
        QCOMPARE(reddit.kind, Kind::community);
        // The sample URL and title come from the first answer citing the site, in the spelling
        // that answer used.
        QCOMPARE(reddit.sampleURL, QStringLiteral("https://old.reddit.com/r/x"));
        QCOMPARE(reddit.sampleTitle, std::optional<QString>(QStringLiteral("Title of https://old.reddit.com/r/x")));

        // Ties on answers go by domain in code-point order.
        QCOMPARE(s.domains.at(1).domain, QStringLiteral("g2.com"));
        QCOMPARE(s.domains.at(1).answers, 1);
        QCOMPARE(s.domains.at(1).share, 20);
        QCOMPARE(s.domains.at(1).sampleURL, QStringLiteral("https://www.g2.com/crm"));
        QCOMPARE(s.domains.at(2).domain, QStringLiteral("hubspot.com"));
        QCOMPARE(s.domains.at(2).withBrand + s.domains.at(2).withoutBrand, 0);

        const QList<Sources::KindCount> kinds{{Kind::owned, 1}, {Kind::reviews, 1}, {Kind::community, 2}};
        // Each kind's count adds up the answer counts of its domains. Kinds are listed in allKinds
        // order, and kinds with no domains are left out.
        QCOMPARE(s.kinds, kinds);
    }

    void summaryKindSumCountsTwoSitesOfOneKindTwice()
    {
        const Project p = crmProject(QStringLiteral("hubspot.com"));
        const Answer a = citing({"https://g2.com/a", "https://capterra.com/b"});
        const Sources::Summary s = Sources::summary({{&a, false, false}}, p);
        QCOMPARE(s.kinds, (QList<Sources::KindCount>{{Kind::reviews, 2}}));
    }

    void summaryOfNothing()
    {
        const Sources::Summary s = Sources::summary({}, crmProject(std::nullopt));
        QCOMPARE(s.answersWithSources, 0);
        QVERIFY(s.domains.isEmpty());
        QVERIFY(s.kinds.isEmpty());
    }

    void forumCitedOnlyWithoutTheBrandIsTheGapSite()
    {
        const Project p = crmProject(QStringLiteral("hubspot.com"));
        const Answer forum = citing({"https://reddit.com/r/crm", "https://salesforce.com/x"});
        const Answer review = citing({"https://g2.com/x"});
        const Answer review2 = citing({"https://g2.com/y", "https://old.reddit.com/z"});
        const Answer unnamed = citing({"https://techcrunch.com/z"});
        const Sources::Summary s = Sources::summary(
            {{&forum, false, true}, {&review, true, true}, {&review2, false, true}, {&unnamed, false, false}}, p);
        // Only the forum domain is returned. The review domain is also cited by an answer with the
        // first flag set, and neither the competitor's domain nor the domain cited by the answer
        // with no flags is returned.
        const auto gaps = Sources::gapRows(s.domains);
        QCOMPARE(gaps.size(), 1);
        QCOMPARE(gaps.at(0).domain, QStringLiteral("reddit.com"));
        // Both forum and review2 cite the forum domain, the latter through a sub-host.
        QCOMPARE(gaps.at(0).withoutBrand, 2);
    }

    void cleanCitedURL_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("cleaned");
        // Only the exact utm_source item is removed. The other items keep their order and
        // encoding, and the fragment is kept; when utm_source was the only item, the '?' goes too.
        QTest::newRow("only the tracking item")
            << "https://example.com/a?utm_source=chatgpt.com" << "https://example.com/a";
        QTest::newRow("tracking and one other")
            << "https://example.com/a?utm_source=chatgpt.com&id=7" << "https://example.com/a?id=7";
        QTest::newRow("other first, fragment kept")
            << "https://example.com/a?q=crm%20tools&utm_source=x#part" << "https://example.com/a?q=crm%20tools#part";
        QTest::newRow("no tracking item") << "https://example.com/a?b=2&a=1" << "https://example.com/a?b=2&a=1";
        QTest::newRow("name is case-sensitive") << "https://example.com/?UTM_SOURCE=x" << "https://example.com/?UTM_SOURCE=x";
        QTest::newRow("other utm items stay")
            << "https://example.com/?utm_medium=a&utm_source=b" << "https://example.com/?utm_medium=a";
        QTest::newRow("no query") << "https://example.com/a" << "https://example.com/a";
        // A URL that does not parse comes back unchanged.
        QTest::newRow("does not parse") << "https://exa mple.com/?utm_source=x" << "https://exa mple.com/?utm_source=x";
    }
    void cleanCitedURL()
    {
        QFETCH(QString, url);
        QFETCH(QString, cleaned);
        QCOMPARE(Sources::cleanCitedURL(url), cleaned);
    }
};

QTEST_GUILESS_MAIN(TestSources)
#include "TestSources.moc"
