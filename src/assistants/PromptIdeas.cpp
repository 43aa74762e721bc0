/*
 * Builds one context text from the project (brand, website, competitors, an optional page digest
 * and the prompts already being asked), then asks for buyer questions under
 * promptRules(ideaPromptCount). With a provider, the question goes to it and its reply is read
 * with extractJSON; with no provider, the on-device model answers in the DeviceIdeas schema, and
 * each of its prompts is turned into a JSON entry. Both paths go through cleanPrompts with the
 * brand and its aliases, and the lines that repeat an active prompt are dropped last.
 */
#include "PromptIdeas.h"

#include "DeviceSchemas.h"
#include "PromptRules.h"
#include "base/AppError.h"
#include "model/PromptLine.h"
#include "model/Project.h"
#include "base/Text.h"

#include <QSet>

namespace corvane::BrandResearch {

QCoro::Task<QStringList> ideas(Project project, std::optional<SitePage> page,
                               std::shared_ptr<const AnswerProvider> provider, CancelToken cancel)
{
    QStringList tracking;
    for (const Prompt &prompt : project.activePrompts())
        tracking.append(prompt.text);

    QString context = QStringLiteral("Brand: ") + project.brand;
    if (project.website)
        context += QStringLiteral(" (") + *project.website + u')';
    context += QStringLiteral("\nCompetitors: ")
               + (project.competitors.isEmpty() ? QStringLiteral("unknown") : project.competitors.join(QStringLiteral(", ")))
               + u'\n';
    // The digest is cut to a different limit for a provider than for the on-device model.
    if (page)
        context += page->digest(provider ? SitePage::providerDigestLimit : SitePage::deviceDigestLimit);
    context += QStringLiteral("\nAlready tracking, don't repeat: ")
               + (tracking.isEmpty() ? QStringLiteral("nothing yet") : tracking.join(QStringLiteral(" | ")));

    // The brand and every alias go to cleanPrompts, which drops any question naming one of them.
    const QStringList names = QStringList{project.brand} + project.aliases;
    QStringList lines;
    if (provider) {
        const QString request = context + QStringLiteral("\n\n") + promptRules(ideaPromptCount)
                                + QStringLiteral("\n\nReply with one JSON object and nothing else: "
                                                 R"({"prompts": [{"kind": "best|problem|usecase|price|alternatives|compare", "text": "..."}]})");
        const ProviderAnswer answer = co_await provider->answer(request, cancel);
        const JSON reply = extractJSON(answer.text);
        const auto entries = reply[QStringLiteral("prompts")];
        // A reply without a "prompts" array is read as an empty list, so it yields no ideas rather
        // than an error.
        lines = cleanPrompts(entries && entries->arrayValue() ? *entries->arrayValue() : JSON::Array(), names);
    } else if (const auto model = LanguageModel::onDevice(); model->availability().isAvailable()) {
        const auto session = model->session(promptRules(ideaPromptCount));
        const JSON content = co_await session->respond(context, DeviceIdeas::schema());
        JSON::Array entries;
        for (const DevicePrompt &prompt : DeviceIdeas::from(content).prompts)
            entries.append(devicePromptJSON(prompt));
        lines = cleanPrompts(entries, names);
    } else {
        throw AppError(QStringLiteral("Connect ChatGPT or add an API key to get prompt ideas."));
    }

    // An archived prompt may come back: only the ones being asked count as tracked.
    QSet<QString> tracked;
    // Both sides are lowercased and then passed through text::canonical, and parsePromptLine
    // strips the "#kind" tag first, so "Best CRM #best" matches a tracked "best crm".
    for (const QString &t : tracking)
        tracked.insert(text::canonical(t.toLower()));
    QStringList fresh;
    for (const QString &line : lines)
        if (!tracked.contains(text::canonical(parsePromptLine(line).text.toLower())))
            fresh.append(line);
    co_return fresh;
}

} // namespace corvane::BrandResearch
