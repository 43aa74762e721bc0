#include "AppTesting.h"

#include "model/Clock.h"

#include <QDir>
#include <QTest>

using namespace corvane;
using namespace corvane::testing;

namespace {

// The brand named in `named` of ten ChatGPT answers.
Project namedIn(Project project, int named)
{
    project.runs = {runNaming(project.prompts.first().id, named, 10)};
    return project;
}

} // namespace

class TestAppModelReports : public QObject {
    Q_OBJECT

    ScopedMockClock m_clock;

private slots:
    // A report is built from the project value handed in, so handing in a
    // different value of the same project shows whether it was built again.
    void reportIsBuiltOncePerProjectFilterAndRevision()
    {
        AppFixture f;
        const Project stored = namedIn(acme(anvils), 4);
        const Project other = acme(anvils);
        f.openStore({stored, other});
        AppModel &model = f.makeModel();
        const Project changed = namedIn(stored, 10);

        QCOMPARE(model.reports().report(stored, {}).totals.visibility, 40);
        QCOMPARE(model.reports().report(changed, {}).totals.visibility, 40);
        // Another filter is another report, built from the value it is given.
        QCOMPARE(model.reports().report(changed, on(QStringLiteral("chatgpt"))).totals.visibility, 100);
        QCOMPARE(model.reports().report(stored, on(QStringLiteral("chatgpt"))).totals.visibility, 100);

        // A save of another project leaves the reports as they are; a save of the project makes them stale.
        f.store->update(other.id, [](Project &p) { p.name = QStringLiteral("Renamed"); });
        QCOMPARE(model.reports().report(changed, {}).totals.visibility, 40);
        f.store->update(stored.id, [](Project &p) { p.name = QStringLiteral("Renamed"); });
        QCOMPARE(model.reports().report(changed, {}).totals.visibility, 100);
        QCOMPARE(model.reports().report(stored, on(QStringLiteral("chatgpt"))).totals.visibility, 40);
    }

    void failedSaveAlsoMakesReportsStale()
    {
        AppFixture f;
        const Project stored = namedIn(acme(anvils), 4);
        f.openStore({stored});
        AppModel &model = f.makeModel();
        QCOMPARE(model.reports().report(stored, {}).totals.visibility, 40);

        QVERIFY(QFile::remove(f.storePath()));
        QVERIFY(QDir().mkpath(f.storePath()));
        QVERIFY_THROWS_EXCEPTION(AppError, f.store->save());
        QCOMPARE(model.reports().report(namedIn(stored, 10), {}).totals.visibility, 100);
    }

    void selectedReportFollowsTheSelectionAndFilter()
    {
        AppFixture f;
        const Project a = namedIn(acme(anvils), 4);
        f.openStore({a});
        AppModel &model = f.makeModel();
        QCOMPARE(model.selectedReport()->totals.visibility, 40);
        model.setFilter(on(QStringLiteral("claude")));
        QCOMPARE(model.selectedReport()->totals.runs, 0);

        model.setSelectedProjectID(std::nullopt);
        QVERIFY(!model.selectedReport());
        model.setSelectedProjectID(QUuid::createUuid());
        QVERIFY(!model.selectedReport());
    }

    void briefingIsBuiltOncePerRevision()
    {
        // The brand was named for the prompt, and no longer is: one foggier change.
        Project p = acme(anvils);
        const QUuid prompt = p.prompts.first().id;
        p.runs = {runNaming(prompt, 1, 1), runNaming(prompt, 0, 1)};
        p.runs[0].at = Clock::now().addDays(-1);
        AppFixture f;
        f.openStore({p});
        AppModel &model = f.makeModel();

        const Briefing first = model.reports().briefing();
        QVERIFY(!first.changes.isEmpty());
        // Each build gives its changes new identifiers, so equal ones are one build.
        QCOMPARE(model.reports().briefing(), first);

        f.store->save();
        const Briefing rebuilt = model.reports().briefing();
        QCOMPARE(rebuilt.changes.size(), first.changes.size());
        QVERIFY(changeIDs(rebuilt) != changeIDs(first));
        QCOMPARE(model.reports().briefing(), rebuilt);
    }
};

QTEST_GUILESS_MAIN(TestAppModelReports)
#include "TestAppModelReports.moc"
