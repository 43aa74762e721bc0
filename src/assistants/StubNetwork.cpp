/*
 * A QNetworkAccessManager that sends nothing: createRequest records each request, picks a handler
 * by the site it addresses, and plays the handler's Response back through a StubReply driven by
 * timers. The reply sets headers and emits metaDataChanged, then delivers one body piece per step,
 * follows redirects by calling respond again, and fails on transport errors, time-outs or error
 * statuses just as Qt's HTTP stack would. Handlers, addresses, recorded requests, failures and the
 * largest read all sit behind one mutex, so tests can inspect them while replies run. A site with
 * no handler gets a transport failure.
 */
#include "StubNetwork.h"

#include "model/JSON.h"

#include <QMutexLocker>
#include <QPointer>
#include <QTimer>

namespace corvane {

namespace {

// Statuses outside this table get an empty phrase, which then appears both as the reason attribute
// and after "Server replied: ".
QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 307: return "Temporary Redirect";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 408: return "Request Timeout";
    case 429: return "Too Many Requests";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    case 529: return "Overloaded";
    default: return {};
    }
}

// The error Qt's own HTTP backend reports for a status, so that callers see the
// same reply state as with the real network.
QNetworkReply::NetworkError errorForStatus(int status)
{
    // Unlisted statuses fall into ranges: 502 gives UnknownServerError, 429 gives
    // UnknownContentError, and 302 gives NoError, so a redirect played as an ordinary response
    // finishes cleanly.
    switch (status) {
    case 400: return QNetworkReply::ProtocolInvalidOperationError;
    case 401: return QNetworkReply::AuthenticationRequiredError;
    case 403: return QNetworkReply::ContentAccessDenied;
    case 404: return QNetworkReply::ContentNotFoundError;
    case 405: return QNetworkReply::ContentOperationNotPermittedError;
    case 409: return QNetworkReply::ContentConflictError;
    case 410: return QNetworkReply::ContentGoneError;
    case 418: return QNetworkReply::ProtocolInvalidOperationError;
    case 500: return QNetworkReply::InternalServerError;
    case 501: return QNetworkReply::OperationNotImplementedError;
    case 503: return QNetworkReply::ServiceUnavailableError;
    default:
        if (status > 500)
            return QNetworkReply::UnknownServerError;
        if (status >= 400)
            return QNetworkReply::UnknownContentError;
        return QNetworkReply::NoError;
    }
}

QString textForError(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::ConnectionRefusedError: return QStringLiteral("Connection refused");
    case QNetworkReply::RemoteHostClosedError: return QStringLiteral("Connection closed");
    case QNetworkReply::HostNotFoundError: return QStringLiteral("Host not found");
    case QNetworkReply::TimeoutError: return QStringLiteral("Socket operation timed out");
    case QNetworkReply::OperationCanceledError: return QStringLiteral("Operation canceled");
    case QNetworkReply::SslHandshakeFailedError: return QStringLiteral("SSL handshake failed");
    default: return QStringLiteral("Network error");
    }
}

// A custom operation falls through to the default branch, which reads the verb from
// CustomVerbAttribute; it is empty when the request sets none.
QByteArray methodOf(QNetworkAccessManager::Operation op, const QNetworkRequest &request)
{
    switch (op) {
    case QNetworkAccessManager::HeadOperation: return "HEAD";
    case QNetworkAccessManager::GetOperation: return "GET";
    case QNetworkAccessManager::PutOperation: return "PUT";
    case QNetworkAccessManager::PostOperation: return "POST";
    case QNetworkAccessManager::DeleteOperation: return "DELETE";
    default: return request.attribute(QNetworkRequest::CustomVerbAttribute).toByteArray();
    }
}

// 303 and 308 are followed here even though reasonPhrase has no phrase for them.
bool isRedirect(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 305 || status == 307 || status == 308;
}

// The first header matching case-insensitively wins; an empty result makes followRedirect treat
// the response as no redirect.
QByteArray headerOf(const StubNetwork::Response &response, const QByteArray &name)
{
    for (const auto &[key, value] : response.headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return {};
}

} // namespace

// A reply played from a Response: headers, then the body piece by piece, on the
// event loop of the thread that made the request.
class StubReply : public QNetworkReply {
public:
    // The pieces are computed once from the response; the delay is waited before the header step
    // and before each later step.
    StubReply(QNetworkAccessManager::Operation op, const QNetworkRequest &request, StubNetwork::Response response,
              std::chrono::milliseconds transferTimeout, StubNetwork *network)
        : QNetworkReply(network)
        , m_network(network)
        , m_response(std::move(response))
        , m_pieces(m_response.pieces())
    {
        setRequest(request);
        setUrl(request.url());
        setOperation(op);
        // Unbuffered, so QIODevice keeps no copy of its own and every read goes through readData
        // and m_buffer.
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);

        m_step.setSingleShot(true);
        connect(&m_step, &QTimer::timeout, this, &StubReply::step);
        m_step.start(m_response.delay);

        // Like Qt's transfer time-out: the wait starts again with every piece.
        if (transferTimeout.count() > 0) {
            m_timeout.setSingleShot(true);
            m_timeout.setInterval(transferTimeout);
            connect(&m_timeout, &QTimer::timeout, this, [this] { fail(QNetworkReply::OperationCanceledError); });
            m_timeout.start();
        }
    }

    // A finished reply ignores abort, so no second failure is recorded.
    void abort() override
    {
        if (isFinished())
            return;
        fail(QNetworkReply::OperationCanceledError);
    }

    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override { return m_buffer.size() + QNetworkReply::bytesAvailable(); }

protected:
    // Each requested size is recorded so tests can check largestRead. Returning 0 means wait for
    // readyRead; -1 comes only once the buffer is empty and the reply has finished.
    qint64 readData(char *data, qint64 maxSize) override
    {
        m_network->recordRead(maxSize);
        const qint64 n = qMin<qint64>(maxSize, m_buffer.size());
        if (n == 0)
            return isFinished() ? -1 : 0;
        memcpy(data, m_buffer.constData(), size_t(n));
        m_buffer.remove(0, n);
        return n;
    }

private:
    // The first call sets the headers, or fails at once when failAfterChunks is negative, or
    // follows a redirect. Each later call delivers one piece, or the failure when m_sent reaches
    // failAfterChunks. For example, with three pieces and failAfterChunks 2, the steps give piece
    // 0, then piece 1, then the failure.
    void step()
    {
        if (isFinished())
            return;
        if (!m_headersSent) {
            if (m_response.failure && m_response.failAfterChunks < 0)
                return fail(*m_response.failure);
            if (followRedirect())
                return;
            setAttribute(QNetworkRequest::HttpStatusCodeAttribute, m_response.status);
            setAttribute(QNetworkRequest::HttpReasonPhraseAttribute, reasonPhrase(m_response.status));
            for (const auto &[name, value] : m_response.headers)
                setRawHeader(name, value);
            m_headersSent = true;
            Q_EMIT metaDataChanged();
        } else {
            if (m_response.failure && m_sent == m_response.failAfterChunks)
                return fail(*m_response.failure);
            if (m_sent < m_pieces.size()) {
                const QByteArray &piece = m_pieces.at(m_sent++);
                m_buffer += piece;
                m_received += piece.size();
                // The time-out is restarted only while it is running, that is, when a transfer
                // time-out was set and has not fired.
                if (m_timeout.isActive())
                    m_timeout.start();
                Q_EMIT readyRead();
                Q_EMIT downloadProgress(m_received, totalSize());
            }
        }
        if (isFinished())
            return;
        // Stepping continues while pieces remain or a failure is due at the current count, so a
        // failAfterChunks equal to the piece count fails only after the whole body has been
        // delivered.
        const bool more = m_sent < m_pieces.size() || (m_response.failure && m_sent == m_response.failAfterChunks);
        if (more) {
            m_step.start(m_response.delay);
            return;
        }
        m_timeout.stop();
        // The status error is set only after the whole body, so a reader gets both the error body
        // and the error, as with the real network.
        const QNetworkReply::NetworkError statusError = errorForStatus(m_response.status);
        if (statusError != QNetworkReply::NoError) {
            m_network->recordFailure(statusError);
            setError(statusError, QStringLiteral("Server replied: ") + QString::fromLatin1(reasonPhrase(m_response.status)));
            Q_EMIT errorOccurred(statusError);
        }
        // setFinished comes before finished so that readData already returns -1 once the buffer is
        // empty.
        setFinished(true);
        Q_EMIT finished();
    }

    // As Qt's own stack does: a redirect is followed by the request's policy
    // (the manager's when the request names none), and the next response is
    // played in its place. Refused ones fail as Qt's do.
    bool followRedirect()
    {
        const QByteArray location = headerOf(m_response, "Location");
        if (!isRedirect(m_response.status) || location.isEmpty())
            return false;
        const QVariant named = request().attribute(QNetworkRequest::RedirectPolicyAttribute);
        const auto policy =
            named.isValid() ? QNetworkRequest::RedirectPolicy(named.toInt()) : m_network->redirectPolicy();
        // Under these policies the redirect response itself is played as an ordinary response,
        // Location header and body included.
        if (policy == QNetworkRequest::ManualRedirectPolicy || policy == QNetworkRequest::UserVerifiedRedirectPolicy)
            return false;
        const QUrl from = url();
        const QUrl target = from.resolved(QUrl::fromEncoded(location));
        // An https to http move is less safe. Any change of scheme, host or port counts as another
        // origin, so http to https on the same host counts too.
        const bool lessSafe = from.scheme() == QStringLiteral("https") && target.scheme() == QStringLiteral("http");
        const bool otherOrigin = from.scheme() != target.scheme() || from.host() != target.host()
                                 || from.port() != target.port();
        if ((policy == QNetworkRequest::NoLessSafeRedirectPolicy && lessSafe)
            || (policy == QNetworkRequest::SameOriginRedirectPolicy && otherOrigin)) {
            fail(QNetworkReply::InsecureRedirectError);
            return true;
        }
        // m_redirects counts the redirects already followed: with a maximum of 2, the third
        // redirect fails.
        if (m_redirects >= request().maximumRedirectsAllowed()) {
            fail(QNetworkReply::TooManyRedirectsError);
            return true;
        }
        ++m_redirects;
        QNetworkRequest next = request();
        next.setUrl(target);
        // The reply's own URL moves to the target, so a relative Location in the next response
        // resolves against it.
        setUrl(target);
        // The redirected request goes through respond, so it is recorded and answered by the
        // target site's handler. It sends no body, because the outgoing data was read once, when
        // the reply was made.
        m_response = m_network->respond(operation(), next, QByteArray());
        m_pieces = m_response.pieces();
        Q_EMIT redirected(target);
        m_step.start(m_response.delay);
        return true;
    }

    // The sum is over the current response's pieces, which are replaced after a redirect.
    qint64 totalSize() const
    {
        qint64 total = 0;
        for (const QByteArray &piece : m_pieces)
            total += piece.size();
        return total;
    }

    // Both timers stop, so no further step or time-out can follow. A receiver of errorOccurred may
    // delete the reply; the QPointer then skips finished.
    void fail(QNetworkReply::NetworkError error)
    {
        m_step.stop();
        m_timeout.stop();
        m_network->recordFailure(error);
        setError(error, textForError(error));
        setFinished(true);
        QPointer<StubReply> self(this);
        Q_EMIT errorOccurred(error);
        if (self)
            Q_EMIT finished();
    }

    StubNetwork *m_network; // the parent
    StubNetwork::Response m_response;
    QList<QByteArray> m_pieces;
    QByteArray m_buffer;
    qint64 m_received = 0;
    // The number of pieces delivered, which is also the index of the next one.
    int m_sent = 0;
    int m_redirects = 0;
    bool m_headersSent = false;
    QTimer m_step;
    QTimer m_timeout;
};

QByteArray StubNetwork::Request::header(const QByteArray &name) const
{
    for (const auto &[key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return {};
}

bool StubNetwork::Request::hasHeader(const QByteArray &name) const
{
    for (const auto &[key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

StubNetwork::Response StubNetwork::Response::json(int status, const QByteArray &body)
{
    return text(status, body, QByteArrayLiteral("application/json"));
}

StubNetwork::Response StubNetwork::Response::json(int status, const JSON &body)
{
    return json(status, body.encode());
}

StubNetwork::Response StubNetwork::Response::text(int status, const QByteArray &body, const QByteArray &contentType)
{
    Response r;
    r.status = status;
    r.body = body;
    r.headers.append({QByteArrayLiteral("Content-Type"), contentType});
    return r;
}

StubNetwork::Response StubNetwork::Response::transportFailure(QNetworkReply::NetworkError error)
{
    Response r;
    r.failure = error;
    return r;
}

StubNetwork::Response &StubNetwork::Response::withHeader(const QByteArray &name, const QByteArray &value)
{
    headers.append({name, value});
    return *this;
}

// Explicit chunks win. Otherwise the body is split by chunkSize, so 10 bytes with a chunkSize of 4
// give pieces of 4, 4 and 2. A chunkSize of 0 or less gives one piece, and an empty body gives
// none.
QList<QByteArray> StubNetwork::Response::pieces() const
{
    if (!chunks.isEmpty())
        return chunks;
    if (body.isEmpty())
        return {};
    if (chunkSize <= 0)
        return {body};
    QList<QByteArray> out;
    for (qsizetype at = 0; at < body.size(); at += chunkSize)
        out.append(body.mid(at, chunkSize));
    return out;
}

StubNetwork::StubNetwork(QObject *parent)
    : QNetworkAccessManager(parent)
{
}

void StubNetwork::answer(const QString &host, Handler handler)
{
    const QMutexLocker lock(&m_mutex);
    // Hosts are keyed in lower case, and a second handler for the same host replaces the first.
    m_handlers.insert(host.toLower(), std::move(handler));
}

bool StubNetwork::answers(const QString &host) const
{
    const QMutexLocker lock(&m_mutex);
    return m_handlers.contains(host.toLower());
}

QList<StubNetwork::Request> StubNetwork::requests() const
{
    const QMutexLocker lock(&m_mutex);
    return m_requests;
}

void StubNetwork::clearRequests()
{
    const QMutexLocker lock(&m_mutex);
    m_requests.clear();
}

QList<QHostAddress> StubNetwork::addressesOf(const QString &host) const
{
    const QMutexLocker lock(&m_mutex);
    const QString name = host.toLower();
    // Addresses set explicitly win. A stubbed host without them resolves to one fixed address, and
    // any other host to none.
    if (const auto it = m_addresses.constFind(name); it != m_addresses.constEnd())
        return *it;
    if (m_handlers.contains(name))
        return {QHostAddress(QStringLiteral("45.33.0.1"))};
    return {};
}

void StubNetwork::setAddresses(const QString &host, QList<QHostAddress> addresses)
{
    const QMutexLocker lock(&m_mutex);
    m_addresses.insert(host.toLower(), std::move(addresses));
}

QList<QNetworkReply::NetworkError> StubNetwork::failures() const
{
    const QMutexLocker lock(&m_mutex);
    return m_failures;
}

qint64 StubNetwork::largestRead() const
{
    const QMutexLocker lock(&m_mutex);
    return m_largestRead;
}

void StubNetwork::recordFailure(QNetworkReply::NetworkError error)
{
    const QMutexLocker lock(&m_mutex);
    m_failures.append(error);
}

void StubNetwork::recordRead(qint64 asked)
{
    const QMutexLocker lock(&m_mutex);
    m_largestRead = std::max(m_largestRead, asked);
}

QString StubNetwork::siteOf(const QNetworkRequest &request)
{
    const QString host = request.url().host().toLower();
    const QByteArray named = request.rawHeader(QByteArrayLiteral("Host"));
    // A request sent to an address names its site in its Host header, as a server reads it.
    if (named.isEmpty() || QHostAddress(host).isNull())
        return host;
    QUrl site;
    // The header may carry a port; parsing it as an authority lets host() drop that port.
    site.setAuthority(QString::fromLatin1(named));
    return site.host().toLower();
}

StubNetwork::Response StubNetwork::respond(Operation op, const QNetworkRequest &request, const QByteArray &body)
{
    Request recorded;
    recorded.method = methodOf(op, request);
    // Recorded by the site asked, as a server sees it; `request` keeps the address it went to.
    recorded.url = request.url();
    recorded.url.setHost(siteOf(request));
    for (const QByteArray &name : request.rawHeaderList())
        recorded.headers.append({name, request.rawHeader(name)});
    recorded.body = body;
    recorded.request = request;

    Handler handler;
    {
        const QMutexLocker lock(&m_mutex);
        // The request is recorded before the handler runs, so a handler that throws or fails still
        // leaves it in requests().
        m_requests.append(recorded);
        handler = m_handlers.value(siteOf(request));
    }
    // Nothing unstubbed goes out: tests and the self-test stay off the network.
    return handler ? handler(recorded) : Response::transportFailure();
}

QNetworkReply *StubNetwork::createRequest(Operation op, const QNetworkRequest &request, QIODevice *outgoingData)
{
    // The outgoing data is read whole when the request is made, before any timer runs.
    const Response response = respond(op, request, outgoingData ? outgoingData->readAll() : QByteArray());
    // The request's own transfer time-out wins when it is positive, else the manager's applies; a
    // value of 0 starts no time-out timer.
    const int timeout = request.transferTimeout() > 0 ? request.transferTimeout() : transferTimeout();
    return new StubReply(op, request, response, std::chrono::milliseconds(timeout), this);
}

} // namespace corvane
