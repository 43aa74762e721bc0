#pragma once

#include <QCoroTask>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTcpServer>
#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <variant>

class QTcpSocket;

namespace corvane {

// The one-shot HTTP listener on 127.0.0.1 that receives the browser's redirect
// at the end of the ChatGPT sign-in. Every connection gets one fixed reply and
// is closed. Any local program or web page can reach the port, so only a GET of
// "/auth/callback" carrying the sign-in's own state, in a request line written
// as HTTP/1.1 writes it (method, one space, target, one space, version), is
// taken: the first one (or the timeout, whichever comes first) is the outcome
// and alone gets the signed-in page; every other callback gets an error page
// and changes nothing; any other request, a malformed one included, is not found.
// A callback counts only once its page has gone out whole, and only when its
// request line arrived whole. A connection that does not send its request in
// time, or then stops taking the reply, is closed; when too many are open, the
// oldest that has not sent its request line makes room for a new one.
class LoopbackServer : public QObject {
    Q_OBJECT
public:
    using QueryItems = QMap<QString, QString>;
    using Outcome = std::variant<QueryItems, std::exception_ptr>;

    static constexpr quint16 preferredPort = 1455;
    // The most a request may send before it is answered from what arrived.
    static constexpr qsizetype maxRequestBytes = 16384;
    // How long a connection may take to send its whole request (sending it a
    // byte at a time gains nothing), and then to take each piece of the reply.
    static constexpr std::chrono::seconds idleTimeout{5};
    // The most connections open at once; a browser needs one or two.
    static constexpr int maxConnections = 16;

    // A listener bound to 127.0.0.1 on port 1455 when that is free, else on any
    // free port. Throws AppError when neither can be opened.
    static std::unique_ptr<LoopbackServer> open(quint16 firstPort = preferredPort);
    ~LoopbackServer() override;

    quint16 port() const { return m_port; }
    int openConnections() const { return m_open; }
    void setIdleTimeout(std::chrono::milliseconds timeout) { m_idleTimeout = timeout; }

    // The query items of the first callback request; fails with "Timed out
    // waiting for ChatGPT sign-in." when none arrives within `timeout`. An outcome
    // recorded before the wait begins is delivered at once.
    QCoro::Task<QueryItems> waitForCallback(std::chrono::milliseconds timeout);

    // From now on the callback taken is the first one whose "state" item is
    // `state` (an empty one matches none); a callback taken before is forgotten.
    void expectState(QString state);

    // Records an outcome unless one is already recorded.
    void finish(Outcome outcome);
    bool hasOutcome() const { return m_result.has_value(); }

    // Stops accepting connections; replies already under way still go out.
    void cancel();

    // The pages and the not-found body, exactly as sent.
    static QByteArray signedInPage();
    static QByteArray unexpectedStatePage();
    static QByteArray notFoundBody() { return QByteArrayLiteral("Not found"); }

    // What has arrived of one request over however many reads. It is answered
    // once its headers have ended or the limit is reached, or else with what
    // arrived when the browser stops sending.
    class Request {
    public:
        // How much more a read may take.
        qsizetype room() const { return maxRequestBytes - m_received.size(); }
        // Adds what was read next, up to the room left; true once it is time to answer.
        bool take(const QByteArray &bytes);
        const QByteArray &received() const { return m_received; }

    private:
        QByteArray m_received;
    };

    // What a request of which `received` arrived gets while the sign-in expects
    // `state` and has taken no callback yet: the message sent back and, when it
    // is the callback to take, the items of its query.
    struct Reply {
        QByteArray message;
        std::optional<QueryItems> callback;
    };
    static Reply replyTo(const QByteArray &received, const QString &state);

Q_SIGNALS:
    void outcomeRecorded();

private:
    LoopbackServer();
    void accept(QTcpSocket *socket);
    void answer(QTcpSocket *socket, const QByteArray &received);

    QTcpServer m_listener;
    quint16 m_port = 0;
    int m_open = 0;
    // The connections that have not sent their request line yet, oldest first.
    QList<QTcpSocket *> m_waiting;
    std::chrono::milliseconds m_idleTimeout = idleTimeout;
    QString m_state;
    // The connection whose callback is being taken while its page goes out.
    QPointer<QTcpSocket> m_taking;
    std::optional<Outcome> m_result;
};

} // namespace corvane
