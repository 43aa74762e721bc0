// The request a browser sends to the sign-in's loopback listener, over a real
// connection to 127.0.0.1. What goes back is the reply the request gets when
// read without a connection, and a callback is recorded, with the items of its
// query, exactly when its page arrived. A browser that closes its sending half
// after the request gets no callback recorded unless the page still reached it.
//
// FuzzLoopbackRequest reads the same requests without a connection, many times
// as fast, and checks the reply itself. This target stays for what only a
// connection shows: Qt closes a connection whose browser closed its sending
// half, so no page can go out, and a callback counted before its page had gone
// out whole would be a sign-in the browser never saw. Counting the callback
// before writing the page breaks a rule here on the seeds alone, and never in
// the target without a connection.
//
// One listener serves the whole run, expecting the state afresh for each
// request, so no port is bound per input. A client connection ends with a
// reset rather than in TIME_WAIT; only the one that closes its sending half
// first is left in TIME_WAIT, on a port that later connections to the same
// listener may take again. A long run so never runs out of local ports.

#include "Fuzzing.h"
#include "assistants/LoopbackServer.h"
#include "base/AppError.h"

#include <QCoroTask>
#include <QEventLoop>
#include <QTcpSocket>
#include <QTimer>

#include <sys/socket.h>

using namespace corvane;
using namespace corvane::fuzzing;
using namespace std::chrono_literals;

namespace {

QByteArray message(const QByteArray &status, const QByteArray &body)
{
    return "HTTP/1.1 " + status + "\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: "
        + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

// Sends the request, optionally ends the sending half of the connection, and
// reads the reply until the listener closes.
QByteArray exchange(quint16 port, const QByteArray &request, bool halfClose = false)
{
    QTcpSocket socket;
    QEventLoop loop;
    QByteArray reply;
    bool closed = false;
    const auto endSending = [&] {
        if (halfClose && socket.bytesToWrite() == 0)
            ::shutdown(int(socket.socketDescriptor()), SHUT_WR);
    };
    QObject::connect(&socket, &QTcpSocket::connected, [&] {
        socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
        // Closed with a reset: the connection leaves nothing behind that holds a port.
        const linger reset{1, 0};
        ::setsockopt(int(socket.socketDescriptor()), SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
        socket.write(request);
        socket.flush();
        endSending();
    });
    QObject::connect(&socket, &QTcpSocket::bytesWritten, endSending);
    QObject::connect(&socket, &QTcpSocket::readyRead, [&] { reply += socket.readAll(); });
    QObject::connect(&socket, &QTcpSocket::disconnected, [&] {
        closed = true;
        loop.quit();
    });
    QObject::connect(&socket, &QTcpSocket::errorOccurred, [&](QAbstractSocket::SocketError error) {
        if (error != QAbstractSocket::RemoteHostClosedError)
            loop.quit();
    });
    QTimer::singleShot(10s, &loop, &QEventLoop::quit);
    socket.connectToHost(QStringLiteral("127.0.0.1"), port);
    loop.exec();
    reply += socket.readAll();
    check(closed, "the listener answers and closes every connection", QString::fromUtf8(request));
    return reply;
}

const QString state = QStringLiteral("s");

// The run's one listener, expecting `state` with no callback taken yet.
LoopbackServer &listener()
{
    static LoopbackServer *const server = [] {
        try {
            return LoopbackServer::open(0).release();
        } catch (const AppError &e) {
            broken("a loopback listener opens", e.description());
        }
    }();
    server->expectState(state);
    return *server;
}

// The input as the start of a request whose headers end after it.
void checkAnyRequest(const QByteArray &input)
{
    const QByteArray request = input.left(LoopbackServer::maxRequestBytes - 4) + "\r\n\r\n";
    const QString shown = QString::fromUtf8(request);
    LoopbackServer *const server = &listener();
    const QByteArray reply = exchange(server->port(), request);
    const LoopbackServer::Reply expected = LoopbackServer::replyTo(request, state);
    check(reply == expected.message, "a request gets the reply it gets without a connection",
          shown + QStringLiteral("\n→ ") + QString::fromUtf8(reply));
    check(server->hasOutcome() == expected.callback.has_value(), "a callback is recorded once its page arrived", shown);
    if (!expected.callback)
        return;
    const auto items = QCoro::waitFor(server->waitForCallback(1s));
    check(items == *expected.callback, "a recorded callback delivers the items of its query", shown);
}

// The input as all a browser sends before it closes its sending half: Qt
// closes the whole connection then, so no reply can go out and none may be
// recorded as a sign-in.
void checkHalfClosedRequest(const QByteArray &input)
{
    const QByteArray request = input.left(LoopbackServer::maxRequestBytes);
    LoopbackServer *const server = &listener();
    const QByteArray reply = exchange(server->port(), request, true);
    if (server->hasOutcome())
        check(reply == message("200 OK", LoopbackServer::signedInPage()), "a recorded callback got the page",
              QString::fromUtf8(request) + QStringLiteral("\n→ ") + QString::fromUtf8(reply));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    startApplication();
    const QByteArray input = bytes(data, size);
    checkAnyRequest(input);
    checkHalfClosedRequest(input);
    return 0;
}
