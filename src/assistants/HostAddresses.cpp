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

// The addresses known without a lookup; nothing when the name must be looked up.
std::optional<QList<QHostAddress>> knownAddresses(const QString &name, QNetworkAccessManager *session)
{
    if (const QHostAddress literal(name); !literal.isNull())
        return QList<QHostAddress>{literal};
    if (name == QStringLiteral("localhost") || name.endsWith(QStringLiteral(".localhost")))
        return QList<QHostAddress>{QHostAddress(QHostAddress::LocalHost), QHostAddress(QHostAddress::LocalHostIPv6)};
    if (const auto *stub = qobject_cast<const StubNetwork *>(session))
        return stub->addressesOf(name);
    return std::nullopt;
}

} // namespace

bool isPublicAddress(const QHostAddress &given)
{
    QHostAddress address = given;
    bool mapped = false;
    const quint32 v4 = given.toIPv4Address(&mapped);
    if (mapped)
        address = QHostAddress(v4);
    if (address.isNull() || address.isLoopback() || address.isLinkLocal())
        return false;
    if (address.protocol() == QAbstractSocket::IPv4Protocol) {
        for (const char *subnet : {"0.0.0.0/8", "10.0.0.0/8", "100.64.0.0/10", "172.16.0.0/12", "192.168.0.0/16"})
            if (inSubnet(address, subnet))
                return false;
        return true;
    }
    return !(address == QHostAddress(QHostAddress::AnyIPv6) || inSubnet(address, "fc00::/7")
             || inSubnet(address, "fec0::/10"));
}

QCoro::Task<QList<QHostAddress>> addressesOf(QString host, QNetworkAccessManager *session,
                                             std::chrono::milliseconds timeout)
{
    const QString name = host.toLower();
    if (auto known = knownAddresses(name, session))
        co_return *known;
    Lookup lookup;
    lookup.start(name);
    if (!lookup.done)
        co_await qCoro(&lookup, &Lookup::finished, timeout);
    co_return QList<QHostAddress>(lookup.addresses);
}

} // namespace corvane

#include "HostAddresses.moc"
