#include "assistants/ReplyReader.h"
#include "assistants/StubNetwork.h"
#include "assistants/TransportError.h"
#include "common/Await.h"

#include <QNetworkAccessManager>
#include <QPointer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>
#include <memory>

using namespace corvane;
using namespace corvane::testing;
using namespace std::chrono_literals;

namespace {

const QUrl address(QStringLiteral("https://stub.example.test/stream"));

struct Read {
    QList<QByteArray> pieces;
    std::optional<int> status;
};

// Serves `body` from the stub host in pieces of `chunkSize` bytes (0: whole), each after `delay`.
void serve(StubNetwork &network, const QByteArray &body, qsizetype chunkSize, std::chrono::milliseconds delay)
{
    network.answer("stub.example.test", [=](const StubNetwork::Request &) {
        auto response = StubNetwork::Response::text(200, body);
        response.chunkSize = chunkSize;
        response.delay = delay;
        return response;
    });
}

QCoro::Task<Read> readPieces(QNetworkReply *reply, CancelToken cancel)
{
    ReplyReader reader(reply, std::move(cancel));
    Read read;
    while (!reader.atEnd()) {
        const QByteArray piece = co_await reader.next();
        if (!piece.isEmpty())
            read.pieces.append(piece);
    }
    reader.throwIfFailed();
    read.status = reader.status();
    co_return read;
}

QCoro::Task<QByteArray> readFirstPiece(QNetworkReply *reply)
{
    ReplyReader reader(reply, CancelToken());
    co_return co_await reader.next();
}

// A site on the loopback interface that answers every request with the headers
// of a page of no given length, then sends a piece of it every `pace`, or, with
// no pace, nothing more.
class TricklingSite : public QObject {
public:
    explicit TricklingSite(std::chrono::milliseconds pace)
    {
        QVERIFY(m_server.listen(QHostAddress::LocalHost));
        connect(&m_server, &QTcpServer::newConnection, this, [this, pace] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                socket->setParent(this);
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket, pace] {
                    if (!socket->readAll().contains("\r\n\r\n") || socket->property("answered").toBool())
                        return;
                    socket->setProperty("answered", true);
                    socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nTransfer-Encoding: chunked\r\n\r\n");
                    if (pace == 0ms)
                        return;
                    auto *trickle = new QTimer(socket);
                    connect(trickle, &QTimer::timeout, socket, [this, socket] {
                        socket->write("1\r\na\r\n");
                        ++piecesSent;
                    });
                    trickle->start(pace);
                });
            }
        });
    }

    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(m_server.serverPort())); }
    int piecesSent = 0;

private:
    QTcpServer m_server;
};

// A caller of the reader that, once the read has ended however it ended, notes
// whether the call that ended the reply was still under way, then frees the
// session that owns the reply, as a headless mode does once it has its answer.
QCoro::Task<> readThenFreeTheSession(QNetworkReply *reply, CancelToken cancel, const bool *replyEnding,
                                     std::optional<bool> *resumedWhileEnding,
                                     std::unique_ptr<QNetworkAccessManager> *session)
{
    try {
        co_await readPieces(reply, std::move(cancel));
    } catch (const Error &) {
    }
    *resumedWhileEnding = *replyEnding;
    session->reset();
}

} // namespace

class TestReplyReader : public QObject {
    Q_OBJECT
private slots:
    void readsPiecesAsTheyArrive()
    {
        StubNetwork network;
        serve(network, "abcdefg", 3, std::chrono::milliseconds(5));
        const auto result = outcome(readPieces(network.get(QNetworkRequest(address)), CancelToken()));
        QVERIFY2(!result.error, qPrintable(result.description()));
        QCOMPARE(result.value->pieces, (QList<QByteArray>{"abc", "def", "g"}));
        QCOMPARE(result.value->status, std::optional(200));
    }

    void aTransferTimeOutIsNotACancellation()
    {
        StubNetwork network;
        serve(network, "late", 0, std::chrono::seconds(5));
        QNetworkRequest request(address);
        request.setTransferTimeout(30);
        const auto result = outcome(readPieces(network.get(request), CancelToken()));
        QVERIFY(!result.errorAs<CancelledError>());
        const auto error = result.errorAs<TransportError>();
        QVERIFY(error);
        QCOMPARE(error->code(), QNetworkReply::TimeoutError);
    }

    void cancellingAbortsTheReplyInFlight()
    {
        StubNetwork network;
        serve(network, "0123456789", 1, std::chrono::milliseconds(200));
        CancelToken cancel;
        auto reading = captured(readPieces(network.get(QNetworkRequest(address)), cancel));
        cancel.cancel();
        QTRY_VERIFY(reading.isReady());
        QVERIFY(QCoro::waitFor(std::move(reading)).errorAs<CancelledError>());
        // Stopped where it was, not read to its end.
        QCOMPARE(network.failures(), QList<QNetworkReply::NetworkError>{QNetworkReply::OperationCanceledError});
    }

    void aReplyFinishedBeforeTheCancelStillCounts()
    {
        StubNetwork network;
        network.answer("stub.example.test",
                       [](const StubNetwork::Request &) { return StubNetwork::Response::text(200, "done"); });
        CancelToken cancel;
        QNetworkReply *reply = network.get(QNetworkRequest(address));
        QSignalSpy finished(reply, &QNetworkReply::finished);
        QVERIFY(finished.wait());
        cancel.cancel();
        const auto result = outcome(readPieces(reply, cancel));
        QVERIFY2(!result.error, qPrintable(result.description()));
        QCOMPARE(result.value->pieces, QList<QByteArray>{"done"});
    }

    void droppingTheReaderEarlyAbortsAndDeletesTheReply()
    {
        StubNetwork network;
        serve(network, "0123456789", 2, std::chrono::milliseconds(5));
        QNetworkReply *reply = network.get(QNetworkRequest(address));
        QPointer<QNetworkReply> guarded(reply);
        QSignalSpy finished(reply, &QNetworkReply::finished);
        const auto result = outcome(readFirstPiece(reply));
        QCOMPARE(*result.value, QByteArray("01"));
        QCOMPARE(finished.count(), 1);
        QCOMPARE(reply->error(), QNetworkReply::OperationCanceledError);
        QTRY_VERIFY(guarded.isNull());
    }

    void aReplyDeletedUnderTheReaderEndsTheRead()
    {
        auto network = std::make_unique<StubNetwork>();
        serve(*network, "late", 0, std::chrono::seconds(5));
        auto reading = captured(readPieces(network->get(QNetworkRequest(address)), CancelToken()));
        network.reset();
        QTRY_VERIFY(reading.isReady());
        const auto error = QCoro::waitFor(std::move(reading)).errorAs<TransportError>();
        QVERIFY(error);
        QCOMPARE(error->code(), QNetworkReply::RemoteHostClosedError);
    }

    // A reply signals its end from inside the call that ends it, and Qt's abort goes on
    // writing to the reply after that: a caller resumed there that frees the session
    // (and the reply with it) would have the abort write into freed memory.
    void theCallerResumesOnlyOnceTheCallThatEndedTheReplyHasReturned_data()
    {
        QTest::addColumn<bool>("cancelled"); // else Qt's transfer time-out ends the reply
        QTest::newRow("cancelled by its token while the page trickles in") << true;
        QTest::newRow("timed out by Qt when the page stalls") << false;
    }

    void theCallerResumesOnlyOnceTheCallThatEndedTheReplyHasReturned()
    {
        QFETCH(bool, cancelled);
        TricklingSite site(cancelled ? 20ms : 0ms);
        auto session = std::make_unique<QNetworkAccessManager>();
        QNetworkRequest request(site.url());
        if (!cancelled)
            request.setTransferTimeout(100);
        QNetworkReply *reply = session->get(request);
        // Set while the reply's end is being signalled, cleared once the event loop runs again.
        bool replyEnding = false;
        QObject::connect(reply, &QNetworkReply::finished, [&replyEnding, &site] {
            replyEnding = true;
            QTimer::singleShot(0, &site, [&replyEnding] { replyEnding = false; });
        });
        CancelToken cancel;
        std::optional<bool> resumedWhileEnding;
        auto reading = captured(readThenFreeTheSession(reply, cancel, &replyEnding, &resumedWhileEnding, &session));
        if (cancelled) {
            QTRY_VERIFY(site.piecesSent >= 2);
            cancel.cancel();
        }
        QTRY_VERIFY_WITH_TIMEOUT(reading.isReady(), 10000);
        QVERIFY(resumedWhileEnding.has_value());
        QVERIFY(!*resumedWhileEnding);
        QVERIFY(!session);
    }
};

QTEST_GUILESS_MAIN(TestReplyReader)
#include "TestReplyReader.moc"
