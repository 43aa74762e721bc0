#pragma once

// Drafting a brand from its website: the homepage address and its reading,
// the rules and cleaning of generated buyer questions, prompt ideas for an
// existing project, and the research of a new brand's profile.

#include "SitePage.h"

#include "model/JSON.h"

#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <optional>

#include <QCoroTask>

class QNetworkAccessManager;

namespace corvane {

namespace BrandResearch {

// Homepage reading (Homepage.cpp).

// The bare site address of what a user typed: http or https, a host with a
// dot and a last label of at least two characters, no path, query or fragment.
std::optional<QUrl> homepageURL(const QString &website);

// One GET of the homepage: 12-second time-out, at most 1,500,000 bytes read
// (the transfer is stopped there). Throws AppError for an unusable address or
// a status outside 200...399; transport failures are thrown on as they are.
QCoro::Task<SitePage> fetchPage(QString website, QNetworkAccessManager *session);

// Buyer questions (PromptIdeas.cpp).

// The six kinds of buyer question, written in prompt lines as "#" and the name.
enum class Kind { best, problem, usecase, price, alternatives, compare };
QString kindName(Kind kind);
std::optional<Kind> kindNamed(const QString &name);
const QStringList &kindNames();

// The rules a model follows when it writes `count` buyer questions.
QString promptRules(int count);

// The JSON object from the first "{" to the last "}" of a model's reply;
// AppError "The reply wasn't the JSON Corvane asked for." otherwise.
JSON extractJSON(const QString &reply);

// Generated prompts (strings, or objects with "kind" and "text") as clean
// prompt lines: list markers, quotes and tags removed; too short, vague or
// brand-naming ones dropped; repeats by letter case dropped.
QStringList cleanPrompts(const QList<JSON> &entries, const QStringList &names);
std::optional<QString> cleanPrompt(const JSON &entry, const QStringList &names,
                                   const std::optional<QRegularExpression> &vaguePattern);

} // namespace BrandResearch

} // namespace corvane
