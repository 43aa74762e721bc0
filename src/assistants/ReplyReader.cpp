#include "ReplyReader.h"

#include "TransportError.h"

#include <QNetworkReply>
#include <QTimer>
#include <coroutine>
#include <memory>

namespace corvane {

namespace {

// Resumes the awaiting coroutine on the reply's next piece of body, its end, or
// its deletion, whichever comes first. It resumes from the event loop, never
// inside the signal: a reply signals from inside its own calls (an abort emits
// its end, then goes on writing to the reply), and a caller that ends there may
// free the session that owns the reply.
class Progress {
public:
    explicit Progress(QPointer<QNetworkReply> reply) : m_reply(std::move(reply)) {}
    // A coroutine destroyed while it waits is not resumed.
    ~Progress()
    {
        if (m_waiting) {
            stopListening();
            *m_waiting = false;
        }
    }

    bool await_ready() const { return !m_reply || m_reply->isFinished() || m_reply->bytesAvailable() > 0; }

    void await_suspend(std::coroutine_handle<> waiting)
    {
        m_waiting = std::make_shared<bool>(true);
        QNetworkReply *reply = m_reply.data();
        auto resume = [this, waiting, stillWaiting = m_waiting] {
            stopListening();
            QTimer::singleShot(0, [waiting, stillWaiting] {
                if (*stillWaiting)
                    waiting.resume();
            });
        };
        m_readyRead = QObject::connect(reply, &QIODevice::readyRead, resume);
        m_finished = QObject::connect(reply, &QNetworkReply::finished, resume);
        m_destroyed = QObject::connect(reply, &QObject::destroyed, resume);
    }

    void await_resume() const {}

private:
    void stopListening()
    {
        QObject::disconnect(m_readyRead);
        QObject::disconnect(m_finished);
        QObject::disconnect(m_destroyed);
    }

    QPointer<QNetworkReply> m_reply;
    // Set while suspended; cleared when the awaiting coroutine is resumed or destroyed.
    std::shared_ptr<bool> m_waiting;
    QMetaObject::Connection m_readyRead;
    QMetaObject::Connection m_finished;
    QMetaObject::Connection m_destroyed;
};

} // namespace

ReplyReader::ReplyReader(QNetworkReply *reply, CancelToken cancel)
    : m_reply(reply)
    , m_cancel(std::move(cancel))
{
    m_cancel.bind(reply);
}

ReplyReader::~ReplyReader()
{
    if (!m_reply)
        return;
    // Left before its end (an answer complete, a failure found): stop the transfer.
    if (!m_reply->isFinished())
        m_reply->abort();
    m_reply->deleteLater();
}

QCoro::Task<> ReplyReader::waitForProgress()
{
    co_await Progress(m_reply);
}

QCoro::Task<QByteArray> ReplyReader::next()
{
    for (;;) {
        if (!m_reply)
            co_return QByteArray();
        if (const qint64 available = m_reply->bytesAvailable(); available > 0)
            co_return m_reply->read(available);
        if (m_reply->isFinished())
            co_return QByteArray();
        co_await waitForProgress();
    }
}

QCoro::Task<QByteArray> ReplyReader::readAll()
{
    QByteArray body;
    while (!atEnd())
        body += co_await next();
    co_return body;
}

bool ReplyReader::atEnd() const
{
    return !m_reply || (m_reply->isFinished() && m_reply->bytesAvailable() == 0);
}

std::optional<int> ReplyReader::status() const
{
    if (!m_reply)
        return std::nullopt;
    const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid())
        return std::nullopt;
    return status.toInt();
}

QByteArray ReplyReader::rawHeader(const QByteArray &name) const
{
    return m_reply ? m_reply->rawHeader(name) : QByteArray();
}

void ReplyReader::throwIfFailed() const
{
    if (const std::exception_ptr failed = failure())
        std::rethrow_exception(failed);
}

std::exception_ptr ReplyReader::failure() const
{
    const bool cancelled = m_cancel.isCancelled();
    // Deleted under us (its network access manager went away): the connection is gone.
    if (!m_reply) {
        if (cancelled)
            return std::make_exception_ptr(CancelledError());
        return std::make_exception_ptr(TransportError(QNetworkReply::RemoteHostClosedError));
    }
    // Only the token and the transfer time-out abort a reply while it is read.
    if (m_reply->error() == QNetworkReply::OperationCanceledError) {
        if (cancelled)
            return std::make_exception_ptr(CancelledError());
        return std::make_exception_ptr(TransportError(QNetworkReply::TimeoutError));
    }
    if (const auto failed = TransportError::of(*m_reply))
        return std::make_exception_ptr(*failed);
    return nullptr;
}

} // namespace corvane
