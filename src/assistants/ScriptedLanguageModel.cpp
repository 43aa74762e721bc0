/*
 * Each session keeps its instructions and the number it was given when opened. Both respond
 * overloads hand a Request to the model's take, which records it and removes the oldest prepared
 * reply, all under the mutex. A failure reply is thrown as it is. A text answers only a plain
 * request, and generated content answers only a typed one, where it passes the schema's read. Any
 * other pairing throws a generation error, and so does a request made when no reply is left.
 */
#include "ScriptedLanguageModel.h"

#include <QMutexLocker>

namespace corvane {

class ScriptedSession : public LanguageModelSession {
public:
    ScriptedSession(ScriptedLanguageModel *model, QString instructions, int number)
        : m_model(model), m_instructions(std::move(instructions)), m_number(number) {}

    QCoro::Task<QString> respond(QString prompt, GenerationOptions options) override
    {
        // The request is recorded before the reply is checked, so requests() also lists the ones
        // that failed.
        const auto reply = m_model->take({m_instructions, prompt, std::nullopt, options, m_number});
        if (const auto *error = std::get_if<LanguageModelError>(&reply))
            throw *error;
        if (const auto *text = std::get_if<QString>(&reply))
            co_return *text;
        throw LanguageModelError(LanguageModelError::Kind::generation,
                                 QStringLiteral("The scripted reply isn't a text."));
    }

    QCoro::Task<JSON> respond(QString prompt, GenerationSchema schema, GenerationOptions options) override
    {
        const auto reply = m_model->take({m_instructions, prompt, schema, options, m_number});
        if (const auto *error = std::get_if<LanguageModelError>(&reply))
            throw *error;
        // The schema's read may itself throw for content it rejects.
        if (const auto *content = std::get_if<JSON>(&reply))
            co_return schema.read(*content);
        throw LanguageModelError(LanguageModelError::Kind::generation,
                                 QStringLiteral("The scripted reply isn't generated content."));
    }

private:
    // The model outlives its sessions: a request opens, uses and drops one.
    ScriptedLanguageModel *m_model;
    QString m_instructions;
    // The session's number, copied into every Request it makes.
    int m_number;
};

ScriptedLanguageModel::ScriptedLanguageModel(Availability availability)
    : m_availability(availability)
{
}

void ScriptedLanguageModel::setAvailability(Availability availability)
{
    const QMutexLocker lock(&m_mutex);
    m_availability = availability;
}

LanguageModel::Availability ScriptedLanguageModel::availability() const
{
    const QMutexLocker lock(&m_mutex);
    return m_availability;
}

std::unique_ptr<LanguageModelSession> ScriptedLanguageModel::session(const QString &instructions)
{
    const QMutexLocker lock(&m_mutex);
    // The counter is incremented before use under the lock, so the first session is 1 and no two
    // sessions share a number.
    return std::make_unique<ScriptedSession>(this, instructions, ++m_sessions);
}

void ScriptedLanguageModel::reply(Reply reply)
{
    const QMutexLocker lock(&m_mutex);
    m_replies.append(std::move(reply));
}

QList<ScriptedLanguageModel::Request> ScriptedLanguageModel::requests() const
{
    const QMutexLocker lock(&m_mutex);
    return m_requests;
}

int ScriptedLanguageModel::sessionCount() const
{
    const QMutexLocker lock(&m_mutex);
    return m_sessions;
}

ScriptedLanguageModel::Reply ScriptedLanguageModel::take(Request request)
{
    const QMutexLocker lock(&m_mutex);
    // Appended before the empty check, so a request that finds no reply left is still recorded.
    m_requests.append(std::move(request));
    if (m_replies.isEmpty())
        return LanguageModelError(LanguageModelError::Kind::generation, QStringLiteral("No scripted reply is left."));
    // Replies are consumed first in, first out.
    return m_replies.takeFirst();
}

} // namespace corvane
