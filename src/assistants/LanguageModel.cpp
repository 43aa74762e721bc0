/*
 * Checks a model's structured answer against a GenerationSchema and keeps the process-wide
 * on-device and cloud models. GenerationSchema::read walks the schema through readObject and
 * readProperty, which call each other for object lists. They rebuild the JSON from the named
 * properties only and throw a parsing LanguageModelError at the first mismatch. The installed
 * models sit behind one mutex; when none is installed, a shared UnavailableLanguageModel stands
 * in, and its sessions fail every request.
 */
#include "LanguageModel.h"

#include "OutsideJSON.h"

#include <QMutex>
#include <QMutexLocker>

namespace corvane {

namespace {

// The message names the offending value, or a missing key, and the type it should have read as: a
// value "x" and type Tone give The model's answer "x" doesn't read as Tone.
LanguageModelError parsingError(const QString &what, const QString &typeName)
{
    return LanguageModelError(LanguageModelError::Kind::parsing,
                              QStringLiteral("The model's answer %1 doesn't read as %2.").arg(what, typeName));
}

// A generated value as quoted in a parsing error.
QString quoted(const JSON &value)
{
    // A string is shown in quotes so that an empty or blank answer is still visible; any other
    // value is shown as its encoded JSON.
    if (const auto s = value.stringValue())
        return u'"' + *s + u'"';
    return QString::fromUtf8(value.encode());
}

// Declared ahead because readObject and readProperty recurse into each other through object lists.
JSON readProperty(const GenerationSchema::Property &property, const JSON &value, const QString &owner);

JSON readObject(const std::vector<GenerationSchema::Property> &properties, const JSON &content,
                const QString &typeName)
{
    const JSON::Object *object = content.objectValue();
    if (!object)
        throw parsingError(quoted(content), typeName);
    JSON::Object out;
    // Properties are read in schema order, and the first missing or ill-typed one throws; keys the
    // schema does not name are left out of the result.
    for (const auto &property : properties) {
        const auto value = content[property.name];
        if (!value)
            throw parsingError(QStringLiteral("without \"%1\"").arg(property.name), typeName);
        out.insert(property.name, readProperty(property, *value, typeName));
    }
    return JSON(out);
}

JSON readProperty(const GenerationSchema::Property &property, const JSON &value, const QString &owner)
{
    using Type = GenerationSchema::Type;
    // The owner.name path, such as Brand.tagline, names the field in errors for strings and lists;
    // choices and list elements report their own typeName instead.
    const QString where = owner + u'.' + property.name;
    switch (property.type) {
    case Type::string:
        if (!value.stringValue())
            throw parsingError(quoted(value), where);
        return value;
    case Type::choice: {
        const auto s = value.stringValue();
        // A choice must be a string equal to one of the listed choices; QStringList::contains
        // compares case-sensitively by default.
        if (!s || !property.choices.contains(*s))
            throw parsingError(quoted(value), property.typeName);
        return value;
    }
    case Type::stringList:
    case Type::objectList: {
        const JSON::Array *array = value.arrayValue();
        if (!array)
            throw parsingError(quoted(value), where);
        JSON::Array out;
        for (const JSON &element : *array) {
            if (property.type == Type::stringList) {
                if (!element.stringValue())
                    throw parsingError(quoted(element), where);
                out.append(element);
            } else {
                // Each element is read against elementProperties with the list's typeName as
                // owner, so errors inside it name that type.
                out.append(readObject(property.elementProperties, element, property.typeName));
            }
        }
        return JSON(out);
    }
    }
    // Reached only for a type value outside the enumerators; such a value is passed through
    // unchecked.
    return value;
}

class FailingSession : public LanguageModelSession {
public:
    // The unreachable co_return makes this a coroutine, so the thrown error reaches the caller
    // when the task is awaited rather than at the call itself.
    QCoro::Task<QString> respond(QString, GenerationOptions) override
    {
        throw unavailable();
        co_return QString();
    }
    QCoro::Task<JSON> respond(QString, GenerationSchema, GenerationOptions) override
    {
        throw unavailable();
        co_return JSON();
    }

private:
    static LanguageModelError unavailable()
    {
        return LanguageModelError(LanguageModelError::Kind::generation,
                                  QStringLiteral("No language model is available on this computer."));
    }
};

// Both slots are read and replaced under this one mutex, and callers get their own shared_ptr
// copy, so a model replaced while in use stays alive until they drop it.
QMutex installedMutex;
std::shared_ptr<LanguageModel> installedOnDevice;
std::shared_ptr<LanguageModel> installedCloud;

// A single UnavailableLanguageModel is made on first use and shared by both slots; the
// function-local static makes its creation thread-safe.
std::shared_ptr<LanguageModel> builtIn()
{
    static const auto model = std::make_shared<UnavailableLanguageModel>();
    return model;
}

} // namespace

GenerationSchema::Property GenerationSchema::Property::string(QString name, QString description)
{
    Property p;
    p.name = std::move(name);
    p.description = std::move(description);
    return p;
}

GenerationSchema::Property GenerationSchema::Property::stringList(QString name, QString description)
{
    Property p = string(std::move(name), std::move(description));
    p.type = Type::stringList;
    return p;
}

GenerationSchema::Property GenerationSchema::Property::choice(QString name, QString typeName, QStringList choices,
                                                              QString description)
{
    Property p = string(std::move(name), std::move(description));
    p.type = Type::choice;
    p.typeName = std::move(typeName);
    p.choices = std::move(choices);
    return p;
}

GenerationSchema::Property GenerationSchema::Property::objectList(QString name, QString typeName,
                                                                  std::vector<Property> fields, QString description)
{
    Property p = string(std::move(name), std::move(description));
    p.type = Type::objectList;
    p.typeName = std::move(typeName);
    p.elementProperties = std::move(fields);
    return p;
}

// exactly and atMost exclude each other: setting one clears the other, so a property carries at
// most one count limit. Each returns the property for chaining.
GenerationSchema::Property &GenerationSchema::Property::exactly(int count)
{
    exactCount = count;
    maximumCount.reset();
    return *this;
}

GenerationSchema::Property &GenerationSchema::Property::atMost(int count)
{
    maximumCount = count;
    exactCount.reset();
    return *this;
}

JSON GenerationSchema::read(const JSON &content) const
{
    // What a model generates is outside text like any reply.
    return readObject(properties, withoutLoneSurrogates(content), typeName);
}

std::shared_ptr<LanguageModel> LanguageModel::onDevice()
{
    const QMutexLocker lock(&installedMutex);
    return installedOnDevice ? installedOnDevice : builtIn();
}

std::shared_ptr<LanguageModel> LanguageModel::cloud()
{
    const QMutexLocker lock(&installedMutex);
    return installedCloud ? installedCloud : builtIn();
}

// Passing nullptr empties the slot, so onDevice falls back to the built-in unavailable model.
void LanguageModel::setOnDevice(std::shared_ptr<LanguageModel> model)
{
    const QMutexLocker lock(&installedMutex);
    installedOnDevice = std::move(model);
}

void LanguageModel::setCloud(std::shared_ptr<LanguageModel> model)
{
    const QMutexLocker lock(&installedMutex);
    installedCloud = std::move(model);
}

LanguageModel::Availability UnavailableLanguageModel::availability() const
{
    return Availability::unavailable(Availability::Reason::other);
}

// The argument is ignored; each session fails every request with a generation error.
std::unique_ptr<LanguageModelSession> UnavailableLanguageModel::session(const QString &)
{
    return std::make_unique<FailingSession>();
}

} // namespace corvane
