#pragma once

// Where a host name leads: whether an address is on the public internet, and
// the addresses a name stands for.

#include <QCoroTask>
#include <QHostAddress>
#include <QList>
#include <QString>
#include <chrono>

class QNetworkAccessManager;

namespace corvane {

// How long a name lookup may take.
inline constexpr std::chrono::seconds hostLookupTimeout{12};

// False for the addresses of this machine and of local networks: unspecified,
// loopback, link-local, private (10/8, 172.16/12, 192.168/16, fc00::/7, the
// old site-local fec0::/10) and shared (100.64/10); an IPv4 address written
// as IPv6 counts as itself. True for every other address.
bool isPublicAddress(const QHostAddress &address);

// The addresses `host` stands for: an address written as the host is itself,
// "localhost" and names under it are loopback, the stub network gives those
// of its own hosts, and any other name is looked up. Empty when nothing is
// known within `timeout`.
QCoro::Task<QList<QHostAddress>> addressesOf(QString host, QNetworkAccessManager *session,
                                             std::chrono::milliseconds timeout = hostLookupTimeout);

} // namespace corvane
