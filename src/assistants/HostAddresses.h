#pragma once

// Where a host name leads: whether an address is on the public internet, and
// the addresses a name stands for.

#include <QCoroTask>
#include <QHostAddress>
#include <QList>
#include <QString>
#include <chrono>
#include <optional>

class QNetworkAccessManager;

namespace corvane {

// How long a name lookup may take.
inline constexpr std::chrono::seconds hostLookupTimeout{12};

// True only for an address a public site can have: globally reachable unicast.
// False for this machine, local and private networks, shared, documentation,
// benchmarking and other special-purpose ranges of both families, multicast,
// reserved and broadcast; an IPv4 address written as IPv6 (mapped or through
// NAT64's well-known prefix) counts as itself.
bool isPublicAddress(const QHostAddress &address);

// The addresses `host` stands for without a lookup: an address written as the
// host is itself, "localhost" and names under it are loopback, and the stub
// network gives those of its own hosts. Nothing when the name must be looked up.
std::optional<QList<QHostAddress>> addressesKnownOf(const QString &host, QNetworkAccessManager *session);

// The addresses `host` stands for: an address written as the host is itself,
// "localhost" and names under it are loopback, the stub network gives those
// of its own hosts, and any other name is looked up. Empty when nothing is
// known within `timeout`.
QCoro::Task<QList<QHostAddress>> addressesOf(QString host, QNetworkAccessManager *session,
                                             std::chrono::milliseconds timeout = hostLookupTimeout);

} // namespace corvane
