// The operations on a project that every reader and editor shares (active
// prompts, answer counts, views restricted to active prompts or to one model,
// the prompt list's edit rule), and the repair run on every project loaded.

#include "Project.h"

#include "AppError.h"
#include "Cleaning.h"
#include "Text.h"
#include "analysis/Metrics.h"
#include "analysis/NameScanner.h"

#include <QHash>
#include <QSet>
#include <QVarLengthArray>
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

// The repair of one answer name by name, for an answer whose text a name's
// search gave up on: a search that fails is no evidence of absence, so the
// stored reading stays where it cannot be checked.
bool repairOneByOne(Answer &answer, const QStringList &brandNames)
{
    bool changed = false;
    const auto absent = [](const auto &search) {
        try {
            return !search();
        } catch (const AppError &) {
            return false;
        }
    };
    if (answer.brandsNamed) {
        QStringList kept;
        for (const QString &name : cleanNames(*answer.brandsNamed)) {
            const auto re = Metrics::regex(name);
            if (re && !absent([&] { return Metrics::firstMatch(*re, answer.text); }))
                kept.append(name);
        }
        if (!text::equal(kept, *answer.brandsNamed)) {
            answer.brandsNamed = kept;
            changed = true;
        }
    }
    if (answer.sentiment && absent([&] { return Metrics::firstOffset(brandNames, answer.text); })) {
        answer.sentiment.reset();
        changed = true;
    }
    return changed;
}

} // namespace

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

QStringList Project::answerModels() const
{
    QStringList found;
    for (auto run = runs.crbegin(); run != runs.crend(); ++run) {
        for (const Answer &answer : run->answers) {
            const auto model = answerModel(*run, answer);
            if (model && !text::contains(found, *model))
                found.append(*model);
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

bool Project::repair()
{
    bool changed = false;
    const QStringList brandNames = QStringList{brand} + aliases;

    const QStringList cleanedCompetitors = cleanNames(competitors, brandNames);
    if (!text::equal(cleanedCompetitors, competitors)) {
        competitors = cleanedCompetitors;
        changed = true;
    }

    // One scanner for the brand's names and every name the readings hold,
    // each name cleaned and prepared once however often it comes back.
    NameScanner scanner;
    QVarLengthArray<int, 4> brandIndexes;
    for (const QString &brandName : brandNames)
        brandIndexes.append(scanner.add(brandName));
    struct Cleaned {
        QString trimmed;
        QString key;
        int index; // in the scanner, -1 for an empty key
    };
    QHash<QString, Cleaned> cleanedOf;
    QHash<QString, int> indexOfName;
    const auto cleaned = [&](const QString &named) -> const Cleaned & {
        auto it = cleanedOf.constFind(named);
        if (it == cleanedOf.cend()) {
            Cleaned c{named.trimmed(), {}, -1};
            c.key = nameKey(c.trimmed);
            if (!c.key.isEmpty()) {
                auto at = indexOfName.constFind(c.trimmed);
                c.index = at != indexOfName.cend() ? *at : *indexOfName.insert(c.trimmed, scanner.add(c.trimmed));
            }
            it = cleanedOf.insert(named, c);
        }
        return *it;
    };

    for (Run &run : runs) {
        for (Answer &answer : run.answers) {
            if (!answer.brandsNamed && !answer.sentiment)
                continue;
            // The reading's names as cleanNames() leaves them, then the brand's.
            QVarLengthArray<int, 16> wanted;
            QVarLengthArray<const Cleaned *, 16> names;
            if (answer.brandsNamed) {
                for (const QString &named : *answer.brandsNamed) {
                    const Cleaned &c = cleaned(named);
                    if (c.index < 0)
                        continue;
                    const bool repeated = std::any_of(names.cbegin(), names.cend(),
                                                      [&](const Cleaned *seen) { return seen->key == c.key; });
                    if (repeated)
                        continue;
                    names.append(&c);
                    wanted.append(c.index);
                }
            }
            const qsizetype readingNames = wanted.size();
            if (answer.sentiment)
                wanted.append(brandIndexes.cbegin(), brandIndexes.size());
            QVarLengthArray<std::optional<qsizetype>, 16> offsets(wanted.size());
            try {
                // The sentiment needs only whether any of the brand's names is there.
                scanner.firstMatches(answer.text, wanted, offsets, readingNames);
            } catch (const AppError &) {
                changed |= repairOneByOne(answer, brandNames);
                continue;
            }
            if (answer.brandsNamed) {
                // The names found, compared with the reading before any list is made.
                const QStringList &named = *answer.brandsNamed;
                qsizetype found = 0;
                bool same = true;
                for (qsizetype i = 0; i < readingNames && same; ++i) {
                    if (offsets[i]) {
                        same = found < named.size() && text::equal(names[i]->trimmed, named.at(found));
                        ++found;
                    }
                }
                if (!same || found != named.size()) {
                    QStringList kept;
                    for (qsizetype i = 0; i < readingNames; ++i) {
                        if (offsets[i])
                            kept.append(names[i]->trimmed);
                    }
                    answer.brandsNamed = kept;
                    changed = true;
                }
            }
            if (answer.sentiment
                && std::none_of(offsets.cbegin() + readingNames, offsets.cend(), [](const auto &o) { return o.has_value(); })) {
                answer.sentiment.reset();
                changed = true;
            }
        }
    }
    return changed;
}

} // namespace corvane
