#include "Homepage.h"

#include "HostAddresses.h"
#include "ReplyReader.h"
#include "TransportError.h"
#include "base/AppError.h"
#include "base/Text.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <optional>

namespace corvane::BrandResearch {

namespace {

// The request for `url`, sent to `address` when the fetch connects itself: the
// name's lookup was checked once, so a second lookup that answers differently
// can't lead the connection elsewhere. The name still goes to the site as its
// Host and as the name its certificate must carry.
QNetworkRequest pageRequest(const QUrl &url, const QHostAddress &address)
{
    QUrl target = url;
    if (!address.isNull()) {
        target.setHost(address.toString());
        if (target.host().isEmpty())
            target = url;
    }
    QNetworkRequest request(target);
    if (target != url) {
        const int port = url.port();
        request.setRawHeader("Host",
                             url.host(QUrl::FullyEncoded).toLatin1()
                                 + (port < 0 ? QByteArray() : ':' + QByteArray::number(port)));
        request.setPeerVerifyName(url.host());
        // HTTP/2 names the site by the address it connects to, not by the Host header.
        request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    }
    request.setTransferTimeout(int(std::chrono::milliseconds(pageTimeout).count()));
    // Redirects are followed here, one by one, so each can be checked.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setRawHeader("User-Agent", "Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15 (KHTML, "
                                       "like Gecko) Version/27.0 Safari/605.1.15");
    request.setRawHeader("Accept", "text/html,application/xhtml+xml");
    request.setRawHeader("Accept-Language", "en-US,en;q=0.8");
    return request;
}

bool isRedirect(std::optional<int> status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

bool isWebScheme(const QUrl &url)
{
    return url.scheme() == QStringLiteral("http") || url.scheme() == QStringLiteral("https");
}

// Where a redirect points, resolved against the page that sent it.
std::optional<QUrl> redirectTarget(const QByteArray &location, const QUrl &from)
{
    if (location.isEmpty())
        return std::nullopt;
    const QUrl target = from.resolved(QUrl::fromEncoded(location));
    if (!target.isValid() || target.host().isEmpty() || !isWebScheme(target))
        return std::nullopt;
    return target;
}

// Whether `session` connects to `url` itself; through a proxy, the proxy looks
// the name up and connects.
bool connectsDirectly(QNetworkAccessManager *session, const QUrl &url)
{
    QNetworkProxy proxy = session->proxy();
    if (proxy.type() == QNetworkProxy::DefaultProxy) {
        const QNetworkProxyQuery query(url);
        const QList<QNetworkProxy> proxies = session->proxyFactory() ? session->proxyFactory()->queryProxy(query)
                                                                     : QNetworkProxyFactory::proxyForQuery(query);
        proxy = proxies.value(0, QNetworkProxy(QNetworkProxy::NoProxy));
    }
    return proxy.type() == QNetworkProxy::NoProxy || proxy.type() == QNetworkProxy::DefaultProxy;
}

std::chrono::milliseconds lookupTime(const QDeadlineTimer &deadline)
{
    return std::min<std::chrono::milliseconds>(
        hostLookupTimeout, std::chrono::duration_cast<std::chrono::milliseconds>(deadline.remainingTimeAsDuration()));
}

// Whether a site at `addresses` may be read: only when each of them is on the
// public internet. None known (a name not found) counts as off it.
bool allPublic(const QList<QHostAddress> &addresses)
{
    return !addresses.isEmpty() && std::all_of(addresses.cbegin(), addresses.cend(), isPublicAddress);
}

AppError offThePublicInternet(const QUrl &site)
{
    return AppError(site.host() + QStringLiteral(" isn't on the public internet, so Corvane doesn't read it."));
}

// Why a redirect from `from` (whose checked addresses are `source`) to `to` is
// not followed, or nothing when it is: never to what is not a web address,
// never from https to http, and, as for the typed site, never to a site off the
// public internet (a name that cannot be looked up counts as such). The
// addresses looked up for `to` are left in `target`. A lookup takes no longer
// than what is left of the fetch's deadline.
QCoro::Task<std::optional<AppError>> refusedRedirect(QUrl from, QList<QHostAddress> source, std::optional<QUrl> to,
                                                     QList<QHostAddress> *target,
                                                     QPointer<QNetworkAccessManager> session, QDeadlineTimer deadline)
{
    const QString site = from.host();
    if (!to)
        co_return AppError(site + QStringLiteral(" redirects to an address that isn't a website."));
    if (from.scheme() == QStringLiteral("https") && to->scheme() != QStringLiteral("https"))
        co_return AppError(site + QStringLiteral(" redirects from https to plain http, so Corvane doesn't follow it."));
    if (from.host().compare(to->host(), Qt::CaseInsensitive) == 0) {
        *target = source;
        co_return std::nullopt;
    }
    *target = co_await addressesOf(to->host(), session.data(), lookupTime(deadline));
    if (allPublic(*target))
        co_return std::nullopt;
    co_return AppError(site + QStringLiteral(" redirects to an address that isn't on the public internet, so Corvane "
                                             "doesn't follow it."));
}

// Whether a reply ended without any answer from its address (no connection, or
// none in time), so that the site's next address may be tried.
bool unanswered(const ReplyReader &reader)
{
    if (!reader.atEnd() || reader.status())
        return false;
    try {
        reader.throwIfFailed();
    } catch (const TransportError &failure) {
        switch (failure.code()) {
        case QNetworkReply::ConnectionRefusedError:
        case QNetworkReply::TimeoutError:
        // What an unreachable network or host ends as.
        case QNetworkReply::UnknownNetworkError:
            return true;
        default:
            return false;
        }
    } catch (...) {
    }
    return false;
}

AppError refusedStatus(const QUrl &address, int status)
{
    const QString host = address.host();
    return AppError((host.isEmpty() ? QStringLiteral("The site") : host) + QStringLiteral(" returned HTTP ")
                    + QString::number(status) + u'.');
}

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

QCoro::Task<SitePage> fetchPage(QString website, QNetworkAccessManager *session, CancelToken cancel,
                                std::chrono::milliseconds deadline)
{
    const auto address = homepageURL(website);
    if (!address)
        throw AppError(QStringLiteral("That doesn't look like a website address."));

    // The fetch's own token: the caller's cancels it, and so does the deadline.
    const CancelToken work = cancel.child();
    const QDeadlineTimer due(deadline, Qt::PreciseTimer);
    QTimer overdue;
    overdue.setSingleShot(true);
    // Cancelled from the event loop, not from inside the timer: the abort resumes and
    // may end this coroutine, and the timer with it.
    QObject::connect(&overdue, &QTimer::timeout, &overdue, [work] {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [work] { work.cancel(); }, Qt::QueuedConnection);
    });
    overdue.start(deadline);

    const QPointer<QNetworkAccessManager> network(session);
    QUrl url = *address;
    // The checked addresses of the page's host, when the fetch connects itself.
    QList<QHostAddress> reached;
    const bool direct = connectsDirectly(session, url);
    try {
        if (direct) {
            reached = co_await addressesOf(url.host(), network.data(), lookupTime(due));
            work.throwIfCancelled();
            if (reached.isEmpty())
                throw TransportError(QNetworkReply::HostNotFoundError);
            if (!allPublic(reached))
                throw offThePublicInternet(url);
        } else if (const auto known = addressesKnownOf(url.host(), session); known && !allPublic(*known)) {
            // A proxy looks a name up and connects to it; what is known without
            // a lookup, an address written as the host, is held to the same rule.
            throw offThePublicInternet(url);
        }
        for (int redirects = 0;; ++redirects) {
            // Each checked address in turn, both families, until one answers.
            std::optional<ReplyReader> reader;
            QByteArray body;
            for (qsizetype at = 0;; ++at) {
                work.throwIfCancelled();
                if (!network)
                    throw TransportError(QNetworkReply::RemoteHostClosedError);
                reader.reset();
                reader.emplace(network->get(pageRequest(url, reached.value(at))), work);
                body = co_await reader->next();
                if (at + 1 >= reached.size() || !unanswered(*reader))
                    break;
            }
            const std::optional<int> status = reader->status();

            if (isRedirect(status)) {
                const auto target = redirectTarget(reader->rawHeader(QByteArrayLiteral("Location")), url);
                QList<QHostAddress> next;
                if (auto refused = co_await refusedRedirect(url, reached, target, &next, network, due))
                    throw *refused;
                if (redirects == maxRedirects)
                    throw TransportError(QNetworkReply::TooManyRedirectsError);
                url = *target;
                reached = direct ? next : QList<QHostAddress>();
                continue;
            }
            if (status && (*status < 200 || *status > 399))
                throw refusedStatus(*address, *status);

            // Read what arrives, piece by piece, and stop the transfer at the cap,
            // so a huge or endless page never fills memory.
            while (body.size() < maxPageBytes && !reader->atEnd())
                body += co_await reader->next();
            if (body.size() >= maxPageBytes)
                body.truncate(maxPageBytes);
            else
                reader->throwIfFailed();
            co_return SitePage(QString::fromUtf8(body), url);
        }
    } catch (const CancelledError &) {
        // Stopped by the deadline rather than by the caller.
        if (!cancel.isCancelled())
            throw TransportError(QNetworkReply::TimeoutError);
        throw;
    }
}

} // namespace corvane::BrandResearch
