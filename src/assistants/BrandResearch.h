#pragma once

// Drafting a brand from its website: the homepage address and its reading,
// the rules and cleaning of generated buyer questions, prompt ideas for an
// existing project, and the research of a new brand's profile.

#include "AnswerProvider.h"
#include "BrandProfile.h"
#include "LanguageModel.h"
#include "SitePage.h"

#include "model/JSON.h"

#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <memory>
#include <optional>

#include <QCoroTask>

class QNetworkAccessManager;

namespace corvane {

struct Project;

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

// The typed results asked of the on-device model.
struct DevicePrompt {
    Kind kind = Kind::best;
    QString text;
};

JSON devicePromptJSON(const DevicePrompt &prompt); // {"kind": name, "text": text}

struct DeviceIdeas {
    QList<DevicePrompt> prompts;

    static const GenerationSchema &schema();
    static DeviceIdeas from(const JSON &content);
};

struct DeviceProfile {
    QString brand;
    QStringList aliases;
    QString summary;
    QStringList competitors;
    QList<DevicePrompt> prompts;

    static const GenerationSchema &schema();
    static DeviceProfile from(const JSON &content);
};

// New buyer questions for an existing project, from a provider when one is
// given, else from the on-device model when it is available; none it already
// tracks. Throws AppError when neither can be asked, and the provider's or
// the model's failure as it is.
QCoro::Task<QStringList> ideas(Project project, std::optional<SitePage> page,
                               std::shared_ptr<const AnswerProvider> provider, CancelToken cancel = CancelToken());

// Research of a new brand (BrandResearch.cpp).

// A profile from the provider, else from the on-device model when `onDevice`
// allows it and it is available, else a draft with the guessed brand and notes
// on what went wrong. Never throws; a cancellation while the provider answers
// gives a draft without notes.
QCoro::Task<BrandProfile> research(QString website, std::optional<SitePage> page, std::optional<QString> fetchError,
                                   std::shared_ptr<const AnswerProvider> provider, bool onDevice,
                                   CancelToken cancel = CancelToken());

// A provider's reply as a profile (without source and problem). Throws
// AppError when it holds no JSON object, or neither competitors nor prompts.
BrandProfile parseProfile(const QString &reply, const QString &fallbackBrand);

// The same from the on-device model; its failures are thrown on.
QCoro::Task<BrandProfile> researchOnDevice(QString website, std::optional<SitePage> page, QString fallbackBrand);

// The strings of the array under `key`, trimmed, without empty ones and
// repeats by letter case; empty for anything else.
QStringList stringList(const QString &key, const JSON &object);

} // namespace BrandResearch

} // namespace corvane
