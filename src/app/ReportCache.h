#pragma once

// The reports, matrices and briefing the screens draw. Each value is kept for
// the revision of its project it was built from (Store::revisionOf), so a save
// builds again only what the changed project feeds: its reports and matrices
// and its part of the briefing, which is its projects' parts merged.
//
// The app's own cache builds on threads of its own: asking for a value gives
// at once what is known (the current one, else the one before it while the
// new one is built, else none) and starts the build; the result is taken in on
// the cache's thread and announced, and one built for a revision its project
// has left meanwhile is dropped. Other caches build on the asking thread
// before the call returns. A caller that must not wait on a report asks for
// it later: it is built the same way and handed over once taken in.

#include "analysis/Briefing.h"
#include "analysis/Insights.h"
#include "analysis/Report.h"

#include <QFuture>
#include <QHash>
#include <QObject>
#include <QPromise>
#include <QThreadPool>
#include <QUuid>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace corvane {

class Store;

class ReportCache : public QObject {
    Q_OBJECT

public:
    // The store must outlive the cache. It builds in the background when the
    // store writes in the background, unless told otherwise.
    explicit ReportCache(const Store &store, QObject *parent = nullptr);
    // Builds not begun are dropped; those under way are waited for.
    ~ReportCache() override;

    void setBuildingInBackground(bool background);
    bool buildsInBackground() const;

    // What is known of one value.
    template <typename T> struct Latest {
        std::optional<T> value;         // none until a build of it has ended, or when the current one failed
        bool current = false;           // built from the project as it is stored now
        std::optional<QString> failure; // why the current one could not be built
    };

    // The stored project's report and matrix under the filter; nothing for a
    // project the store does not hold.
    Latest<Report> latestReport(const QUuid &project, const Report::Filter &filter);
    Latest<Insights::Matrix> latestMatrix(const QUuid &project, const Report::Filter &filter);
    // The briefing of every stored project, current once every project's part is.
    Latest<Briefing> latestBriefing();

    // The report of this project value under the filter, kept under its id and
    // built on this thread unless the current one is known. Throws AppError as
    // Report does.
    Report report(const Project &project, const Report::Filter &filter);
    // The report of this project value under the filter, for a caller that must not wait on
    // it: built as latestReport builds (at once when the current one is known, here when the
    // cache does not build in the background) and handed over even when the project has
    // changed since. The future's value holds the report, or why it could not be built; it
    // holds neither when the cache goes first.
    QFuture<Latest<Report>> reportLater(const Project &project, const Report::Filter &filter);
    // The current briefing, its missing parts built on this thread; throws as the briefing does.
    Briefing briefing();

    // How many reports are kept.
    qsizetype reportCount() const;
    // How many builds of the project's values (reports, matrices, its part of
    // the briefing) were started. For tests.
    int builds(const QUuid &project) const;
    // Blocks until every build handed to a thread has ended, and takes their results in.
    void waitForBuilds();
    // Whether a build handed to a thread has not been taken in yet.
    bool isBuilding() const { return m_outstanding > 0; }
    // Called on the building thread before each build in the background, with
    // the project and the revision it builds for. For tests.
    using BuildHook = std::function<void(const QUuid &project, qint64 revision)>;
    void setBeforeBuild(BuildHook hook) { m_beforeBuild = std::move(hook); }

Q_SIGNALS:
    // Reports or matrices of the project built in the background were taken in.
    void reportsChanged(const QUuid &project);
    // Parts of the briefing were taken in: the briefing may be current now.
    void briefingChanged();

private:
    enum class Kind { report, matrix, briefing };
    template <typename T> struct Slot {
        qint64 revision = -1; // the project's revision the value or failure were built for
        std::optional<T> value;
        std::optional<QString> failure;
        qint64 pending = -1;  // the revision a thread builds for, if any
        quint64 used = 0;     // when it was last asked for
    };
    struct Entry {
        QHash<Report::Filter, Slot<Report>> reports;
        QHash<Report::Filter, Slot<Insights::Matrix>> matrices;
        Slot<Briefing> briefing;
        int builds = 0;
        // The newest revision asked for: a build for an older one not begun yet is skipped.
        std::shared_ptr<std::atomic<qint64>> newest = std::make_shared<std::atomic<qint64>>(-1);
    };
    struct Built;
    class Outbox;
    // A caller of reportLater, waiting for the report of one revision of the project.
    struct Awaited {
        Project project;
        Report::Filter filter;
        qint64 revision = -1;
        QPromise<Latest<Report>> promise;
    };

    template <typename T>
    Latest<T> obtain(const Project &project, Kind kind, const Report::Filter &filter, Slot<T> &slot, bool here);
    template <typename T> Slot<T> &slotFor(Entry &entry, const Report::Filter &filter);
    // Hands the build to a thread; with `newest`, it is skipped when a newer revision was asked
    // for before it begins.
    template <typename T>
    void startBuild(const Project &project, Kind kind, const Report::Filter &filter, qint64 revision,
                    std::shared_ptr<std::atomic<qint64>> newest);
    void answerAwaited(const Built &built);
    template <typename T> bool take(Entry &entry, Built &built);
    void takeResults();
    void forgetRemoved();

    const Store &m_store;
    std::optional<bool> m_background;
    QHash<QUuid, Entry> m_entries;
    quint64 m_uses = 0;
    // The briefing last merged, and the store's revision it was merged at.
    Latest<Briefing> m_briefing;
    qint64 m_briefingRevision = -1;
    BuildHook m_beforeBuild;
    std::shared_ptr<Outbox> m_outbox;
    // Builds handed to a thread whose results were not taken in yet.
    int m_outstanding = 0;
    std::vector<Awaited> m_awaited;
    QThreadPool m_pool;
};

} // namespace corvane
