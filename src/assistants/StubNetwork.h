#pragma once

// An in-process stand-in for the web services, for the unit tests and the
// self-test: chosen hosts are answered by handlers inside the process, every
// request is recorded, and every other request is refused, so nothing ever
// reaches the real network. It also gives the addresses of its hosts, so that
// no name is ever looked up in the DNS either. Redirects are followed as Qt's
// own stack follows them, by the request's redirect policy.

#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QMutex>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>
#include <chrono>
#include <functional>
#include <optional>

namespace corvane {

class JSON;

class StubNetwork : public QNetworkAccessManager {
    Q_OBJECT
public:
    // One request as it was handed to the network.
    struct Request {
        QByteArray method; // "GET", "POST", ...
        QUrl url; // the site's, by name even when the request went to its address
        QList<QNetworkReply::RawHeaderPair> headers;
        QByteArray body;
        QNetworkRequest request; // with its attributes (redirect policy, time-out)

        // The header's value (names compare case-insensitively); empty when absent.
        QByteArray header(const QByteArray &name) const;
        bool hasHeader(const QByteArray &name) const;
    };

    // How a stubbed host answers one request.
    struct Response {
        int status = 200;
        QList<QNetworkReply::RawHeaderPair> headers;
        QByteArray body;
        // The body arrives in pieces of this many bytes (0: all at once), or as the
        // given pieces when `chunks` is not empty.
        qsizetype chunkSize = 0;
        QList<QByteArray> chunks;
        // Waited before the headers and again before each piece of the body.
        std::chrono::milliseconds delay{0};
        // A transport failure instead of (or, after `failAfterChunks` pieces,
        // in the middle of) the HTTP reply.
        std::optional<QNetworkReply::NetworkError> failure;
        int failAfterChunks = -1;

        static Response json(int status, const QByteArray &body);
        static Response json(int status, const JSON &body);
        static Response text(int status, const QByteArray &body,
                             const QByteArray &contentType = QByteArrayLiteral("text/plain; charset=utf-8"));
        static Response transportFailure(QNetworkReply::NetworkError error = QNetworkReply::ConnectionRefusedError);

        Response &withHeader(const QByteArray &name, const QByteArray &value);
        QList<QByteArray> pieces() const;
    };

    using Handler = std::function<Response(const Request &)>;

    explicit StubNetwork(QObject *parent = nullptr);

    // Answers every request to `host` (any scheme, port and path) with `handler`,
    // in place of an earlier handler of that host.
    void answer(const QString &host, Handler handler);
    bool answers(const QString &host) const;

    // The site a request is for: its Host header when it was sent to an address, else its host.
    static QString siteOf(const QNetworkRequest &request);

    // Every request so far, refused ones included, in the order they were made.
    QList<Request> requests() const;
    void clearRequests();

    // The addresses a host name stands for: those given with setAddresses, else
    // a public address (45.33.0.1, never connected to) for a host it answers, else none.
    QList<QHostAddress> addressesOf(const QString &host) const;
    void setAddresses(const QString &host, QList<QHostAddress> addresses);

    // How the replies that failed ended (an abort included), in the order they ended.
    QList<QNetworkReply::NetworkError> failures() const;
    // The most bytes a single read of any of its replies asked for.
    qint64 largestRead() const;

protected:
    QNetworkReply *createRequest(Operation op, const QNetworkRequest &request, QIODevice *outgoingData) override;

private:
    friend class StubReply;
    // Records the request and gives its host's answer (a refusal for any other host).
    Response respond(Operation op, const QNetworkRequest &request, const QByteArray &body);
    void recordFailure(QNetworkReply::NetworkError error);
    void recordRead(qint64 asked);

    mutable QMutex m_mutex;
    QHash<QString, Handler> m_handlers;
    QHash<QString, QList<QHostAddress>> m_addresses;
    QList<Request> m_requests;
    QList<QNetworkReply::NetworkError> m_failures;
    qint64 m_largestRead = 0;
};

} // namespace corvane
