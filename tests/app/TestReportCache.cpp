#include "app/ReportCache.h"

#include "AppTesting.h"
#include "common/Fixtures.h"
#include "model/Clock.h"
#include "model/Store.h"

#include <QTemporaryDir>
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

        // Any save, even of another project, makes every report stale, and
        // the first one asked for after it lets the older ones go.
        f.store->update(other.id, [](Project &p) { p.name = QStringLiteral("Renamed"); });
        QCOMPARE(cache.report(changed, {}).totals.visibility, 100);
        QCOMPARE(cache.reportCount(), 1);
        QCOMPARE(cache.report(stored, on(QStringLiteral("chatgpt"))).totals.visibility, 40);
        QCOMPARE(cache.reportCount(), 2);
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
