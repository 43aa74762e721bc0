/*
 * Turns a website into a BrandProfile draft, trying sources in a fixed order. research first asks
 * the answer provider with a request built from the homepage digest, the JSON template and the
 * prompt rules, and reads the reply through parseProfile. If that fails it runs researchOnDevice,
 * where the on-device model answers against DeviceProfile's schema. When neither gives a profile,
 * it returns a draft holding only the guessed brand. Each failure on the way becomes a note, and
 * the notes are joined into the profile's problem. Names are cleaned so the brand never reappears
 * among aliases or competitors, and prompts are cleaned against the brand and its aliases.
 */
#include "BrandResearch.h"

#include "DeviceSchemas.h"
#include "Homepage.h"
#include "LanguageModel.h"
#include "PromptRules.h"
#include "base/AppError.h"
#include "model/Cleaning.h"
#include "base/Text.h"

namespace corvane::BrandResearch {

namespace {

// Applied after the brand has been removed, so the brand never takes one of the eight places.
constexpr int maxCompetitors = 8;

// The shape the provider is asked to reply in. parseProfile reads the same keys: brand, aliases,
// summary, competitors, and prompts with kind and text.
const QString template_ = QStringLiteral(
    R"({"brand": "name as customers write it", "aliases": ["other spellings, e.g. without the space"], )"
    R"("summary": "one sentence: what it is and who it's for", "competitors": ["5 to 8 products a buyer would )"
    R"(consider instead, closest first, names only"], "prompts": [{"kind": "best|problem|usecase|price|alternatives|)"
    R"(compare", "text": "..."}]})");

// Research itself never throws; what went wrong becomes a note.
const QString unexpected = QStringLiteral("Something unexpected went wrong.");

// Nothing when no note was taken, so a run without trouble leaves problem unset. Two notes "A."
// and "B." give "A. B.".
std::optional<QString> joined(const QStringList &notes)
{
    if (notes.isEmpty())
        return std::nullopt;
    return notes.join(u' ');
}

// Compares ignoring letter case and keeps the order of the rest. For brand "Acme", "acme" and
// "ACME" are dropped but "Acme Pro" stays.
QStringList withoutName(QStringList names, const QString &brand)
{
    const QString lower = brand.toLower();
    names.removeIf([&](const QString &name) { return name.toLower() == lower; });
    return names;
}

} // namespace

// Cleaning is done by cleanPromptTexts, the same routine used for prompt lines, on whatever
// stringsIn finds under the key.
QStringList stringList(const QString &key, const JSON &object)
{
    return cleanPromptTexts(stringsIn(object, key));
}

BrandProfile parseProfile(const QString &reply, const QString &fallbackBrand)
{
    // Pulls the JSON object out of the reply text, which may carry other text around it.
    const JSON object = extractJSON(reply);
    BrandProfile profile;
    // A missing or non-string brand reads as empty, and then the guessed name is used instead.
    profile.brand = text::trimmedBlanks(object.stringAt({QStringLiteral("brand")}).value_or(QString()));
    if (profile.brand.isEmpty())
        profile.brand = fallbackBrand;
    // Aliases are checked against the final brand, so a fallback brand is removed from them too.
    profile.aliases = withoutName(stringList(QStringLiteral("aliases"), object), profile.brand);
    if (const auto summary = object.stringAt({QStringLiteral("summary")}); summary && !summary->isEmpty())
        profile.summary = *summary;
    profile.competitors = withoutName(stringList(QStringLiteral("competitors"), object), profile.brand).mid(0, maxCompetitors);
    // A missing or non-array prompts value gives an empty list. Prompts are cleaned against the
    // brand and all its aliases.
    const auto prompts = object[QStringLiteral("prompts")];
    profile.prompts = cleanPrompts(prompts && prompts->arrayValue() ? *prompts->arrayValue() : JSON::Array(),
                                   QStringList{profile.brand} + profile.aliases);
    // A reply with neither competitors nor prompts counts as a failure, so research moves on
    // instead of returning a near-empty profile. A summary and aliases alone are not enough.
    if (profile.prompts.isEmpty() && profile.competitors.isEmpty())
        throw AppError(QStringLiteral("The reply had no competitors or prompts."));
    return profile;
}

QCoro::Task<BrandProfile> researchOnDevice(QString website, std::optional<SitePage> page, QString fallbackBrand)
{
    // Held for as long as its session lives: a session may rely on its model.
    const std::shared_ptr<LanguageModel> model = LanguageModel::onDevice();
    // The system instructions give the task and the same prompt rules the provider gets, for
    // researchPromptCount prompts.
    const auto session = model->session(
        QStringLiteral("You set up AI-visibility tracking for a company from its website.\n") + promptRules(researchPromptCount));
    // Uses the homepage digest at the on-device limit when the page was read; otherwise only the
    // address.
    const QString prompt = page ? page->digest(SitePage::deviceDigestLimit) : QStringLiteral("Website: ") + website;
    // The reply must fit DeviceProfile's schema, so no JSON has to be extracted from text. Any
    // failure here propagates to research.
    const DeviceProfile generated = DeviceProfile::from(co_await session->respond(prompt, DeviceProfile::schema()));

    BrandProfile profile;
    profile.brand = text::trimmedBlanks(generated.brand);
    if (profile.brand.isEmpty())
        profile.brand = fallbackBrand;
    profile.aliases = cleanNames(generated.aliases, {profile.brand});
    if (!generated.summary.isEmpty())
        profile.summary = generated.summary;
    // Competitors exclude the brand and every alias.
    profile.competitors = cleanNames(generated.competitors, QStringList{profile.brand} + profile.aliases);
    // Each generated prompt is put into the JSON form a provider's reply has, so one cleanPrompts
    // handles both paths. Unlike parseProfile, an empty result is returned as it is.
    JSON::Array entries;
    for (const DevicePrompt &devicePrompt : generated.prompts)
        entries.append(devicePromptJSON(devicePrompt));
    profile.prompts = cleanPrompts(entries, QStringList{profile.brand} + profile.aliases);
    co_return profile;
}

QCoro::Task<BrandProfile> research(QString website, std::optional<SitePage> page, std::optional<QString> fetchError,
                                   std::shared_ptr<const AnswerProvider> provider, bool onDevice, CancelToken cancel)
{
    // Empty when there is no page and the address yields no homepage URL. Otherwise the guess
    // comes from the fetched page, or from a SitePage built on the address alone.
    QString fallbackBrand;
    if (page)
        fallbackBrand = page->guessedBrand();
    else if (const auto address = homepageURL(website))
        fallbackBrand = SitePage(*address).guessedBrand();

    QStringList notes;
    // Noted first, so a fetch error leads the problem text whichever source answers.
    if (fetchError)
        notes.append(QStringLiteral("Couldn't read the site: ") + *fetchError);

    if (provider) {
        // The request holds the site, then the homepage digest at the provider limit or a request
        // to look it up, leave to search, the JSON template, and last the prompt rules.
        QString request = QStringLiteral("I'm setting up AI-visibility tracking for the company at ") + website
                          + QStringLiteral(".\n");
        request += page ? QStringLiteral("Here is its homepage:\n") + page->digest(SitePage::providerDigestLimit)
                        : QStringLiteral("I couldn't load its homepage; look it up.");
        request += QStringLiteral("\nSearch the web if you need to, to learn what it sells and who its real competitors "
                                  "are.\n\nReply with one JSON object and nothing else, no markdown and no citations:\n")
                   + template_ + QStringLiteral("\n\n") + promptRules(researchPromptCount);

        // The catch blocks only record what happened; the outcome is acted on after the try block.
        std::exception_ptr failure;
        bool cancelled = false;
        std::optional<BrandProfile> profile;
        try {
            const ProviderAnswer answer = co_await provider->answer(request, cancel);
            profile = parseProfile(answer.text, fallbackBrand);
        } catch (const CancelledError &) {
            cancelled = true;
        } catch (...) {
            failure = std::current_exception();
        }
        // Cancelling ends research at once with a bare draft. The on-device model is not tried,
        // and even a fetch error is left out.
        if (cancelled)
            co_return BrandProfile::draft(fallbackBrand);
        if (profile) {
            // On success the provider's name is the source, and the problem is, at this point, at
            // most the fetch note.
            profile->source = provider->name();
            profile->problem = joined(notes);
            co_return *profile;
        }
        // describe gives text for the captured exception, or the generic sentence when it has
        // none. Research then falls through to the on-device model.
        notes.append(provider->name() + QStringLiteral(" couldn't research it: ") + describe(failure, unexpected));
    }

    // Tried only when the caller allows it and the model reports itself available. It runs both
    // after a provider failure and when there is no provider.
    if (onDevice && LanguageModel::onDevice()->availability().isAvailable()) {
        std::exception_ptr failure;
        std::optional<BrandProfile> profile;
        try {
            profile = co_await researchOnDevice(website, page, fallbackBrand);
        } catch (...) {
            failure = std::current_exception();
        }
        if (profile) {
            profile->source = QStringLiteral("Apple Intelligence");
            profile->problem = joined(notes);
            co_return *profile;
        }
        // An on-device failure ends research here with a draft, without the hint about connecting
        // a provider.
        notes.append(QStringLiteral("Apple Intelligence couldn't research it: ") + describe(failure, unexpected));
        co_return BrandProfile::draft(fallbackBrand, joined(notes));
    }

    // The hint is added only when there was no provider at all; a failed provider already has its
    // own note.
    if (!provider)
        notes.append(QStringLiteral("Connect ChatGPT or add an API key to research competitors and prompts."));
    co_return BrandProfile::draft(fallbackBrand, joined(notes));
}

} // namespace corvane::BrandResearch
