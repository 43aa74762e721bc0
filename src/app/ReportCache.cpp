/*
 * Keeps slots of built reports, matrices and briefing parts per project, each tagged with the
 * store revision it was built for. Every request goes through obtain, which builds on the calling
 * thread or passes a copy of the project to the pool through startBuild. Pool tasks drop Built
 * records into the shared Outbox, and the first record of a batch queues takeResults on the
 * cache's thread. takeResults answers reportLater callers, stores fresh results through take and
 * emits the change signals. A shared atomic per project lets a queued build see that a newer
 * revision was asked for and skip itself.
 */
#include "ReportCache.h"

#include "base/AppError.h"
#include "model/Store.h"

#include <QThread>
#include <algorithm>
#include <mutex>
#include <variant>
#include <vector>

namespace corvane {

namespace {

// Filters kept per project and kind: the sidebar's, the one chosen, the answers tab's, and one more.
constexpr qsizetype filtersKept = 4;

// The specializations pick the Report constructor or the Insights call; the briefing part is built
// from the project alone, so its filter is ignored.
template <typename T> T buildValue(const Project &project, const Report::Filter &filter);
template <> Report buildValue<Report>(const Project &project, const Report::Filter &filter)
{
    return Report(project, filter);
}
template <> Insights::Matrix buildValue<Insights::Matrix>(const Project &project, const Report::Filter &filter)
{
    return Insights::matrix(project, filter);
}
template <> Briefing buildValue<Briefing>(const Project &project, const Report::Filter &)
{
    return Insights::briefingPart(project);
}

} // namespace

// One build done on a thread of the cache's.
struct ReportCache::Built {
    QUuid project;
    qint64 revision = 0;
    Kind kind = Kind::report;
    Report::Filter filter;
    bool skipped = false; // overtaken by a newer revision before it began
    // Holds a value of the kind's type, or monostate when the build was skipped or failed.
    std::variant<std::monostate, Report, Insights::Matrix, Briefing> value;
    std::optional<QString> failure;
};

// Where the building threads leave their results for the cache's thread.
class ReportCache::Outbox {
public:
    // Whether the outbox was empty, so the cache needs telling.
    bool put(Built built)
    {
        const std::lock_guard lock(m_mutex);
        m_built.push_back(std::move(built));
        // True only for the first record since the last take, so one queued takeResults serves a
        // batch: three tasks finishing before the cache's thread runs post a single call, which
        // takes all three.
        return m_built.size() == 1;
    }
    std::vector<Built> take()
    {
        const std::lock_guard lock(m_mutex);
        // Swaps the whole list out under the lock, leaving it empty so the next put reports true
        // again.
        return std::exchange(m_built, {});
    }

private:
    std::mutex m_mutex;
    std::vector<Built> m_built;
};

ReportCache::ReportCache(const Store &store, QObject *parent)
    : QObject(parent), m_store(store), m_outbox(std::make_shared<Outbox>())
{
    // A core is left to the thread that draws, where there are cores to spare.
    m_pool.setMaxThreadCount(std::max(2, QThread::idealThreadCount() - 1));
    // Entries of removed projects are dropped so their slots and counters do not linger.
    connect(&store, &Store::projectsRemoved, this, &ReportCache::forgetRemoved);
}

ReportCache::~ReportCache()
{
    m_pool.clear();
    // Running tasks capture this, so they must end before the cache goes.
    m_pool.waitForDone();
    // Nobody is left waiting on a future that never ends.
    for (Awaited &awaited : m_awaited) {
        // An empty Latest: no value, no failure, not current.
        awaited.promise.addResult(Latest<Report>());
        awaited.promise.finish();
    }
}

void ReportCache::setBuildingInBackground(bool background)
{
    m_background = background;
}

bool ReportCache::buildsInBackground() const
{
    // Unless set explicitly, follows whether the store saves in the background.
    return m_background.value_or(m_store.savesInBackground());
}

template <typename T> ReportCache::Slot<T> &ReportCache::slotFor(Entry &entry, const Report::Filter &filter)
{
    // The briefing has one slot per project, whatever the filter.
    if constexpr (std::is_same_v<T, Briefing>) {
        return entry.briefing;
    } else {
        QHash<Report::Filter, Slot<T>> *kept = nullptr;
        if constexpr (std::is_same_v<T, Report>)
            kept = &entry.reports;
        else
            kept = &entry.matrices;
        if (const auto found = kept->find(filter); found != kept->end())
            return *found;
        // Eviction happens only when a new filter arrives and filtersKept slots are already held:
        // asking for a fifth filter drops the slot with the smallest used stamp.
        if (kept->size() >= filtersKept) {
            // The filter asked for longest ago makes room.
            const auto oldest = std::min_element(kept->begin(), kept->end(),
                                                 [](const Slot<T> &a, const Slot<T> &b) { return a.used < b.used; });
            kept->erase(oldest);
        }
        // A new slot starts at revision -1, so obtain sees it as stale and builds it.
        return *kept->insert(filter, Slot<T>());
    }
}

// Gives what the slot holds for the project's current revision and starts a build when the slot is
// stale; here forces that build onto this thread.
template <typename T>
ReportCache::Latest<T> ReportCache::obtain(const Project &project, Kind kind, const Report::Filter &filter,
                                           Slot<T> &slot, bool here)
{
    // Creates the entry on first use.
    Entry &entry = m_entries[project.id];
    const qint64 revision = m_store.revisionOf(project.id);
    // Stamps the slot as most recently asked for, for slotFor's eviction.
    slot.used = ++m_uses;
    // Only this thread stores to newest while pool tasks only read it, so a plain load then store
    // cannot lose a raise.
    if (entry.newest->load() < revision)
        entry.newest->store(revision);
    // A slot already built for this revision, with a value or a failure, needs nothing.
    if (slot.revision != revision) {
        if (here || !buildsInBackground()) {
            ++entry.builds;
            slot.revision = revision;
            try {
                // Only AppError is kept as the slot's failure; any other exception leaves obtain.
                slot.value = buildValue<T>(project, filter);
                slot.failure.reset();
            } catch (const AppError &error) {
                slot.value.reset();
                slot.failure = error.description();
            }
        } else if (slot.pending != revision) {
            ++entry.builds;
            slot.pending = revision;
            startBuild<T>(project, kind, filter, revision, entry.newest);
        }
    }
    Latest<T> latest;
    // A stale value is still handed back, so a screen keeps drawing it until the new one is taken
    // in; a failure only comes with a current result.
    latest.value = slot.value;
    latest.current = slot.revision == revision;
    if (latest.current)
        latest.failure = slot.failure;
    return latest;
}

template <typename T>
void ReportCache::startBuild(const Project &project, Kind kind, const Report::Filter &filter, qint64 revision,
                             std::shared_ptr<std::atomic<qint64>> newest)
{
    // Counted before the task runs, so isBuilding is true at once; takeResults counts it down.
    ++m_outstanding;
    // The project is copied whole, which costs nothing: its lists are shared until changed.
    m_pool.start([this, project, filter, kind, revision, newest = std::move(newest), outbox = m_outbox,
                  hook = m_beforeBuild] {
        Built built{project.id, revision, kind, filter, false, {}, std::nullopt};
        // Checked when the task begins, not when it was queued: a build for revision 4 still
        // waiting when revision 5 is asked for is skipped. A null newest, as answerAwaited passes,
        // never skips.
        if (newest && newest->load() > revision) {
            built.skipped = true;
        } else {
            // The hook was captured when queued, so a later setBeforeBuild does not reach builds
            // already queued.
            if (hook)
                hook(project.id, revision);
            try {
                built.value = buildValue<T>(project, filter);
            } catch (const AppError &error) {
                built.failure = error.description();
            }
        }
        // Only the put that found the outbox empty queues takeResults; later puts ride on that
        // call.
        if (outbox->put(std::move(built)))
            QMetaObject::invokeMethod(this, &ReportCache::takeResults, Qt::QueuedConnection);
    });
}

ReportCache::Latest<Report> ReportCache::latestReport(const QUuid &id, const Report::Filter &filter)
{
    const std::optional<Project> project = m_store.project(id);
    // A project the store lacks yields a default Latest: no value, not current.
    if (!project)
        return {};
    return obtain(*project, Kind::report, filter, slotFor<Report>(m_entries[id], filter), false);
}

ReportCache::Latest<Insights::Matrix> ReportCache::latestMatrix(const QUuid &id, const Report::Filter &filter)
{
    const std::optional<Project> project = m_store.project(id);
    if (!project)
        return {};
    return obtain(*project, Kind::matrix, filter, slotFor<Insights::Matrix>(m_entries[id], filter), false);
}

Report ReportCache::report(const Project &project, const Report::Filter &filter)
{
    const Latest<Report> latest =
        obtain(project, Kind::report, filter, slotFor<Report>(m_entries[project.id], filter), true);
    // here makes the result current, so without a failure the value is set; a stored failure is
    // thrown again as AppError.
    if (latest.failure)
        throw AppError(*latest.failure);
    return *latest.value;
}

QFuture<ReportCache::Latest<Report>> ReportCache::reportLater(const Project &project, const Report::Filter &filter)
{
    QPromise<Latest<Report>> promise;
    QFuture<Latest<Report>> future = promise.future();
    // Started so the future reports running before any result exists.
    promise.start();
    Latest<Report> latest =
        obtain(project, Kind::report, filter, slotFor<Report>(m_entries[project.id], filter), false);
    // A current value, including one just built on this thread when not building in the
    // background, resolves the future at once.
    if (latest.current) {
        promise.addResult(std::move(latest));
        promise.finish();
    } else {
        // Otherwise the caller waits on the revision as of now, matched later by project, filter
        // and revision even if the project has moved on.
        m_awaited.push_back({project, filter, m_store.revisionOf(project.id), std::move(promise)});
    }
    return future;
}

ReportCache::Latest<Briefing> ReportCache::latestBriefing()
{
    // The merge is redone only when the store's overall revision has moved; at the same revision
    // the last merge is returned.
    const qint64 revision = m_store.revision();
    if (m_briefingRevision == revision)
        return m_briefing;
    QList<Briefing> parts;
    bool current = true;
    std::optional<QString> failure;
    // Asking for every part also starts background builds for stale ones.
    for (const Project &project : m_store.projects()) {
        const Latest<Briefing> part = obtain(project, Kind::briefing, {}, m_entries[project.id].briefing, false);
        // One stale part makes the whole briefing not current; the first failure is kept, and
        // parts without a value are left out of the merge.
        if (!part.current)
            current = false;
        else if (part.failure && !failure)
            failure = part.failure;
        else if (part.value)
            parts.append(*part.value);
    }
    if (!current)
        return {m_briefing.value, false, std::nullopt};
    // A failure in any part replaces the whole briefing with that failure and no value.
    m_briefing = failure ? Latest<Briefing>{std::nullopt, true, failure}
                         : Latest<Briefing>{Insights::merged(parts), true, std::nullopt};
    m_briefingRevision = revision;
    return m_briefing;
}

Briefing ReportCache::briefing()
{
    // Builds every stale part on this thread first, so latestBriefing finds all parts current.
    for (const Project &project : m_store.projects())
        obtain(project, Kind::briefing, {}, m_entries[project.id].briefing, true);
    const Latest<Briefing> latest = latestBriefing();
    if (latest.failure)
        throw AppError(*latest.failure);
    return latest.value.value_or(Briefing());
}

qsizetype ReportCache::reportCount() const
{
    qsizetype count = 0;
    // Counts report slots holding a value; failed or unbuilt slots and matrices are not counted.
    for (const Entry &entry : m_entries)
        count += std::count_if(entry.reports.cbegin(), entry.reports.cend(),
                               [](const Slot<Report> &slot) { return slot.value.has_value(); });
    return count;
}

int ReportCache::builds(const QUuid &project) const
{
    const auto entry = m_entries.constFind(project);
    return entry == m_entries.cend() ? 0 : entry->builds;
}

void ReportCache::waitForBuilds()
{
    // Taking results in may hand a build to a thread again, for a caller of reportLater.
    do {
        // Results are taken in here rather than by the queued call, which later finds the outbox
        // empty; taking them in may start a fresh build, so the loop repeats.
        m_pool.waitForDone();
        takeResults();
    } while (m_outstanding > 0);
}

template <typename T> bool ReportCache::take(Entry &entry, Built &built)
{
    Slot<T> *slot = nullptr;
    if constexpr (std::is_same_v<T, Briefing>) {
        slot = &entry.briefing;
    } else {
        auto &kept = [&entry]() -> auto & {
            if constexpr (std::is_same_v<T, Report>)
                return entry.reports;
            else
                return entry.matrices;
        }();
        const auto found = kept.find(built.filter);
        // A filter evicted while its build ran has no slot left; the result is dropped.
        if (found == kept.end())
            return false;
        slot = &*found;
    }
    // The pending mark is cleared even when the result is then dropped, so a later obtain may
    // start a new build.
    if (slot->pending == built.revision)
        slot->pending = -1;
    // Dropped: a build skipped or made for a revision the project has left,
    // and one whose value was built here meanwhile.
    if (built.skipped || built.revision != m_store.revisionOf(built.project) || slot->revision == built.revision)
        return false;
    slot->revision = built.revision;
    slot->failure = built.failure;
    // A failure clears any older value, as a build on this thread does.
    if (built.failure)
        slot->value.reset();
    else
        slot->value = std::get<T>(std::move(built.value));
    return true;
}

void ReportCache::takeResults()
{
    std::vector<Built> results = m_outbox->take();
    // Every record taken in, dropped or kept, counts down the outstanding builds.
    m_outstanding -= int(results.size());
    QList<QUuid> changed;
    bool briefing = false;
    for (Built &built : results) {
        if (built.kind == Kind::report)
            answerAwaited(built);
        const auto entry = m_entries.find(built.project);
        // Results for a project forgotten since are dropped.
        if (entry == m_entries.end())
            continue;
        bool taken = false;
        switch (built.kind) {
        case Kind::report:
            taken = take<Report>(*entry, built);
            break;
        case Kind::matrix:
            taken = take<Insights::Matrix>(*entry, built);
            break;
        case Kind::briefing:
            taken = take<Briefing>(*entry, built);
            break;
        }
        if (!taken)
            continue;
        // Signals are sent after the loop: once per changed project and once for the briefing,
        // however many results came.
        if (built.kind == Kind::briefing)
            briefing = true;
        else if (!changed.contains(built.project))
            changed.append(built.project);
    }
    for (const QUuid &project : std::as_const(changed))
        Q_EMIT reportsChanged(project);
    if (briefing)
        Q_EMIT briefingChanged();
}

void ReportCache::answerAwaited(const Built &built)
{
    bool again = false;
    for (auto awaited = m_awaited.begin(); awaited != m_awaited.end();) {
        // Only callers waiting on exactly this project, revision and filter are answered.
        if (awaited->project.id != built.project || awaited->revision != built.revision
            || awaited->filter != built.filter) {
            ++awaited;
            continue;
        }
        if (built.skipped) {
            // Overtaken by a newer revision before it began, but this caller asked for this one:
            // built again for it, once for all who wait on it, and never skipped.
            if (!again) {
                again = true;
                if (const auto entry = m_entries.find(built.project); entry != m_entries.end())
                    ++entry->builds;
                // The waiter's own copy of the project is built, not the stored one, since the
                // store may have moved past that revision.
                startBuild<Report>(awaited->project, Kind::report, awaited->filter, awaited->revision, nullptr);
            }
            // The waiter stays listed until the rebuilt result comes back through here.
            ++awaited;
            continue;
        }
        Latest<Report> latest;
        // A failed build leaves the value absent and passes the failure; the answer counts as
        // current, since it matches the revision the caller asked for.
        if (const Report *report = std::get_if<Report>(&built.value))
            latest.value = *report;
        latest.current = true;
        latest.failure = built.failure;
        awaited->promise.addResult(std::move(latest));
        awaited->promise.finish();
        // erase hands back the next waiter, so the loop goes on without skipping one.
        awaited = m_awaited.erase(awaited);
    }
}

void ReportCache::forgetRemoved()
{
    QSet<QUuid> held;
    for (const Project &project : m_store.projects())
        held.insert(project.id);
    // Drops each entry whose id no stored project has; waiters in m_awaited are left in place and
    // still answered.
    m_entries.removeIf([&](const auto &entry) { return !held.contains(entry.key()); });
}

} // namespace corvane
