#pragma once

// The buyer questions a model is asked to write: their six kinds, the rules
// the model is given, the reading of JSON out of its reply, and the cleaning
// of what it wrote into prompt lines.

#include "model/JSON.h"

#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <optional>

namespace corvane::BrandResearch {

// The six kinds of buyer question, written in prompt lines as "#" and the name.
enum class Kind { best, problem, usecase, price, alternatives, compare };
QString kindName(Kind kind);
std::optional<Kind> kindNamed(const QString &name);
const QStringList &kindNames();

// The rules a model follows when it writes `count` buyer questions.
QString promptRules(int count);
// How many it is asked for: further ideas for a project, and a new brand's first ones.
inline constexpr int ideaPromptCount = 10;
inline constexpr int researchPromptCount = 12;

// The JSON object from the first "{" to the last "}" of a model's reply;
// AppError "The reply wasn't the JSON Corvane asked for." otherwise.
JSON extractJSON(const QString &reply);
// The string elements of the array under `key`, in order; empty when there is none.
QStringList stringsIn(const JSON &object, const QString &key);

// Generated prompts (strings, or objects with "kind" and "text") as clean
// prompt lines: list markers, quotes and tags removed; too short, vague or
// brand-naming ones dropped; repeats by letter case dropped.
QStringList cleanPrompts(const QList<JSON> &entries, const QStringList &names);
std::optional<QString> cleanPrompt(const JSON &entry, const QStringList &names,
                                   const std::optional<QRegularExpression> &vaguePattern);

} // namespace corvane::BrandResearch
