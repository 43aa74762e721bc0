#pragma once

#include "AnswerProvider.h"

#include <QPointer>

class QNetworkAccessManager;

namespace corvane {

// What the two providers billed to an API key share: the key, the model asked
// for, web search with its country, the session, and their names. Each takes
// this constructor as its own. Each asking copies what it needs first, so it
// does not depend on the provider once it has suspended.
class APIKeyProvider : public AnswerProvider {
public:
    APIKeyProvider(QString apiKey, QString model, bool webSearch, std::optional<QString> country,
                   QNetworkAccessManager *session);

    const QString &model() const { return m_model; }
    bool webSearch() const { return m_webSearch; }
    const std::optional<QString> &country() const { return m_country; }

    QString mode() const override { return QStringLiteral("api"); }
    // The service's name and the model: "OpenAI API (gpt-5)".
    QString name() const override { return service() + QStringLiteral(" (") + m_model + u')'; }

protected:
    // The service as the provider's name says it: "OpenAI API", "Claude".
    virtual QString service() const = 0;
    const QString &apiKey() const { return m_apiKey; }
    QPointer<QNetworkAccessManager> session() const { return m_session; }
    // Where web search should place the user, when a country is set.
    std::optional<JSON> userLocation() const;

private:
    QString m_apiKey;
    QString m_model;
    bool m_webSearch;
    std::optional<QString> m_country;
    QPointer<QNetworkAccessManager> m_session;
};

} // namespace corvane
