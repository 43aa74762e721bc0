#pragma once

#include "APIKeyProvider.h"

namespace corvane {

// Asks ChatGPT models through the Responses API with the user's OpenAI API key,
// one non-streamed request per asking.
class OpenAIKeyProvider : public APIKeyProvider {
public:
    OpenAIKeyProvider(QString apiKey, QString model, bool webSearch, std::optional<QString> country,
                      QNetworkAccessManager *session);

    QCoro::Task<ProviderAnswer> answer(QString prompt, CancelToken cancel = CancelToken()) const override;

    JSON requestBody(const QString &prompt) const;
};

} // namespace corvane
