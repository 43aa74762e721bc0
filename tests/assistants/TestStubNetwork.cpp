/*
 * Tests a stub network access manager that answers each host with scripted responses, and checks
 * its replies against what Qt's own HTTP backend would report. Each test registers a handler per
 * host with answer(), sends a request through the stub's get, post or sendCustomRequest, and reads
 * the outcome with await(). Responses can be cut into timed chunks, redirected, delayed past a
 * timeout or made to fail at a chosen stage. The stub records every request it sees, including
 * refused ones, for later inspection. StatusServer is a real local HTTP endpoint whose replies
 * give the expected error values for each status.
 */
#include "assistants/StubNetwork.h"
#include "assistants/TransportError.h"
#include "model/JSON.h"

#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

using namespace corvane;
using namespace std::chrono_literals;

namespace {

// Everything await() learns from one finished reply; readyReads counts readyRead signals, so tests
// can check how many pieces the body arrived in.
struct Finished {
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    QVariant status;
    QByteArray body;
    int readyReads = 0;
    QByteArray contentType;
    // Filled only when TransportError::of finds one: the tests expect it for refusals, lost
    // connections and timeouts, and never for an HTTP reply of any status.
    std::optional<TransportError> transport;
};

// Runs the event loop until the reply ends, for at most 5000 ms, then takes its final state in one
// place so every test compares the same fields.
Finished await(QNetworkReply *reply)
{
    Finished f;
    // Each signal appends the new bytes and counts one piece; the chunking tests compare that
    // count with the number of chunks the stub was told to send.
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [&] {
        ++f.readyReads;
        f.body += reply->readAll();
    });
    QSignalSpy finished(reply, &QNetworkReply::finished);
    // A reply that has already finished emits no further finished signal, so waiting on the spy
    // then would only time out; isFinished is checked first.
    if (!reply->isFinished() && !finished.wait(5000))
        qWarning("reply never finished");
    // Collects bytes still unread after the last readyRead, or the whole body when the reply
    // finished before any signal reached the handler.
    f.body += reply->readAll();
    f.error = reply->error();
    f.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    f.contentType = reply->rawHeader("content-type");
    f.transport = TransportError::of(*reply);
    // deleteLater rather than delete, because the redirect test still reads reply->url() after
    // await returns and before the loop runs again.
    reply->deleteLater();
    return f;
}

QNetworkRequest requestTo(const QString &url)
{
    return QNetworkRequest(QUrl(url));
}

// A minimal HTTP server answering every request with one status, to compare the
// stub's reply state with that of Qt's own HTTP backend.
class StatusServer : public QTcpServer {
public:
    // Port 0 lets the system pick a free local port; the test reads it back with serverPort().
    explicit StatusServer(int status) : m_status(status)
    {
        listen(QHostAddress::LocalHost, 0);
        connect(this, &QTcpServer::newConnection, this, [this] {
            QTcpSocket *socket = nextPendingConnection();
            connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                // Waits for the blank line that ends the request headers before writing anything.
                if (!socket->readAll().contains("\r\n\r\n"))
                    return;
                // Content-Length matches the four-byte body, and Connection: close together with
                // the disconnect lets Qt's backend end the reply when the socket closes.
                socket->write("HTTP/1.1 " + QByteArray::number(m_status)
                              + " Whatever\r\nContent-Type: text/plain\r\nContent-Length: 4\r\nConnection: close\r\n\r\nbody");
                socket->disconnectFromHost();
            });
        });
    }

private:
    int m_status;
};

} // namespace

class TestStubNetwork : public QObject {
    Q_OBJECT
private slots:
    // The request's host is partly upper-case yet reaches the handler registered in lower case, so
    // host matching ignores case; the path and query do not affect the choice of handler.
    void stubbedHostGetsStatusHeadersAndBodyInPieces()
    {
        StubNetwork network;
        network.answer(QStringLiteral("api.example.com"), [](const StubNetwork::Request &) {
            auto r = StubNetwork::Response::json(201, QByteArray(R"({"id":"item-1","ok":true})"));
            r.chunkSize = 5;
            return r;
        });
        const Finished f = await(network.get(requestTo(QStringLiteral("https://API.example.com/v1/items?x=1"))));
        QCOMPARE(f.error, QNetworkReply::NoError);
        QCOMPARE(f.status.toInt(), 201);
        QCOMPARE(f.contentType, QByteArray("application/json"));
        QCOMPARE(f.body, QByteArray(R"({"id":"item-1","ok":true})"));
        QCOMPARE(f.readyReads, 5); // 25 bytes in pieces of 5
        QVERIFY(!f.transport);
    }

    // Explicit chunks replace the body; with a 10 ms pause between them each arrives in its own
    // readyRead, so three chunks give three signals and the body is their concatenation.
    void explicitPiecesArriveApart()
    {
        StubNetwork network;
        network.answer(QStringLiteral("api.example.com"), [](const StubNetwork::Request &) {
            auto r = StubNetwork::Response::text(200, {}, "text/event-stream");
            r.chunks = {"data: 1\n\n", "data: 2\n\n", "data: [DONE]\n\n"};
            r.delay = 10ms;
            return r;
        });
        const Finished f = await(network.get(requestTo(QStringLiteral("https://api.example.com/stream"))));
        QCOMPARE(f.readyReads, 3);
        QCOMPARE(f.body, QByteArray("data: 1\n\ndata: 2\n\ndata: [DONE]\n\n"));
    }

    // Each row gives the first address, the Location every page other than /next sends, the
    // redirect policy, the expected error and where the reply ends.
    void redirectsAreFollowedByTheRequestsPolicy_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QByteArray>("location");
        QTest::addColumn<int>("policy"); // -1: the manager's
        QTest::addColumn<QNetworkReply::NetworkError>("error");
        QTest::addColumn<QString>("endsAt"); // the reply's address at its end
        // A relative Location resolves against the current address, so /next stays on the same
        // host and the manager's default policy follows it.
        QTest::newRow("the manager's, same site") << "https://a.example.com/" << QByteArray("/next") << -1
                                                  << QNetworkReply::NoError << "https://a.example.com/next";
        // Under the manager's default policy a step from https down to http fails with
        // InsecureRedirectError, and the reply keeps its first address.
        QTest::newRow("the manager's, https to http")
            << "https://a.example.com/" << QByteArray("http://a.example.com/next") << -1
            << QNetworkReply::InsecureRedirectError << "https://a.example.com/";
        QTest::newRow("same origin, another host")
            << "https://a.example.com/" << QByteArray("https://b.example.com/") << int(QNetworkRequest::SameOriginRedirectPolicy)
            << QNetworkReply::InsecureRedirectError << "https://a.example.com/";
        QTest::newRow("same origin, same host") << "https://a.example.com/" << QByteArray("/next")
                                                << int(QNetworkRequest::SameOriginRedirectPolicy) << QNetworkReply::NoError
                                                << "https://a.example.com/next";
        // Manual policy hands back the 302 itself with no error: the address stays put and the
        // body is "moved".
        QTest::newRow("manual") << "https://a.example.com/" << QByteArray("/next")
                                << int(QNetworkRequest::ManualRedirectPolicy) << QNetworkReply::NoError
                                << "https://a.example.com/";
        // /loop redirects to itself and never reaches /next, so the limit of 3 set by the test
        // ends it with TooManyRedirectsError.
        QTest::newRow("endless") << "https://a.example.com/loop" << QByteArray("/loop") << -1
                                 << QNetworkReply::TooManyRedirectsError << "https://a.example.com/loop";
    }

    void redirectsAreFollowedByTheRequestsPolicy()
    {
        QFETCH(QString, from);
        QFETCH(QByteArray, location);
        QFETCH(int, policy);
        QFETCH(QNetworkReply::NetworkError, error);
        QFETCH(QString, endsAt);
        StubNetwork network;
        // Both hosts serve the same site: /next answers 200 "arrived", every other path answers
        // 302 "moved" with the row's Location.
        const auto site = [location](const StubNetwork::Request &r) {
            if (r.url.path() == QStringLiteral("/next"))
                return StubNetwork::Response::text(200, "arrived");
            return StubNetwork::Response::text(302, "moved").withHeader("Location", location);
        };
        network.answer(QStringLiteral("a.example.com"), site);
        network.answer(QStringLiteral("b.example.com"), site);
        QNetworkRequest request = requestTo(from);
        // Only non-negative policies set the attribute, so -1 rows leave the request to the
        // manager's own policy.
        if (policy >= 0)
            request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, policy);
        request.setMaximumRedirectsAllowed(3);
        QNetworkReply *reply = network.get(request);
        // The spy is made before the event loop runs, so it sees every redirect; the first address
        // is kept to tell an unfollowed 302 from an arrival.
        QSignalSpy redirected(reply, &QNetworkReply::redirected);
        const QUrl firstAddress = reply->url();
        const Finished f = await(reply);
        QCOMPARE(f.error, error);
        QCOMPARE(reply->url(), QUrl(endsAt));
        if (error == QNetworkReply::NoError)
            QCOMPARE(f.body, QByteArray(reply->url() == firstAddress ? "moved" : "arrived"));
        // The stub records each hop as its own request: the same-site row, for example, sees one
        // redirect and so two recorded requests.
        QCOMPARE(network.requests().size(), redirected.size() + 1);
    }

    // The stub keeps, in order, the method, address, headers, body and whole QNetworkRequest of
    // each call; header lookups ignore name case, as content-type and AUTHORIZATION show.
    void everyRequestIsRecorded()
    {
        StubNetwork network;
        network.answer(QStringLiteral("auth.example.com"), [](const StubNetwork::Request &r) {
            // Echoing the body back proves the handler received the exact bytes passed to post().
            return StubNetwork::Response::json(200, JSON::object({{QStringLiteral("seen"), QString::fromUtf8(r.body)}}));
        });
        QNetworkRequest post = requestTo(QStringLiteral("https://auth.example.com/token"));
        post.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
        post.setRawHeader("Authorization", "Bearer tk");
        post.setTransferTimeout(30000);
        const Finished f = await(network.post(post, QByteArray("a=1&b=2")));
        QCOMPARE(JSON::decode(f.body), JSON::object({{QStringLiteral("seen"), QStringLiteral("a=1&b=2")}}));
        // The result is discarded; the call is there only so a second request, with a custom verb,
        // is recorded.
        await(network.sendCustomRequest(requestTo(QStringLiteral("https://auth.example.com/item")), "PATCH", QByteArray("{}")));

        const QList<StubNetwork::Request> requests = network.requests();
        QCOMPARE(requests.size(), 2);
        QCOMPARE(requests[0].method, QByteArray("POST"));
        QCOMPARE(requests[0].url, QUrl(QStringLiteral("https://auth.example.com/token")));
        QCOMPARE(requests[0].header("content-type"), QByteArray("application/x-www-form-urlencoded"));
        QCOMPARE(requests[0].header("AUTHORIZATION"), QByteArray("Bearer tk"));
        // The stub adds no Accept header on the request's behalf.
        QVERIFY(!requests[0].hasHeader("Accept"));
        QCOMPARE(requests[0].body, QByteArray("a=1&b=2"));
        QCOMPARE(requests[0].request.transferTimeout(), 30000);
        QCOMPARE(requests[1].method, QByteArray("PATCH"));
        // clearRequests empties the record, so later checks start from nothing.
        network.clearRequests();
        QVERIFY(network.requests().isEmpty());
    }

    // A host with no handler gets ConnectionRefusedError with no status and a transport error, yet
    // its request is still recorded.
    void otherHostsAreRefusedAndRecorded()
    {
        StubNetwork network;
        network.answer(QStringLiteral("api.example.com"), [](const StubNetwork::Request &) {
            return StubNetwork::Response::json(200, QByteArray("{}"));
        });
        const Finished f = await(network.get(requestTo(QStringLiteral("https://example.org/"))));
        QCOMPARE(f.error, QNetworkReply::ConnectionRefusedError);
        QVERIFY(!f.status.isValid());
        QVERIFY(f.transport);
        QCOMPARE(network.requests().size(), 1);
        QCOMPARE(network.requests().first().url.host(), QStringLiteral("example.org"));
    }

    // failAfterChunks counts the chunks sent before the failure: -1 fails before the headers, so
    // no status; 0 after the headers but before any body; 2 after two 3-byte chunks of
    // "abcdefghi", leaving "abcdef".
    void transportFailures_data()
    {
        QTest::addColumn<int>("failAfterChunks");
        QTest::addColumn<bool>("hasStatus");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("before the headers") << -1 << false << QByteArray();
        QTest::newRow("after the headers") << 0 << true << QByteArray();
        QTest::newRow("in the middle of the body") << 2 << true << QByteArray("abcdef");
    }

    void transportFailures()
    {
        QFETCH(int, failAfterChunks);
        QFETCH(bool, hasStatus);
        QFETCH(QByteArray, body);
        StubNetwork network;
        network.answer(QStringLiteral("api.example.com"), [=](const StubNetwork::Request &) {
            auto r = StubNetwork::Response::text(200, "abcdefghi");
            r.chunkSize = 3;
            r.failure = QNetworkReply::RemoteHostClosedError;
            r.failAfterChunks = failAfterChunks;
            return r;
        });
        const Finished f = await(network.get(requestTo(QStringLiteral("https://api.example.com/"))));
        QCOMPARE(f.error, QNetworkReply::RemoteHostClosedError);
        QCOMPARE(f.status.isValid(), hasStatus);
        QCOMPARE(f.body, body);
        // RemoteHostClosedError counts as a transport failure whatever stage it interrupts.
        QVERIFY(f.transport);
        QCOMPARE(f.transport->description(), QStringLiteral("The network connection was lost."));
    }

    // Covers success, client errors, rate limiting and server errors.
    void errorStatusesMatchQtsOwnBackend_data()
    {
        QTest::addColumn<int>("status");
        for (int status : {200, 400, 401, 403, 404, 429, 500, 502, 503})
            QTest::newRow(qPrintable(QString::number(status))) << status;
    }

    // Qt's backend maps each HTTP error status to its own NetworkError value; the real request
    // runs first so its result is the expectation the stub must match in error and body.
    void errorStatusesMatchQtsOwnBackend()
    {
        QFETCH(int, status);
        StatusServer server(status);
        QNetworkAccessManager real;
        const Finished expected =
            await(real.get(requestTo(QStringLiteral("http://127.0.0.1:%1/").arg(server.serverPort()))));
        QCOMPARE(expected.status.toInt(), status);

        StubNetwork network;
        network.answer(QStringLiteral("api.example.com"), [=](const StubNetwork::Request &) {
            return StubNetwork::Response::text(status, "body");
        });
        const Finished f = await(network.get(requestTo(QStringLiteral("https://api.example.com/"))));
        QCOMPARE(f.error, expected.error);
        QCOMPARE(f.status.toInt(), status);
        // Both bodies read "body": the server's four fixed bytes and the stub's text, so error
        // statuses still deliver their body.
        QCOMPARE(f.body, expected.body);
        // An HTTP reply of any status is not a transport failure.
        QVERIFY(!f.transport);
        QVERIFY(!expected.transport);
    }

    // A transfer timeout restarts with every piece, so a slow trickle survives while one long
    // silence does not.
    void transferTimeoutRestartsWithEveryPiece()
    {
        StubNetwork network;
        network.answer(QStringLiteral("slow.example.com"), [](const StubNetwork::Request &) {
            auto r = StubNetwork::Response::text(200, "abcdef");
            r.chunkSize = 1;
            r.delay = 30ms;
            return r;
        });
        network.answer(QStringLiteral("stuck.example.com"), [](const StubNetwork::Request &) {
            auto r = StubNetwork::Response::text(200, "abc");
            r.delay = 500ms;
            return r;
        });
        QNetworkRequest slow = requestTo(QStringLiteral("https://slow.example.com/"));
        slow.setTransferTimeout(400); // more than any one pause, less than all of them
        const Finished trickle = await(network.get(slow));
        QCOMPARE(trickle.error, QNetworkReply::NoError);
        QCOMPARE(trickle.body, QByteArray("abcdef"));

        // Set on the stub after the first request, it governs only the stuck request, which sets
        // no timeout of its own; the single 500 ms pause outlasts its 100 ms.
        network.setTransferTimeout(100);
        const Finished stuck = await(network.get(requestTo(QStringLiteral("https://stuck.example.com/"))));
        // A timeout ends as OperationCanceledError, and TransportError tells it apart from a user
        // abort by its own description.
        QCOMPARE(stuck.error, QNetworkReply::OperationCanceledError);
        QVERIFY(stuck.transport);
        QCOMPARE(stuck.transport->description(), QStringLiteral("The request timed out."));
    }

    // abort() emits finished at once, before the event loop runs, and sets OperationCanceledError.
    void abortEndsTheReply()
    {
        StubNetwork network;
        network.answer(QStringLiteral("api.example.com"), [](const StubNetwork::Request &) {
            return StubNetwork::Response::text(200, "abc");
        });
        QNetworkReply *reply = network.get(requestTo(QStringLiteral("https://api.example.com/")));
        QSignalSpy finished(reply, &QNetworkReply::finished);
        reply->abort();
        QCOMPARE(finished.size(), 1);
        QCOMPARE(reply->error(), QNetworkReply::OperationCanceledError);
        // The headers were due at once: an abort that left them due would deliver them now.
        QCoreApplication::processEvents();
        QCOMPARE(finished.size(), 1);
        // No status was ever set, because the abort cancelled the pending header delivery.
        QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute), QVariant());
        // Deleted directly, since await(), which would schedule deletion, is not used here.
        delete reply;
    }
};

QTEST_GUILESS_MAIN(TestStubNetwork)
#include "TestStubNetwork.moc"
