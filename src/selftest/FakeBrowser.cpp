#include "FakeBrowser.h"

#include "StubAPI.h"

#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace corvane::SelfTest {

namespace {

QString encoded(const QString &value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

} // namespace

FakeBrowser::FakeBrowser(StubAPI &stub) : m_stub(stub)
{
    // No proxy, so the loopback request goes straight to the local listener.
    m_network.setProxy(QNetworkProxy::NoProxy);
}

QMap<QString, QString> FakeBrowser::queryMap(const QUrl &url)
{
    QMap<QString, QString> map;
    if (!url.hasQuery())
        return map;
    // Splits the still-encoded query before decoding, so an encoded & or = inside a value stays in
    // that value. For example, "a=1&b&a=2" yields only a=2.
    for (const QString &item : url.query(QUrl::FullyEncoded).split(u'&')) {
        const qsizetype equals = item.indexOf(u'=');
        if (equals < 0) {
            map.remove(QUrl::fromPercentEncoding(item.toUtf8()));
            continue;
        }
        map.insert(QUrl::fromPercentEncoding(item.left(equals).toUtf8()),
                   QUrl::fromPercentEncoding(item.mid(equals + 1).toUtf8()));
    }
    return map;
}

QUrl FakeBrowser::redirectFor(const QMap<QString, QString> &query)
{
    // A missing redirect_uri gives an empty URL, which the scheme check in open then rejects.
    QUrl redirect(query.value(QStringLiteral("redirect_uri")));
    QStringList items{
        QStringLiteral("code=") + encoded(fixture::authorizationCode),
        QStringLiteral("scope=") + encoded(fixture::planScope),
        query.contains(QStringLiteral("state")) ? QStringLiteral("state=") + encoded(query.value(QStringLiteral("state")))
                                                : QStringLiteral("state"),
        QStringLiteral("client_id=") + encoded(fixture::issuedClientID),
    };
    // StrictMode because every value was already percent-encoded above.
    redirect.setQuery(items.join(u'&'), QUrl::StrictMode);
    return redirect;
}

void FakeBrowser::open(const QUrl &authorizeURL)
{
    const QMap<QString, QString> query = queryMap(authorizeURL);
    m_stub.setLastAuthorizeQuery(query);
    m_stub.setLastNonce(query.value(QStringLiteral("nonce")));
    const QUrl redirect = redirectFor(query);
    // The sign-in always redirects to its listener on this machine; anything
    // else is not followed, so the self-test never leaves the loopback.
    if (redirect.scheme() != QStringLiteral("http") || redirect.host() != QStringLiteral("127.0.0.1"))
        return;
    // m_network is the context object, so if the browser is destroyed before the next loop turn,
    // the fetch never runs.
    QTimer::singleShot(0, &m_network, [this, redirect] {
        QNetworkReply *reply = m_network.get(QNetworkRequest(redirect));
        QObject::connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
    });
}

} // namespace corvane::SelfTest
