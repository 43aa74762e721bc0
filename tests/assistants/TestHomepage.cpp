/*
 * Exercises BrandResearch's homepage reading: turning typed text into a site origin, fetching that
 * page with browser-like headers, and refusing anything not on the public internet, whether typed,
 * reached by redirect or found through a name's addresses. StubNetwork records both each request's
 * logical address and the address it connected to. That lets tests check that a name is looked up
 * once and the request goes to the checked address, naming the site in Host and in the TLS peer
 * name. LoopbackSite and a bare QTcpServer drive the real network stack for proxies, redirects,
 * size caps and slow servers.
 */
#include "assistants/Homepage.h"
#include "assistants/HostAddresses.h"
#include "assistants/StubNetwork.h"
#include "assistants/TransportError.h"
#include "common/Await.h"

#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

using namespace corvane;
using namespace corvane::testing;
using namespace std::chrono_literals;

namespace {

const QString site = QStringLiteral("sound-pebble.com");

// Awaits a fetch and rethrows its error, for tests that expect a page.
SitePage fetch(StubNetwork &network, const QString &website = site)
{
    return await(BrandResearch::fetchPage(website, &network));
}

// Keeps only the error text, which is empty when the fetch succeeded.
QString failureOf(StubNetwork &network, const QString &website = site)
{
    return outcome(BrandResearch::fetchPage(website, &network)).description();
}

StubNetwork::Response page(const QByteArray &title)
{
    return StubNetwork::Response::text(200, "<title>" + title + "</title>", "text/html");
}

// The redirect carries a body with its own title, so a redirect read as if it were the page would
// show the title Moved.
StubNetwork::Response moved(const QByteArray &location)
{
    return StubNetwork::Response::text(302, "<title>Moved</title>", "text/html").withHeader("Location", location);
}

// Public sites, sites of this machine and of local networks, each answering
// with its own title; the typed site's front page redirects to `location`.
void serveSites(StubNetwork &network, const QByteArray &location)
{
    // Only the front page redirects; any other path on the typed site is a normal page, so a
    // redirect within the site lands on a page titled Pebble home.
    const auto front = [location](const QByteArray &title) {
        return [location, title](const StubNetwork::Request &r) {
            return r.url.path().isEmpty() || r.url.path() == QStringLiteral("/") ? moved(location) : page(title);
        };
    };
    network.answer(site, front("Pebble home"));
    const auto fixed = [](const QByteArray &title) { return [title](const StubNetwork::Request &) { return page(title); }; };
    network.answer(QStringLiteral("www.sound-pebble.com"), fixed("WWW"));
    // The local and private hosts all answer with pages, so only a refusal keeps them out of the
    // recorded requests.
    network.answer(QStringLiteral("127.0.0.1"), fixed("Printer admin"));
    network.answer(QStringLiteral("::1"), fixed("Printer admin"));
    network.answer(QStringLiteral("169.254.169.254"), fixed("Cloud metadata"));
    network.answer(QStringLiteral("localhost"), fixed("Local service"));
    network.answer(QStringLiteral("intranet.example.com"), fixed("Intranet"));
    // The intranet name resolves to a private address, so it can only be refused once its lookup
    // is done.
    network.setAddresses(QStringLiteral("intranet.example.com"), {QHostAddress(QStringLiteral("10.0.0.5"))});
}

// Gives the logical host of each request in order, not the address it connected to.
QStringList hostsAsked(const StubNetwork &network)
{
    QStringList hosts;
    for (const auto &request : network.requests())
        hosts.append(request.url.host());
    return hosts;
}

// A plain HTTP server on the loopback interface that the real network stack
// reaches as its proxy, so a made-up host name can be served: each request
// line's address picks the canned response. With a pace, each response goes
// out `piece` bytes at a time, a piece every `pace`.
class LoopbackSite : public QObject {
public:
    // The server must listen before the manager's proxy is set, because the proxy port is only
    // known after listen.
    explicit LoopbackSite(std::function<QByteArray(const QByteArray &address)> respond,
                          std::chrono::milliseconds pace = {}, qsizetype piece = 1)
        : m_respond(std::move(respond))
    {
        QVERIFY(m_server.listen(QHostAddress::LocalHost));
        connect(&m_server, &QTcpServer::newConnection, this, [this, pace, piece] {
            // Takes every waiting connection, since one newConnection signal can stand for
            // several.
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket, pace, piece] {
                    // Bytes are gathered per socket until the blank line that ends the headers;
                    // these requests have no body, so that completes the request.
                    m_pending[socket] += socket->readAll();
                    const QByteArray &request = m_pending[socket];
                    if (!request.contains("\r\n\r\n"))
                        return;
                    // Through an HTTP proxy the request line carries the absolute address after
                    // the method, so the second space-separated field is what the respond function
                    // matches.
                    const QByteArray address = request.split(' ').value(1);
                    m_pending.remove(socket);
                    ++asked;
                    const QByteArray response = m_respond(address);
                    // With no pace, the whole response is written at once and the socket closed;
                    // the socket deletes itself on disconnect.
                    if (pace == std::chrono::milliseconds{}) {
                        socket->write(response);
                        socket->disconnectFromHost();
                        return;
                    }
                    // Low delay keeps the system from merging pieces into one packet, and the
                    // timer, a child of the socket, is deleted with it.
                    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
                    auto *trickle = new QTimer(socket);
                    trickle->setTimerType(Qt::PreciseTimer);
                    connect(trickle, &QTimer::timeout, socket,
                            [socket, response, piece, sent = qsizetype(0)]() mutable {
                                if (sent < response.size()) {
                                    socket->write(response.mid(sent, piece));
                                    sent += piece;
                                } else {
                                    socket->disconnectFromHost();
                                }
                            });
                    trickle->start(pace);
                });
            }
        });
        // Every request of this manager goes to the loopback server as its proxy, so any host name
        // in a test reaches it.
        m_network.setProxy(QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), m_server.serverPort()));
    }
    QNetworkAccessManager *network() { return &m_network; }
    int asked = 0; // requests that reached it

private:
    std::function<QByteArray(const QByteArray &)> m_respond;
    QTcpServer m_server;
    QNetworkAccessManager m_network;
    QHash<QTcpSocket *, QByteArray> m_pending;
};

// States the length and closes the connection, so the client reads exactly the body; each extra
// header must end with CRLF. A redirect passes an empty body and a Location line, giving
// Content-Length: 0.
QByteArray httpResponse(const QByteArray &statusLine, const QByteArray &body, const QByteArray &extra = {})
{
    return "HTTP/1.1 " + statusLine + "\r\nContent-Type: text/html\r\nContent-Length: "
           + QByteArray::number(body.size()) + "\r\nConnection: close\r\n" + extra + "\r\n" + body;
}

} // namespace

class TestHomepage : public QObject {
    Q_OBJECT

private slots:
    void homepageURL_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("address"); // empty: none
        // The typed text is trimmed, the host lowercased and path, query and fragment dropped,
        // leaving only the origin; without a scheme, https is assumed.
        QTest::newRow("padded, mixed case, path and query")
            << "  Sound-Pebble.COM/Pricing?plan=pro#top \n" << "https://sound-pebble.com";
        QTest::newRow("typed http kept") << "http://Example.com/" << "http://example.com";
        // User info and port survive into the origin, including a password with further colons and
        // an empty user.
        QTest::newRow("user and port kept") << "https://me:pw@example.com:8443/x" << "https://me:pw@example.com:8443";
        QTest::newRow("password with a colon kept") << "https://me:p:w@example.com/x" << "https://me:p:w@example.com";
        QTest::newRow("empty user, password kept") << "https://:e:pw@example.com" << "https://:e:pw@example.com";
        // From here on no address results: inner spaces, blank text, no dot, a one-letter last
        // label, a loopback literal, no host, or an ftp, file or javascript scheme.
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
        // Extra spaces, a path and a query are all dropped, so the page's address is the bare
        // origin.
        const SitePage page = fetch(network, QStringLiteral(" https://Sound-Pebble.com/about?x=1 "));
        QCOMPARE(page.url, QUrl(QStringLiteral("https://sound-pebble.com")));
        QCOMPARE(page.title, std::optional<QString>(QStringLiteral("Sound Pebble")));
        QCOMPARE(page.headings, QStringList{QStringLiteral("Captions")});

        const auto requests = network.requests();
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests[0].method, QByteArray("GET"));
        QCOMPARE(requests[0].url, QUrl(QStringLiteral("https://sound-pebble.com")));
        // Sent to the address the name was checked at, naming the site.
        QCOMPARE(requests[0].request.url(), QUrl(QStringLiteral("https://45.33.0.1")));
        // TLS is checked against the site's name even though the connection goes to a numeric
        // address.
        QCOMPARE(requests[0].request.peerVerifyName(), QStringLiteral("sound-pebble.com"));
        QCOMPARE(requests[0].request.transferTimeout(), 12000);
        const QList<QNetworkReply::RawHeaderPair> expected{
            {"Host", "sound-pebble.com"},
            {"User-Agent",
             "Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15 (KHTML, like Gecko) "
             "Version/27.0 Safari/605.1.15"},
            {"Accept", "text/html,application/xhtml+xml"},
            {"Accept-Language", "en-US,en;q=0.8"}};
        // The headers must match this list exactly and in this order: the site's name as Host,
        // then a browser-like User-Agent, Accept and Accept-Language.
        QCOMPARE(requests[0].headers, expected);
    }

    void fetchStatus_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("error"); // empty: the page is read
        // Statuses below 200 and from 400 up fail with the host and the code; a 302 without
        // Location fails because it leads nowhere, while 399 is read as a page.
        QTest::newRow("not found") << 404 << "sound-pebble.com returned HTTP 404.";
        QTest::newRow("server error") << 500 << "sound-pebble.com returned HTTP 500.";
        QTest::newRow("informational") << 199 << "sound-pebble.com returned HTTP 199.";
        QTest::newRow("redirect without an address")
            << 302 << "sound-pebble.com redirects to an address that isn't a website.";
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
            QCOMPARE(failureOf(network), error);
    }

    void unusableAddressIsRefusedBeforeAnyRequest()
    {
        StubNetwork network;
        // An unusable address fails with its own message and never reaches the network.
        QCOMPARE(failureOf(network, QStringLiteral("ftp://sound-pebble.com")),
                 QStringLiteral("That doesn't look like a website address."));
        QVERIFY(network.requests().isEmpty());
    }

    // Whatever website is stored (typed, synced or imported), only a site on the
    // public internet is read: its every address is checked before any request.
    void aSiteOffThePublicInternetIsRefusedBeforeAnyRequest_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("host");
        QTest::addColumn<QStringList>("addresses"); // of a name; none for an address
        // Address literals are judged as written with no lookup, including an IPv4 address written
        // as IPv4-mapped IPv6; a name under localhost is refused with no addresses set for it.
        QTest::newRow("loopback address") << "http://127.0.0.10:8081" << "127.0.0.10" << QStringList();
        QTest::newRow("private network address") << "http://192.168.7.20:8082" << "192.168.7.20" << QStringList();
        QTest::newRow("shared network address") << "https://100.64.3.44" << "100.64.3.44" << QStringList();
        QTest::newRow("private address written as IPv6")
            << "http://[::ffff:192.168.7.20]" << "::ffff:192.168.7.20" << QStringList();
        QTest::newRow("a name under localhost") << "http://admin.localhost:8080" << "admin.localhost" << QStringList();
        QTest::newRow("a name on a local network")
            << "http://nas.home.arpa" << "nas.home.arpa" << QStringList{QStringLiteral("192.168.1.10")};
        // One private address among public ones is enough for a refusal, since the name could be
        // reached at either.
        QTest::newRow("a name with one address on a local network")
            << "sound-pebble.com" << "sound-pebble.com"
            << QStringList{QStringLiteral("45.33.0.1"), QStringLiteral("fd12:3456::1")};
    }

    void aSiteOffThePublicInternetIsRefusedBeforeAnyRequest()
    {
        QFETCH(QString, typed);
        QFETCH(QString, host);
        QFETCH(QStringList, addresses);
        StubNetwork network;
        network.answer(host, [](const StubNetwork::Request &) { return page("Page text"); });
        // Addresses are set only for rows that give a name; the stub answers the host regardless,
        // so any request that got through would be recorded.
        if (!addresses.isEmpty()) {
            QList<QHostAddress> given;
            for (const QString &address : std::as_const(addresses))
                given.append(QHostAddress(address));
            network.setAddresses(host, given);
        }
        QCOMPARE(failureOf(network, typed), host + QStringLiteral(" isn't on the public internet, so Corvane doesn't read it."));
        QVERIFY(network.requests().isEmpty());
    }

    // Through a proxy the proxy connects, so an address written as the host is
    // refused before the proxy is asked.
    void anAddressOffThePublicInternetIsRefusedThroughAProxy()
    {
        // The proxy would serve a page for any address, so only the refusal keeps asked at zero.
        LoopbackSite proxy([](const QByteArray &) { return httpResponse("200 OK", "<title>Page text</title>"); });
        for (const QString &typed : {QStringLiteral("http://127.0.0.10:8081"), QStringLiteral("http://192.168.7.20:8082")})
            QCOMPARE(outcome(BrandResearch::fetchPage(typed, proxy.network())).description(),
                     QUrl(typed).host() + QStringLiteral(" isn't on the public internet, so Corvane doesn't read it."));
        QCOMPARE(proxy.asked, 0);
        // The same proxy still reads a site by its name.
        QCOMPARE(await(BrandResearch::fetchPage(QStringLiteral("http://sound-pebble.com"), proxy.network())).title,
                 std::optional<QString>(QStringLiteral("Page text")));
        QCOMPARE(proxy.asked, 1);
    }

    // A page served on this machine is not read even when nothing stands between.
    void aLoopbackServerIsNotReadOverTheRealNetwork()
    {
        QTcpServer server;
        // Skipped where the system cannot bind that loopback address.
        if (!server.listen(QHostAddress(QStringLiteral("127.0.0.10"))))
            QSKIP("127.0.0.10 cannot be listened on here");
        int connections = 0;
        connect(&server, &QTcpServer::newConnection, &server, [&] {
            while (QTcpSocket *socket = server.nextPendingConnection()) {
                ++connections;
                socket->write(httpResponse("200 OK", "<title>Page text</title>"));
                socket->disconnectFromHost();
            }
        });
        // With no proxy, the connection would go straight to the server above if the check allowed
        // it.
        QNetworkAccessManager direct;
        direct.setProxy(QNetworkProxy::NoProxy);
        const QString typed = QStringLiteral("http://127.0.0.10:%1").arg(server.serverPort());
        QCOMPARE(outcome(BrandResearch::fetchPage(typed, &direct)).description(),
                 QStringLiteral("127.0.0.10 isn't on the public internet, so Corvane doesn't read it."));
        // Lets any connection that did start be accepted before connections are counted.
        QCoreApplication::processEvents();
        QCOMPARE(connections, 0);
    }

    // A name with several addresses is read at the first that answers, as a
    // browser reads it; an answer of any status ends the search.
    void eachCheckedAddressIsTriedInTurn_data()
    {
        QTest::addColumn<QStringList>("addresses");
        QTest::addColumn<QStringList>("answers"); // per address: a failure, a status, or "page"
        QTest::addColumn<QString>("read");        // the title read, or the error
        QTest::addColumn<int>("asked");           // addresses asked, in order
        const QStringList two{QStringLiteral("45.33.0.1"), QStringLiteral("45.33.0.2")};
        // Connection-level failures (refused, timed out or unreachable) move on to the next
        // address.
        QTest::newRow("the first refuses the connection") << two << QStringList{"refused", "page"} << "at 45.33.0.2" << 2;
        QTest::newRow("the first times out") << two << QStringList{"timeout", "page"} << "at 45.33.0.2" << 2;
        QTest::newRow("IPv6 unreachable, then IPv4")
            << QStringList{QStringLiteral("2a00:1450::1"), QStringLiteral("45.33.0.2")}
            << QStringList{"unreachable", "page"} << "at 45.33.0.2" << 2;
        QTest::newRow("IPv4 refused, then IPv6")
            << QStringList{QStringLiteral("45.33.0.1"), QStringLiteral("2a00:1450::2")}
            << QStringList{"refused", "page"} << "at 2a00:1450::2" << 2;
        QTest::newRow("the third of three") << QStringList{"45.33.0.1", "2a00:1450::2", "45.33.0.3"}
                                            << QStringList{"refused", "unreachable", "page"} << "at 45.33.0.3" << 3;
        QTest::newRow("the first answers") << two << QStringList{"page", "page"} << "at 45.33.0.1" << 1;
        // Any HTTP answer ends the search, even a 503, and so does a connection lost after the
        // answer began.
        QTest::newRow("the first answers with an error") << two << QStringList{"503", "page"}
                                                         << "sound-pebble.com returned HTTP 503." << 1;
        QTest::newRow("the first closes mid-answer") << two << QStringList{"lost", "page"}
                                                     << "The network connection was lost." << 1;
        // When every address fails, the connection error becomes the result.
        QTest::newRow("none answers") << two << QStringList{"refused", "refused"} << "Could not connect to the server."
                                      << 2;
    }

    void eachCheckedAddressIsTriedInTurn()
    {
        QFETCH(QStringList, addresses);
        QFETCH(QStringList, answers);
        QFETCH(QString, read);
        QFETCH(int, asked);
        StubNetwork network;
        QList<QHostAddress> given;
        for (const QString &address : std::as_const(addresses))
            given.append(QHostAddress(address));
        network.setAddresses(site, given);
        network.answer(site, [addresses, answers](const StubNetwork::Request &r) {
            // The connected host is normalised through QHostAddress so an IPv6 address matches the
            // table's spelling.
            const QString at = QHostAddress(r.request.url().host()).toString();
            const QString answer = answers.value(addresses.indexOf(at));
            if (answer == QStringLiteral("refused"))
                return StubNetwork::Response::transportFailure(QNetworkReply::ConnectionRefusedError);
            if (answer == QStringLiteral("timeout"))
                return StubNetwork::Response::transportFailure(QNetworkReply::TimeoutError);
            if (answer == QStringLiteral("unreachable"))
                return StubNetwork::Response::transportFailure(QNetworkReply::UnknownNetworkError);
            // A page whose transfer fails with the server closing, which stands for a connection
            // lost after the answer started.
            if (answer == QStringLiteral("lost")) {
                auto response = page("Half");
                response.failure = QNetworkReply::RemoteHostClosedError;
                response.failAfterChunks = 0;
                return response;
            }
            if (answer != QStringLiteral("page"))
                return StubNetwork::Response::text(answer.toInt(), "<title>Busy</title>", "text/html");
            return page("at " + at.toUtf8());
        });
        const auto fetched = outcome(BrandResearch::fetchPage(QStringLiteral("http://sound-pebble.com"), &network));
        QCOMPARE(fetched.value ? fetched.value->title.value_or(QString()) : fetched.description(), read);
        QStringList reached;
        for (const auto &request : network.requests()) {
            reached.append(QHostAddress(request.request.url().host()).toString());
            // Every attempt, at whichever address, names the site as its Host.
            QCOMPARE(request.header("Host"), QByteArray("sound-pebble.com"));
        }
        QCOMPARE(reached, addresses.mid(0, asked));
    }

    void transportFailurePassesThrough()
    {
        StubNetwork network;
        network.answer(site, [](const StubNetwork::Request &) {
            return StubNetwork::Response::transportFailure(QNetworkReply::HostNotFoundError);
        });
        // A failure to find the host is not wrapped: the TransportError itself comes out of the
        // fetch.
        QVERIFY_THROWS_EXCEPTION(TransportError, fetch(network));
    }

    void bodyIsCutAtTheCapAndTheTransferStopped()
    {
        // Comments hide everything but a short tail whose "é" straddles the
        // 1,500,000th byte; the rest must never be read.
        const qsizetype cap = BrandResearch::maxPageBytes;
        QCOMPARE(cap, 1'500'000);
        // 4 + (cap - 13) + 3 bytes make cap - 6, and "Tail " brings the body to cap - 1. The two
        // bytes of é therefore sit at positions cap - 1 and cap, and only the first is inside the
        // cap.
        QByteArray body = "<!--" + QByteArray(cap - 13, 'x') + "-->";
        body += "Tail ";
        QCOMPARE(body.size(), cap - 1);
        body += "\xC3\xA9 more";
        body += QByteArray(600'000, 'y');

        StubNetwork network;
        network.answer(site, [body](const StubNetwork::Request &) {
            auto response = StubNetwork::Response::text(200, body, "text/html");
            // In 64 KiB chunks the cap of 1,500,000 is passed within the 23rd chunk, while the
            // failure waits until after the 30th, so only a reader that kept going past the cap
            // would reach it.
            response.chunkSize = 64 * 1024;
            // Reading on past the cap would run into this failure.
            response.failure = QNetworkReply::RemoteHostClosedError;
            response.failAfterChunks = 30;
            return response;
        });
        // The comment is stripped, and the lone first byte of é decodes as the replacement
        // character, with nothing of the text after it.
        QCOMPARE(fetch(network).text, QStringLiteral("Tail \uFFFD"));
        // The only failure recorded is the fetch's own abort, which shows it stopped the transfer
        // itself.
        QCOMPARE(network.failures(), QList<QNetworkReply::NetworkError>{QNetworkReply::OperationCanceledError});
    }

    void realNetworkFollowsRedirectsAndStopsAtTheCap()
    {
        // Matches three addresses in absolute form, as requests through the proxy carry them;
        // anything else is a 404.
        LoopbackSite site([](const QByteArray &address) {
            if (address == "http://sound-pebble.com/")
                return httpResponse("301 Moved Permanently", "", "Location: http://sound-pebble.com/home\r\n");
            if (address == "http://sound-pebble.com/home")
                return httpResponse("200 OK", "<title>Home</title>");
            if (address == "http://big-pebble.com/")
                return httpResponse("200 OK", "<title>" + QByteArray(3'000'000, 'x') + "</title>");
            return httpResponse("404 Not Found", "");
        });
        const SitePage page = await(BrandResearch::fetchPage(QStringLiteral("http://sound-pebble.com"), site.network()));
        // The page's address is where the redirect ended, not what was typed.
        QCOMPARE(page.url, QUrl(QStringLiteral("http://sound-pebble.com/home")));
        QCOMPARE(page.title, std::optional<QString>(QStringLiteral("Home")));

        const SitePage big = await(BrandResearch::fetchPage(QStringLiteral("http://big-pebble.com"), site.network()));
        QCOMPARE(big.title, std::nullopt); // its end lies past the cap
        // The page text is expected to be 6,000 characters long, though far more arrived.
        QCOMPARE(big.text.size(), 6000);

        QCOMPARE(outcome(BrandResearch::fetchPage(QStringLiteral("http://gone-pebble.com"), site.network())).description(),
                 QStringLiteral("gone-pebble.com returned HTTP 404."));
    }

    // The transfer time-out starts again with every byte; the whole fetch still ends at its deadline.
    void slowSiteTimesOutAtTheDeadline_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("pace");
        QTest::addColumn<int>("piece");
        // Over a thousand bytes at one byte every 20 ms would take more than 20 seconds, each byte
        // restarting the transfer time-out. The hopping site redirects to /1, /2 and on, each hop
        // sent 40 bytes every 10 ms. Either way, only the 300 ms deadline can end the fetch.
        QTest::newRow("a page a byte at a time") << "http://slow-pebble.com" << 20 << 1;
        QTest::newRow("redirect after redirect, each in time") << "http://hopping-pebble.com" << 10 << 40;
    }

    void slowSiteTimesOutAtTheDeadline()
    {
        QFETCH(QString, typed);
        QFETCH(int, pace);
        QFETCH(int, piece);
        LoopbackSite site(
            [hops = 0](const QByteArray &address) mutable {
                if (address.startsWith("http://hopping-pebble.com/"))
                    return httpResponse("302 Found", "", "Location: /" + QByteArray::number(++hops) + "\r\n");
                return httpResponse("200 OK", "<title>" + QByteArray(1000, 'x') + "</title>");
            },
            std::chrono::milliseconds(pace), piece);
        // The fetch is captured so the event loop keeps serving the loopback site while the test
        // waits up to 10 seconds for it.
        auto fetching = captured(BrandResearch::fetchPage(typed, site.network(), CancelToken(), 300ms));
        QTRY_VERIFY_WITH_TIMEOUT(fetching.isReady(), 10000);
        const auto ended = QCoro::waitFor(std::move(fetching));
        const auto error = ended.errorAs<TransportError>();
        QVERIFY2(error, qPrintable(ended.description()));
        QCOMPARE(error->code(), QNetworkReply::TimeoutError);
        QCOMPARE(ended.description(), QStringLiteral("The request timed out."));
    }

    void bodyThatIsNotUtf8StillReads()
    {
        StubNetwork network;
        network.answer(site, [](const StubNetwork::Request &) {
            // The body declares Latin-1 but is decoded as UTF-8 anyway, so the lone E9 byte
            // becomes the replacement character, and the tags are dropped.
            return StubNetwork::Response::text(200, "<p>caf\xE9 ok</p>", "text/html; charset=latin1");
        });
        QCOMPARE(fetch(network).text, QStringLiteral("caf\uFFFD ok"));
    }

    void redirects_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QByteArray>("location");
        QTest::addColumn<QString>("title");   // of the page read
        QTest::addColumn<QString>("address"); // the page's address
        QTest::addColumn<QStringList>("hosts"); // asked, in order
        QTest::addColumn<QString>("error"); // instead of a page
        // Error rows expect only the typed site to be asked, so no request ever reaches the
        // redirect's target.
        const QStringList typedOnly{site};
        const QString offline = QStringLiteral(
            "sound-pebble.com redirects to an address that isn't on the public internet, so Corvane doesn't follow it.");
        QTest::newRow("to another public host") << "sound-pebble.com" << QByteArray("https://www.sound-pebble.com/")
                                                << "WWW" << "https://www.sound-pebble.com/"
                                                << QStringList{site, QStringLiteral("www.sound-pebble.com")} << "";
        // A relative Location resolves against the typed site, whose other paths answer as Pebble
        // home.
        QTest::newRow("within the site") << "sound-pebble.com" << QByteArray("/home") << "Pebble home"
                                         << "https://sound-pebble.com/home" << QStringList{site, site} << "";
        // A site typed without a scheme is fetched over https, so a redirect to plain http is a
        // downgrade and is refused.
        QTest::newRow("from https to http")
            << "sound-pebble.com" << QByteArray("http://www.sound-pebble.com/") << "" << "" << typedOnly
            << "sound-pebble.com redirects from https to plain http, so Corvane doesn't follow it.";
        QTest::newRow("to another protocol") << "sound-pebble.com" << QByteArray("ftp://files.sound-pebble.com/") << ""
                                             << "" << typedOnly
                                             << "sound-pebble.com redirects to an address that isn't a website.";
        QTest::newRow("to nowhere") << "sound-pebble.com" << QByteArray() << "" << "" << typedOnly
                                    << "sound-pebble.com redirects to an address that isn't a website.";
        // These rows type http, so the target is judged by its address rather than refused as a
        // downgrade first. A name with a private address and a name that cannot be looked up are
        // refused with the same message as address literals.
        QTest::newRow("into loopback") << "http://sound-pebble.com" << QByteArray("http://127.0.0.1:631/admin") << ""
                                       << "" << typedOnly << offline;
        QTest::newRow("into IPv6 loopback") << "http://sound-pebble.com" << QByteArray("http://[::1]:631/") << "" << ""
                                            << typedOnly << offline;
        QTest::newRow("into link-local") << "http://sound-pebble.com" << QByteArray("http://169.254.169.254/latest/")
                                         << "" << "" << typedOnly << offline;
        QTest::newRow("into localhost") << "http://sound-pebble.com" << QByteArray("http://localhost:8080/") << ""
                                        << "" << typedOnly << offline;
        QTest::newRow("into a private network") << "http://sound-pebble.com"
                                                << QByteArray("http://intranet.example.com/") << "" << "" << typedOnly
                                                << offline;
        // IPv6 forms that carry a loopback IPv4 address are judged by that address.
        QTest::newRow("into IPv4-compatible loopback") << "http://sound-pebble.com"
                                                       << QByteArray("http://[::127.0.0.1]/") << "" << "" << typedOnly
                                                       << offline;
        QTest::newRow("into loopback through NAT64") << "http://sound-pebble.com"
                                                     << QByteArray("http://[64:ff9b::7f00:1]/") << "" << "" << typedOnly
                                                     << offline;
        QTest::newRow("into benchmarking") << "http://sound-pebble.com" << QByteArray("http://198.18.0.1/") << "" << ""
                                           << typedOnly << offline;
        QTest::newRow("into multicast") << "http://sound-pebble.com" << QByteArray("http://224.0.0.251/") << "" << ""
                                        << typedOnly << offline;
        QTest::newRow("to a name that is not found") << "http://sound-pebble.com"
                                                     << QByteArray("http://unknown.example.org/") << "" << ""
                                                     << typedOnly << offline;
    }

    void redirects()
    {
        QFETCH(QString, typed);
        QFETCH(QByteArray, location);
        QFETCH(QString, title);
        QFETCH(QString, address);
        QFETCH(QStringList, hosts);
        QFETCH(QString, error);
        StubNetwork network;
        serveSites(network, location);
        const auto read = outcome(BrandResearch::fetchPage(typed, &network));
        QCOMPARE(hostsAsked(network), hosts);
        if (!error.isEmpty()) {
            // A redirect not followed is no page: its own body is never taken for the site's.
            QVERIFY(!read.value);
            QCOMPARE(read.description(), error);
            return;
        }
        QVERIFY2(read.value, qPrintable(read.description()));
        QCOMPARE(read.value->title, std::optional<QString>(title));
        QCOMPARE(read.value->url, QUrl(address));
    }

    // The name is looked up once: the request goes to the address that was checked,
    // naming the site as its Host, so a second lookup that answers otherwise leads nowhere.
    void requestsGoToTheCheckedAddress_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("addresses"); // asked, in order
        // The typed site gets the stub's address. The second row starts at a hop that redirects to
        // the www name, and the hop's request is dropped from the comparison. The third redirects
        // within its own site and goes to the same checked address both times.
        QTest::newRow("typed site") << "http://sound-pebble.com" << QStringList{QStringLiteral("45.33.0.1")};
        QTest::newRow("redirect to another public host")
            << "https://www.sound-pebble.com" << QStringList{QStringLiteral("8.8.4.4")};
        QTest::newRow("redirect within the site")
            << "http://shop.sound-pebble.com" << QStringList{QStringLiteral("45.33.0.10"), QStringLiteral("45.33.0.10")};
    }

    void requestsGoToTheCheckedAddress()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, addresses);
        StubNetwork network;
        network.answer(QStringLiteral("sound-pebble.com"), [](const StubNetwork::Request &) { return page("Pebble"); });
        network.answer(QStringLiteral("hop.sound-pebble.com"),
                       [](const StubNetwork::Request &) { return moved("https://www.sound-pebble.com/"); });
        network.answer(QStringLiteral("www.sound-pebble.com"),
                       [](const StubNetwork::Request &) { return page("WWW"); });
        network.setAddresses(QStringLiteral("www.sound-pebble.com"), {QHostAddress(QStringLiteral("8.8.4.4"))});
        network.answer(QStringLiteral("shop.sound-pebble.com"), [](const StubNetwork::Request &r) {
            return r.url.path() == QStringLiteral("/home") ? page("Shop") : moved("/home");
        });
        network.setAddresses(QStringLiteral("shop.sound-pebble.com"), {QHostAddress(QStringLiteral("45.33.0.10"))});
        const bool viaHop = typed.startsWith(QStringLiteral("https://www"));
        const auto read = outcome(
            BrandResearch::fetchPage(viaHop ? QStringLiteral("https://hop.sound-pebble.com") : typed, &network));
        QVERIFY2(read.value, qPrintable(read.description()));
        QStringList asked;
        for (const auto &request : network.requests()) {
            asked.append(request.request.url().host());
            // Each request, whatever address it went to, verifies TLS against the name in its
            // logical address.
            QCOMPARE(request.request.peerVerifyName(), request.url.host());
        }
        QCOMPARE(asked.mid(viaHop ? 1 : 0), addresses);
        // The last request is to the host the row names, so the redirects ended where expected.
        QCOMPARE(network.requests().constLast().url.host(), QUrl(typed).host());
    }

    void endlessRedirectsFail()
    {
        StubNetwork network;
        int asked = 0;
        network.answer(site, [&asked](const StubNetwork::Request &) {
            // Every answer redirects to a new path, so no repeat can be spotted and only the count
            // stops it.
            return moved("/again-" + QByteArray::number(++asked));
        });
        const auto error = outcome(BrandResearch::fetchPage(site, &network)).errorAs<TransportError>();
        QVERIFY(error);
        QCOMPARE(error->code(), QNetworkReply::TooManyRedirectsError);
        // The first request plus one for each of the maxRedirects redirects followed.
        QCOMPARE(asked, BrandResearch::maxRedirects + 1);
    }

    void publicAddresses_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("isPublic");
        for (const char *address :
             {"8.8.8.8", "172.32.0.1", "100.128.0.1", "192.0.1.255", "198.20.0.1", "223.255.255.254", "::ffff:8.8.8.8",
              "2a00:1450::1", "64:ff9b::808:808", "2001:20::1"})
            QTest::newRow(address) << QString::fromLatin1(address) << true;
        for (const char *address :
             {"127.0.0.1", "127.8.9.10", "10.1.2.3", "172.16.0.1", "172.31.255.255", "192.168.0.1", "169.254.169.254",
              "100.64.0.1", "0.0.0.0", "192.0.0.8", "192.0.2.1", "198.18.0.1", "198.19.255.255", "198.51.100.7",
              "203.0.113.7", "192.88.99.1", "224.0.0.1", "239.255.255.250", "240.0.0.1", "255.255.255.255", "::1", "::",
              "fe80::1", "fd12:3456::1", "fec0::1", "::ffff:127.0.0.1", "::ffff:192.168.1.1", "::127.0.0.1",
              "::8.8.8.8", "64:ff9b::7f00:1", "64:ff9b::a00:1", "64:ff9b:1::1", "ff02::1", "ff0e::1", "2001:db8::1",
              "2001::1", "2002:7f00:1::1", "100::1", "3fff::1", "5f00::1"})
            QTest::newRow(address) << QString::fromLatin1(address) << false;
    }

    void publicAddresses()
    {
        QFETCH(QString, address);
        QFETCH(bool, isPublic);
        QCOMPARE(isPublicAddress(QHostAddress(address)), isPublic);
    }

    void readsTakeWhatHasArrived()
    {
        StubNetwork network;
        network.answer(site, [](const StubNetwork::Request &) {
            // A 30,000-character title in 100-byte chunks makes a page far below the cap that
            // still arrives in hundreds of pieces.
            auto response = page(QByteArray(30'000, 'a'));
            response.chunkSize = 100;
            return response;
        });
        QCOMPARE(fetch(network).title->size(), 30'000);
        // No read asks for more than one piece holds, let alone for the whole cap.
        QVERIFY2(network.largestRead() <= 100, qPrintable(QString::number(network.largestRead())));
    }

    void deletedSessionEndsTheFetchAsALostConnection()
    {
        auto network = std::make_unique<StubNetwork>();
        network->answer(site, [](const StubNetwork::Request &) {
            auto response = page("Late");
            // A one-hour delay keeps the reply open until the stub is deleted.
            response.delay = 1h;
            return response;
        });
        auto fetching = captured(BrandResearch::fetchPage(site, network.get()));
        // The request has already gone out before the stub is deleted.
        QCOMPARE(network->requests().size(), 1);
        network.reset();
        // Deleting the network ends the pending reply, and the fetch reports it as a lost
        // connection instead of waiting.
        QTRY_VERIFY(fetching.isReady());
        QCOMPARE(QCoro::waitFor(std::move(fetching)).description(), QStringLiteral("The network connection was lost."));
    }

    void cancellingStopsTheFetch()
    {
        StubNetwork network;
        network.answer(site, [](const StubNetwork::Request &) {
            auto response = page("Late");
            response.delay = 1h;
            return response;
        });
        CancelToken cancel;
        // Cancelling aborts the pending reply; the stub records that as an OperationCanceledError,
        // and the fetch ends with CancelledError.
        auto fetching = captured(BrandResearch::fetchPage(site, &network, cancel));
        cancel.cancel();
        QTRY_VERIFY(fetching.isReady());
        QVERIFY(QCoro::waitFor(std::move(fetching)).errorAs<CancelledError>());
        QCOMPARE(network.failures(), QList<QNetworkReply::NetworkError>{QNetworkReply::OperationCanceledError});

        // A cancelled token sends nothing at all.
        network.clearRequests();
        QVERIFY(outcome(BrandResearch::fetchPage(site, &network, cancel)).errorAs<CancelledError>());
        QVERIFY(network.requests().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestHomepage)
#include "TestHomepage.moc"
