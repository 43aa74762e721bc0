/*
 * Indexes a project's runs by prompt once and makes each prompt's checks only when asked.
 * Index::Data keeps its own copy of the project and drops runs on other hosts. It sorts the
 * remaining runs newest first and groups each run's answers per prompt into CheckPlace spans over
 * a flat list of answer positions. Index::checks hands out an EvidenceChecks that shares that data
 * through a Source. The Source runs detection the first time at() or glance() asks for a check,
 * caches the result and records any matcher failure. A list built from ready-made checks uses a
 * Source with no prompt. reversed() flips indices over the same Source.
 */
#include "ui/report/EvidenceChecks.h"

#include "base/AppError.h"

#include <QHash>

#include <algorithm>
#include <unordered_map>

namespace corvane {

namespace {

// One check as the index finds it: its run and where its answers' places in the run are listed.
struct CheckPlace {
    // The pointer points into Index::Data's own copy of the project's runs.
    const Run *run = nullptr;
    QUuid id;
    // first is where this check's span starts in PromptChecks::answers. The span runs for count
    // entries.
    int first = 0; // into the prompt's list of answer places
    int count = 0;
};

// The checks of one prompt, newest first, and the places of their answers in their runs.
struct PromptChecks {
    QList<CheckPlace> checks;
    QList<int> answers;
};

} // namespace

struct EvidenceChecks::Index::Data {
    // Kept unchanged, so the runs the checks point into stay where they are.
    const Project project;
    const std::optional<QString> host;
    const Metrics::Detector detector;
    QHash<QUuid, PromptChecks> prompts;

    // project is declared before detector, so nameSet() reads the member already moved in, not the
    // moved-from `p`.
    Data(Project p, std::optional<QString> h) : project(std::move(p)), host(std::move(h)), detector(project.nameSet())
    {
        QList<const Run *> runs;
        runs.reserve(project.runs.size());
        for (const Run &run : project.runs) {
            // Without a host, every run is kept.
            if (!host || run.host == *host)
                runs.append(&run);
        }
        // The sort puts the newest first. stable_sort keeps project order among runs with the same
        // time.
        std::stable_sort(runs.begin(), runs.end(), [](const Run *a, const Run *b) { return a->at > b->at; });
        // last holds the current prompt's entry so that consecutive answers to one prompt skip the
        // hash lookup. It is only reused while no other prompt has been inserted.
        PromptChecks *last = nullptr;
        QUuid lastPrompt;
        for (const Run *run : std::as_const(runs)) {
            for (qsizetype i = 0; i < run->answers.size(); ++i) {
                const QUuid &prompt = run->answers[i].promptID;
                // A run asks its prompts in turn, each several times over.
                if (!last || prompt != lastPrompt) {
                    last = &prompts[prompt];
                    lastPrompt = prompt;
                }
                // A new CheckPlace starts only when the prompt's latest check belongs to another
                // run. For example, a run answering [A, A, B, B, A] gives A one check over answer
                // places [0, 1, 4] and B one over [2, 3].
                if (last->checks.isEmpty() || last->checks.last().run != run)
                    last->checks.append({run, run->id, int(last->answers.size()), 0});
                last->answers.append(int(i));
                ++last->checks.last().count;
            }
        }
    }
};

struct EvidenceChecks::Source {
    std::shared_ptr<const Index::Data> index;
    const PromptChecks *prompt = nullptr;
    // Checks made already: all of them without an index, else those read so far (a node map, so
    // a check handed out stays where it is while others are made).
    QList<EvidenceCheck> made;
    std::unordered_map<qsizetype, EvidenceCheck> read;
    // glanced is keyed by source index, like read, so a reversed view shares its entries.
    std::unordered_map<qsizetype, Glance> glanced;
    std::optional<QString> failure;

    qsizetype size() const { return prompt ? prompt->checks.size() : made.size(); }

    // Throws AppError where the matcher gives up on an answer.
    EvidenceCheck make(qsizetype i, bool detect = true) const
    {
        // i is a source index, already mapped through sourceIndex by the caller.
        const CheckPlace &place = prompt->checks[i];
        EvidenceCheck check;
        check.items.reserve(place.count);
        for (int k = 0; k < place.count; ++k) {
            const Answer &answer = place.run->answers[prompt->answers[place.first + k]];
            // k becomes the 0-based sample and place.count becomes `of`. Without detection the
            // Detection is empty, so every answer reads as not named.
            check.items.append(EvidenceItem{*place.run, answer, k, place.count,
                                            detect ? index->detector.detect(answer.text) : Metrics::Detection()});
        }
        return check;
    }
};

int EvidenceChecks::Glance::namedCount() const
{
    return int(
        std::count_if(positions.begin(), positions.end(), [](const std::optional<int> &p) { return p.has_value(); }));
}

double EvidenceChecks::Glance::share() const
{
    // This mirrors EvidenceCheck::share over positions alone, without building the check.
    return positions.isEmpty() ? 0.0 : double(namedCount()) / double(positions.size());
}

EvidenceChecks::Index::Index(Project project, std::optional<QString> host)
    : m_data(std::make_shared<const Data>(std::move(project), std::move(host)))
{
}

EvidenceChecks EvidenceChecks::Index::checks(const std::optional<QUuid> &promptID) const
{
    EvidenceChecks checks;
    // The list stays without a source, so its size is 0, when there is no index, no prompt, or a
    // prompt no kept run answered.
    if (!m_data || !promptID)
        return checks;
    const auto found = m_data->prompts.constFind(*promptID);
    if (found == m_data->prompts.cend())
        return checks;
    checks.m_source = std::make_shared<Source>();
    checks.m_source->index = m_data;
    // This points into Data's hash. The shared index held just above keeps it alive as long as
    // this list exists.
    checks.m_source->prompt = &*found;
    return checks;
}

bool EvidenceChecks::Index::holds(const Project &project, const std::optional<QString> &host) const
{
    // The runs count as the same only when they share one QList's data, not when they merely
    // compare equal. A detached copy with equal content therefore makes holds() false.
    return m_data && m_data->host == host && m_data->project.runs.isSharedWith(project.runs)
        && m_data->project.brand == project.brand && m_data->project.aliases == project.aliases
        && m_data->project.competitors == project.competitors;
}

EvidenceChecks::EvidenceChecks(QList<EvidenceCheck> checks) : m_source(std::make_shared<Source>())
{
    m_source->made = std::move(checks);
}

qsizetype EvidenceChecks::size() const
{
    return m_source ? m_source->size() : 0;
}

qsizetype EvidenceChecks::sourceIndex(qsizetype index) const
{
    // For example, with 5 checks, view index 0 maps to source index 4 when reversed.
    return m_reversed ? size() - 1 - index : index;
}

const EvidenceCheck &EvidenceChecks::at(qsizetype index) const
{
    Source &source = *m_source;
    const qsizetype i = sourceIndex(index);
    if (!source.prompt)
        return source.made.at(i);
    auto found = source.read.find(i);
    if (found == source.read.end()) {
        EvidenceCheck check;
        try {
            check = source.make(i);
        } catch (const AppError &error) {
            // The failure is kept for failure(), and the check is rebuilt without detection so
            // that it can still be shown.
            source.failure = error.message();
            check = source.make(i, false);
        }
        // read is a node map, so the reference returned stays valid as later checks are inserted.
        found = source.read.emplace(i, std::move(check)).first;
    }
    return found->second;
}

const EvidenceChecks::Glance &EvidenceChecks::glance(qsizetype index) const
{
    Source &source = *m_source;
    const qsizetype i = sourceIndex(index);
    auto found = source.glanced.find(i);
    if (found != source.glanced.end())
        return found->second;
    Glance glance;
    if (!source.prompt) {
        const EvidenceCheck &check = source.made.at(i);
        if (!check.items.isEmpty())
            glance.at = check.items.first().run.at;
        glance.positions = check.positions();
    } else {
        const CheckPlace &place = source.prompt->checks[i];
        glance.at = place.run->at;
        glance.positions.reserve(place.count);
        try {
            for (int k = 0; k < place.count; ++k) {
                const Answer &answer = place.run->answers[source.prompt->answers[place.first + k]];
                glance.positions.append(source.index->detector.detect(answer.text).position());
            }
        } catch (const AppError &error) {
            source.failure = error.message();
            // After a failure, every answer gets an empty position, which counts as not named.
            glance.positions = QList<std::optional<int>>(place.count);
        }
    }
    return source.glanced.emplace(i, std::move(glance)).first->second;
}

QUuid EvidenceChecks::id(qsizetype index) const
{
    const qsizetype i = sourceIndex(index);
    // The ID is read from the index without making the check.
    return m_source->prompt ? m_source->prompt->checks[i].id : m_source->made.at(i).id();
}

std::optional<qsizetype> EvidenceChecks::indexOf(const QUuid &run) const
{
    // This is a linear scan that returns the index in this view's own order, reversed or not.
    for (qsizetype i = 0; i < size(); ++i) {
        if (id(i) == run)
            return i;
    }
    return std::nullopt;
}

EvidenceChecks EvidenceChecks::reversed() const
{
    // The copy shares m_source, so checks cached through either view serve both.
    EvidenceChecks other = *this;
    other.m_reversed = !m_reversed;
    return other;
}

std::optional<QString> EvidenceChecks::failure() const
{
    return m_source ? m_source->failure : std::nullopt;
}

QList<EvidenceCheck> EvidenceChecks::toList() const
{
    QList<EvidenceCheck> list;
    list.reserve(size());
    for (qsizetype i = 0; i < size(); ++i)
        list.append(m_source->prompt ? m_source->make(sourceIndex(i)) : m_source->made.at(sourceIndex(i)));
    return list;
}

} // namespace corvane
