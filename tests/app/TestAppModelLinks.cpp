#include "AppTesting.h"

#include <QSignalSpy>

using namespace corvane;
using namespace corvane::testing;

class TestAppModelLinks : public QObject {
    Q_OBJECT
private slots:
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

    void openAnswersOnTheSelectedProjectKeepsTheFilterButTheAssistant()
    {
        AppFixture f;
        Store &store = f.openStore({acme(anvils)});
        const QUuid id = store.projects().first().id;
        const QUuid prompt = store.projects().first().prompts.first().id;
        AppModel &model = f.makeModel();
        model.setSidebar(AppModel::SidebarItem::project(id));
        model.setFilter({QStringLiteral("chatgpt"), QStringLiteral("pricing"), QStringLiteral("gpt-x"), 30});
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
        model.setFilter({std::nullopt, QStringLiteral("pricing"), std::nullopt, 7});

        model.openAnswers(second, std::nullopt, QStringLiteral("chatgpt"));
        QCOMPARE(model.selectedProjectID(), std::optional(second));
        QCOMPARE(model.filter(), (Report::Filter{QStringLiteral("chatgpt"), std::nullopt, std::nullopt, std::nullopt}));

        // Without an assistant the filter stays as the selection left it.
        model.setFilter({std::nullopt, QStringLiteral("pricing"), std::nullopt, 7});
        model.openAnswers(second, std::nullopt);
        QCOMPARE(model.filter(), (Report::Filter{std::nullopt, QStringLiteral("pricing"), std::nullopt, 7}));
    }

    void openAnswersWithoutAPromptClearsThePrompt()
    {
        AppFixture f;
        Store &store = f.openStore({acme(anvils)});
        const QUuid id = store.projects().first().id;
        AppModel &model = f.makeModel();
        model.setEvidencePromptID(store.projects().first().prompts.first().id);

        model.openAnswers(id, std::nullopt);
        QCOMPARE(model.evidencePromptID(), std::nullopt);
        QCOMPARE(model.tab(), AppModel::ProjectTab::answers);
    }
};

QTEST_GUILESS_MAIN(TestAppModelLinks)
#include "TestAppModelLinks.moc"
