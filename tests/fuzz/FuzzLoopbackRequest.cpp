// The request a browser sends to the sign-in's loopback listener, over a real
// connection to 127.0.0.1. Whatever arrives gets one of the two fixed replies
// and nothing of the request echoed, and only the page's reply goes with a
// recorded callback. A callback request built from the input's "name=value"
// lines, percent-encoded, delivers exactly those items (the last of a name wins).

#include "Fuzzing.h"
#include "assistants/LoopbackServer.h"
#include "base/AppError.h"

#include <QCoroTask>
#include <QEventLoop>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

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

std::unique_ptr<LoopbackServer> openServer()
{
    try {
        return LoopbackServer::open(0);
    } catch (const AppError &e) {
        broken("a loopback listener opens", e.description());
    }
}

// The input as the start of a request whose headers end after it.
void checkAnyRequest(const QByteArray &input)
{
    const QByteArray request = input.left(LoopbackServer::maxRequestBytes - 4) + "\r\n\r\n";
    const auto server = openServer();
    const QByteArray reply = exchange(server->port(), request);
    const QByteArray page = message("200 OK", LoopbackServer::signedInPage());
    check(reply == page || reply == message("404 Not Found", LoopbackServer::notFoundBody()),
          "a request gets one of the two fixed replies", QString::fromUtf8(request) + QStringLiteral("\n→ ")
              + QString::fromUtf8(reply));
    if (server->hasOutcome())
        check(reply == page, "a recorded callback got the page", QString::fromUtf8(request));
}

// The input as all a browser sends before it closes its sending half: Qt
// closes the whole connection then, so no reply can go out and none may be
// recorded as a sign-in.
void checkHalfClosedRequest(const QByteArray &input)
{
    const QByteArray request = input.left(LoopbackServer::maxRequestBytes);
    const auto server = openServer();
    const QByteArray reply = exchange(server->port(), request, true);
    if (server->hasOutcome())
        check(reply == message("200 OK", LoopbackServer::signedInPage()), "a recorded callback got the page",
              QString::fromUtf8(request) + QStringLiteral("\n→ ") + QString::fromUtf8(reply));
}

void checkCallback(const QByteArray &input)
{
    LoopbackServer::QueryItems expected;
    QByteArrayList pieces;
    for (const QString &line : QString::fromUtf8(input).split(u'\n')) {
        if (line.isEmpty())
            continue;
        const qsizetype eq = line.indexOf(u'=');
        const QString name = eq < 0 ? line : line.left(eq);
        const QString value = eq < 0 ? QString() : line.mid(eq + 1);
        expected.insert(name, value);
        pieces.append(QUrl::toPercentEncoding(name) + (eq < 0 ? QByteArray() : "=" + QUrl::toPercentEncoding(value)));
    }
    const QByteArray request = "GET /auth/callback?" + pieces.join('&') + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    if (request.size() > LoopbackServer::maxRequestBytes)
        return;

    const auto server = openServer();
    const QByteArray reply = exchange(server->port(), request);
    check(reply == message("200 OK", LoopbackServer::signedInPage()), "a callback request gets the page",
          QString::fromUtf8(request));
    check(server->hasOutcome(), "a callback request is recorded", QString::fromUtf8(request));
    const auto items = QCoro::waitFor(server->waitForCallback(1s));
    QStringList got;
    for (auto it = items.cbegin(); it != items.cend(); ++it)
        got.append(it.key() + u'=' + it.value());
    check(items == expected, "a callback delivers the items of its query",
          QString::fromUtf8(request) + QStringLiteral("\n→ ") + got.join(QStringLiteral(" & ")));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    startApplication();
    const QByteArray input = bytes(data, size);
    checkAnyRequest(input);
    checkHalfClosedRequest(input);
    checkCallback(input);
    return 0;
}
