#include "app/ReportCache.h"

#include "AppTesting.h"
#include "common/Fixtures.h"
#include "model/Clock.h"
#include "model/Store.h"

#include <QScopeGuard>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QTest>

using namespace corvane;
using namespace corvane::testing;

namespace {

// Acme, named in `named` of ten answers of one ChatGPT check.
Project namedIn(Project project, int named)
{
    project.runs = {run(Clock::nowWholeSeconds(), namingAcme(project.prompts.first(), named, 10))};
    return project;
}

Project acmeAsked()
{
    Project p = acme();
    p.prompts.append(prompt(QStringLiteral("best CRM")));
    return p;
}

struct CacheFixture {
    explicit CacheFixture(const QList<Project> &projects)
    {
        QVERIFY(dir.isValid());
        store = std::make_unique<Store>(dir.filePath(QStringLiteral("projects.json")));
        for (const Project &p : projects)
            store->add(p);
    }

    QTemporaryDir dir;
    std::unique_ptr<Store> store;
};

} // namespace

class TestReportCache : public QObject {
    Q_OBJECT

    ScopedMockClock m_clock;

private slots:
    // A report is built from the project value handed in, so handing in a
    // different value of the same project shows whether it was built again.
    void reportIsKeptPerProjectFilterAndRevision()
    {
        const Project stored = namedIn(acmeAsked(), 4);
        const Project other = brand(QStringLiteral("Globex"));
        CacheFixture f({stored, other});
        ReportCache cache(*f.store);
        const Project changed = namedIn(stored, 10);

        QCOMPARE(cache.report(stored, {}).totals.visibility, 40);
        QCOMPARE(cache.report(changed, {}).totals.visibility, 40);
        QCOMPARE(cache.report(changed, on(QStringLiteral("chatgpt"))).totals.visibility, 100);
        QCOMPARE(cache.report(other, {}).totals.visibility, 0);
        QCOMPARE(cache.reportCount(), 3);

        // A save of another project leaves the project's reports as they are; a
        // save of the project makes each stale, built again when asked for.
        f.store->update(other.id, [](Project &p) { p.name = QStringLiteral("Renamed"); });
        QCOMPARE(cache.report(changed, {}).totals.visibility, 40);
        f.store->update(stored.id, [](Project &p) { p.name = QStringLiteral("Renamed"); });
        QCOMPARE(cache.report(changed, {}).totals.visibility, 100);
        QCOMPARE(cache.report(stored, on(QStringLiteral("chatgpt"))).totals.visibility, 40);
        QCOMPARE(cache.reportCount(), 3);
    }

    void aSaveBuildsOnlyWhatTheChangedProjectFeeds()
    {
        // Each project was named for its prompt and no longer is: a change each in the briefing.
        const auto fading = [](Project p) {
            p.prompts.append(prompt(QStringLiteral("best CRM")));
            const Prompt &asked = p.prompts.first();
            p.runs = {run(Clock::nowWholeSeconds().addDays(-1), namingAcme(asked, 1, 1)),
                      run(Clock::nowWholeSeconds(), namingAcme(asked, 0, 1))};
            return p;
        };
        const Project a = fading(acme());
        const Project b = fading(brand(QStringLiteral("Acme"), {QStringLiteral("Globex")}));
        CacheFixture f({a, b});
        ReportCache cache(*f.store);
        for (const Project &p : {a, b}) {
            QVERIFY(cache.latestReport(p.id, {}).current);
            QVERIFY(cache.latestMatrix(p.id, {}).current);
        }
        const auto ofProject = [](const Briefing &briefing, const QUuid &id) {
            QList<Change> changes;
            for (const Change &change : briefing.changes) {
                if (change.projectID == id)
                    changes.append(change);
            }
            return changes;
        };
        const Briefing before = *cache.latestBriefing().value;
        QVERIFY(!ofProject(before, a.id).isEmpty() && !ofProject(before, b.id).isEmpty());
        QCOMPARE(cache.builds(b.id), 3);
        const Report reportOfB = *cache.latestReport(b.id, {}).value;

        Run again = run(Clock::nowWholeSeconds().addSecs(60), namingAcme(a.prompts.first(), 1, 1));
        f.store->record(again, a.id);
        for (const Project &p : {a, b}) {
            QVERIFY(cache.latestReport(p.id, {}).current);
            QVERIFY(cache.latestMatrix(p.id, {}).current);
        }
        const Briefing after = *cache.latestBriefing().value;

        // The other project's report, matrix and part of the briefing are the ones built before.
        QCOMPARE(cache.builds(b.id), 3);
        QCOMPARE(cache.builds(a.id), 6);
        QCOMPARE(*cache.latestReport(b.id, {}).value, reportOfB);
        QCOMPARE(ofProject(after, b.id), ofProject(before, b.id));
        QVERIFY(ofProject(after, a.id) != ofProject(before, a.id));
    }

    // Built in the background, the value before a save stands until the new one
    // arrives; one built for a revision already left never replaces a newer one.
    void aStaleBuildNeverReplacesANewerOne()
    {
        const Project stored = namedIn(acmeAsked(), 4);
        CacheFixture f({stored});
        ReportCache cache(*f.store);
        cache.setBuildingInBackground(true);
        QSignalSpy taken(&cache, &ReportCache::reportsChanged);

        QVERIFY(!cache.latestReport(stored.id, {}).value);
        cache.waitForBuilds();
        QCOMPARE(taken.size(), 1);
        QCOMPARE(cache.latestReport(stored.id, {}).value->totals.visibility, 40);

        // The build for the first change waits until told to go on.
        f.store->replace(namedIn(stored, 10));
        const qint64 held = f.store->revisionOf(stored.id);
        QSemaphore begun;
        QSemaphore goOn;
        cache.setBeforeBuild([&, held](const QUuid &, qint64 revision) {
            if (revision == held) {
                begun.release();
                goOn.acquire();
            }
        });
        const ReportCache::Latest<Report> meanwhile = cache.latestReport(stored.id, {});
        QVERIFY(!meanwhile.current);
        QCOMPARE(meanwhile.value->totals.visibility, 40);
        begun.acquire();

        f.store->replace(namedIn(stored, 7));
        QVERIFY(!cache.latestReport(stored.id, {}).current);
        QVERIFY(taken.wait());
        QCOMPARE(cache.latestReport(stored.id, {}).value->totals.visibility, 70);

        goOn.release();
        cache.waitForBuilds();
        const ReportCache::Latest<Report> last = cache.latestReport(stored.id, {});
        QVERIFY(last.current);
        QCOMPARE(last.value->totals.visibility, 70);
        QCOMPARE(taken.size(), 2);
    }

    // A caller that must not wait asks for the report of the project as it is now; it gets that
    // report even when the project changed before the build began, which drops the cache's own.
    void aReportAskedForLaterIsHandedOverAfterTheProjectChanged()
    {
        const Project stored = namedIn(acmeAsked(), 4);
        // More brands than the cache has threads, each built first and held, so the build asked
        // for later waits behind them.
        QList<Project> projects{stored};
        const int held = QThread::idealThreadCount() + 1;
        for (int i = 0; i < held; ++i)
            projects.append(brand(QStringLiteral("Other %1").arg(i)));
        CacheFixture f(projects);
        ReportCache cache(*f.store);
        cache.setBuildingInBackground(true);
        QSemaphore goOn;
        const auto release = qScopeGuard([&] { goOn.release(held); });
        cache.setBeforeBuild([&](const QUuid &project, qint64) {
            if (project != stored.id)
                goOn.acquire();
        });
        for (int i = 1; i <= held; ++i)
            QVERIFY(!cache.latestReport(projects.at(i).id, {}).current);

        const QFuture<ReportCache::Latest<Report>> later = cache.reportLater(stored, {});
        QVERIFY(!later.isFinished());
        // The screens ask for the changed project before that build begins, which overtakes it.
        f.store->replace(namedIn(stored, 7));
        QVERIFY(!cache.latestReport(stored.id, {}).current);
        goOn.release(held);
        cache.waitForBuilds();

        QVERIFY(later.isFinished());
        QCOMPARE(later.result().value->totals.visibility, 40);
        const ReportCache::Latest<Report> now = cache.latestReport(stored.id, {});
        QVERIFY(now.current);
        QCOMPARE(now.value->totals.visibility, 70);
        // Known already, it is handed over at once.
        const QFuture<ReportCache::Latest<Report>> known = cache.reportLater(*f.store->project(stored.id), {});
        QVERIFY(known.isFinished());
        QCOMPARE(known.result().value->totals.visibility, 70);
    }

    void briefingIsBuiltOncePerRevision()
    {
        // The brand was named for the prompt, and no longer is: one foggier change.
        Project p = acmeAsked();
        const Prompt &asked = p.prompts.first();
        p.runs = {run(Clock::nowWholeSeconds().addDays(-1), namingAcme(asked, 1, 1)),
                  run(Clock::nowWholeSeconds(), namingAcme(asked, 0, 1))};
        CacheFixture f({p});
        ReportCache cache(*f.store);

        const Briefing first = cache.briefing();
        QVERIFY(!first.changes.isEmpty());
        // Each build gives its changes new identifiers, so equal ones are one build.
        QCOMPARE(cache.briefing(), first);

        f.store->save();
        const Briefing rebuilt = cache.briefing();
        QCOMPARE(rebuilt.changes.size(), first.changes.size());
        QVERIFY(changeIDs(rebuilt) != changeIDs(first));
        QCOMPARE(cache.briefing(), rebuilt);
    }
};

QTEST_GUILESS_MAIN(TestReportCache)
#include "TestReportCache.moc"
