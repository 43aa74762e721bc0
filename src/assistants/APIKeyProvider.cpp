/*
 * Keeps the constructor's values for subclasses. The session is a QPointer, so it reads null once
 * the manager is gone; userLocation gives none for an unset or empty country.
 */
#include "APIKeyProvider.h"

#include <QNetworkAccessManager>

namespace corvane {

APIKeyProvider::APIKeyProvider(QString apiKey, QString model, bool webSearch, std::optional<QString> country,
                               QNetworkAccessManager *session)
    : m_apiKey(std::move(apiKey)),
      m_model(std::move(model)),
      m_webSearch(webSearch),
      m_country(std::move(country)),
      m_session(session)
{
}

std::optional<JSON> APIKeyProvider::userLocation() const
{
    return approximateLocation(m_country);
}

} // namespace corvane
