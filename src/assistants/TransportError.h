#pragma once

#include "base/AppError.h"

#include <QNetworkReply>
#include <optional>

namespace corvane {

// A request that failed below HTTP: no connection, a lost connection, a
// time-out, a refused redirect, a TLS failure. Its description is a fixed
// sentence; neither the address nor anything sent appears in it.
class TransportError : public Error {
public:
    explicit TransportError(QNetworkReply::NetworkError code) : m_code(code) {}
    QNetworkReply::NetworkError code() const { return m_code; }
    QString description() const override;

    // The transport failure of a finished reply, or nothing when it carries an
    // HTTP reply (whatever its status).
    static std::optional<TransportError> of(const QNetworkReply &reply);

private:
    QNetworkReply::NetworkError m_code;
};

} // namespace corvane
