#include "assistants/ReplyReader.h"
#include "assistants/StubNetwork.h"
#include "assistants/TransportError.h"
#include "common/Await.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTest>

using namespace corvane;
using namespace corvane::testing;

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
};

QTEST_GUILESS_MAIN(TestReplyReader)
#include "TestReplyReader.moc"
