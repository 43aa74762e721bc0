/*
 * Turns a research profile into a ProjectDraft and edits a stored Project's prompts and
 * competitors. draftFrom fills fixed defaults and derives the website and region through
 * websiteHost and regionCode. setPromptLines parses each line into text and tags, hands the texts
 * to Project::setPrompts, then copies tags onto the matching prompts. updatePromptLines may first
 * rename one changed prompt in place and always ends by calling setPromptLines, which then finds
 * the renamed text already present.
 */
#include "ProjectDraft.h"

#include "assistants/BrandProfile.h"
#include "assistants/Homepage.h"
#include "model/Cleaning.h"
#include "model/Project.h"
#include "model/PromptLine.h"
#include "base/Text.h"

namespace corvane {

QString websiteHost(const QString &typed)
{
    const std::optional<QUrl> url = BrandResearch::homepageURL(typed);
    // No URL, or one with an empty host, gives back the text exactly as typed.
    if (!url || url->host().isEmpty())
        return typed;
    return url->host();
}

QString regionCode(const QLocale &locale)
{
    const QLocale::Territory territory = locale.territory();
    // A locale without a territory yields an empty code.
    return territory == QLocale::AnyTerritory ? QString() : QLocale::territoryToCode(territory);
}

ProjectDraft draftFrom(const BrandProfile &profile, const QString &website, const QLocale &locale,
                       const std::optional<DraftModels> &models)
{
    ProjectDraft draft;
    draft.brand = profile.brand;
    draft.website = websiteHost(website);
    draft.country = regionCode(locale);
    draft.aliases = profile.aliases;
    draft.competitors = profile.competitors;
    draft.promptLines = profile.prompts;
    draft.schedule = toRaw(Schedule::daily);
    draft.samples = 5;
    if (models)
        draft.models = models->offered.isEmpty() ? QStringList{models->chosen} : models->offered;
    return draft;
}

void setPromptLines(Project &project, const QStringList &lines)
{
    QList<ParsedPromptLine> kept;
    QStringList texts;
    for (const QString &line : lines) {
        ParsedPromptLine parsed = parsePromptLine(line);
        // Lines whose parsed text is empty are dropped before setPrompts sees them, and so get no
        // tags either.
        if (parsed.text.isEmpty())
            continue;
        texts.append(parsed.text);
        kept.append(std::move(parsed));
    }
    project.setPrompts(texts);
    // Tags are applied only after setPrompts, when prompts for new texts exist; each line tags the
    // first prompt whose text matches under text::equal.
    for (const ParsedPromptLine &line : std::as_const(kept)) {
        for (Prompt &prompt : project.prompts) {
            if (!text::equal(prompt.text, line.text))
                continue;
            // An empty tag list is stored as absent, not as an empty list.
            prompt.tags = line.tags.isEmpty() ? std::nullopt : std::optional(line.tags);
            break;
        }
    }
}

void updatePromptLines(Project &project, const QStringList &lines)
{
    QStringList oldTexts;
    // Only active prompts, in their order, so they line up position by position with the new
    // lines.
    for (const Prompt &prompt : project.activePrompts())
        oldTexts.append(prompt.text);
    QStringList newTexts;
    // Empty texts are kept here, unlike in setPromptLines, so positions still match the old list.
    for (const QString &line : lines)
        newTexts.append(parsePromptLine(line).text);

    // A rename is only tried when the count is unchanged; an added or removed line shifts
    // positions and is left to setPromptLines as an add or a drop.
    if (oldTexts.size() == newTexts.size()) {
        QList<qsizetype> changed;
        for (qsizetype i = 0; i < oldTexts.size(); ++i) {
            if (!text::equal(oldTexts.at(i), newTexts.at(i)))
                changed.append(i);
        }
        // A line emptied is a prompt dropped, not renamed: renaming it to
        // nothing would archive its answers under an empty text.
        if (changed.size() == 1 && !newTexts.at(changed.first()).isEmpty()
            && !text::contains(oldTexts, newTexts.at(changed.first()))) {
            // Example: old [a, b, c] and new [a, b2, c] differ only at 1, and b2 is no old text,
            // so the prompt "b" becomes "b2" and keeps its identifier.
            const qsizetype at = changed.first();
            for (Prompt &prompt : project.prompts) {
                // Archived prompts are skipped, so only an active prompt carrying the old text is
                // renamed.
                if (!prompt.archived && text::equal(prompt.text, oldTexts.at(at))) {
                    prompt.text = newTexts.at(at);
                    break;
                }
            }
        }
    }
    // Runs in every case; after a rename the new text already matches that prompt, so it stays
    // active instead of a new prompt being appended.
    setPromptLines(project, lines);
}

void addCompetitor(Project &project, const QString &name)
{
    // Control characters are stripped before the name joins the list; cleanNames then works over
    // the whole list, with the brand and aliases as the names to keep out.
    project.competitors = cleanNames(project.competitors + QStringList{withoutControlCharacters(name)},
                                     QStringList{project.brand} + project.aliases);
}

} // namespace corvane
