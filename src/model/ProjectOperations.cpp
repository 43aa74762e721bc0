// The operations on a project that every reader and editor shares (active
// prompts, answer counts, views restricted to active prompts or to one model,
// the prompt list's edit rule).

#include "Project.h"

#include "Cleaning.h"
#include "base/Text.h"

#include <QSet>
#include <algorithm>

namespace corvane {

namespace {

// Answers asked per question: the default, and the range a stored value is kept to.
constexpr int defaultSampleCount = 5;
constexpr qint64 fewestSamples = 1;
constexpr qint64 mostSamples = 10;

// A copy whose runs keep only the answers `keep` accepts; runs left empty go.
template <typename Keep> Project withAnswers(const Project &project, Keep keep)
{
    Project copy = project;
    copy.runs.clear();
    for (const Run &run : project.runs) {
        // A run that keeps every answer is shared as it is, not rebuilt answer by answer.
        if (std::all_of(run.answers.cbegin(), run.answers.cend(), [&](const Answer &answer) { return keep(run, answer); })) {
            if (!run.answers.isEmpty())
                copy.runs.append(run);
            continue;
        }
        Run kept = run;
        kept.answers.clear();
        for (const Answer &answer : run.answers) {
            if (keep(run, answer))
                kept.answers.append(answer);
        }
        if (!kept.answers.isEmpty())
            copy.runs.append(std::move(kept));
    }
    return copy;
}

std::optional<QString> answerModel(const Run &run, const Answer &answer)
{
    return answer.model ? answer.model : run.model;
}

} // namespace

NameSet Project::nameSet() const
{
    return {brand, aliases, competitors};
}

QList<Prompt> Project::activePrompts() const
{
    QList<Prompt> active;
    for (const Prompt &prompt : prompts) {
        if (!prompt.archived)
            active.append(prompt);
    }
    return active;
}

int Project::sampleCount() const
{
    if (!samples)
        return defaultSampleCount;
    return int(std::clamp(*samples, fewestSamples, mostSamples));
}

Project Project::activeOnly() const
{
    QSet<QUuid> ids;
    for (const Prompt &prompt : activePrompts())
        ids.insert(prompt.id);
    return withAnswers(*this, [&](const Run &, const Answer &answer) { return ids.contains(answer.promptID); });
}

QStringList Project::allTags() const
{
    QStringList tags;
    for (const Prompt &prompt : activePrompts()) {
        for (const QString &tag : prompt.tags.value_or(QStringList())) {
            if (!text::contains(tags, tag))
                tags.append(tag);
        }
    }
    text::sort(tags);
    return tags;
}

QStringList Project::answerModels(qsizetype enough) const
{
    QStringList found;
    // Nearly every answer names a model already met, spelt the same: only a new spelling is
    // compared in canonical form, which costs far more than the lookup.
    QSet<QString> met;
    for (auto run = runs.crbegin(); run != runs.crend(); ++run) {
        for (const Answer &answer : run->answers) {
            const std::optional<QString> &model = answer.model ? answer.model : run->model;
            if (!model || met.contains(*model))
                continue;
            met.insert(*model);
            if (text::contains(found, *model))
                continue;
            found.append(*model);
            if (found.size() == enough)
                return found;
        }
    }
    return found;
}

Project Project::filtered(const std::optional<QString> &model) const
{
    if (!model)
        return *this;
    return withAnswers(*this, [&](const Run &run, const Answer &answer) {
        const auto own = answerModel(run, answer);
        return own && text::equal(*own, *model);
    });
}

void Project::setPrompts(const QStringList &given)
{
    const QStringList texts = cleanPromptTexts(given);
    QSet<QUuid> used;
    for (const Run &run : runs) {
        for (const Answer &answer : run.answers)
            used.insert(answer.promptID);
    }
    QList<Prompt> kept;
    for (Prompt prompt : prompts) {
        prompt.archived = !text::contains(texts, prompt.text);
        if (!prompt.archived || used.contains(prompt.id))
            kept.append(std::move(prompt));
    }
    for (const QString &t : texts) {
        const bool present = std::any_of(kept.cbegin(), kept.cend(),
                                         [&](const Prompt &p) { return text::equal(p.text, t); });
        if (!present) {
            Prompt prompt;
            prompt.text = t;
            kept.append(std::move(prompt));
        }
    }
    prompts = std::move(kept);
}

} // namespace corvane
