#include "CloudSync.h"

#include "Text.h"

#include <QHash>
#include <QSet>
#include <algorithm>

namespace corvane {

int CloudSync::readCount(const Run &run)
{
    return int(std::count_if(run.answers.cbegin(), run.answers.cend(),
                             [](const Answer &a) { return a.sentiment || a.brandsNamed; }));
}

Project CloudSync::merge(const Project &local, const Project &remote)
{
    const auto editTime = [](const Project &p) { return p.editedAt.value_or(p.createdAt); };
    const bool localNewer = editTime(local) >= editTime(remote);
    const Project &newer = localNewer ? local : remote;
    const Project &older = localNewer ? remote : local;
    Project result = newer;

    // One run per id; a later copy of a run replaces the kept one unless it
    // has fewer read answers.
    QList<Run> runs;
    QHash<QUuid, qsizetype> index;
    for (const QList<Run> *list : {&older.runs, &newer.runs}) {
        for (const Run &run : *list) {
            const auto it = index.constFind(run.id);
            if (it == index.cend()) {
                index.insert(run.id, runs.size());
                runs.append(run);
            } else if (readCount(run) >= readCount(runs[*it])) {
                runs[*it] = run;
            }
        }
    }
    // Date, then id: two machines merging the same copies get the same order,
    // so neither uploads a project again over ordering alone.
    std::sort(runs.begin(), runs.end(), [](const Run &a, const Run &b) {
        if (a.at != b.at)
            return a.at < b.at;
        return text::formatUuid(a.id) < text::formatUuid(b.id);
    });
    result.runs = runs;

    // The older copy's prompts that kept answers still refer to come back, archived.
    QSet<QUuid> referenced;
    for (const Run &run : std::as_const(result.runs))
        for (const Answer &a : run.answers)
            referenced.insert(a.promptID);
    QSet<QUuid> present;
    for (const Prompt &p : std::as_const(result.prompts))
        present.insert(p.id);
    for (const Prompt &p : older.prompts) {
        if (present.contains(p.id) || !referenced.contains(p.id))
            continue;
        Prompt archived = p;
        archived.archived = true;
        result.prompts.append(archived);
        present.insert(p.id);
    }
    return result;
}

} // namespace corvane
