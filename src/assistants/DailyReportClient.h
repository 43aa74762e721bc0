#pragma once

// The vendor's report service: it e-mails the day's report to the signed-in
// account, and takes the one-time sign-up of that account. Its address is an
// https:// base address (the setting "reportServer"); without one nothing is
// posted. The account's ID token goes to that origin only: a redirect to any
// other is not followed.

#include "analysis/DailyReport.h"

#include <QCoroTask>
#include <QString>
#include <QUrl>
#include <chrono>
#include <optional>

class QNetworkAccessManager;

namespace corvane {

class DailyReportClient {
public:
    static constexpr std::chrono::seconds reportTimeout{60};
    static constexpr std::chrono::seconds signupTimeout{20};

    // `server` is the base address as it was set; none or blank when unset.
    // The network must outlive every post.
    DailyReportClient(QNetworkAccessManager &network, std::optional<QString> server);

    // Where the report and the sign-up go: the base address, its folder kept,
    // and the service's path. Throws AppError, in lower case to follow
    // "Couldn't send: ", when no usable address is set.
    QUrl reportURL() const;
    QUrl signupURL() const;

    // Posts the report with the account's ID token. Throws AppError with the
    // reason when it was not taken: the transport's failure, else the
    // service's own "error" text, else the status it answered.
    QCoro::Task<> sendReport(QUrl url, QString idToken, DailyReport report) const;
    // Registers the account of the ID token; whether the service took it.
    QCoro::Task<bool> signUp(QUrl url, QString idToken) const;

    // Whether `server` is a base address reports may go to: https, a host, and no user, query or
    // fragment; a folder on the host is kept.
    static bool usableAddress(const QString &server);

private:
    QUrl serviceURL(const QString &path) const;

    QNetworkAccessManager *m_network;
    QString m_server;
};

} // namespace corvane
