#pragma once

// The language models that read answers and draft brands: availability with
// its reason, one session per request with its instructions, and answers that
// are either plain text or typed to a schema (strings, string lists, choices
// among fixed strings, lists of objects with an exact or maximum count).
//
// No such model exists on Linux, so the process starts with models that report
// themselves unavailable; the self-test and the tests install scripted ones.

#include "base/AppError.h"
#include "model/JSON.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

#include <QCoroTask>

namespace corvane {

// A failure of a model: it could not generate (`generation`), or what it
// generated does not read as the asked type (`parsing`).
class LanguageModelError : public Error {
public:
    enum class Kind { generation, parsing };
    LanguageModelError(Kind kind, QString message) : m_kind(kind), m_message(std::move(message)) {}
    Kind kind() const { return m_kind; }
    QString description() const override { return m_message; }

private:
    Kind m_kind;
    QString m_message;
};

// The shape a typed answer must have.
struct GenerationSchema {
    enum class Type { string, stringList, choice, objectList };

    struct Property {
        QString name;
        QString description; // empty: none
        Type type = Type::string;
        QString typeName;            // of a choice, or of the elements of an object list
        QStringList choices;         // the allowed strings of a choice
        std::vector<Property> elementProperties; // the fields of each object of a list
        std::optional<int> exactCount;   // guides of a list; models need not keep them
        std::optional<int> maximumCount;

        static Property string(QString name, QString description = {});
        static Property stringList(QString name, QString description = {});
        static Property choice(QString name, QString typeName, QStringList choices, QString description = {});
        static Property objectList(QString name, QString typeName, std::vector<Property> fields,
                                   QString description = {});
        Property &exactly(int count);
        Property &atMost(int count);
    };

    QString typeName;
    QString description; // empty: none
    std::vector<Property> properties;

    // The generated content as the typed value: an object holding every
    // property with its type, each choice one of its strings. Throws the
    // parsing LanguageModelError, naming the value and the type.
    JSON read(const JSON &content) const;
};

// How to generate. The defaults set no sampling mode, temperature or token limit.
struct GenerationOptions {
    bool includeSchemaInPrompt = true;
    std::optional<QString> sampling;
    std::optional<double> temperature;
    std::optional<int> maximumResponseTokens;

    bool isDefault() const { return !sampling && !temperature && !maximumResponseTokens; }
};

// One conversation with a model; a request opens one and drops it afterwards.
class LanguageModelSession {
public:
    virtual ~LanguageModelSession() = default;
    // The response's text.
    virtual QCoro::Task<QString> respond(QString prompt, GenerationOptions options = {}) = 0;
    // The typed response, already checked with `schema.read`.
    virtual QCoro::Task<JSON> respond(QString prompt, GenerationSchema schema, GenerationOptions options = {}) = 0;
};

class LanguageModel {
public:
    struct Availability {
        enum class Reason { none, notEnabled, modelNotReady, deviceNotEligible, systemNotReady, other };
        Reason reason = Reason::other; // none exactly when available
        bool limitReached = false;     // the cloud model's daily quota, when available

        bool isAvailable() const { return reason == Reason::none; }
        static Availability available(bool limitReached = false) { return {Reason::none, limitReached}; }
        static Availability unavailable(Reason reason) { return {reason, false}; }
    };

    virtual ~LanguageModel() = default;

    // Read at the moment of use, never cached.
    virtual Availability availability() const = 0;
    // A new session with no tools; empty instructions give none. The session
    // may rely on its model: the caller holds the model while the session lives.
    virtual std::unique_ptr<LanguageModelSession> session(const QString &instructions) = 0;

    // The default on-device model and the cloud model of the process.
    static std::shared_ptr<LanguageModel> onDevice();
    static std::shared_ptr<LanguageModel> cloud();
    // Installs a model for the whole process; nullptr restores the built-in one.
    static void setOnDevice(std::shared_ptr<LanguageModel> model);
    static void setCloud(std::shared_ptr<LanguageModel> model);
};

// The model of a platform without one: always unavailable for another reason,
// and a session that fails every request.
class UnavailableLanguageModel : public LanguageModel {
public:
    Availability availability() const override;
    std::unique_ptr<LanguageModelSession> session(const QString &instructions) override;
};

} // namespace corvane
