#pragma once

#include "APIKeyProvider.h"

#include <QSet>

namespace corvane {

// Asks Claude through Anthropic's Messages API with the user's Anthropic API
// key. When the service pauses its turn, the conversation goes back with the
// paused turn appended, at most twice; the text of all replies is gathered and
// the sources come from the citations, else from the raw search results.
class AnthropicProvider : public APIKeyProvider {
public:
    using APIKeyProvider::APIKeyProvider;

    QString host() const override { return toRaw(Assistant::claude); }
    QCoro::Task<ProviderAnswer> answer(QString prompt, CancelToken cancel = CancelToken()) const override;

    static QUrl endpoint();
    // Times a paused turn is sent back, the reply's length in tokens, and web searches per asking.
    static constexpr int maxContinuations = 2;
    static constexpr int maxTokens = 16000;
    static constexpr int maxSearches = 5;

    RequestHeaders requestHeaders() const;
    // The first request's body, the message list holding the prompt alone.
    JSON requestBody(const QString &prompt) const;

protected:
    QString service() const override { return QStringLiteral("Claude"); }
};

// The models that are asked with the service's server-side fallback.
const QSet<QString> &anthropicFallbackModels();

} // namespace corvane
