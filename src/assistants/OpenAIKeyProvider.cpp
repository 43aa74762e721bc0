#include "OpenAIKeyProvider.h"

#include <QNetworkAccessManager>

namespace corvane {

namespace {

// The text parts of the reply's messages, joined with line feeds, and their citations.
ProviderAnswer readReply(const JSON &reply, const QString &askedModel)
{
    const auto output = reply[QStringLiteral("output")];
    const JSON::Array items = output && output->arrayValue() ? *output->arrayValue() : JSON::Array();

    QStringList texts;
    JSON::Array annotations;
    for (const JSON &item : items) {
        if (!item.objectValue() || item.stringAt({QStringLiteral("type")}) != QStringLiteral("message"))
            continue;
        const auto content = item[QStringLiteral("content")];
        if (!content || !content->arrayValue())
            continue;
        for (const JSON &part : *content->arrayValue()) {
            if (!part.objectValue() || part.stringAt({QStringLiteral("type")}) != QStringLiteral("output_text"))
                continue;
            if (const auto text = part.stringAt({QStringLiteral("text")}))
                texts.append(*text);
            const auto partAnnotations = part[QStringLiteral("annotations")];
            if (partAnnotations && partAnnotations->arrayValue())
                annotations.append(*partAnnotations->arrayValue());
        }
    }

    ProviderAnswer answer;
    answer.text = texts.join(u'\n');
    if (answer.text.trimmed().isEmpty())
        throw ProviderError::empty(QStringLiteral("OpenAI"));
    answer.model = reply.stringAt({QStringLiteral("model")}).value_or(askedModel);
    answer.sources = sources(annotations);
    answer.tokens = totalTokens(reply);
    return answer;
}

} // namespace

OpenAIKeyProvider::OpenAIKeyProvider(QString apiKey, QString model, bool webSearch, std::optional<QString> country,
                                     QNetworkAccessManager *session)
    : m_apiKey(std::move(apiKey))
    , m_model(std::move(model))
    , m_webSearch(webSearch)
    , m_country(std::move(country))
    , m_session(session)
{
}

JSON OpenAIKeyProvider::requestBody(const QString &prompt) const
{
    JSON::Object body{
        {QStringLiteral("model"), JSON(m_model)},
        {QStringLiteral("input"), JSON(prompt)},
        {QStringLiteral("store"), JSON(false)},
    };
    if (m_webSearch)
        body.insert(QStringLiteral("tools"), JSON(JSON::Array{webSearchTool(m_country)}));
    return JSON(body);
}

QCoro::Task<ProviderAnswer> OpenAIKeyProvider::answer(QString prompt, CancelToken cancel) const
{
    const QString model = m_model;
    const RequestHeaders headers{{QByteArrayLiteral("Authorization"), QByteArrayLiteral("Bearer ") + m_apiKey.toUtf8()}};
    const JSON reply = co_await postJSON(openAIResponsesURL(), headers, requestBody(prompt), QStringLiteral("OpenAI"),
                                         m_session.data(), cancel);
    co_return readReply(reply, model);
}

} // namespace corvane
