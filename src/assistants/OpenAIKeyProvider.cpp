/*
 * Asks OpenAI's Responses API with an API key and turns the reply into a provider answer. answer
 * builds the request body from the model, the prompt and the web-search setting, then posts it
 * with a bearer header through postJSON. readReply then takes the output_text parts of message
 * items as the text, their annotations as sources, and the reply's model and token total.
 */
#include "OpenAIKeyProvider.h"

#include <QNetworkAccessManager>

namespace corvane {

namespace {

// The text parts of the reply's messages, joined with line feeds, and their citations.
ProviderAnswer readReply(const JSON &reply, const QString &askedModel)
{
    const auto output = reply[QStringLiteral("output")];
    // A missing or non-array output reads as no items, which ends in the empty-answer error below.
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
    // Text of only whitespace counts as empty: two blank parts that join to "\n" still throw
    // ProviderError::empty.
    if (answer.text.trimmed().isEmpty())
        throw ProviderError::empty(QStringLiteral("OpenAI"));
    // The model named in the reply wins; the asked one fills in only when the reply names none.
    answer.model = reply.stringAt({QStringLiteral("model")}).value_or(askedModel);
    answer.sources = sources(annotations);
    answer.tokens = totalTokens(reply);
    return answer;
}

// Built outside the coroutine: GCC 12 cannot keep a braced list in a coroutine frame.
RequestHeaders requestHeaders(const QString &apiKey)
{
    return {{QByteArrayLiteral("Authorization"), QByteArrayLiteral("Bearer ") + apiKey.toUtf8()}};
}

} // namespace

JSON OpenAIKeyProvider::requestBody(const QString &prompt) const
{
    JSON::Object body{
        {QStringLiteral("model"), JSON(model())},
        {QStringLiteral("input"), JSON(prompt)},
        {QStringLiteral("store"), JSON(false)},
    };
    // With web search on, the body carries one tool, scoped by the provider's country.
    if (webSearch())
        body.insert(QStringLiteral("tools"), JSON(JSON::Array{webSearchTool(country())}));
    return JSON(body);
}

QCoro::Task<ProviderAnswer> OpenAIKeyProvider::answer(QString prompt, CancelToken cancel) const
{
    // Read before the request, so the fallback model name is the one this request sent.
    const QString asked = model();
    const JSON reply = co_await postJSON(openAIResponsesURL(), requestHeaders(apiKey()), requestBody(prompt),
                                         QStringLiteral("OpenAI"), session().data(), cancel);
    co_return readReply(reply, asked);
}

} // namespace corvane
