#include "assistants/BrandResearch.h"
#include "assistants/StubNetwork.h"
#include "assistants/TransportError.h"

#include "model/AppError.h"

#include "Await.h"

#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

using namespace corvane;

Q_DECLARE_METATYPE(corvane::JSON)

namespace {

const QString site = QStringLiteral("sound-pebble.com");

QString errorOf(const std::function<void()> &call)
{
    try {
        call();
    } catch (const Error &e) {
        return e.description();
    }
    return QStringLiteral("(no error)");
}

SitePage fetch(StubNetwork &network, const QString &website = site)
{
    return testing::await(BrandResearch::fetchPage(website, &network));
}

// Notes how each reply ended, to tell a transfer we stopped from one that ran out.
class RecordingNetwork : public StubNetwork {
public:
    QList<QNetworkReply::NetworkError> errors;

protected:
    QNetworkReply *createRequest(Operation op, const QNetworkRequest &request, QIODevice *data) override
    {
        QNetworkReply *reply = StubNetwork::createRequest(op, request, data);
        connect(reply, &QNetworkReply::errorOccurred, this, [this](QNetworkReply::NetworkError e) { errors.append(e); });
        return reply;
    }
};

// A plain HTTP server on the loopback interface that the real network stack
// reaches as its proxy, so a made-up host name can be served: each request
// line's address picks the canned response.
class LoopbackSite : public QObject {
public:
    explicit LoopbackSite(std::function<QByteArray(const QByteArray &address)> respond)
        : m_respond(std::move(respond))
    {
        QVERIFY(m_server.listen(QHostAddress::LocalHost));
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    m_pending[socket] += socket->readAll();
                    const QByteArray &request = m_pending[socket];
                    if (!request.contains("\r\n\r\n"))
                        return;
                    const QByteArray address = request.split(' ').value(1);
                    m_pending.remove(socket);
                    socket->write(m_respond(address));
                    socket->disconnectFromHost();
                });
            }
        });
        m_network.setProxy(QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), m_server.serverPort()));
    }
    QNetworkAccessManager *network() { return &m_network; }

private:
    std::function<QByteArray(const QByteArray &)> m_respond;
    QTcpServer m_server;
    QNetworkAccessManager m_network;
    QHash<QTcpSocket *, QByteArray> m_pending;
};

QByteArray httpResponse(const QByteArray &statusLine, const QByteArray &body, const QByteArray &extra = {})
{
    return "HTTP/1.1 " + statusLine + "\r\nContent-Type: text/html\r\nContent-Length: "
           + QByteArray::number(body.size()) + "\r\nConnection: close\r\n" + extra + "\r\n" + body;
}

JSON entry(const QString &kind, const QString &text)
{
    return JSON::object({{QStringLiteral("kind"), JSON(kind)}, {QStringLiteral("text"), JSON(text)}});
}

} // namespace

class TestBrandResearch : public QObject {
    Q_OBJECT

private slots:
    // Homepage address and fetching.

    void homepageURL_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("address"); // empty: none
        QTest::newRow("padded, mixed case, path and query")
            << "  Sound-Pebble.COM/Pricing?plan=pro#top \n" << "https://sound-pebble.com";
        QTest::newRow("typed http kept") << "http://Example.com/" << "http://example.com";
        QTest::newRow("user and port kept") << "https://me:pw@example.com:8443/x" << "https://me:pw@example.com:8443";
        QTest::newRow("inner spaces") << "not a site" << "";
        QTest::newRow("empty") << "   " << "";
        QTest::newRow("no dot") << "localhost" << "";
        QTest::newRow("one-character last label") << "example.c" << "";
        QTest::newRow("loopback address") << "127.0.0.1" << "";
        QTest::newRow("no host") << "https://" << "";
        QTest::newRow("other scheme") << "ftp://files.example.com" << "";
        QTest::newRow("file") << "file:///etc/passwd" << "";
        QTest::newRow("script") << "javascript:alert(1)" << "";
    }

    void homepageURL()
    {
        QFETCH(QString, typed);
        QFETCH(QString, address);
        const auto url = BrandResearch::homepageURL(typed);
        QCOMPARE(url ? url->toString() : QString(), address);
    }

    void fetchSendsOneGetAndReadsThePage()
    {
        StubNetwork network;
        network.answer(site, [](const StubNetwork::Request &) {
            return StubNetwork::Response::text(200, "<title>Sound Pebble</title><h1>Captions</h1>", "text/html");
        });
        const SitePage page = fetch(network, QStringLiteral(" https://Sound-Pebble.com/about?x=1 "));
        QCOMPARE(page.url, QUrl(QStringLiteral("https://sound-pebble.com")));
        QCOMPARE(page.title, std::optional<QString>(QStringLiteral("Sound Pebble")));
        QCOMPARE(page.headings, QStringList{QStringLiteral("Captions")});

        const auto requests = network.requests();
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests[0].method, QByteArray("GET"));
        QCOMPARE(requests[0].url, QUrl(QStringLiteral("https://sound-pebble.com")));
        QCOMPARE(requests[0].request.transferTimeout(), 12000);
        const QList<QNetworkReply::RawHeaderPair> expected{
            {"User-Agent", "Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15 (KHTML, like Gecko) "
                           "Version/27.0 Safari/605.1.15"},
            {"Accept", "text/html,application/xhtml+xml"},
            {"Accept-Language", "en-US,en;q=0.8"}};
        QCOMPARE(requests[0].headers, expected);
    }

    void fetchStatus_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("error"); // empty: the page is read
        QTest::newRow("not found") << 404 << "sound-pebble.com returned HTTP 404.";
        QTest::newRow("server error") << 500 << "sound-pebble.com returned HTTP 500.";
        QTest::newRow("informational") << 199 << "sound-pebble.com returned HTTP 199.";
        QTest::newRow("redirect not followed") << 302 << "";
        QTest::newRow("last accepted") << 399 << "";
    }

    void fetchStatus()
    {
        QFETCH(int, status);
        QFETCH(QString, error);
        StubNetwork network;
        network.answer(site, [status](const StubNetwork::Request &) {
            return StubNetwork::Response::text(status, "<title>Moved</title>", "text/html");
        });
        if (error.isEmpty())
            QCOMPARE(fetch(network).title, std::optional<QString>(QStringLiteral("Moved")));
        else
            QCOMPARE(errorOf([&] { fetch(network); }), error);
    }

    void unusableAddressIsRefusedBeforeAnyRequest()
    {
        StubNetwork network;
        QCOMPARE(errorOf([&] { fetch(network, QStringLiteral("ftp://sound-pebble.com")); }),
                 QStringLiteral("That doesn't look like a website address."));
        QVERIFY(network.requests().isEmpty());
    }

    void transportFailurePassesThrough()
    {
        StubNetwork network;
        network.answer(site, [](const StubNetwork::Request &) {
            return StubNetwork::Response::transportFailure(QNetworkReply::HostNotFoundError);
        });
        QVERIFY_THROWS_EXCEPTION(TransportError, fetch(network));
    }

    void bodyIsCutAtTheCapAndTheTransferStopped()
    {
        // Comments hide everything but a short tail whose "é" straddles the
        // 1,500,000th byte; the rest must never be read.
        const qsizetype cap = 1'500'000;
        QByteArray body = "<!--" + QByteArray(cap - 13, 'x') + "-->";
        body += "Tail ";
        QCOMPARE(body.size(), cap - 1);
        body += "\xC3\xA9 more";
        body += QByteArray(600'000, 'y');

        RecordingNetwork network;
        network.answer(site, [body](const StubNetwork::Request &) {
            auto response = StubNetwork::Response::text(200, body, "text/html");
            response.chunkSize = 64 * 1024;
            // Reading on past the cap would run into this failure.
            response.failure = QNetworkReply::RemoteHostClosedError;
            response.failAfterChunks = 30;
            return response;
        });
        QCOMPARE(fetch(network).text, QStringLiteral("Tail \uFFFD"));
        QCOMPARE(network.errors, QList<QNetworkReply::NetworkError>{QNetworkReply::OperationCanceledError});
    }

    void realNetworkFollowsRedirectsAndStopsAtTheCap()
    {
        LoopbackSite site([](const QByteArray &address) {
            if (address == "http://sound-pebble.com/")
                return httpResponse("301 Moved Permanently", "", "Location: http://sound-pebble.com/home\r\n");
            if (address == "http://sound-pebble.com/home")
                return httpResponse("200 OK", "<title>Home</title>");
            if (address == "http://big-pebble.com/")
                return httpResponse("200 OK", "<title>" + QByteArray(3'000'000, 'x') + "</title>");
            return httpResponse("404 Not Found", "");
        });
        const SitePage page = testing::await(BrandResearch::fetchPage(QStringLiteral("http://sound-pebble.com"), site.network()));
        QCOMPARE(page.url, QUrl(QStringLiteral("http://sound-pebble.com/home")));
        QCOMPARE(page.title, std::optional<QString>(QStringLiteral("Home")));

        const SitePage big = testing::await(BrandResearch::fetchPage(QStringLiteral("http://big-pebble.com"), site.network()));
        QCOMPARE(big.title, std::nullopt); // its end lies past the cap
        QCOMPARE(big.text.size(), 6000);

        QCOMPARE(errorOf([&] {
                     testing::await(BrandResearch::fetchPage(QStringLiteral("http://gone-pebble.com"), site.network()));
                 }),
                 QStringLiteral("gone-pebble.com returned HTTP 404."));
    }

    void bodyThatIsNotUtf8StillReads()
    {
        StubNetwork network;
        network.answer(site, [](const StubNetwork::Request &) {
            return StubNetwork::Response::text(200, "<p>caf\xE9 ok</p>", "text/html; charset=latin1");
        });
        QCOMPARE(fetch(network).text, QStringLiteral("caf\uFFFD ok"));
    }

    // Rules and cleaning of generated prompts.

    void promptRulesAreExact()
    {
        QCOMPARE(BrandResearch::promptRules(12),
                 QStringLiteral(
                     "Write 12 prompts: things real people type into ChatGPT while looking for a product like this, "
                     "before they know the brand exists.\n"
                     "- Write the way people actually type: casual, lowercase is fine, often first person with a detail "
                     "about their situation (\"my dad\", \"for my 3 person team\", \"on iphone\", \"at work\").\n"
                     "- Every prompt must make sense on its own to someone who has never seen the website: name the "
                     "kind of product or describe the problem. Never write \"this tool\", \"this app\", \"this "
                     "technology\" or \"this service\".\n"
                     "- Keep most under 15 words. Two or three can be longer and tell a short story.\n"
                     "- Never name the brand. Competitor names are allowed only in alternatives and compare prompts.\n"
                     "- Use what the website says: who it's for, the platforms, the main features, the price.\n"
                     "- Mix the kinds: best (3), problem (3, describe the problem without naming the product type), "
                     "usecase (2), price (1), alternatives (2), compare (1). Scale the mix to 12 prompts.\n"
                     "Examples for a meal-kit company, a different market, for the style only:\n"
                     "best: best meal kit for a family of 4 with picky kids\n"
                     "problem: i get home at 8 and end up ordering takeout every night, how do i stop\n"
                     "usecase: healthy dinners i can make in 20 minutes after the gym\n"
                     "price: cheapest meal kit that isnt a subscription\n"
                     "alternatives: hellofresh alternatives with less packaging\n"
                     "compare: home chef vs blue apron for a couple"));
        const QString ten = BrandResearch::promptRules(10);
        QVERIFY(ten.startsWith(QStringLiteral("Write 10 prompts: ")));
        QVERIFY(ten.contains(QStringLiteral("Scale the mix to 10 prompts.\n")));
    }

    void extractJSON_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("brand"); // "!" for the error
        QTest::newRow("bare") << R"({"brand":"A"})" << "A";
        QTest::newRow("chatty fenced block") << "Here you go:\n```json\n{\"brand\": \"B\", \"x\": {}}\n```\nEnjoy!"
                                             << "B";
        QTest::newRow("close before open") << "} oops {" << "!";
        QTest::newRow("no braces") << "Sorry, I can't." << "!";
        QTest::newRow("not JSON between") << "{brand: B}" << "!";
        QTest::newRow("two objects") << R"({"a":1} and {"b":2})" << "!";
    }

    void extractJSON()
    {
        QFETCH(QString, reply);
        QFETCH(QString, brand);
        if (brand == QStringLiteral("!")) {
            QCOMPARE(errorOf([&] { BrandResearch::extractJSON(reply); }),
                     QStringLiteral("The reply wasn't the JSON Corvane asked for."));
        } else {
            QCOMPARE(BrandResearch::extractJSON(reply)[QStringLiteral("brand")], std::optional<JSON>(JSON(brand)));
        }
    }

    void cleanPrompts_data()
    {
        QTest::addColumn<JSON>("entries");
        QTest::addColumn<QStringList>("lines");
        const auto list = [](std::initializer_list<JSON> items) { return JSON::array(items); };

        QTest::newRow("list markers and quotes")
            << list({"1) best crm for a 3 person agency", "- best crm for a 3 person agency", "• crm for my dad's shop",
                     "12. \"best crm for plumbers\"", "\u201Ccrm with whatsapp\u201D", "'crm for a bakery' "})
            << QStringList{"best crm for a 3 person agency", "crm for my dad's shop", "best crm for plumbers",
                           "crm with whatsapp", "crm for a bakery"};
        QTest::newRow("too short or one word") << list({"cheap crm", "best crm", "customerrelationshipmanagement"})
                                               << QStringList{"cheap crm"};
        QTest::newRow("brand and aliases dropped, competitors kept")
            << list({"is ACME worth it for agencies", "acmecrm alternatives for teams", "hubspot vs pipedrive for me"})
            << QStringList{"hubspot vs pipedrive for me"};
        QTest::newRow("vague references")
            << list({"is this tool worth it for agencies", "These Apps for small teams",
                     "what is THIS TYPE OF software called", "what kind of software do agencies use"})
            << QStringList{"what kind of software do agencies use"};
        QTest::newRow("kinds")
            << list({entry("Use Case", "crm for tracking deals on iphone"), entry("pricing", "crm under 10 a month"),
                     JSON("free crm for two people #price"), entry("best", "best crm for agencies #compare")})
            << QStringList{"crm for tracking deals on iphone #usecase", "crm under 10 a month",
                           "free crm for two people", "best crm for agencies #best"};
        QTest::newRow("repeats by letter case, kinds apart")
            << list({entry("best", "Best CRM for agencies"), entry("best", "best crm for agencies"),
                     entry("compare", "best crm for agencies")})
            << QStringList{"Best CRM for agencies #best", "best crm for agencies #compare"};
        QTest::newRow("entries that are not prompts")
            << list({JSON(42), JSON::object({{"kind", JSON("best")}}), JSON::object({{"text", JSON(5)}}), JSON(),
                     list({"best crm for agencies"})})
            << QStringList();
    }

    void cleanPrompts()
    {
        QFETCH(JSON, entries);
        QFETCH(QStringList, lines);
        QCOMPARE(BrandResearch::cleanPrompts(*entries.arrayValue(), {QStringLiteral("Acme"), QStringLiteral("Acme CRM"),
                                                                       QString()}),
                 lines);
    }
};

QTEST_GUILESS_MAIN(TestBrandResearch)
#include "TestBrandResearch.moc"
