#pragma once

// The fixed hosts the app talks to. Credentials go only to these, over HTTPS.

#include <QString>

namespace corvane::hosts {

// OpenAI's authorization server: sign-in, tokens, discovery, revocation.
inline QString openAIAuth() { return QStringLiteral("auth.openai.com"); }
// OpenAI's API: the Responses API and the model list.
inline QString openAIAPI() { return QStringLiteral("api.openai.com"); }
// Anthropic's Messages API.
inline QString anthropicAPI() { return QStringLiteral("api.anthropic.com"); }
// The ChatGPT web app (its usage page).
inline QString chatGPTWeb() { return QStringLiteral("chatgpt.com"); }

} // namespace corvane::hosts
