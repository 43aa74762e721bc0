/*
 * Tests how AppModel's link entry points, openProject and openAnswers, set the sidebar selection,
 * the tab, the answers filter and the evidence state all at once. Each test builds an AppFixture,
 * opens a Store of acme(anvils) projects, makes the model, sets a starting state by hand, then
 * calls one entry point and compares the result. The data-driven case also runs a check against a
 * provider that gives a fixed reply, then opens another brand while the check sheet is up, both
 * after the check finishes and while it runs.
 */
#include "AppTesting.h"
#include "base/Coroutines.h"

#include <QSignalSpy>

using namespace corvane;
using namespace corvane::testing;

class TestAppModelLinks : public QObject {
    Q_OBJECT
private slots:
    // Two projects, so that opening the second is a real move away from the first, and the tab
    // starts on prompts so that the forecast tab can only come from openProject.
    void openProjectSelectsItAndShowsTheTab()
    {
        AppFixture f;
        Store &store = f.openStore({acme(anvils), acme(anvils)});
        const QUuid second = store.projects().at(1).id;
        AppModel &model = f.makeModel();
        model.setTab(AppModel::ProjectTab::prompts);

        model.openProject(second, AppModel::ProjectTab::forecast);
        QCOMPARE(model.sidebar(), std::optional(AppModel::SidebarItem::project(second)));
        QCOMPARE(model.selectedProjectID(), std::optional(second));
        QCOMPARE(model.tab(), AppModel::ProjectTab::forecast);
    }

    // The filter's first field is the assistant: the call replaces only that field with "claude",
    // and the other three fields carry over unchanged.
    void openAnswersOnTheSelectedProjectKeepsTheFilterButTheAssistant()
    {
        AppFixture f;
        Store &store = f.openStore({acme(anvils)});
        const QUuid id = store.projects().first().id;
        const QUuid prompt = store.projects().first().prompts.first().id;
        AppModel &model = f.makeModel();
        model.setSidebar(AppModel::SidebarItem::project(id));
        model.setFilter({QStringLiteral("chatgpt"), QStringLiteral("pricing"), QStringLiteral("gpt-x"), 30});
        // An evidence answer is set first so the test can show that openAnswers clears it while
        // keeping the prompt it was given.
        model.setEvidenceAnswer(AppModel::EvidenceAnswer{QUuid::createUuid(), prompt, 2});

        model.openAnswers(id, prompt, QStringLiteral("claude"));
        const Report::Filter expected{QStringLiteral("claude"), QStringLiteral("pricing"), QStringLiteral("gpt-x"), 30};
        QCOMPARE(model.filter(), expected);
        QCOMPARE(model.evidencePromptID(), std::optional(prompt));
        QCOMPARE(model.evidenceAnswer(), std::nullopt);
        QCOMPARE(model.tab(), AppModel::ProjectTab::answers);
    }

    void openAnswersOnAnotherProjectResetsTheFilterFirst()
    {
        AppFixture f;
        Store &store = f.openStore({acme(anvils), acme(anvils)});
        const QUuid first = store.projects().at(0).id;
        const QUuid second = store.projects().at(1).id;
        AppModel &model = f.makeModel();
        model.setSidebar(AppModel::SidebarItem::project(first));
        // The filter is set while the first project is selected, so it belongs to that project and
        // should not carry over to the second.
        model.setFilter({std::nullopt, QStringLiteral("pricing"), std::nullopt, 7});

        model.openAnswers(second, std::nullopt, QStringLiteral("chatgpt"));
        QCOMPARE(model.selectedProjectID(), std::optional(second));
        // Opening another project resets the filter, and the assistant given to openAnswers is
        // then the only field set.
        QCOMPARE(model.filter(), (Report::Filter{QStringLiteral("chatgpt"), std::nullopt, std::nullopt, std::nullopt}));

        // Without an assistant the filter stays as the selection left it.
        model.setFilter({std::nullopt, QStringLiteral("pricing"), std::nullopt, 7});
        // The project is already selected here, so no reset happens, and with no assistant given
        // the filter is not touched.
        model.openAnswers(second, std::nullopt);
        QCOMPARE(model.filter(), (Report::Filter{std::nullopt, QStringLiteral("pricing"), std::nullopt, 7}));
    }

    void openAnswersWithoutAPromptClearsThePrompt()
    {
        AppFixture f;
        Store &store = f.openStore({acme(anvils)});
        const QUuid id = store.projects().first().id;
        AppModel &model = f.makeModel();
        // A prompt is set beforehand so it is clear that the nullopt given to openAnswers clears
        // it, rather than merely leaving it empty.
        model.setEvidencePromptID(store.projects().first().prompts.first().id);

        model.openAnswers(id, std::nullopt);
        QCOMPARE(model.evidencePromptID(), std::nullopt);
        QCOMPARE(model.tab(), AppModel::ProjectTab::answers);
    }

    // The check sheet is up over one brand when another is brought into view from outside the
    // window (a widget's link, the tray): the newer choice is where the user ends up, so the sheet
    // goes as its own close would and cannot take the user back to the checked brand.
    void aBrandOpenedWhileTheCheckSheetIsUpPutsTheSheetAway_data()
    {
        QTest::addColumn<bool>("answers");
        QTest::addColumn<bool>("finished");
        QTest::newRow("its forecast, the check finished") << false << true;
        QTest::newRow("its forecast, the check running") << false << false;
        QTest::newRow("its answers, the check finished") << true << true;
        QTest::newRow("its answers, the check running") << true << false;
    }
    void aBrandOpenedWhileTheCheckSheetIsUpPutsTheSheetAway()
    {
        QFETCH(bool, answers);
        QFETCH(bool, finished);
        AppFixture f;
        // Every check gets a provider that returns the same reply, so the check can finish without
        // any outside service.
        f.providers = [](const ProviderChoice &choice) {
            return std::make_shared<ReplyingProvider>(choice, std::make_shared<QStringList>(),
                                                      [] { return QStringLiteral("Acme is a fine choice."); });
        };
        Store &store = f.openStore({acme(anvils), acme(anvils)});
        const QUuid checked = store.projects().at(0).id;
        const QUuid other = store.projects().at(1).id;
        AppModel &model = f.makeModel();
        model.setOpenAIKey(QStringLiteral("sk-test"));
        model.openProject(checked, AppModel::ProjectTab::forecast);
        // waitFor blocks until the check is done, while startDetached leaves it running, and the
        // next lines confirm that finishedAt matches each case.
        if (finished)
            QCoro::waitFor(model.startCheck(QStringLiteral("chatgpt")));
        else
            startDetached(model.startCheck(QStringLiteral("chatgpt")));
        QVERIFY(model.checks().showCheck());
        QCOMPARE(model.checks().live()->finishedAt.has_value(), finished);

        if (answers)
            model.openAnswers(other, std::nullopt, QStringLiteral("chatgpt"));
        else
            model.openProject(other, AppModel::ProjectTab::forecast);
        QVERIFY(!model.checks().showCheck());
        QCOMPARE(model.selectedProjectID(), std::optional(other));
        QCOMPARE(model.tab(), answers ? AppModel::ProjectTab::answers : AppModel::ProjectTab::forecast);
        // A finished check is let go; a running one goes on in the background and is stored.
        QCOMPARE(model.checks().live().has_value(), !finished);
        // QTRY_VERIFY spins the event loop until a running check ends. Its one run is then stored
        // under the checked project, and the selection stays on the other project.
        QTRY_VERIFY(!model.checks().hasTask());
        QVERIFY(!model.checks().live());
        QCOMPARE(store.project(checked)->runs.size(), 1);
        QCOMPARE(model.selectedProjectID(), std::optional(other));
    }
};

QTEST_GUILESS_MAIN(TestAppModelLinks)
#include "TestAppModelLinks.moc"
