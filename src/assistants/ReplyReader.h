#pragma once

// One network reply read by the coroutine that sent the request: its body as it
// arrives, its HTTP status, and, once it has ended, its failure in the system's
// own terms (cancelled, timed out, another transport failure). The reply is
// aborted when the token is cancelled or when the reader is dropped early, and
// deleted with the reader. A wait for the reply resumes from the event loop,
// never inside one of the reply's own calls (an abort signals the reply's end
// before it returns), so the caller may free the session once a read has ended.

#include "CancelToken.h"

#include <QByteArray>
#include <QCoroTask>
#include <QPointer>
#include <exception>
#include <optional>

class QNetworkReply;

namespace corvane {

class ReplyReader {
public:
    ReplyReader(QNetworkReply *reply, CancelToken cancel);
    ~ReplyReader();
    ReplyReader(const ReplyReader &) = delete;
    ReplyReader &operator=(const ReplyReader &) = delete;

    // Waits until body bytes are available or the reply has ended, then returns
    // the bytes available, no more (empty once the reply has ended and all was read).
    QCoro::Task<QByteArray> next();
    // Waits for the end of the reply and returns the rest of its body.
    QCoro::Task<QByteArray> readAll();
    // The reply has ended and every byte of its body was read.
    bool atEnd() const;

    // The HTTP status once the headers arrived; nothing when the reply is not HTTP.
    std::optional<int> status() const;
    // A header of the reply once the headers arrived; empty when it has none.
    QByteArray rawHeader(const QByteArray &name) const;
    // After the end: throws CancelledError for a reply stopped by the token, a
    // TransportError for another failure below HTTP (a transfer time-out as "timed
    // out"), and nothing for a reply that carries an HTTP status, whatever it is.
    // A reply that ended well before the token was cancelled still counts.
    void throwIfFailed() const;
    // The same failure as a value, for callers that only look at whether it failed.
    std::exception_ptr failure() const;

private:
    QCoro::Task<> waitForProgress();

    QPointer<QNetworkReply> m_reply;
    CancelToken m_cancel;
};

} // namespace corvane
