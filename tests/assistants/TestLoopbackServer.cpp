/*
 * Tests LoopbackServer, the local listener that takes the browser's callback during sign-in, by
 * talking raw HTTP to it over TCP on 127.0.0.1. Each test opens a listener that expects state "s"
 * and sends requests, whole or in timed pieces, through exchange(). It compares the bytes returned
 * with pages built from the server's own page texts. A callback with the expected state becomes
 * the listener's outcome, read through waitForCallback(); anything else gets a 404 or the
 * unexpected-state page and leaves the wait running. Request is also driven directly, without
 * sockets, to fix when a request counts as complete and to predict the reply a live connection
 * must get.
 */
#include "assistants/LoopbackServer.h"
#include "common/Await.h"

#include <QCoroTask>
#include <QEventLoop>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>
#include <sys/socket.h>

using namespace corvane;
using namespace std::chrono_literals;

namespace {

// A browser in miniature: sends the pieces a little apart and collects the reply until the server closes.
struct Exchange {
    // Bytes gathered from every readyRead, in arrival order.
    QByteArray reply;
    // Set only by the disconnected signal, so a reply cut short by the five-second guard leaves it
    // false.
    bool closedByServer = false;
};

// Runs its own event loop until the server disconnects, a socket error other than the server's
// close occurs, or five seconds pass. Once connected, piece i is scheduled at i * pauseMs, so with
// the default 0 all pieces go out on the next loop turn.
Exchange exchange(const QString &host, quint16 port, const QList<QByteArray> &pieces, int pauseMs = 0)
{
    Exchange result;
    QTcpSocket socket;
    QEventLoop loop;
    QObject::connect(&socket, &QTcpSocket::readyRead, [&] { result.reply += socket.readAll(); });
    QObject::connect(&socket, &QTcpSocket::disconnected, [&] {
        result.closedByServer = true;
        loop.quit();
    });
    // RemoteHostClosedError accompanies the server's close. Quitting is left to the disconnected
    // handler, so closedByServer still gets set.
    QObject::connect(&socket, &QTcpSocket::errorOccurred, [&](QAbstractSocket::SocketError error) {
        if (error != QAbstractSocket::RemoteHostClosedError)
            loop.quit();
    });
    QObject::connect(&socket, &QTcpSocket::connected, [&] {
        for (int i = 0; i < pieces.size(); ++i)
            QTimer::singleShot(i * pauseMs, &socket, [&socket, piece = pieces.at(i)] { socket.write(piece); });
    });
    // The five-second guard: a server that never answers or never closes still lets this return
    // whatever arrived.
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    socket.connectToHost(host, port);
    loop.exec();
    return result;
}

// A complete GET, including the blank line that ends the headers, sent as a single piece.
Exchange get(quint16 port, const QByteArray &target)
{
    return exchange(QStringLiteral("127.0.0.1"), port,
                    {"GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nUser-Agent: test\r\n\r\n"});
}

// Builds the exact bytes expected for a page: status line, HTML content type, the body's length,
// Connection: close, then the body.
QByteArray message(const QByteArray &status, const QByteArray &body)
{
    return "HTTP/1.1 " + status + "\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: "
        + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

QByteArray signedIn()
{
    return message("200 OK", LoopbackServer::signedInPage());
}

QByteArray unexpectedState()
{
    return message("400 Bad Request", LoopbackServer::unexpectedStatePage());
}

// The state every listener of these tests expects.
const QString state = QStringLiteral("s");

// Every listener here expects the same state, so a callback passes the check only with state=s.
std::unique_ptr<LoopbackServer> listener(quint16 firstPort = LoopbackServer::preferredPort)
{
    auto server = LoopbackServer::open(firstPort);
    server->expectState(state);
    return server;
}

// Runs the task to its end and returns the error's description, or a marker when it ended without
// one, so a wait that wrongly succeeds fails the comparison.
QString failureOf(QCoro::Task<LoopbackServer::QueryItems> task)
{
    const auto ended = testing::outcome(std::move(task));
    return ended.error ? ended.description() : QStringLiteral("<no failure>");
}

} // namespace

class TestLoopbackServer : public QObject {
    Q_OBJECT
private slots:
    // A callback with the right state gets the signed-in page and is closed by the server. The
    // wait then returns the query's items.
    void callbackGetsThePageAndDeliversItsQuery()
    {
        const auto server = listener();
        QVERIFY(server->port() != 0);
        const Exchange e = get(server->port(), "/auth/callback?code=x&state=s");
        // Pins the page's byte length, so any change to its text must update this number too.
        QCOMPARE(LoopbackServer::signedInPage().size(), 316);
        QCOMPARE(e.reply, signedIn());
        QVERIFY(e.closedByServer);
        const auto items = QCoro::waitFor(server->waitForCallback(5s));
        QCOMPARE(items,
                 (LoopbackServer::QueryItems{{QStringLiteral("code"), QStringLiteral("x")},
                                             {QStringLiteral("state"), QStringLiteral("s")}}));
    }

    // Every row except "nothing sent" must draw the fixed 404 page: the method must be exactly
    // GET, the path exactly /auth/callback, and the request line well formed.
    void otherRequestsGetNotFoundAndTheWaitGoesOn_data()
    {
        QTest::addColumn<QList<QByteArray>>("request");
        QTest::newRow("favicon") << QList<QByteArray>{"GET /favicon.ico HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"};
        // The path is compared whole, so a longer path that starts with the callback's path is not
        // taken.
        QTest::newRow("callback prefix") << QList<QByteArray>{"GET /auth/callbacks?code=x HTTP/1.1\r\n\r\n"};
        // The 404 body is fixed text and does not repeat the target, so markup sent here never
        // reaches the reply.
        QTest::newRow("markup in target") << QList<QByteArray>{"GET /<script>alert(1)</script> HTTP/1.1\r\n\r\n"};
        QTest::newRow("no target") << QList<QByteArray>{"GET\r\n\r\n"};
        QTest::newRow("nothing sent") << QList<QByteArray>{};
        QTest::newRow("callback posted") << QList<QByteArray>{
            "POST /auth/callback?code=x&state=s HTTP/1.1\r\nContent-Length: 0\r\n\r\n"};
        // HEAD and a lower-case get are refused like POST: only the exact method GET counts.
        QTest::newRow("callback asked with HEAD")
            << QList<QByteArray>{"HEAD /auth/callback?code=x&state=s HTTP/1.1\r\n\r\n"};
        QTest::newRow("method in lower case")
            << QList<QByteArray>{"get /auth/callback?code=x&state=s HTTP/1.1\r\n\r\n"};
        // A callback whose request line is not method, one space, target, one space, version.
        const QByteArray callback = "/auth/callback?code=late&state=s";
        QTest::newRow("blank before the method") << QList<QByteArray>{" GET " + callback + " HTTP/1.1\r\n\r\n"};
        QTest::newRow("two spaces before the target")
            << QList<QByteArray>{"GET  " + callback + " HTTP/1.1\r\n\r\n"};
        QTest::newRow("two spaces before the version")
            << QList<QByteArray>{"GET " + callback + "  HTTP/1.1\r\n\r\n"};
        QTest::newRow("tab before the target") << QList<QByteArray>{"GET\t" + callback + " HTTP/1.1\r\n\r\n"};
        QTest::newRow("tab before the version") << QList<QByteArray>{"GET " + callback + "\tHTTP/1.1\r\n\r\n"};
        QTest::newRow("blank after the version") << QList<QByteArray>{"GET " + callback + " HTTP/1.1 \r\n\r\n"};
        QTest::newRow("more after the version")
            << QList<QByteArray>{"GET " + callback + " HTTP/1.1 HTTP/1.1\r\n\r\n"};
        QTest::newRow("no version") << QList<QByteArray>{"GET " + callback + "\r\n\r\n"};
        QTest::newRow("version in lower case") << QList<QByteArray>{"GET " + callback + " http/1.1\r\n\r\n"};
        // A leading @x makes a target that does not begin with a slash.
        QTest::newRow("target not starting with a slash")
            << QList<QByteArray>{"GET @x" + callback + " HTTP/1.1\r\n\r\n"};
    }

    // After each turned-away request the listener still has no outcome, and a proper callback on a
    // new connection is then taken.
    void otherRequestsGetNotFoundAndTheWaitGoesOn()
    {
        QFETCH(QList<QByteArray>, request);
        const auto server = listener();
        // With nothing sent the client hangs up itself; everything else is answered and closed.
        QTcpSocket idle;
        // The empty row opens a connection and drops it, and the server's count of open
        // connections must go to one and back to zero.
        if (request.isEmpty()) {
            idle.connectToHost(QStringLiteral("127.0.0.1"), server->port());
            QTRY_VERIFY(idle.state() == QAbstractSocket::ConnectedState);
            QTRY_COMPARE(server->openConnections(), 1);
            idle.disconnectFromHost();
            QTRY_COMPARE(server->openConnections(), 0);
        } else {
            const Exchange e = exchange(QStringLiteral("127.0.0.1"), server->port(), request);
            QCOMPARE(e.reply, message("404 Not Found", "Not found"));
            QVERIFY(e.closedByServer);
        }
        QVERIFY(!server->hasOutcome());
        // A callback carrying only the state is enough to be taken.
        QCOMPARE(get(server->port(), "/auth/callback?state=s").reply, signedIn());
        QCOMPARE(QCoro::waitFor(server->waitForCallback(5s)).value(QStringLiteral("state")), QStringLiteral("s"));
    }

    // Any local program or web page can call the listener; only the sign-in's own browser knows the state.
    void callbackWithoutTheStateIsTurnedAwayAndTheWaitGoesOn_data()
    {
        // Each row must fail the exact comparison with "s": another value, none, empty, a
        // different case, a longer value, or a correct value overridden later.
        QTest::addColumn<QByteArray>("query");
        QTest::newRow("another state") << QByteArray("code=x&state=wrong");
        QTest::newRow("no state") << QByteArray("code=x");
        QTest::newRow("empty state") << QByteArray("code=x&state=");
        QTest::newRow("state differing in case") << QByteArray("code=x&state=S");
        QTest::newRow("state as a prefix") << QByteArray("code=x&state=ss");
        // With a repeated name the last value counts, so state=t replaces the state=s sent first.
        QTest::newRow("right state overwritten") << QByteArray("state=s&code=x&state=t");
        // The fragment is not part of the query, so this state is never seen.
        QTest::newRow("state in the fragment") << QByteArray("code=x#state=s");
        // An error reply is turned away too when its state is wrong.
        QTest::newRow("denial with another state") << QByteArray("error=access_denied&state=wrong");
    }

    // A forged callback gets the 400 unexpected-state page and is closed. A real callback
    // afterwards still ends the wait with its own code.
    void callbackWithoutTheStateIsTurnedAwayAndTheWaitGoesOn()
    {
        QFETCH(QByteArray, query);
        const auto server = listener();
        const Exchange forged = get(server->port(), "/auth/callback?" + query);
        QCOMPARE(forged.reply, unexpectedState());
        QVERIFY(forged.closedByServer);
        QVERIFY(!server->hasOutcome());
        QCOMPARE(get(server->port(), "/auth/callback?code=real&state=s").reply, signedIn());
        QCOMPARE(QCoro::waitFor(server->waitForCallback(5s)).value(QStringLiteral("code")), QStringLiteral("real"));
    }

    // A listener opened without expectState takes no callback: neither a missing nor an empty
    // state matches.
    void listenerExpectingNoStateTakesNoCallback()
    {
        const auto server = LoopbackServer::open();
        QCOMPARE(get(server->port(), "/auth/callback?code=x").reply, unexpectedState());
        QCOMPARE(get(server->port(), "/auth/callback?code=x&state=").reply, unexpectedState());
        QVERIFY(!server->hasOutcome());
    }

    void queryItemsAreDecoded_data()
    {
        QTest::addColumn<QByteArray>("query");
        QTest::addColumn<LoopbackServer::QueryItems>("items");
        // Each row's expected items end with state=s, which every query here must carry to be
        // taken.
        const std::pair<QString, QString> expected{QStringLiteral("state"), state};
        // %XX sequences are decoded, %2F included, but a plus stays a plus rather than becoming a
        // space.
        QTest::newRow("percent and plus")
            << QByteArray("code=a%20b%2Fc&scope=x+y&state=s")
            << LoopbackServer::QueryItems{{QStringLiteral("code"), QStringLiteral("a b/c")},
                                          {QStringLiteral("scope"), QStringLiteral("x+y")},
                                          expected};
        QTest::newRow("no value") << QByteArray("flag&code=1&state=s")
                                  << LoopbackServer::QueryItems{{QStringLiteral("flag"), QString()},
                                                                {QStringLiteral("code"), QStringLiteral("1")},
                                                                expected};
        // Three state values collapse into one item holding the last.
        QTest::newRow("last one wins") << QByteArray("state=1&state=2&state=s") << LoopbackServer::QueryItems{expected};
        // Percent-encoded bytes are read as UTF-8: %C3%AB becomes ë.
        QTest::newRow("utf-8") << QByteArray("error_description=Zo%C3%AB%20said%20no&state=s")
                               << LoopbackServer::QueryItems{
                                      {QStringLiteral("error_description"), QStringLiteral("Zoë said no")}, expected};
        // #state=2 goes with the fragment; it neither adds an item nor replaces s.
        QTest::newRow("fragment left out")
            << QByteArray("code=1&state=s#state=2")
            << LoopbackServer::QueryItems{{QStringLiteral("code"), QStringLiteral("1")}, expected};
    }

    void queryItemsAreDecoded()
    {
        QFETCH(QByteArray, query);
        QFETCH(LoopbackServer::QueryItems, items);
        const auto server = listener();
        get(server->port(), "/auth/callback?" + query);
        QCOMPARE(QCoro::waitFor(server->waitForCallback(5s)), items);
    }

    // The request line is split mid-word and sent in four pieces 60 ms apart. The server must wait
    // for the blank line before answering.
    void requestInPiecesIsReadToTheEndOfItsHeaders()
    {
        const auto server = listener();
        const Exchange e = exchange(QStringLiteral("127.0.0.1"), server->port(),
                                    {"GET /auth/cal", "lback?code=late&state=s HTTP/1.1\r\n", "Host: 127.0.0.1\r\n", "\r\n"},
                                    60);
        QCOMPARE(e.reply, signedIn());
        QCOMPARE(QCoro::waitFor(server->waitForCallback(5s)).value(QStringLiteral("code")), QStringLiteral("late"));
    }

    // About 40 KB of headers that never end still get the signed-in page, answered from the bytes
    // kept up to the limit, because the request line comes first.
    void oversizedRequestIsAnsweredFromWhatArrived()
    {
        const auto server = listener();
        const QByteArray request =
            "GET /auth/callback?code=big&state=s HTTP/1.1\r\nX-Filler: " + QByteArray(40000, 'a');
        const Exchange e = exchange(QStringLiteral("127.0.0.1"), server->port(), {request});
        QVERIFY(e.reply.startsWith("HTTP/1.1 200 OK\r\n"));
        QCOMPARE(QCoro::waitFor(server->waitForCallback(5s)).value(QStringLiteral("code")), QStringLiteral("big"));
    }

    void requestIsAnsweredOnceItsHeadersEndOrTheLimitIsReached_data()
    {
        // Each row feeds Request::take one read at a time. answeredAfter is the index of the read
        // for which take first returns true, and received is the bytes kept.
        QTest::addColumn<QList<QByteArray>>("reads");
        QTest::addColumn<int>("answeredAfter"); // the read that ends it; none: answered when the browser stops
        QTest::addColumn<QByteArray>("received");
        const QByteArray line = "GET /auth/callback?code=x HTTP/1.1\r\n";
        // The \r\n\r\n is split across reads and completes on read 1; "more" is never fed.
        QTest::newRow("blank line split between reads")
            << QList<QByteArray>{line + "\r", "\n", "more"} << 1 << QByteArray(line + "\r\n");
        // Two bare line feeds also end the headers.
        QTest::newRow("bare line feeds") << QList<QByteArray>{"GET /x\n", "\n"} << 1 << QByteArray("GET /x\n\n");
        QTest::newRow("headers never end") << QList<QByteArray>{line, "Host: 127.0.0.1\r\n"} << -1
                                           << QByteArray(line + "Host: 127.0.0.1\r\n");
        // Sized so line plus filler is one byte short of maxRequestBytes. Of "bc" only "b" fits,
        // which fills the request to the limit and ends it at read 2.
        const QByteArray filler(LoopbackServer::maxRequestBytes - line.size() - 1, 'a');
        QTest::newRow("limit reached inside a read")
            << QList<QByteArray>{line, filler, "bc"} << 2 << QByteArray(line + filler + "b");
    }

    // Feeds reads until take reports the end, then checks which read ended it, what was kept, and
    // that room() is the limit minus what was kept, which is zero in the limit row.
    void requestIsAnsweredOnceItsHeadersEndOrTheLimitIsReached()
    {
        QFETCH(QList<QByteArray>, reads);
        QFETCH(int, answeredAfter);
        QFETCH(QByteArray, received);
        LoopbackServer::Request request;
        int ended = -1;
        for (int i = 0; i < reads.size() && ended < 0; ++i) {
            if (request.take(reads.at(i)))
                ended = i;
        }
        QCOMPARE(ended, answeredAfter);
        QCOMPARE(request.received(), received);
        QCOMPARE(request.room(), LoopbackServer::maxRequestBytes - received.size());
    }

    // What a browser sends over a connection, read a piece at a time, gets the reply the same reads
    // get without one, and the callback is recorded with the same items.
    void connectionGetsTheReplyOfItsReadsWithoutOne_data()
    {
        // Each row is sent once through Request and once over a live connection, and the two must
        // agree.
        QTest::addColumn<QList<QByteArray>>("pieces");
        QTest::newRow("callback in pieces") << QList<QByteArray>{"GET /auth/cal", "lback?code=a%20b&scope=s+t&sta",
                                                                 "te=s HTTP/1.1\r\n", "Host: 127.0.0.1\r\n\r\n"};
        QTest::newRow("bare line feeds") << QList<QByteArray>{"GET /auth/callback?code=x&state=s HTTP/1.1\n", "\n"};
        QTest::newRow("bare line feeds and no version") << QList<QByteArray>{"GET /auth/callback?code=x&state=s\n\n"};
        QTest::newRow("blank line split between reads")
            << QList<QByteArray>{"GET /auth/callback?code=x&state=s HTTP/1.1\r\n\r", "\n"};
        // The target sits on a continuation line after the method, not on the request line itself.
        QTest::newRow("target on a later line")
            << QList<QByteArray>{"GET\r\n /auth/callback?code=x&state=s HTTP/1.1\r\n\r\n"};
        QTest::newRow("UTF-8 and a name alone in the query")
            << QList<QByteArray>{"GET /auth/callback?n=%C3%AB&code&state=s HTTP/1.1\r\n\r\n"};
        QTest::newRow("markup in the query") << QList<QByteArray>{"GET /auth/callback?<b>=1&state=s HTTP/1.1\r\n\r\n"};
        QTest::newRow("another state") << QList<QByteArray>{"GET /auth/callback?code=x&state=t HTTP/1.1\r\n\r\n"};
        // The trailing slash makes a different path.
        QTest::newRow("not the callback") << QList<QByteArray>{"GET /auth/callback/?state=s HTTP/1.1\r\n\r\n"};
        QTest::newRow("posted") << QList<QByteArray>{"POST /auth/callback?state=s HTTP/1.1\r\n\r\n"};
        // The same oversized request as in oversizedRequestIsAnsweredFromWhatArrived.
        QTest::newRow("past the limit") << QList<QByteArray>{
            "GET /auth/callback?code=big&state=s HTTP/1.1\r\nX-Filler: " + QByteArray(40000, 'a')};
    }

    // The expected reply is computed without a socket. The pieces go through Request until take
    // reports the end, then replyTo gives the message and the optional callback for the bytes
    // kept. The live listener must send the same bytes and record the same callback.
    void connectionGetsTheReplyOfItsReadsWithoutOne()
    {
        QFETCH(QList<QByteArray>, pieces);
        LoopbackServer::Request request;
        for (const QByteArray &piece : pieces) {
            if (request.take(piece))
                break;
        }
        const LoopbackServer::Reply expected = LoopbackServer::replyTo(request.received(), state);

        const auto server = listener();
        // The pieces are spaced 40 ms apart, as a browser's reads might be.
        const Exchange e = exchange(QStringLiteral("127.0.0.1"), server->port(), pieces, 40);
        QCOMPARE(e.reply, expected.message);
        QVERIFY(e.closedByServer);
        QTRY_COMPARE(server->hasOutcome(), expected.callback.has_value());
        if (expected.callback)
            QCOMPARE(QCoro::waitFor(server->waitForCallback(5s)), *expected.callback);
    }

    // Only the callback taken is told the sign-in went through.
    void firstCallbackWinsAndAloneGetsThePage()
    {
        const auto server = listener();
        QCOMPARE(get(server->port(), "/auth/callback?code=first&state=s").reply, signedIn());
        // A second well-formed callback gets the unexpected-state page once an outcome is taken.
        QCOMPARE(get(server->port(), "/auth/callback?code=second&state=s").reply, unexpectedState());
        QCOMPARE(QCoro::waitFor(server->waitForCallback(5s)).value(QStringLiteral("code")), QStringLiteral("first"));
        // The outcome stays for a later wait too.
        QCOMPARE(QCoro::waitFor(server->waitForCallback(5s)).value(QStringLiteral("code")), QStringLiteral("first"));
    }

    // A 50 ms wait fails with the time-out message. A callback after it is turned away, and a
    // second wait still fails with the same message.
    void timeoutFailsTheWaitAndLaterCallbacksChangeNothing()
    {
        const auto server = listener();
        QCOMPARE(failureOf(server->waitForCallback(50ms)), QStringLiteral("Timed out waiting for ChatGPT sign-in."));
        QCOMPARE(get(server->port(), "/auth/callback?code=late&state=s").reply, unexpectedState());
        QCOMPARE(failureOf(server->waitForCallback(1s)), QStringLiteral("Timed out waiting for ChatGPT sign-in."));
    }

    // The callback is sent from a zero-delay timer, so it runs while the wait is in progress. With
    // a one-hour limit, only the callback can end the wait in time.
    void callbackDuringTheWaitEndsItBeforeTheTimeout()
    {
        const auto server = listener();
        QTimer::singleShot(0, server.get(), [port = server->port()] { get(port, "/auth/callback?code=now&state=s"); });
        // A wait that ran into its time-out would fail instead.
        QCOMPARE(QCoro::waitFor(server->waitForCallback(1h)).value(QStringLiteral("code")), QStringLiteral("now"));
    }

    void idleConnectionIsClosed_data()
    {
        QTest::addColumn<QByteArray>("sent");
        QTest::addColumn<bool>("trickling"); // then one more byte of a header that never ends, every 20 ms
        QTest::newRow("nothing") << QByteArray() << false;
        QTest::newRow("half a request line") << QByteArray("GET /auth/callback?code=x") << false;
        QTest::newRow("headers never ended")
            << QByteArray("GET /auth/callback?code=x&state=s HTTP/1.1\r\nHost: 127.0.0.1\r\n") << false;
        QTest::newRow("a header sent a byte at a time")
            << QByteArray("GET /auth/callback?code=x&state=s HTTP/1.1\r\nX-Filler: ") << true;
    }

    // With a 100 ms idle limit, a connection whose headers never end is closed with nothing
    // written back. That holds even while a byte arrives every 20 ms, so trickling input does not
    // keep it open.
    void idleConnectionIsClosed()
    {
        QFETCH(QByteArray, sent);
        QFETCH(bool, trickling);
        const auto server = listener();
        server->setIdleTimeout(100ms);
        QTcpSocket client;
        QSignalSpy closed(&client, &QTcpSocket::disconnected);
        client.connectToHost(QStringLiteral("127.0.0.1"), server->port());
        QVERIFY(client.waitForConnected());
        client.write(sent);
        QTimer trickle;
        connect(&trickle, &QTimer::timeout, &client, [&client] { client.write("a"); });
        if (trickling)
            trickle.start(20ms);
        // QSignalSpy::wait defaults to five seconds, far beyond the 100 ms idle limit.
        QVERIFY(closed.wait());
        QCOMPARE(client.readAll(), QByteArray());
        QTRY_COMPARE(server->openConnections(), 0);
        QVERIFY(!server->hasOutcome());
    }

    // Connections held open without a request, as many as the listener keeps, still let the browser in.
    void idleConnectionsDoNotCrowdOutTheBrowser()
    {
        // Fills the listener with maxConnections silent sockets, waiting each time for the count
        // to rise.
        const auto server = listener();
        std::vector<std::unique_ptr<QTcpSocket>> held;
        for (int i = 0; i < LoopbackServer::maxConnections; ++i) {
            held.push_back(std::make_unique<QTcpSocket>());
            held.back()->connectToHost(QStringLiteral("127.0.0.1"), server->port());
            QVERIFY(held.back()->waitForConnected());
            QTRY_COMPARE(server->openConnections(), i + 1);
        }

        // The browser's connection arrives while the listener is full and is still served.
        QCOMPARE(get(server->port(), "/auth/callback?code=x&state=s").reply, signedIn());
        QCOMPARE(QCoro::waitFor(server->waitForCallback(5s)).value(QStringLiteral("code")), QStringLiteral("x"));
        // The oldest held one made room; the others are still open.
        QTRY_COMPARE(held.front()->state(), QAbstractSocket::UnconnectedState);
        for (std::size_t i = 1; i < held.size(); ++i)
            QCOMPARE(held[i]->state(), QAbstractSocket::ConnectedState);
        QVERIFY(server->openConnections() <= LoopbackServer::maxConnections);
    }

    // A flood of held connections never pushes out one whose request line is in,
    // whether the listener had read it yet or not, and costs no line of output.
    void floodDoesNotDropABrowserThatSentItsRequestLine_data()
    {
        QTest::addColumn<bool>("readBeforeTheFlood");
        QTest::newRow("read") << true;
        QTest::newRow("not read yet") << false;
    }

    void floodDoesNotDropABrowserThatSentItsRequestLine()
    {
        QFETCH(bool, readBeforeTheFlood);
        // Any message logged during this test fails it.
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
        const auto server = listener();
        QTcpSocket browser;
        browser.connectToHost(QStringLiteral("127.0.0.1"), server->port());
        QVERIFY(browser.waitForConnected());
        QTRY_COMPARE(server->openConnections(), 1);
        browser.write("GET /auth/callback?code=x&state=s HTTP/1.1\r\nHost: 127.0.0.1\r\n");
        QVERIFY(browser.waitForBytesWritten());
        // A 100 ms pause lets the listener read the request line before the flood; the other row
        // floods at once.
        if (readBeforeTheFlood)
            QTest::qWait(100);

        std::vector<std::unique_ptr<QTcpSocket>> flood;
        // Opens three times maxConnections sockets, and at least twice maxConnections of them must
        // be dropped, while the browser's connection survives.
        for (int i = 0; i < 3 * LoopbackServer::maxConnections; ++i) {
            flood.push_back(std::make_unique<QTcpSocket>());
            flood.back()->connectToHost(QStringLiteral("127.0.0.1"), server->port());
            QVERIFY(flood.back()->waitForConnected());
        }
        QTRY_VERIFY(
            std::count_if(flood.cbegin(), flood.cend(),
                          [](const auto &socket) { return socket->state() == QAbstractSocket::UnconnectedState; })
            >= 2 * LoopbackServer::maxConnections);

        QByteArray reply;
        connect(&browser, &QTcpSocket::readyRead, this, [&] { reply += browser.readAll(); });
        // The blank line completes the request only now, after the flood, so the reply shows the
        // browser's connection was kept.
        browser.write("\r\n");
        QTRY_COMPARE(reply, signedIn());
        QCOMPARE(QCoro::waitFor(server->waitForCallback(5s)).value(QStringLiteral("code")), QStringLiteral("x"));
    }

    void connectionEndingBeforeThePageRecordsNothing_data()
    {
        QTest::addColumn<QByteArray>("sent");
        QTest::newRow("inside the request line") << QByteArray("GET /auth/callback?code=x&state=s");
        // The request line is whole, but the connection is over before the page can go out.
        QTest::newRow("before the headers end")
            << QByteArray("GET /auth/callback?code=x&state=s HTTP/1.1\r\nHost: 127.0.0.1\r\n");
    }

    // Half-closing the write side ends the request early. The server must close without a reply
    // and record no outcome, even when the whole request line had arrived.
    void connectionEndingBeforeThePageRecordsNothing()
    {
        QFETCH(QByteArray, sent);
        const auto server = listener();
        QTcpSocket client;
        client.connectToHost(QStringLiteral("127.0.0.1"), server->port());
        QVERIFY(client.waitForConnected());
        client.write(sent);
        QVERIFY(client.waitForBytesWritten());
        // The browser's half of the connection ends here.
        QCOMPARE(::shutdown(int(client.socketDescriptor()), SHUT_WR), 0);
        QTRY_COMPARE(client.state(), QAbstractSocket::UnconnectedState);
        QTRY_COMPARE(server->openConnections(), 0);
        QCOMPARE(client.readAll(), QByteArray());
        QVERIFY(!server->hasOutcome());
    }

    void listensOnlyOn127001()
    {
        const auto server = listener();
        const Exchange other = exchange(QStringLiteral("127.0.0.2"), server->port(),
                                        {"GET /auth/callback?code=x&state=s HTTP/1.1\r\n\r\n"});
        QVERIFY(other.reply.isEmpty());
        QVERIFY(!server->hasOutcome());
    }

    // With the preferred port busy, the listener must bind some other nonzero port and still
    // answer.
    void busyPreferredPortFallsBackToAnyPort()
    {
        QTcpServer squatter;
        // listen fails if the port is already taken elsewhere; either way the port is busy when
        // the listener opens.
        const bool held = squatter.listen(QHostAddress::LocalHost, LoopbackServer::preferredPort);
        // Either this test holds 1455 or something else does; both leave it busy.
        Q_UNUSED(held);
        const auto server = listener();
        QVERIFY(server->port() != 0);
        QVERIFY(server->port() != LoopbackServer::preferredPort);
        QCOMPARE(get(server->port(), "/auth/callback?code=x&state=s").reply.left(15), QByteArray("HTTP/1.1 200 OK"));
    }

    // Asks the system for a free port and releases it, then expects open() to bind exactly that
    // port when asked for it.
    void freePreferredPortIsTaken()
    {
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        const quint16 port = probe.serverPort();
        probe.close();
        QCOMPARE(LoopbackServer::open(port)->port(), port);
    }

    // After cancel() a connection gets no reply and no outcome is set.
    void cancelledListenerTakesNoNewConnections()
    {
        const auto server = listener();
        server->cancel();
        QVERIFY(get(server->port(), "/auth/callback?code=x&state=s").reply.isEmpty());
        QVERIFY(!server->hasOutcome());
    }
};

// Runs the tests with a QCoreApplication and no GUI; its event loop drives the sockets and timers.
QTEST_GUILESS_MAIN(TestLoopbackServer)
#include "TestLoopbackServer.moc"
