#pragma once

#include "AnswerProvider.h"

#include <QPointer>

class QNetworkAccessManager;

namespace corvane {

// Asks ChatGPT models through the Responses API with the user's OpenAI API key,
// one non-streamed request per asking.
class OpenAIKeyProvider : public AnswerProvider {
public:
    OpenAIKeyProvider(QString apiKey, QString model, bool webSearch, std::optional<QString> country,
                      QNetworkAccessManager *session);

    const QString &model() const { return m_model; }
    bool webSearch() const { return m_webSearch; }
    const std::optional<QString> &country() const { return m_country; }

    QString host() const override { return QStringLiteral("chatgpt"); }
    QString mode() const override { return QStringLiteral("api"); }
    QString name() const override { return QStringLiteral("OpenAI API (") + m_model + u')'; }
    QCoro::Task<ProviderAnswer> answer(QString prompt, CancelToken cancel = CancelToken()) const override;

    JSON requestBody(const QString &prompt) const;

private:
    QString m_apiKey;
    QString m_model;
    bool m_webSearch;
    std::optional<QString> m_country;
    QPointer<QNetworkAccessManager> m_session;
};

} // namespace corvane
