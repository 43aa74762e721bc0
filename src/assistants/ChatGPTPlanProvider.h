#pragma once

#include "AnswerProvider.h"

#include <QPointer>
#include <functional>

class QNetworkAccessManager;

namespace corvane {

class ChatGPTAuth;

// Asks ChatGPT on the user's own ChatGPT plan: one streamed request to the
// Responses API with the signed-in account's access token, read as server-sent
// events; the text comes from the deltas, the sources from the citations.
class ChatGPTPlanProvider : public AnswerProvider {
public:
    // Gives a currently valid access token; awaited once per asking.
    using AccessToken = std::function<QCoro::Task<QString>()>;

    ChatGPTPlanProvider(QString model, bool webSearch, std::optional<QString> country, AccessToken accessToken,
                        QNetworkAccessManager *session);

    // The token source of the signed-in account: `auth`'s valid access token,
    // refreshed when needed and shared by concurrent callers.
    static AccessToken accessTokenOf(ChatGPTAuth &auth);

    const QString &model() const { return m_model; }
    bool webSearch() const { return m_webSearch; }
    const std::optional<QString> &country() const { return m_country; }

    QString host() const override { return toRaw(Assistant::chatGPT); }
    QString mode() const override { return QStringLiteral("plan"); }
    QString name() const override { return QStringLiteral("ChatGPT"); }
    QCoro::Task<ProviderAnswer> answer(QString prompt, CancelToken cancel = CancelToken()) const override;

    // The plan's refusal codes as errors with their own sentences.
    static ProviderError planError(const QString &code, const QString &message);
    // A reply other than 200: its error code when the body carries one, else a
    // sentence for 401 and 403, else the HTTP failure.
    static ProviderError planHTTPError(int status, const QByteArray &body);

    JSON requestBody(const QString &prompt) const;

private:
    QString m_model;
    bool m_webSearch;
    std::optional<QString> m_country;
    AccessToken m_accessToken;
    QPointer<QNetworkAccessManager> m_session;
};

} // namespace corvane
