#pragma once

#include "APIKeyProvider.h"

namespace corvane {

// Asks ChatGPT models through the Responses API with the user's OpenAI API key,
// one non-streamed request per asking.
class OpenAIKeyProvider : public APIKeyProvider {
public:
    using APIKeyProvider::APIKeyProvider;

    QString host() const override { return toRaw(Assistant::chatGPT); }
    QCoro::Task<ProviderAnswer> answer(QString prompt, CancelToken cancel = CancelToken()) const override;

    JSON requestBody(const QString &prompt) const;

protected:
    QString service() const override { return QStringLiteral("OpenAI API"); }
};

} // namespace corvane
