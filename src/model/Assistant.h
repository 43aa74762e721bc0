#pragma once

// The assistants a check asks, as stored: a run's host and a report filter
// hold the raw value.

#include <QString>
#include <optional>

namespace corvane {

enum class Assistant { chatGPT, claude };

// "chatgpt", "claude".
QString toRaw(Assistant assistant);
// Matches the raw values exactly; none for any other text.
std::optional<Assistant> assistantFromRaw(const QString &raw);

} // namespace corvane
