#pragma once

// The website a user typed, as the address of its homepage, and the reading
// of that one page.

#include "CancelToken.h"
#include "SitePage.h"

#include <QCoroTask>
#include <QString>
#include <QUrl>
#include <chrono>
#include <optional>

class QNetworkAccessManager;

namespace corvane::BrandResearch {

// The transfer time-out of each request of the fetch.
inline constexpr std::chrono::seconds pageTimeout{12};
// How long the whole fetch may take, redirects and name lookups included: the
// transfer time-out starts again with every byte, so a site that sends a byte
// now and then would otherwise hold the fetch for ever.
inline constexpr std::chrono::seconds fetchDeadline{30};
// The most of a page's body that is read.
inline constexpr qsizetype maxPageBytes = 1'500'000;
// The most redirects followed before the fetch fails.
inline constexpr int maxRedirects = 20;

// The bare site address of what a user typed: http or https, a host with a
// dot and a last label of at least two characters, no path, query or fragment.
std::optional<QUrl> homepageURL(const QString &website);

// A GET of the homepage, read up to the byte cap (the transfer is stopped
// there). Only a site on the public internet is read: every address of the
// typed host must be one (the name is looked up and the request sent to its
// checked addresses, each in turn until one answers; through a proxy, which
// looks names up itself, an address written as the host is checked). Redirects
// are followed (at most maxRedirects) except to what is not a web address, from
// https to http and to a site off the public internet; a redirect not followed
// ends the fetch with an AppError saying why. Throws AppError for an unusable
// address, a site off the public internet or a status outside 200...399,
// CancelledError when `cancel` stops it, a time-out once `deadline` has passed,
// and transport failures as they are (a deleted session as a lost connection).
QCoro::Task<SitePage> fetchPage(QString website, QNetworkAccessManager *session, CancelToken cancel = CancelToken(),
                                std::chrono::milliseconds deadline = fetchDeadline);

} // namespace corvane::BrandResearch
