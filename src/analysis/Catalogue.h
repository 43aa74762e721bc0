#pragma once

// Display names of assistants and models, shown wherever a check is described.

#include <QString>
#include <optional>

namespace corvane {

// "chatgpt" -> "ChatGPT", "claude" -> "Claude", "apple" -> "Apple Intelligence";
// any other identifier is shown word-capitalized.
QString assistantName(const QString &identifier);

// "gpt-6.1-sol" -> "GPT-6.1 Sol": the slug's pieces, each with a capital first letter.
QString modelName(const QString &slug);

// "Plus & Pro" for the "-sol" models, "Free & Go" for the "-luna" ones, else none.
std::optional<QString> audience(const QString &slug);

} // namespace corvane
