// The request a browser sends to the sign-in's loopback listener, read as the
// listener reads it from a connection, without one. Whatever arrives gets one
// of the three fixed replies and nothing of the request echoed; only the page
// goes with a callback, and only for a GET whose request line arrived whole, is
// written as HTTP/1.1 writes it (method, one space, target, one space, version)
// and whose query carries the expected state. A callback request built from the
// input's "name=value" lines, percent-encoded, delivers exactly those items (the
// last of a name wins) when its state is the one expected, and is turned away
// when it is another or there is none.

#include "Fuzzing.h"
#include "assistants/LoopbackServer.h"

#include <QUrl>

using namespace corvane;
using namespace corvane::fuzzing;

namespace {

using Reply = LoopbackServer::Reply;

QByteArray message(const QByteArray &status, const QByteArray &body)
{
    return "HTTP/1.1 " + status + "\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: "
        + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

const QByteArray page = message("200 OK", LoopbackServer::signedInPage());
const QByteArray notFound = message("404 Not Found", LoopbackServer::notFoundBody());
const QByteArray unexpectedState = message("400 Bad Request", LoopbackServer::unexpectedStatePage());

// The state the listener expects while it reads arbitrary requests.
const QString expectedState = QStringLiteral("s");

// The request as the listener takes it in one read, and its reply once the
// request says so or the browser stops sending.
Reply answered(const QByteArray &read, const QString &state = expectedState)
{
    LoopbackServer::Request request;
    request.take(read);
    return LoopbackServer::replyTo(request.received(), state);
}

QString shownItems(const std::optional<LoopbackServer::QueryItems> &items)
{
    if (!items)
        return QStringLiteral("no callback");
    QStringList shown;
    for (auto it = items->cbegin(); it != items->cend(); ++it)
        shown.append(it.key() + u'=' + it.value());
    return shown.join(QStringLiteral(" & "));
}

// The first line of a request, without the carriage return before its end.
QByteArray requestLine(const QByteArray &request)
{
    QByteArray line = request.left(request.indexOf('\n'));
    if (line.endsWith('\r'))
        line.chop(1);
    return line;
}

bool writtenAsHTTP11Writes(const QByteArray &line)
{
    const QByteArrayList pieces = line.split(' ');
    return pieces.size() == 3 && !pieces.at(0).isEmpty() && !pieces.at(1).isEmpty()
        && pieces.at(2).startsWith("HTTP/") && !line.contains('\t');
}

// The details of a broken rule are put together only when one breaks.
void checkAnyRequest(const QByteArray &request)
{
    const Reply reply = answered(request);
    if (reply.message != page && reply.message != notFound && reply.message != unexpectedState)
        broken("a request gets one of the three fixed replies",
               QString::fromUtf8(request) + QStringLiteral("\n→ ") + QString::fromUtf8(reply.message));
    if (reply.callback.has_value() != (reply.message == page))
        broken("the page goes with a callback and only with one", QString::fromUtf8(request));
    if (reply.callback && !request.left(LoopbackServer::maxRequestBytes).contains('\n'))
        broken("a request line cut short is no callback", QString::fromUtf8(request));
    if (reply.callback && !request.startsWith("GET "))
        broken("only a GET is a callback", QString::fromUtf8(request));
    if (reply.callback && !writtenAsHTTP11Writes(requestLine(request)))
        broken("a callback's request line is method, one space, target, one space, version",
               QString::fromUtf8(request));
    if (reply.callback && reply.callback->value(QStringLiteral("state")) != expectedState)
        broken("a callback carries the expected state", QString::fromUtf8(request));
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

    const QString state = expected.value(QStringLiteral("state"));
    const Reply other = answered(request, state + u'x');
    if (other.message != unexpectedState || other.callback)
        broken("a callback carrying another state is turned away", QString::fromUtf8(request));
    const Reply reply = answered(request, state);
    if (state.isEmpty()) {
        if (reply.message != unexpectedState || reply.callback)
            broken("a callback without a state is turned away", QString::fromUtf8(request));
        return;
    }
    if (reply.message != page)
        broken("a callback request with the expected state gets the page", QString::fromUtf8(request));
    if (reply.callback != expected)
        broken("a callback delivers the items of its query",
               QString::fromUtf8(request) + QStringLiteral("\n→ ") + shownItems(reply.callback));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input = bytes(data, size);
    // As it came, and with the headers ended after it.
    checkAnyRequest(input);
    checkAnyRequest(input + "\r\n\r\n");
    checkCallback(input);
    return 0;
}
