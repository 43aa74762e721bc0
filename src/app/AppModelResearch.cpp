// Research for the screens: drafting a new brand from its website, and
// proposing further prompts for a project or an unsaved form. The asking and
// the reading of the replies are the brand research's; this side fetches the
// homepage, chooses who does the work and hands the result back.

#include "AppModel.h"

#include "Detached.h"
#include "assistants/BrandResearch.h"
#include "assistants/Homepage.h"
#include "assistants/PromptIdeas.h"
#include "base/AppError.h"
#include "model/Assistant.h"
#include "model/PromptLine.h"
#include "model/Store.h"

namespace corvane {

std::shared_ptr<const AnswerProvider> AppModel::researchProvider(bool webSearch) const
{
    // Never a country: research and ideas are about the brand, not one market.
    if (auto chatGPT = makeProvider(toRaw(Assistant::chatGPT), webSearch, std::nullopt, std::nullopt))
        return chatGPT;
    return makeProvider(toRaw(Assistant::claude), webSearch, std::nullopt, std::nullopt);
}

std::optional<QString> AppModel::researcherName() const
{
    if (const std::shared_ptr<const AnswerProvider> provider = researchProvider(true))
        return provider->name();
    return std::nullopt;
}

QCoro::Task<BrandProfile> AppModel::research(QString website, CancelToken cancel)
{
    QPointer<AppModel> self(this);
    QNetworkAccessManager *session = &m_services.network;
    std::optional<SitePage> page;
    std::optional<QString> fetchError;
    try {
        SitePage fetched = co_await BrandResearch::fetchPage(website, session, cancel);
        page = std::move(fetched);
    } catch (...) {
        fetchError = describe(std::current_exception(), QStringLiteral("The page didn't load."));
    }
    // Without the model there is nobody to ask on its behalf.
    const std::shared_ptr<const AnswerProvider> provider = self ? researchProvider(true) : nullptr;
    BrandProfile profile =
        co_await BrandResearch::research(website, std::move(page), std::move(fetchError), provider, true, cancel);
    co_return profile;
}

namespace {

// The screen, its model and the research itself may each be gone or cancelled by the time the
// profile comes; then nothing is touched.
QCoro::Task<> researchFor(QPointer<QObject> screen, QPointer<AppModel> model, QString website, CancelToken cancel,
                          std::function<void(BrandProfile)> done)
{
    if (!model)
        co_return;
    BrandProfile profile = co_await model->research(std::move(website), cancel);
    if (!screen || !model || cancel.isCancelled())
        co_return;
    done(std::move(profile));
}

} // namespace

void AppModel::startResearch(QObject &screen, QString website, CancelToken cancel,
                             std::function<void(BrandProfile)> done)
{
    startForUser(*this, researchFor(&screen, this, std::move(website), std::move(cancel), std::move(done)));
}

QCoro::Task<QStringList> AppModel::suggestPrompts(QUuid project, CancelToken cancel)
{
    const std::optional<Project> stored = m_store.project(project);
    if (!stored)
        co_return QStringList();
    ProjectDraft draft;
    draft.brand = stored->brand;
    draft.website = stored->website.value_or(QString());
    draft.aliases = stored->aliases;
    draft.competitors = stored->competitors;
    for (const Prompt &prompt : stored->activePrompts())
        draft.promptLines.append(promptLine(prompt));
    // The country stays out: ideas are asked for the brand as a whole.
    QStringList ideas = co_await researchSuggestions(std::move(draft), cancel);
    co_return ideas;
}

QCoro::Task<QStringList> AppModel::researchSuggestions(ProjectDraft draft, CancelToken cancel)
{
    QPointer<AppModel> self(this);
    QNetworkAccessManager *session = &m_services.network;

    // A scratch project that is never stored, holding the form's values as written.
    Project scratch;
    scratch.name = draft.brand;
    scratch.brand = draft.brand;
    scratch.aliases = draft.aliases;
    scratch.competitors = draft.competitors;
    if (!draft.website.isEmpty())
        scratch.website = draft.website;
    QStringList texts;
    for (const QString &line : std::as_const(draft.promptLines))
        texts.append(parsePromptLine(line).text);
    scratch.setPrompts(texts);

    std::optional<SitePage> page;
    if (!draft.website.isEmpty()) {
        try {
            SitePage fetched = co_await BrandResearch::fetchPage(draft.website, session, cancel);
            page = std::move(fetched);
        } catch (...) {
            // Ideas are asked for without the page.
        }
        if (!self)
            throw AppError(QStringLiteral("Corvane closed before the ideas came back."));
    }
    QStringList ideas = co_await BrandResearch::ideas(scratch, std::move(page), researchProvider(false), cancel);
    co_return ideas;
}

} // namespace corvane
