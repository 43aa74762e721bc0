#pragma once

#include "AnswerProvider.h"

#include <QPointer>
#include <QSet>

class QNetworkAccessManager;

namespace corvane {

// Asks Claude through Anthropic's Messages API with the user's Anthropic API
// key. When the service pauses its turn, the conversation goes back with the
// paused turn appended, at most twice; the text of all replies is gathered and
// the sources come from the citations, else from the raw search results.
class AnthropicProvider : public AnswerProvider {
public:
    AnthropicProvider(QString apiKey, QString model, bool webSearch, std::optional<QString> country,
                      QNetworkAccessManager *session);

    const QString &model() const { return m_model; }
    bool webSearch() const { return m_webSearch; }
    const std::optional<QString> &country() const { return m_country; }

    QString host() const override { return QStringLiteral("claude"); }
    QString mode() const override { return QStringLiteral("api"); }
    QString name() const override { return QStringLiteral("Claude (") + m_model + u')'; }
    QCoro::Task<ProviderAnswer> answer(QString prompt, CancelToken cancel = CancelToken()) const override;

    static QUrl endpoint();
    static constexpr int maxContinuations = 2;

    RequestHeaders requestHeaders() const;
    // The first request's body, the message list holding the prompt alone.
    JSON requestBody(const QString &prompt) const;

private:
    QString m_apiKey;
    QString m_model;
    bool m_webSearch;
    std::optional<QString> m_country;
    QPointer<QNetworkAccessManager> m_session;
};

// The models that are asked with the service's server-side fallback.
const QSet<QString> &anthropicFallbackModels();

} // namespace corvane
