/*
 * Turns a finished reply's Qt network error into a TransportError and that error into a fixed
 * sentence for the user. of() decides whether a failed reply counts as a transport failure;
 * description() maps its code to a sentence, with several codes sharing one.
 */
#include "TransportError.h"

namespace corvane {

QString TransportError::description() const
{
    switch (m_code) {
    case QNetworkReply::ConnectionRefusedError:
        return QStringLiteral("Could not connect to the server.");
    case QNetworkReply::RemoteHostClosedError:
        return QStringLiteral("The network connection was lost.");
    case QNetworkReply::HostNotFoundError:
        return QStringLiteral("A server with the specified hostname could not be found.");
    case QNetworkReply::TimeoutError:
    // Qt ends a transfer that outlives its time-out this way; a cancellation by
    // the user is reported by the caller's own cancellation error instead.
    case QNetworkReply::OperationCanceledError:
        return QStringLiteral("The request timed out.");
    case QNetworkReply::SslHandshakeFailedError:
        return QStringLiteral("A secure connection to the server could not be made.");
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
        return QStringLiteral("The Internet connection appears to be offline.");
    case QNetworkReply::TooManyRedirectsError:
        return QStringLiteral("The server redirected the request too many times.");
    case QNetworkReply::InsecureRedirectError:
        return QStringLiteral("The server redirected the request to another site.");
    default:
        // Qt numbers its proxy errors from 101 up, below the content errors that start at 201, so
        // any code in that band reads as a proxy failure.
        if (m_code > 100 && m_code < 200)
            return QStringLiteral("Could not connect through the proxy server.");
        return QStringLiteral("A network error occurred.");
    }
}

std::optional<TransportError> TransportError::of(const QNetworkReply &reply)
{
    const QNetworkReply::NetworkError code = reply.error();
    if (code == QNetworkReply::NoError)
        return std::nullopt;
    const bool httpReply = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
    // Codes below 200 are connection, proxy and TLS failures, so they count even when a status
    // arrived; from 200 up the code follows the HTTP status (a 404 gives 203 with a status set, so
    // nothing), unless no status came at all.
    if (code < 200 || !httpReply)
        return TransportError(code);
    return std::nullopt;
}

} // namespace corvane
