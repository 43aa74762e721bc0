#pragma once

// A language model that plays back prepared replies and records every request,
// for the tests and the self-test on a computer without a model.

#include "LanguageModel.h"

#include <QList>
#include <QMutex>
#include <variant>

namespace corvane {

class ScriptedLanguageModel : public LanguageModel {
public:
    // One prepared reply: generated content (for a typed request), a text (for
    // a plain one), or a failure.
    using Reply = std::variant<JSON, QString, LanguageModelError>;

    // One request as the model received it.
    struct Request {
        QString instructions;
        QString prompt;
        std::optional<GenerationSchema> schema; // none for a plain-text request
        GenerationOptions options;
        int session = 0; // which session asked, counting from 1
    };

    explicit ScriptedLanguageModel(Availability availability = Availability::available());

    void setAvailability(Availability availability);
    Availability availability() const override;
    std::unique_ptr<LanguageModelSession> session(const QString &instructions) override;

    // Replies are used in the order they were added; a request with none left
    // fails with a generation error. Content for a typed request passes the
    // schema's own reading, so a value outside a choice fails as a model would.
    void reply(Reply reply);
    QList<Request> requests() const;
    int sessionCount() const;

private:
    friend class ScriptedSession;
    Reply take(Request request);

    mutable QMutex m_mutex;
    Availability m_availability;
    QList<Reply> m_replies;
    QList<Request> m_requests;
    int m_sessions = 0;
};

} // namespace corvane
