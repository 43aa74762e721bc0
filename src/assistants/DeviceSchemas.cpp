/*
 * Declares the generation schemas for the on-device model's prompt ideas and brand profile, and
 * reads the generated JSON back into DeviceIdeas and DeviceProfile. Both schemas share one prompts
 * property, a list of objects that each carry a kind chosen from kindNames and a text, fixed to an
 * exact count. Each schema is built once, on its first request, and the same object is returned
 * afterwards. The readers tolerate gaps: a missing string becomes empty and an unreadable prompts
 * list becomes an empty one.
 */
#include "DeviceSchemas.h"

namespace corvane::BrandResearch {

namespace {

const QString promptsDescription = QStringLiteral("Prompts real buyers type into ChatGPT, following the rules.");

// A list of `count` DevicePrompt objects.
GenerationSchema::Property devicePrompts(int count)
{
    using Property = GenerationSchema::Property;
    // The exact count is ideaPromptCount for DeviceIdeas and researchPromptCount for
    // DeviceProfile, so one property builder serves both schemas.
    return Property::objectList(QStringLiteral("prompts"), QStringLiteral("BrandResearch.DevicePrompt"),
                                {Property::choice(QStringLiteral("kind"), QStringLiteral("BrandResearch.Kind"),
                                                  kindNames()),
                                 Property::string(QStringLiteral("text"),
                                                  QStringLiteral("Exactly what the person types into ChatGPT."))},
                                promptsDescription)
        .exactly(count);
}

QList<DevicePrompt> devicePromptsFrom(const JSON &content)
{
    QList<DevicePrompt> out;
    const auto list = content[QStringLiteral("prompts")];
    // A missing "prompts" key or a non-array value yields an empty list instead of an error.
    if (!list || !list->arrayValue())
        return out;
    for (const JSON &item : *list->arrayValue()) {
        // A missing kind reads as an empty string, and whenever kindNamed gives nothing the prompt
        // falls back to Kind::best.
        const QString kind = item.stringAt({QStringLiteral("kind")}).value_or(QString());
        out.append({kindNamed(kind).value_or(Kind::best),
                    item.stringAt({QStringLiteral("text")}).value_or(QString())});
    }
    return out;
}

} // namespace

const GenerationSchema &DeviceIdeas::schema()
{
    // A function-local static, so it is built on the first call, that initialisation is
    // thread-safe in C++11, and every caller gets the same reference.
    static const GenerationSchema schema{QStringLiteral("BrandResearch.DeviceIdeas"), QString(), {devicePrompts(ideaPromptCount)}};
    return schema;
}

DeviceIdeas DeviceIdeas::from(const JSON &content)
{
    return {devicePromptsFrom(content)};
}

const GenerationSchema &DeviceProfile::schema()
{
    using Property = GenerationSchema::Property;
    // Aliases are capped at 3 and competitors at 6; the prompts come last, after the brand fields.
    static const GenerationSchema schema{
        QStringLiteral("BrandResearch.DeviceProfile"),
        QString(),
        {Property::string(QStringLiteral("brand"), QStringLiteral("The company's brand name, as customers write it.")),
         Property::stringList(QStringLiteral("aliases"), QStringLiteral("Other ways people write the brand name, "
                                                                        "such as without the space. Empty if none."))
             .atMost(3),
         Property::string(QStringLiteral("summary"),
                          QStringLiteral("One sentence: what the product is and who it is for.")),
         Property::stringList(QStringLiteral("competitors"),
                              QStringLiteral("Real competing products a buyer would consider instead, brand names "
                                             "only, closest first."))
             .atMost(6),
         devicePrompts(researchPromptCount)},
    };
    return schema;
}

DeviceProfile DeviceProfile::from(const JSON &content)
{
    const auto string = [&](const QString &key) {
        return content.stringAt({key}).value_or(QString());
    };
    // These values are given in the struct's field order: brand, aliases, summary, competitors,
    // prompts.
    return {string(QStringLiteral("brand")), stringsIn(content, QStringLiteral("aliases")),
            string(QStringLiteral("summary")), stringsIn(content, QStringLiteral("competitors")),
            devicePromptsFrom(content)};
}

JSON devicePromptJSON(const DevicePrompt &prompt)
{
    // Gives the same shape that devicePromptsFrom reads, with the kind written through kindName.
    return JSON::object({{QStringLiteral("kind"), JSON(kindName(prompt.kind))}, {QStringLiteral("text"), JSON(prompt.text)}});
}

} // namespace corvane::BrandResearch
