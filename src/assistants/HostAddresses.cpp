#include "HostAddresses.h"

#include "StubNetwork.h"

#include <QCoroSignal>
#include <QHostInfo>
#include <QObject>
#include <optional>

namespace corvane {

namespace {

// One name lookup, kept by the coroutine that waits for it; dropping it
// leaves a late answer with nobody to tell.
class Lookup : public QObject {
    Q_OBJECT
public:
    bool done = false;
    QList<QHostAddress> addresses;

    void start(const QString &host)
    {
        QHostInfo::lookupHost(host, this, [this](const QHostInfo &info) {
            done = true;
            if (info.error() == QHostInfo::NoError)
                addresses = info.addresses();
            Q_EMIT finished();
        });
    }

Q_SIGNALS:
    void finished();
};

bool inSubnet(const QHostAddress &address, const char *subnet)
{
    return address.isInSubnet(QHostAddress::parseSubnet(QString::fromLatin1(subnet)));
}

} // namespace

std::optional<QList<QHostAddress>> addressesKnownOf(const QString &host, QNetworkAccessManager *session)
{
    const QString name = host.toLower();
    if (const QHostAddress literal(name); !literal.isNull())
        return QList<QHostAddress>{literal};
    if (name == QStringLiteral("localhost") || name.endsWith(QStringLiteral(".localhost")))
        return QList<QHostAddress>{QHostAddress(QHostAddress::LocalHost), QHostAddress(QHostAddress::LocalHostIPv6)};
    if (const auto *stub = qobject_cast<const StubNetwork *>(session))
        return stub->addressesOf(name);
    return std::nullopt;
}

bool isPublicAddress(const QHostAddress &given)
{
    bool mapped = false;
    const quint32 v4 = given.toIPv4Address(&mapped);
    if (mapped && given.protocol() == QAbstractSocket::IPv6Protocol)
        return isPublicAddress(QHostAddress(v4));
    if (given.isNull())
        return false;
    if (given.protocol() == QAbstractSocket::IPv4Protocol) {
        // The ranges no public site stands on: this network, private and shared
        // networks, loopback, link-local, protocol assignments, documentation,
        // the old 6to4 relays, benchmarking, multicast, reserved and broadcast.
        for (const char *subnet : {"0.0.0.0/8", "10.0.0.0/8", "100.64.0.0/10", "127.0.0.0/8", "169.254.0.0/16",
                                   "172.16.0.0/12", "192.0.0.0/24", "192.0.2.0/24", "192.88.99.0/24", "192.168.0.0/16",
                                   "198.18.0.0/15", "198.51.100.0/24", "203.0.113.0/24", "224.0.0.0/4", "240.0.0.0/4"})
            if (inSubnet(given, subnet))
                return false;
        return true;
    }
    // A translated address (NAT64's well-known prefix) is the IPv4 address it carries.
    if (inSubnet(given, "64:ff9b::/96")) {
        const Q_IPV6ADDR bytes = given.toIPv6Address();
        return isPublicAddress(QHostAddress(quint32(bytes[12]) << 24 | quint32(bytes[13]) << 16
                                            | quint32(bytes[14]) << 8 | quint32(bytes[15])));
    }
    // Only global unicast is reachable from the internet; within it, the blocks set
    // aside for protocols (bar the few that are global), documentation and 6to4.
    if (!inSubnet(given, "2000::/3"))
        return false;
    for (const char *global : {"2001:1::1/128", "2001:1::2/128", "2001:3::/32", "2001:4:112::/48", "2001:20::/28"})
        if (inSubnet(given, global))
            return true;
    for (const char *subnet : {"2001::/23", "2001:db8::/32", "2002::/16", "3fff::/20"})
        if (inSubnet(given, subnet))
            return false;
    return true;
}

QCoro::Task<QList<QHostAddress>> addressesOf(QString host, QNetworkAccessManager *session,
                                             std::chrono::milliseconds timeout)
{
    const QString name = host.toLower();
    if (auto known = addressesKnownOf(name, session))
        co_return *known;
    Lookup lookup;
    lookup.start(name);
    if (!lookup.done)
        co_await qCoro(&lookup, &Lookup::finished, timeout);
    co_return QList<QHostAddress>(lookup.addresses);
}

} // namespace corvane

#include "HostAddresses.moc"
