#include "LoopbackServer.h"

#include "base/AppError.h"

#include <QCoroSignal>
#include <QHostAddress>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <optional>

namespace corvane {

namespace {

bool headersComplete(const QByteArray &received)
{
    return received.contains("\r\n\r\n") || received.contains("\n\n");
}

// A request line cut short (the connection ended inside it) names no target.
bool requestLineComplete(const QByteArray &received)
{
    return received.contains('\n');
}

// A character of a method's name (a token).
bool isTokenCharacter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
        || QByteArrayView("!#$%&'*+-.^_`|~").contains(c);
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The method and the target of a request line written as HTTP/1.1 writes it:
// the method, one space, a target of visible characters that starts with "/",
// one space and the version, up to the line's end. Any other line, or one cut
// short, names neither: blanks before the method, doubled, tabs, trailing.
std::optional<std::pair<QByteArray, QByteArray>> methodAndTarget(const QByteArray &received)
{
    const qsizetype end = received.indexOf('\n');
    if (end < 0)
        return std::nullopt;
    QByteArrayView line(received.constData(), end);
    if (line.endsWith('\r'))
        line.chop(1);
    const qsizetype first = line.indexOf(' ');
    const qsizetype second = first < 0 ? -1 : line.indexOf(' ', first + 1);
    if (second < 0 || line.indexOf(' ', second + 1) >= 0)
        return std::nullopt;
    const QByteArrayView method = line.first(first);
    const QByteArrayView target = line.sliced(first + 1, second - first - 1);
    const QByteArrayView version = line.sliced(second + 1);
    if (method.isEmpty() || !std::all_of(method.begin(), method.end(), isTokenCharacter))
        return std::nullopt;
    const auto visible = [](char c) { return c > ' ' && c < 0x7F; };
    if (!target.startsWith('/') || !std::all_of(target.begin(), target.end(), visible))
        return std::nullopt;
    if (version.size() != 8 || !version.startsWith("HTTP/") || !isDigit(version[5]) || version[6] != '.'
        || !isDigit(version[7]))
        return std::nullopt;
    return std::pair(method.toByteArray(), target.toByteArray());
}

LoopbackServer::QueryItems queryItems(const QUrl &url)
{
    LoopbackServer::QueryItems items;
    const QString query = url.query(QUrl::FullyEncoded);
    for (const QString &piece : query.split(u'&', Qt::SkipEmptyParts)) {
        const qsizetype eq = piece.indexOf(u'=');
        const QString name = eq < 0 ? piece : piece.left(eq);
        const QString value = eq < 0 ? QString() : piece.mid(eq + 1);
        // Percent-decoding leaves "+" alone, as the redirect means it.
        items.insert(QUrl::fromPercentEncoding(name.toUtf8()), QUrl::fromPercentEncoding(value.toUtf8()));
    }
    return items;
}

QByteArray httpMessage(const QByteArray &status, const QByteArray &body)
{
    return "HTTP/1.1 " + status + "\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: "
        + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

// A page of the listener: its heading, then what follows it.
QByteArray page(const QByteArray &heading, const QByteArray &rest = {})
{
    return "<!doctype html><meta charset=utf-8><title>Corvane</title><body style=\""
           "margin:0;padding:64px;background:#EAF4FB;color:#1B2A38;font:17px -apple-system,sans-serif"
           "\"><h1 style=\""
           "font-size:34px;margin:0 0 8px"
           "\">"
        + heading + "</h1>" + rest;
}

} // namespace

LoopbackServer::LoopbackServer() = default;

LoopbackServer::~LoopbackServer() = default;

std::unique_ptr<LoopbackServer> LoopbackServer::open(quint16 firstPort)
{
    for (const quint16 candidate : {firstPort, quint16(0)}) {
        std::unique_ptr<LoopbackServer> server(new LoopbackServer);
        // Only the loopback interface: nothing off this machine can reach the callback.
        if (!server->m_listener.listen(QHostAddress::LocalHost, candidate) || server->m_listener.serverPort() == 0)
            continue;
        server->m_port = server->m_listener.serverPort();
        connect(&server->m_listener, &QTcpServer::newConnection, server.get(), [s = server.get()] {
            while (QTcpSocket *socket = s->m_listener.nextPendingConnection())
                s->accept(socket);
        });
        return server;
    }
    throw AppError(QStringLiteral("Could not open a local port for the ChatGPT sign-in callback."));
}

void LoopbackServer::accept(QTcpSocket *socket)
{
    // Connections held open without a request must not crowd out the browser's:
    // the oldest of them makes room. What has arrived on them is read first, so
    // one whose request line is in is kept and answered. Only when every open
    // connection has sent its request line is the new one refused.
    if (m_open >= maxConnections) {
        const QList<QTcpSocket *> waiting = m_waiting;
        for (QTcpSocket *held : waiting) {
            const QPointer<QTcpSocket> alive(held);
            held->waitForReadyRead(0);
            if (!alive || !m_waiting.contains(held))
                continue;
            m_waiting.removeOne(held);
            held->abort();
            delete held;
            break;
        }
    }
    if (m_open >= maxConnections) {
        socket->abort();
        socket->deleteLater();
        return;
    }
    socket->setParent(this);
    ++m_open;
    m_waiting.append(socket);
    connect(socket, &QObject::destroyed, this, [this, socket] {
        --m_open;
        m_waiting.removeOne(socket);
    });

    // Closed when its request has not arrived in time, sent however slowly, and
    // then when it takes nothing of the reply for a while.
    auto *idle = new QTimer(socket);
    idle->setSingleShot(true);
    connect(idle, &QTimer::timeout, socket, [socket] {
        socket->abort();
        socket->deleteLater();
    });
    idle->start(m_idleTimeout);
    connect(socket, &QTcpSocket::bytesWritten, idle, qOverload<>(&QTimer::start));

    struct Pending {
        Request request;
        bool answered = false;
    };
    auto pending = std::make_shared<Pending>();
    const auto respond = [this, socket, pending, idle] {
        if (pending->answered)
            return;
        pending->answered = true;
        idle->start();
        answer(socket, pending->request.received());
    };
    // Browsers may send the request line and headers in several packets: read until
    // the headers are complete, up to the limit, rather than trusting one read.
    connect(socket, &QTcpSocket::readyRead, this, [s = this, socket, pending, respond] {
        if (pending->answered) {
            socket->readAll();
            return;
        }
        if (pending->request.take(socket->read(pending->request.room())))
            respond();
        else if (requestLineComplete(pending->request.received()))
            s->m_waiting.removeOne(socket);
    });
    connect(socket, &QTcpSocket::readChannelFinished, this, respond);
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
}

bool LoopbackServer::Request::take(const QByteArray &bytes)
{
    m_received += bytes.left(room());
    return headersComplete(m_received) || room() == 0;
}

LoopbackServer::Reply LoopbackServer::replyTo(const QByteArray &received, const QString &state)
{
    // Only the method, path and query are looked at, and nothing of the request is echoed.
    const auto line = methodAndTarget(received);
    if (!line || line->first != "GET")
        return {httpMessage("404 Not Found", notFoundBody()), std::nullopt};
    const QUrl url(QStringLiteral("http://127.0.0.1") + QString::fromLatin1(line->second), QUrl::StrictMode);
    if (!url.isValid() || url.path(QUrl::FullyDecoded) != QStringLiteral("/auth/callback"))
        return {httpMessage("404 Not Found", notFoundBody()), std::nullopt};
    QueryItems items = queryItems(url);
    // A callback not carrying the state this sign-in sent did not come from its browser.
    const auto given = items.constFind(QStringLiteral("state"));
    if (state.isEmpty() || given == items.constEnd() || *given != state)
        return {httpMessage("400 Bad Request", unexpectedStatePage()), std::nullopt};
    return {httpMessage("200 OK", signedInPage()), std::move(items)};
}

void LoopbackServer::answer(QTcpSocket *socket, const QByteArray &received)
{
    m_waiting.removeOne(socket);
    // A connection already gone takes no reply (and writing it would only complain).
    if (socket->state() != QAbstractSocket::ConnectedState) {
        socket->deleteLater();
        return;
    }
    Reply reply = replyTo(received, m_state);
    // One callback is taken: a repeat of it, once it is on its way or recorded, is turned away.
    if (reply.callback && (m_result || m_taking))
        reply = {httpMessage("400 Bad Request", unexpectedStatePage()), std::nullopt};
    if (reply.callback) {
        // The callback counts once the browser has been given the whole page;
        // a connection that fails before that records nothing and lets another be taken.
        m_taking = socket;
        auto written = std::make_shared<qint64>(0);
        connect(socket, &QTcpSocket::bytesWritten, this,
                [this, socket, written, total = reply.message.size(), items = *reply.callback](qint64 bytes) {
                    *written += bytes;
                    if (*written == total && m_taking == socket) {
                        m_taking = nullptr;
                        finish(items);
                    }
                });
    }
    socket->write(reply.message);
    socket->disconnectFromHost();
    if (socket->state() == QAbstractSocket::UnconnectedState)
        socket->deleteLater();
}

void LoopbackServer::expectState(QString state)
{
    m_state = std::move(state);
    m_taking = nullptr;
    m_result.reset();
}

void LoopbackServer::finish(Outcome outcome)
{
    if (m_result)
        return;
    m_result = std::move(outcome);
    Q_EMIT outcomeRecorded();
}

void LoopbackServer::cancel()
{
    m_listener.close();
}

QCoro::Task<LoopbackServer::QueryItems> LoopbackServer::waitForCallback(std::chrono::milliseconds timeout)
{
    if (!m_result) {
        QTimer timer;
        timer.setSingleShot(true);
        timer.setTimerType(Qt::PreciseTimer);
        connect(&timer, &QTimer::timeout, this, [this] {
            finish(std::make_exception_ptr(AppError(QStringLiteral("Timed out waiting for ChatGPT sign-in."))));
        });
        timer.start(timeout);
        QPointer<LoopbackServer> self(this);
        co_await qCoro(this, &LoopbackServer::outcomeRecorded);
        if (!self)
            throw AppError(QStringLiteral("Timed out waiting for ChatGPT sign-in."));
    }
    if (const auto *error = std::get_if<std::exception_ptr>(&*m_result))
        std::rethrow_exception(*error);
    // A copy: QCoro 0.8 moves from a returned lvalue, and the outcome stays for later waits.
    co_return QueryItems(std::get<QueryItems>(*m_result));
}

QByteArray LoopbackServer::signedInPage()
{
    return page("You're signed in.",
                "<p>Corvane can now check ChatGPT on your plan. Close this tab and head back to the app.</p>");
}

QByteArray LoopbackServer::unexpectedStatePage()
{
    return page("Sign-in returned an unexpected state. Try again.");
}

} // namespace corvane
