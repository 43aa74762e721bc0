#include "BrandResearch.h"

#include "TransportError.h"
#include "model/AppError.h"
#include "model/Text.h"

#include <QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace corvane::BrandResearch {

namespace {

constexpr qsizetype maxBodyBytes = 1'500'000;
constexpr int timeoutMilliseconds = 12'000;

struct DeleteLater {
    void operator()(QObject *object) const { object->deleteLater(); }
};

} // namespace

std::optional<QUrl> homepageURL(const QString &website)
{
    QString typed = website.trimmed();
    if (typed.isEmpty() || typed.contains(u' '))
        return std::nullopt;
    if (!typed.contains(QStringLiteral("://")))
        typed.prepend(QStringLiteral("https://"));

    const QUrl parsed(typed, QUrl::StrictMode);
    if (!parsed.isValid() || parsed.host().isEmpty())
        return std::nullopt;
    // Only web pages are read: no files, no other protocols.
    const QString scheme = parsed.scheme().toLower();
    if (scheme != QStringLiteral("http") && scheme != QStringLiteral("https"))
        return std::nullopt;

    const QString host = parsed.host().toLower();
    if (!host.contains(u'.'))
        return std::nullopt;
    const QStringList labels = host.split(u'.', Qt::SkipEmptyParts);
    if (labels.isEmpty() || text::graphemeCount(labels.last()) < 2)
        return std::nullopt;

    QUrl url;
    url.setScheme(scheme);
    // Already checked by the strict parse; a strict setter would drop a password holding ":".
    url.setUserName(parsed.userName(QUrl::FullyEncoded), QUrl::TolerantMode);
    url.setPassword(parsed.password(QUrl::FullyEncoded), QUrl::TolerantMode);
    url.setHost(host);
    url.setPort(parsed.port());
    if (!url.isValid())
        return std::nullopt;
    return url;
}

QCoro::Task<SitePage> fetchPage(QString website, QNetworkAccessManager *session)
{
    const auto address = homepageURL(website);
    if (!address)
        throw AppError(QStringLiteral("That doesn't look like a website address."));

    QNetworkRequest request(*address);
    request.setTransferTimeout(timeoutMilliseconds);
    request.setRawHeader("User-Agent", "Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15 (KHTML, "
                                       "like Gecko) Version/27.0 Safari/605.1.15");
    request.setRawHeader("Accept", "text/html,application/xhtml+xml");
    request.setRawHeader("Accept-Language", "en-US,en;q=0.8");

    const std::unique_ptr<QNetworkReply, DeleteLater> reply(session->get(request));
    QNetworkReply *const r = reply.get();
    const auto statusOf = [r]() -> std::optional<int> {
        const QVariant status = r->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        return status.isValid() ? std::optional<int>(status.toInt()) : std::nullopt;
    };
    const auto refused = [](std::optional<int> status) { return status && (*status < 200 || *status > 399); };

    QByteArray body;
    bool stopped = false; // by us: the cap reached or a refused status
    // Read as it arrives and stop the transfer at the cap, so a huge or endless
    // page never fills memory.
    const auto take = [&] {
        if (stopped)
            return;
        if (refused(statusOf())) {
            stopped = true;
            r->abort();
            return;
        }
        body += r->read(maxBodyBytes - body.size());
        if (body.size() >= maxBodyBytes) {
            stopped = true;
            r->abort();
        }
    };
    QObject::connect(r, &QNetworkReply::readyRead, r, take);
    if (!r->isFinished())
        co_await r;
    take();

    const auto status = statusOf();
    if (refused(status)) {
        const QString host = address->host();
        throw AppError((host.isEmpty() ? QStringLiteral("The site") : host) + QStringLiteral(" returned HTTP ")
                       + QString::number(*status) + u'.');
    }
    if (!(stopped && body.size() >= maxBodyBytes)) {
        if (const auto failure = TransportError::of(*r))
            throw *failure;
    }

    const QUrl finalUrl = r->url();
    co_return SitePage(QString::fromUtf8(body), finalUrl.isEmpty() ? *address : finalUrl);
}

} // namespace corvane::BrandResearch
