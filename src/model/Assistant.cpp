/*
 * Converts each Assistant to its stored raw text and back; the reverse lookup tries each
 * enumerator through toRaw, so both directions share one spelling.
 */
#include "Assistant.h"

namespace corvane {

QString toRaw(Assistant assistant)
{
    switch (assistant) {
    case Assistant::chatGPT:
        return QStringLiteral("chatgpt");
    case Assistant::claude:
        return QStringLiteral("claude");
    }
    return {};
}

std::optional<Assistant> assistantFromRaw(const QString &raw)
{
    // An enumerator left out of this list would never parse back from its raw text.
    for (const Assistant assistant : {Assistant::chatGPT, Assistant::claude}) {
        if (raw == toRaw(assistant))
            return assistant;
    }
    return std::nullopt;
}

} // namespace corvane
