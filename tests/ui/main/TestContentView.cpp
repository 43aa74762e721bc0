#include "app/AppTesting.h"
#include "common/Await.h"
#include "common/Fixtures.h"
#include "common/LateKeyring.h"
#include "model/Defaults.h"
#include "sample/SampleProject.h"
#include "ui/Rendering.h"
#include "ui/ScreenChecks.h"
#include "ui/editors/ProjectEditor.h"
#include "ui/editors/PromptLineRow.h"
#include "ui/editors/PromptsEditor.h"
#include "ui/intro/NewBrandSheet.h"
#include "ui/main/BrandSidebar.h"
#include "ui/main/BriefingPane.h"
#include "ui/main/ContentView.h"
#include "ui/main/EditorSheet.h"
#include "ui/main/ElidedLine.h"
#include "ui/main/EmptyState.h"
#include "ui/main/FileChooser.h"
#include "ui/main/MainWindow.h"
#include "ui/main/NoticeBanner.h"
#include "ui/main/ProjectHeader.h"
#include "ui/main/ProjectPane.h"
#include "ui/main/ProjectTabBar.h"
#include "ui/main/TrayPanel.h"
#include "ui/report/BriefingView.h"
#include "ui/report/CheckList.h"
#include "ui/report/EvidenceView.h"
#include "ui/report/ForecastCards.h"
#include "ui/report/MatrixView.h"
#include "ui/report/NamedMark.h"
#include "ui/report/ReportView.h"
#include "ui/theme/Bar.h"
#include "ui/theme/BorderedButton.h"
#include "ui/theme/Capsule.h"
#include "ui/theme/Condition.h"
#include "ui/theme/FilterMenu.h"
#include "ui/theme/FlowChips.h"
#include "ui/theme/Focus.h"
#include "ui/theme/TextBlock.h"
#include "ui/theme/TextButton.h"

#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSemaphore>
#include <QSignalSpy>
#include <QSplitter>
#include <QTest>

using namespace corvane;
using namespace corvane::testing;

Q_DECLARE_METATYPE(std::function<void()>)

namespace {

using Row = BrandSidebar::Row;

// Acme as a record from the sync folder or an import may bring it: `text` as its first prompt,
// a competitor and an alias, and a website half as long, checked three times, on ChatGPT and then
// Claude, each naming its model; with a `tag`, its two prompts are tagged with it, the second with
// its last letter doubled.
Project endless(const QString &text, const QString &tag = {})
{
    Project project = acme(anvils, {text, QStringLiteral("best anvils")});
    if (!tag.isEmpty()) {
        project.prompts[0].tags = QStringList{tag};
        project.prompts[1].tags = QStringList{tag + tag.back()};
    }
    project.competitors.append(text);
    project.aliases.append(text);
    project.website = QStringLiteral("https://") + text.left(text.size() / 2).remove(u' ') + QStringLiteral(".example");
    for (int i = 0; i < 3; ++i) {
        QList<Answer> answers;
        for (const Prompt &prompt : std::as_const(project.prompts))
            answers += namingAcme(prompt, 2, 4, std::nullopt, QStringLiteral("Globex."));
        const bool claude = i == 1;
        project.runs.append(run(QDateTime(QDate(2026, 5, 14), QTime(9, 5)).addDays(i), answers,
                                claude ? QStringLiteral("claude") : QStringLiteral("chatgpt"),
                                claude ? QStringLiteral("claude-sonnet-4") : QStringLiteral("gpt-5")));
    }
    return project;
}

// The content view at the render size, shown and up to date.
void showAt(ContentView &view, QSize size = QSize(1200, 800))
{
    view.resize(size);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.refreshNow();
}

QMenu *openBrandMenu(ContentView &view, const QUuid &project)
{
    return view.sidebar()->showMenu(project, view.mapToGlobal(QPoint(40, 120)));
}

QAction *menuAction(QMenu *menu, const QString &text)
{
    for (QAction *action : menu->actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

// A right click on the sidebar's row `index`, as the window system sends it: the press, the context
// menu it asks for, the release. Gives the menu that opened.
QMenu *rightClickRow(ContentView &view, int index)
{
    QListWidget *list = view.sidebar()->list();
    const QPoint at = list->visualItemRect(list->item(index)).center();
    QTest::mousePress(list->viewport(), Qt::RightButton, {}, at);
    QContextMenuEvent request(QContextMenuEvent::Mouse, at, list->viewport()->mapToGlobal(at));
    QCoreApplication::sendEvent(list->viewport(), &request);
    QTest::mouseRelease(list->viewport(), Qt::RightButton, {}, at);
    return view.sidebar()->findChild<QMenu *>(QStringLiteral("brandMenu"));
}

// An app whose keyring answers late, as at a start before the keyring is unlocked: the window is
// built and appears while the keys and the ChatGPT account are still being read.
struct LateStart {
    LateStart()
    {
        f.secretStore = &keyring.secretStore();
        f.credentialStore = &keyring.credentialStore();
    }

    // The window appears with the reading under way; the keyring then answers.
    void start(ContentView &view)
    {
        QCoro::Task<KeychainStatus> loading = f.model->loadSecrets();
        view.appeared();
        keyring.answer();
        QCOMPARE(await(std::move(loading)), KeychainStatus::done);
    }

    AppFixture f;
    LateKeyring keyring;
};

// An on-device model that fails as soon as it is asked whether it can read, with what `fail` throws.
class FailingOnDevice : public ScriptedLanguageModel {
public:
    explicit FailingOnDevice(std::function<void()> fail) : m_fail(std::move(fail)) {}
    Availability availability() const override
    {
        m_fail();
        return ScriptedLanguageModel::availability();
    }

private:
    std::function<void()> m_fail;
};

JSON listedModel(const QString &slug, const QString &name)
{
    return JSON(JSON::Object{{QStringLiteral("visibility"), JSON(QStringLiteral("list"))},
                             {QStringLiteral("slug"), JSON(slug)},
                             {QStringLiteral("display_name"), JSON(name)}});
}

// A project as a user's grows: several competitors, some with long names, a long prompt, a site
// with a long name, and a check a week for a year.
Project grownProject()
{
    Project project = SelfTest::sampleProject(true);
    project.competitors += {QStringLiteral("Follow Up Boss"), QStringLiteral("Microsoft Dynamics 365 Sales Professional")};
    Prompt question;
    question.text = QStringLiteral("Which CRM do growing real estate brokerages with many part-time agents recommend for "
                                   "lead routing?");
    project.prompts.append(question);
    // The checks of the last days asked each prompt three times, of a model that is named.
    for (Run &run : project.runs) {
        run.model = QStringLiteral("gpt-5");
        const QList<Answer> once = run.answers;
        for (const QString &text : {QStringLiteral("Pipedrive, then Zoho."), QStringLiteral("HubSpot, Salesforce or Follow Up Boss.")}) {
            for (Answer answer : once) {
                answer.text = text;
                run.answers.append(answer);
            }
        }
    }
    // The latest answers cite a site with an 83-character name.
    for (Answer &answer : project.runs.last().answers)
        answer.sources = QList<Source>{{QStringLiteral("https://") + QString(40, u'r') + u'.' + QString(30, u's') + QStringLiteral(".example.com/crm"), std::nullopt}};
    const QList<Run> recent = project.runs;
    for (int week = 1; week <= 52; ++week) {
        for (const Run &run : recent) {
            Run earlier = run;
            earlier.id = QUuid::createUuid();
            earlier.at = run.at.addDays(-7 * week);
            for (Answer &answer : earlier.answers) {
                if (week % 3 == 0)
                    answer.text = QStringLiteral("Salesforce, then Microsoft Dynamics 365 Sales Professional.");
            }
            earlier.answers.append(SelfTest::sampleAnswers({question.id}, {QStringLiteral("Follow Up Boss, then HubSpot.")}));
            project.runs.prepend(earlier);
        }
    }
    return project;
}

// What the window shows: a year of checks (with a 41-character competitor), the same with a
// 300-character brand, or thirty brands.
enum class Content { year, longBrand, thirtyBrands };

QList<Project> projectsOf(Content content)
{
    Project grown = grownProject();
    switch (content) {
    case Content::year: break;
    case Content::longBrand:
        grown.name = grown.brand = QString(300, u'W');
        break;
    case Content::thirtyBrands: {
        QList<Project> brands{grown};
        for (int i = 1; i < 30; ++i) {
            Project other = SelfTest::sampleProject(true);
            other.id = QUuid::createUuid();
            other.name = other.brand = QStringLiteral("Brand %1").arg(i);
            brands.append(other);
        }
        return brands;
    }
    }
    return {grown};
}

// Every visible part of `view` ends inside the window, and inside the scroll area it stands in
// where that area never scrolls sideways.
void verifyInsideTheWindow(QWidget &view)
{
    for (QWidget *child : view.findChildren<QWidget *>()) {
        if (!child->isVisible() || child->width() == 0)
            continue;
        QWidget *bound = &view;
        for (QWidget *up = child->parentWidget(); up && up != &view; up = up->parentWidget()) {
            auto *area = qobject_cast<QAbstractScrollArea *>(up->parentWidget());
            if (area && up == area->viewport()) {
                if (area->horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOff)
                    bound = up;
                break;
            }
        }
        const int right = child->mapTo(&view, QPoint(child->width(), 0)).x();
        const int limit = bound->mapTo(&view, QPoint(bound->width(), 0)).x();
        QVERIFY2(right <= limit, qPrintable(QStringLiteral("%1 \"%2\" ends at %3, beyond %4")
                                                .arg(child->metaObject()->className(), child->objectName())
                                                .arg(right)
                                                .arg(limit)));
    }
}

} // namespace

class TestContentView : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { Theme::registerFonts(); }
    void cleanup() { FileChooser::reset(); }

    void anEmptyStoreShowsTheEmptyStateWhoseButtonAddsABrand()
    {
        AppFixture f;
        AppModel &model = f.makeModel();
        ContentView view(model);
        showAt(view);
        QCOMPARE(view.page(), ContentView::Page::empty);
        const QList<Row> rows = BrandSidebar::rows(model.projectList(), model.reports());
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().kind, Row::Kind::header);
        QCOMPARE(rows.first().title, QStringLiteral("Brands"));
        QVERIFY(!view.editing());
        QTest::mouseClick(view.emptyState()->startButton(), Qt::LeftButton);
        QVERIFY(view.editing());
        QVERIFY(view.editing()->isNew());
        QVERIFY(qobject_cast<NewBrandSheet *>(view.editorSheet()->content()));
        QCOMPARE(view.editorSheet()->windowModality(), Qt::WindowModal);
        // Esc closes the sheet.
        QTest::keyClick(view.editorSheet(), Qt::Key_Escape);
        QTRY_VERIFY(!view.editing());
    }

    void sidebarRowsTellEachBrandsWeatherAndTheBadNews()
    {
        AppFixture f;
        Project clear = acme(anvils);
        const QUuid prompt = clear.prompts.first().id;
        clear.runs.append(runNaming(prompt, 18, 25));
        Project foggier = brand(QStringLiteral("Acme"), {QStringLiteral("Globex")});
        foggier.name = foggier.brand = QStringLiteral("Acme");
        foggier.prompts.append(testing::prompt(QStringLiteral("best anvils")));
        Run before = runNaming(foggier.prompts.first().id, 5, 5);
        before.at = Clock::nowWholeSeconds().addSecs(-7200);
        Run after = runNaming(foggier.prompts.first().id, 0, 5);
        after.at = Clock::nowWholeSeconds().addSecs(-3600);
        foggier.runs = {before, after};
        const Project none = brand(QStringLiteral("Initech"));
        f.openStore({clear, none, foggier});
        AppModel &model = f.makeModel();
        const QList<Row> rows = BrandSidebar::rows(model.projectList(), model.reports());
        QCOMPARE(rows.size(), 5);
        QCOMPARE(rows.at(0).kind, Row::Kind::briefing);
        QCOMPARE(rows.at(0).badge, BriefingView::worthALook(model.reports().briefing()));
        QVERIFY(rows.at(0).badge >= 1);
        QCOMPARE(rows.at(1).title, QStringLiteral("Brands"));
        QCOMPARE(rows.at(2).detail, QStringLiteral("Clear \u00B7 72%"));
        QCOMPARE(rows.at(2).symbol, QStringLiteral("sun.max.fill"));
        QCOMPARE(rows.at(3).detail, QStringLiteral("No forecast yet"));
        QCOMPARE(rows.at(3).symbol, QStringLiteral("cloud"));
        QCOMPARE(rows.at(4).detail, QStringLiteral("Dense fog \u00B7 0%"));

        // Only clearer news: no badge.
        AppFixture g;
        Project better = foggier;
        std::swap(better.runs[0].answers, better.runs[1].answers);
        const Store &store = g.openStore({better});
        ReportCache reports(store);
        QCOMPARE(BrandSidebar::rows(ProjectList(store), reports).first().badge, 0);
    }

    // A change to one brand repaints that brand's row and no other: the Briefing row, the
    // heading and the other brands' rows stay as they were drawn.
    void oneBrandsChangeRepaintsOnlyItsRow()
    {
        AppFixture f;
        QList<Project> brands;
        for (int i = 1; i <= 6; ++i)
            brands.append(brand(QStringLiteral("Brand %1").arg(i)));
        Store &store = f.openStore(brands);
        AppModel &model = f.makeModel();
        ContentView view(model);
        showAt(view);
        QListWidget *list = view.sidebar()->list();
        QCOMPARE(list->count(), 8);
        QCoreApplication::processEvents();
        // What the list repaints from here on.
        struct Painted : QObject {
            QRegion region;
            bool eventFilter(QObject *, QEvent *event) override
            {
                if (event->type() == QEvent::Paint)
                    region += static_cast<QPaintEvent *>(event)->region();
                return false;
            }
        } painted;
        list->viewport()->installEventFilter(&painted);

        // A prompt added changes nothing the row shows; the new name does.
        store.update(brands.at(2).id, [](Project &p) { p.prompts.append(prompt(QStringLiteral("best anvils"))); });
        store.update(brands.at(2).id, [](Project &p) { p.brand = QStringLiteral("Renamed"); });
        QListWidgetItem *changed = list->item(4);
        QTRY_COMPARE(changed->data(Qt::AccessibleTextRole).toString(), QStringLiteral("Renamed, No forecast yet"));
        QTRY_VERIFY(!painted.region.isEmpty());
        QCoreApplication::processEvents();
        for (int i = 0; i < list->count(); ++i) {
            if (list->item(i) != changed)
                QVERIFY2(!painted.region.intersects(list->visualItemRect(list->item(i))), qPrintable(QString::number(i)));
        }
    }

    // A sidebar row speaks a name of any length as far as a tooltip shows it.
    void aSidebarRowSpeaksALongNameAsFarAsATooltipShows()
    {
        AppFixture f;
        f.openStore({brand(QString(1'000'000, u'W'))});
        AppModel &model = f.makeModel();
        ContentView view(model);
        showAt(view);
        QListWidget *list = view.sidebar()->list();
        QTRY_COMPARE(list->count(), 3);
        QCOMPARE(list->item(2)->data(Qt::AccessibleTextRole).toString(),
                 QString(longestToolTip, u'W') + QStringLiteral("\u2026, No forecast yet"));
    }

    void selectingARowShowsThatBrandsForecast()
    {
        AppFixture f;
        const Project a = acme(anvils);
        const Project b = brand(QStringLiteral("Globex"));
        f.openStore({a, b});
        AppModel &model = f.makeModel();
        ContentView view(model);
        showAt(view);
        QCOMPARE(view.page(), ContentView::Page::briefing);
        QListWidget *list = view.sidebar()->list();
        const QRect second = list->visualItemRect(list->item(3));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, second.center());
        QCOMPARE(model.sidebar(), std::optional(AppModel::SidebarItem::project(b.id)));
        QCOMPARE(model.selectedProjectID(), std::optional(b.id));
        view.refreshNow();
        QCOMPARE(view.page(), ContentView::Page::project);
        QCOMPARE(view.projectPane()->header()->project().id, b.id);
        QVERIFY(view.projectPane()->reportView());
        QCOMPARE(view.projectPane()->currentTabPage()->objectName(), QStringLiteral("forecastPage"));

        // The keyboard moves the selection too.
        list->setFocus();
        QTest::keyClick(list, Qt::Key_Up);
        QCOMPARE(model.sidebar(), std::optional(AppModel::SidebarItem::project(a.id)));
    }

    // On the Answers tab, a brand clicked in the sidebar shows its own least visible prompt and that
    // prompt's checks, at every switch: the prompt selected before was the brand's before.
    void anotherBrandOnTheAnswersTabShowsItsOwnPrompt()
    {
        AppFixture f;
        QList<Project> brands;
        for (const QString &name : {QStringLiteral("Acme"), QStringLiteral("Globex"), QStringLiteral("Initech")}) {
            Project p = acme(anvils, {QStringLiteral("best anvils"), QStringLiteral("cheap anvils")});
            p.name = p.brand = name;
            // The first prompt's answers name the brand half as often as the second's.
            const QString named = name + QLatin1Char('.');
            const QDateTime first(QDate(2026, 5, 14), QTime(9, 5));
            for (int i = 0; i < 3; ++i) {
                p.runs.append(run(first.addDays(i),
                                  answers(p.prompts[0], 1, named) + answers(p.prompts[0], 1, QStringLiteral("No idea."))
                                      + answers(p.prompts[1], 2, named)));
            }
            brands.append(p);
        }
        f.openStore(brands);
        AppModel &model = f.makeModel();
        ContentView view(model);
        showAt(view);
        view.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&view));
        QListWidget *list = view.sidebar()->list();
        // The brands' rows follow the Briefing's and the section's heading, in store order.
        const auto click = [&](int brand) {
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                              list->visualItemRect(list->item(2 + brand)).center());
            QCOMPARE(model.selectedProjectID(), std::optional(brands[brand].id));
            view.refreshNow();
        };
        click(0);
        QTest::keyClick(&view, Qt::Key_3, Qt::ControlModifier);
        QCOMPARE(model.tab(), AppModel::ProjectTab::answers);
        view.refreshNow();
        for (const int brand : {0, 1, 2, 1}) {
            if (brand != 0)
                click(brand);
            const Project &p = brands[brand];
            const QUuid first = p.prompts[0].id; // the least visible
            QCOMPARE(model.evidencePromptID(), std::optional(first));
            EvidenceView *evidence = view.projectPane()->evidenceView();
            QVERIFY(evidence);
            QCOMPARE(evidence->promptID(), std::optional(first));
            const CheckList *checks = evidence->findChild<CheckList *>(QStringLiteral("checkList"));
            QVERIFY(checks);
            QCOMPARE(checks->model()->rowCount(), 3);
            QCOMPARE(evidence->findChild<TextBlock *>(QStringLiteral("answerTitle"))->text(),
                     QStringLiteral("best anvils"));
        }
        // Another screen opening a brand's prompt is still heard, though the prompt is named before
        // the tab has the brand.
        model.openAnswers(brands[2].id, brands[2].prompts[1].id);
        view.refreshNow();
        QCOMPARE(model.evidencePromptID(), std::optional(brands[2].prompts[1].id));
        QCOMPARE(view.projectPane()->evidenceView()->promptID(), std::optional(brands[2].prompts[1].id));
        QCOMPARE(view.projectPane()->evidenceView()->findChild<TextBlock *>(QStringLiteral("answerTitle"))->text(),
                 QStringLiteral("cheap anvils"));
    }

    void rowMenuEditsOrDeletesAtOnce()
    {
        AppFixture f;
        const Project a = acme(anvils);
        const Project b = brand(QStringLiteral("Globex"));
        f.openStore({a, b});
        AppModel &model = f.makeModel();
        model.openProject(a.id, AppModel::ProjectTab::forecast);
        ContentView view(model);
        showAt(view);

        QPointer<QMenu> menu = openBrandMenu(view, b.id);
        QVERIFY(menu);
        menuAction(menu, QStringLiteral("Edit\u2026"))->trigger();
        QCOMPARE(view.editing(), std::optional(ProjectEditor::Target::edit(b.id)));
        QVERIFY(qobject_cast<ProjectEditor *>(view.editorSheet()->content()));
        // Another target replaces the sheet.
        view.openEditor(ProjectEditor::Target::edit(a.id));
        QCOMPARE(view.editing(), std::optional(ProjectEditor::Target::edit(a.id)));
        view.editorSheet()->reject();
        QTRY_VERIFY(!view.editing());
        if (menu)
            menu->close();

        menu = openBrandMenu(view, a.id);
        menuAction(menu, QStringLiteral("Delete"))->trigger();
        QCOMPARE(f.store->projects().size(), 1);
        QCOMPARE(model.selectedProjectID(), std::optional(b.id));
        QCOMPARE(model.sidebar(), std::optional(AppModel::SidebarItem::briefing()));
        QTRY_COMPARE(view.sidebar()->list()->count(), 3);
        if (menu)
            menu->close();

        model.openProject(b.id, AppModel::ProjectTab::forecast);
        menu = openBrandMenu(view, b.id);
        menuAction(menu, QStringLiteral("Delete"))->trigger();
        QVERIFY(!model.sidebar());
        view.refreshNow();
        QCOMPARE(view.page(), ContentView::Page::empty);
        QTRY_COMPARE(view.sidebar()->list()->count(), 1);
    }

    void aRightClickOpensTheRowsMenuAndDeletingAnotherBrandKeepsWhatIsShown_data()
    {
        QTest::addColumn<bool>("briefing"); // shown: the Briefing, else the first brand
        QTest::newRow("a brand shown") << false;
        QTest::newRow("the Briefing shown") << true;
    }
    void aRightClickOpensTheRowsMenuAndDeletingAnotherBrandKeepsWhatIsShown()
    {
        QFETCH(bool, briefing);
        AppFixture f;
        const Project a = acme(anvils);
        const Project b = brand(QStringLiteral("Globex"));
        f.openStore({a, b});
        AppModel &model = f.makeModel();
        if (!briefing)
            model.openProject(a.id, AppModel::ProjectTab::forecast);
        const std::optional<AppModel::SidebarItem> shown = model.sidebar();
        ContentView view(model);
        showAt(view);

        // Globex's row: the menu opens for it, and the window still shows what it showed.
        QPointer<QMenu> menu = rightClickRow(view, 3);
        QVERIFY(menu);
        QCOMPARE(model.sidebar(), shown);
        menuAction(menu, QStringLiteral("Delete"))->trigger();
        QTRY_COMPARE(f.store->projects().size(), 1);
        QCOMPARE(f.store->projects().first().id, a.id);
        QCOMPARE(model.sidebar(), shown);
        QTRY_COMPARE(view.sidebar()->list()->count(), 3);
        view.refreshNow();
        QCOMPARE(view.page(), briefing ? ContentView::Page::briefing : ContentView::Page::project);
        if (!briefing)
            QCOMPARE(view.projectPane()->header()->project().id, a.id);
        if (menu)
            menu->close();
    }

    void theHighlightFollowsWhatIsShown_data()
    {
        QTest::addColumn<bool>("onTheRow"); // a Ctrl+click on the highlighted row, else a click on blank space
        QTest::newRow("blank space") << false;
        QTest::newRow("Ctrl+click on the highlighted row") << true;
    }
    void theHighlightFollowsWhatIsShown()
    {
        QFETCH(bool, onTheRow);
        AppFixture f;
        const Project a = acme(anvils);
        f.openStore({a, brand(QStringLiteral("Globex"))});
        AppModel &model = f.makeModel();
        model.openProject(a.id, AppModel::ProjectTab::forecast);
        ContentView view(model);
        showAt(view);
        QListWidget *list = view.sidebar()->list();
        QListWidgetItem *shown = list->currentItem();
        QVERIFY(shown && shown->isSelected());

        const QRect last = list->visualItemRect(list->item(list->count() - 1));
        const QPoint at = onTheRow ? list->visualItemRect(shown).center() : QPoint(last.center().x(), last.bottom() + 20);
        QVERIFY(list->viewport()->rect().contains(at));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, onTheRow ? Qt::ControlModifier : Qt::NoModifier, at);
        QCOMPARE(model.sidebar(), std::optional(AppModel::SidebarItem::project(a.id)));
        QCOMPARE(list->selectedItems(), QList<QListWidgetItem *>{shown});
    }

    void brandsThatASyncBringsToAnEmptyWindowShowTheBriefing()
    {
        AppFixture f;
        AppModel &model = f.makeModel();
        ContentView view(model);
        showAt(view);
        QCOMPARE(view.page(), ContentView::Page::empty);
        // The first pull of a second computer applies what the other one stored.
        const Project a = acme(anvils);
        f.store->applyRemoteChanges({a, brand(QStringLiteral("Globex"))}, {});
        QTRY_COMPARE(view.page(), ContentView::Page::briefing);
        QCOMPARE(model.sidebar(), std::optional(AppModel::SidebarItem::briefing()));
        QCOMPARE(view.sidebar()->list()->count(), 4);
        QVERIFY(view.sidebar()->list()->item(0)->isSelected());
    }

    void aDeleteThatDidNotSaveKeepsTheRowAndSaysWhy_data() { saveModes(); }

    void aDeleteThatDidNotSaveKeepsTheRowAndSaysWhy()
    {
        QFETCH(bool, background);
        AppFixture f;
        const Project a = acme(anvils);
        const Project b = brand(QStringLiteral("Globex"));
        f.openStore({a, b});
        f.store->setSavingInBackground(background);
        AppModel &model = f.makeModel();
        model.openProject(b.id, AppModel::ProjectTab::forecast);
        ContentView view(model);
        showAt(view);
        f.blockSaves();

        QMenu *menu = openBrandMenu(view, b.id);
        menuAction(menu, QStringLiteral("Delete"))->trigger();
        // The deletion awaits its write, the window going on meanwhile.
        QTRY_VERIFY(model.notice());
        QCoreApplication::processEvents();
        view.refreshNow();

        // The file still holds the brand, and so does the window: its row, the selection, its pane.
        QCOMPARE(f.store->projects().size(), 2);
        QCOMPARE(BrandSidebar::rows(model.projectList(), model.reports()).size(), 4);
        QCOMPARE(view.sidebar()->list()->count(), 4);
        QCOMPARE(model.selectedProjectID(), std::optional(b.id));
        QCOMPARE(view.page(), ContentView::Page::project);
        QVERIFY(model.notice() && model.notice()->startsWith(QStringLiteral("Couldn't save your projects")));
        QVERIFY(view.projectPane()->header()->banner()->isVisible());
    }

    // Deleting the last brand from its row's menu leaves the keyboard in the sidebar's quiet place,
    // not on a list with nothing to land on; Tab goes on from the list's place to New Project.
    void deletingTheLastBrandLeavesTheKeyboardInTheSidebar()
    {
        AppFixture f;
        const Project a = acme(anvils);
        f.openStore({a});
        AppModel &model = f.makeModel();
        model.openProject(a.id, AppModel::ProjectTab::forecast);
        ContentView view(model);
        showAt(view);
        view.activateWindow();
        view.sidebar()->list()->setFocus(Qt::TabFocusReason);

        QMenu *menu = openBrandMenu(view, a.id);
        menuAction(menu, QStringLiteral("Delete"))->trigger();
        QTRY_VERIFY(f.store->projects().isEmpty());
        auto *newProject = view.sidebar()->findChild<QPushButton *>(QStringLiteral("newProject"));
        QVERIFY(newProject);
        QTRY_COMPARE(QApplication::focusWidget(), Focus::quietPlace(view.sidebar()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), view.sidebar()->list());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), newProject);
    }

    // A deleted brand's checks leave memory with it: neither the page on show nor one shown
    // before it holds on to them.
    void aDeletedBrandsChecksLeaveTheWindowWithIt()
    {
        AppFixture f;
        Project a = acme(anvils);
        for (int i = 0; i < 2; ++i)
            a.runs.append(runNaming(a.prompts.first().id, 1, 2));
        f.openStore({a});
        AppModel &model = f.makeModel();
        ContentView view(model);
        showAt(view);
        model.setSidebar(AppModel::SidebarItem::briefing());
        QTRY_COMPARE(view.page(), ContentView::Page::briefing);
        model.openProject(a.id, AppModel::ProjectTab::answers);
        QTRY_VERIFY(view.projectPane()->evidenceView() && view.projectPane()->evidenceView()->isVisible());
        QVERIFY(!a.runs.isDetached());

        await(model.deleteProject(a.id));
        QTRY_COMPARE(view.page(), ContentView::Page::empty);
        QTRY_VERIFY(a.runs.isDetached());
    }

    // A name tracked from the forecast's chips or the briefing's card is written through the
    // model, and a write that fails is told and taken back.
    void aTrackedNameThatDidNotSaveIsTold_data()
    {
        QTest::addColumn<bool>("background");
        QTest::addColumn<bool>("fromBriefing");
        QTest::newRow("forecast, written at once") << false << false;
        QTest::newRow("forecast, written by the writer thread") << true << false;
        QTest::newRow("briefing, written at once") << false << true;
        QTest::newRow("briefing, written by the writer thread") << true << true;
    }
    void aTrackedNameThatDidNotSaveIsTold()
    {
        QFETCH(bool, background);
        QFETCH(bool, fromBriefing);
        AppFixture f;
        // The latest check's readings name Initech, whom nobody tracks.
        Project a = acme(anvils);
        Run before = runNaming(a.prompts.first().id, 1, 2);
        before.at = Clock::nowWholeSeconds().addSecs(-7200);
        Run latest = runNaming(a.prompts.first().id, 1, 2);
        latest.at = Clock::nowWholeSeconds().addSecs(-3600);
        for (Answer &answer : latest.answers)
            answer.brandsNamed = QStringList{QStringLiteral("Initech")};
        a.runs = {before, latest};
        f.openStore({a});
        f.store->setSavingInBackground(background);
        AppModel &model = f.makeModel();
        if (!fromBriefing)
            model.openProject(a.id, AppModel::ProjectTab::forecast);
        ContentView view(model);
        showAt(view);
        QWidget *pane = fromBriefing ? static_cast<QWidget *>(view.briefingPane()) : view.projectPane();
        // With the writer thread the figures are built in the background: the chip comes with them.
        const QString name = fromBriefing ? QStringLiteral("track") : QStringLiteral("discoveredChip");
        BorderedButton *track = nullptr;
        QTRY_VERIFY((track = pane->findChild<BorderedButton *>(name)) && track->isVisible());
        f.blockSaves();

        track->click();
        QTRY_VERIFY(model.notice());
        QVERIFY2(model.notice()->startsWith(QStringLiteral("Couldn't save your projects (")), qPrintable(*model.notice()));
        // The name is untracked again, as the file holds it, and the forecast (which tracking
        // opens) offers to track it.
        QCOMPARE(f.store->projects().first().competitors, QStringList{QStringLiteral("Globex")});
        QTRY_VERIFY((track = view.projectPane()->findChild<BorderedButton *>(QStringLiteral("discoveredChip")))
                    && track->isVisible() && track->title().contains(QStringLiteral("Initech")));
    }

    // A name tracked from the forecast's chips, with Space or a click, leaves the keyboard on the
    // nearest control that only shows: never on the chip that took the tracked one's place, which
    // a second Space would track, nor on the header's check, which the next Return would start,
    // nor the brands.
    void aTrackedNameHandsTheKeyboardToTheChipBesideIt_data()
    {
        QTest::addColumn<bool>("click");
        QTest::addColumn<QString>("tracked");
        QTest::addColumn<QString>("next");
        QTest::newRow("Space, a chip in the middle") << false << "Monday" << "Hooli";
        QTest::newRow("Space, the last chip") << false << "Hooli" << "Monday";
        QTest::newRow("click, a chip in the middle") << true << "Monday" << "Hooli";
        QTest::newRow("click, the last chip") << true << "Hooli" << "Monday";
    }
    void aTrackedNameHandsTheKeyboardToTheChipBesideIt()
    {
        QFETCH(bool, click);
        QFETCH(QString, tracked);
        QFETCH(QString, next);
        AppFixture f;
        // The latest check's readings name Initech in three answers, Monday in two and Hooli in one.
        Project a = acme(anvils);
        Run latest = runNaming(a.prompts.first().id, 1, 3);
        latest.at = Clock::nowWholeSeconds().addSecs(-3600);
        const QStringList initech{QStringLiteral("Initech")};
        latest.answers[0].brandsNamed = initech + QStringList{QStringLiteral("Monday"), QStringLiteral("Hooli")};
        latest.answers[1].brandsNamed = initech + QStringList{QStringLiteral("Monday")};
        latest.answers[2].brandsNamed = initech;
        a.runs = {latest};
        f.openStore({a});
        AppModel &model = f.makeModel();
        model.setOpenAIKey(QStringLiteral("sk-1"));
        model.openProject(a.id, AppModel::ProjectTab::forecast);
        ContentView view(model);
        showAt(view);
        view.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&view));
        const auto chip = [&view](const QString &name) -> BorderedButton * {
            for (BorderedButton *button :
                 view.projectPane()->findChildren<BorderedButton *>(QStringLiteral("discoveredChip")))
                if (button->isVisible() && button->title().contains(name))
                    return button;
            return nullptr;
        };
        BorderedButton *pressed = nullptr;
        QTRY_VERIFY((pressed = chip(tracked)) && chip(next));
        Focus::scrollIntoView(pressed);
        layOutPendingChanges();
        if (click) {
            QTest::mouseClick(pressed, Qt::LeftButton);
        } else {
            pressed->setFocus(Qt::TabFocusReason);
            QTest::keyClick(pressed, Qt::Key_Space);
        }
        QTRY_VERIFY(!chip(tracked));
        QVERIFY(f.store->projects().first().competitors.contains(tracked));
        QTRY_VERIFY(chip(next));
        QWidget *now = QApplication::focusWidget();
        QVERIFY(now && view.isAncestorOf(now));
        QVERIFY(now != chip(next) && now != view.projectPane()->header()->checkButton());
        QVERIFY2(!Focus::acts(now), qPrintable(now->objectName()));
    }

    void theNoticeShowsOverTheBriefingAndTheEmptyState()
    {
        AppFixture f;
        const Project a = acme(anvils);
        f.openStore({a});
        AppModel &model = f.makeModel();
        ContentView view(model);
        showAt(view);
        QCOMPARE(view.page(), ContentView::Page::briefing);
        QVERIFY(!view.detailBanner()->isVisible());
        model.setNotice(QStringLiteral("Nothing new to import."));
        view.refreshNow();
        QVERIFY(view.detailBanner()->isVisible());
        QCOMPARE(view.detailBanner()->text(), QStringLiteral("Nothing new to import."));

        // A project shows it in its own header instead, once.
        model.openProject(a.id, AppModel::ProjectTab::forecast);
        view.refreshNow();
        QVERIFY(!view.detailBanner()->isVisible());
        QVERIFY(view.projectPane()->header()->banner()->isVisible());

        // An import from the empty state that finds nothing says so there.
        AppFixture g;
        AppModel &empty = g.makeModel();
        ContentView first(empty);
        showAt(first);
        QCOMPARE(first.page(), ContentView::Page::empty);
        QTemporaryDir earlier;
        QFile file(earlier.filePath(QStringLiteral("projects.json")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[]");
        file.close();
        FileChooser::openEarlierData = [&](QWidget *) { return earlier.path(); };
        QTest::mouseClick(first.emptyState()->importButton(), Qt::LeftButton);
        QTRY_COMPARE(empty.notice(), std::optional(QStringLiteral("Nothing new to import.")));
        first.refreshNow();
        QVERIFY(first.detailBanner()->isVisible());
        QCOMPARE(first.page(), ContentView::Page::empty);
    }

    void whatReadingTheSelectedAnswersThrowsIsShownInTheNotice_data()
    {
        QTest::addColumn<std::function<void()>>("fail");
        QTest::addColumn<QString>("shown");
        QTest::newRow("app error") << std::function<void()>([] { throw AppError(QStringLiteral("The model is busy.")); })
                                   << QStringLiteral("The model is busy.");
        QTest::newRow("another error") << std::function<void()>([] {
            throw LanguageModelError(LanguageModelError::Kind::generation, QStringLiteral("The model stopped."));
        }) << QStringLiteral("The model stopped.");
    }

    void whatReadingTheSelectedAnswersThrowsIsShownInTheNotice()
    {
        QFETCH(std::function<void()>, fail);
        QFETCH(QString, shown);
        AppFixture f;
        f.onDevice = std::make_shared<FailingOnDevice>(fail);
        const Project a = acme(anvils);
        f.openStore({a});
        AppModel &model = f.makeModel();
        model.openProject(a.id, AppModel::ProjectTab::forecast);
        ContentView view(model);
        showAt(view);
        QCOMPARE(model.notice(), std::nullopt);
        // The window appearing reads the selected brand's answers, which fails at once; the app goes on.
        view.appeared();
        QTRY_COMPARE(model.notice(), std::optional(shown));
        view.refreshNow();
        QCOMPARE(view.projectPane()->header()->banner()->text(), shown);
    }

    void aStoreSetAsideAtStartIsToldInTheBanner()
    {
        AppFixture f;
        QFile file(f.storePath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("{ not the projects");
        file.close();
        Store &store = f.openStore();
        QVERIFY(!store.loadProblem().isEmpty());
        AppModel &model = f.makeModel();
        ContentView view(model);
        showAt(view);
        QCOMPARE(view.page(), ContentView::Page::empty);
        QVERIFY(view.detailBanner()->isVisible());
        QVERIFY2(view.detailBanner()->text().contains(store.loadProblem()), qPrintable(view.detailBanner()->text()));
    }

    // A right-to-left name cut short ends with "…" in its own reading order, at its left: in the
    // sidebar, the briefing's brands and the project's header alike.
    void aCutNameEndsWithTheMarkInReadingOrder_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("render");
        QTest::newRow("Hebrew") << QStringLiteral("\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD ").repeated(12) << "content-view-hebrew-name";
        QTest::newRow("Arabic")
            << QStringLiteral("\u0634\u0631\u0643\u0629 \u0627\u0644\u0623\u0645\u0644 ").repeated(12) << "content-view-arabic-name";
    }
    void aCutNameEndsWithTheMarkInReadingOrder()
    {
        QFETCH(QString, name);
        QFETCH(QString, render);
        const int left = -1;
        AppFixture f;
        f.openStore({brand(name)});
        AppModel &model = f.makeModel();
        ContentView view(model);
        Theme::applyPalette(&view);
        showAt(view, QSize(900, 620));
        const auto sideIn = [](QWidget *widget, const QRect &area) {
            TextRecorder recorder(widget->size());
            widget->render(&recorder, QPoint(), QRegion(), QWidget::DrawChildren);
            return drawnMarkSide(recorder, area);
        };
        QListWidget *list = view.sidebar()->list();
        QCOMPARE(sideIn(list->viewport(), list->visualItemRect(list->item(2))), left);
        QAbstractButton *row = nullptr;
        QTRY_VERIFY((row = view.findChild<QAbstractButton *>(QStringLiteral("brandRow"))) && row->isVisible());
        QCOMPARE(sideIn(row, row->rect()), left);
        writeLightAndDark(view, render + QStringLiteral("-briefing"));

        model.openProject(f.store->projects().first().id, AppModel::ProjectTab::forecast);
        view.refreshNow();
        layOutPendingChanges();
        auto *title = const_cast<ElidedLine *>(view.projectPane()->header()->titleLine());
        QVERIFY(title->isVisible());
        QCOMPARE(sideIn(title, title->rect()), left);
        writeLightAndDark(view, render);
    }

    // A brand of a million letters, as a record or an import may bring, shows what fits of it and
    // lays out no more: every text and tooltip of its screens holds a few thousand characters at most.
    void aBrandOfAMillionLettersShowsOnlyWhatFits_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("one word") << QString(1000000, u'W');
        QTest::newRow("words") << QStringLiteral("Acme ").repeated(200000);
    }
    void aBrandOfAMillionLettersShowsOnlyWhatFits()
    {
        QFETCH(QString, name);
        AppFixture f;
        Project project = acme(anvils);
        project.brand = name;
        f.openStore({project});
        AppModel &model = f.makeModel();
        model.setNotice(QStringLiteral("Couldn't check ") + name);
        ContentView view(model);
        showAt(view, QSize(900, 620));
        for (const AppModel::ProjectTab tab :
             {AppModel::ProjectTab::forecast, AppModel::ProjectTab::answers, AppModel::ProjectTab::matrix}) {
            model.openProject(project.id, tab);
            view.refreshNow();
            layOutPendingChanges();
            QVERIFY(view.projectPane()->header()->titleLine()->shownText().endsWith(QChar(0x2026)));
            for (const TextBlock *block : view.findChildren<TextBlock *>()) {
                if (!block->isVisible())
                    continue;
                qsizetype shown = 0;
                for (const QString &line : block->shownLines())
                    shown += line.size();
                QVERIFY2(shown < 10000, qPrintable(QString::number(shown)));
            }
            for (const QWidget *widget : view.findChildren<QWidget *>())
                QVERIFY2(widget->toolTip().size() < 2000, qPrintable(widget->objectName()));
            for (const QLabel *label : view.findChildren<QLabel *>())
                QVERIFY2(label->text().size() < 10000, qPrintable(label->objectName()));
        }
    }

    // A prompt, a competitor and an alias of a great many letters, a long website and tags of a
    // great many letters, as a record from the sync folder or an import may bring them: every tab,
    // the editor sheet, the tray panel, the menus and the pickers hold and lay out only what pages
    // of them show, and the tags widen neither the forecast, the Prompts tab nor the sheet.
    void longStoredTextsShowOnlyWhatFits_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("tag");
        QTest::newRow("one word") << QString(200000, u'W') << QString();
        QTest::newRow("words") << QStringLiteral("best anvils ").repeated(20000).trimmed() << QString();
        QTest::newRow("a million letters") << QString(1000000, u'W') << QString();
        QTest::newRow("a million letters in words")
            << QStringLiteral("best anvils ").repeated(83334).trimmed() << QString();
        QTest::newRow("tags of a million letters")
            << QStringLiteral("best anvils for a smithy") << QString(1000000, u't');
        QTest::newRow("all of a million letters") << QString(1000000, u'W') << QString(1000000, u't');
    }
    void longStoredTextsShowOnlyWhatFits()
    {
        QFETCH(QString, text);
        QFETCH(QString, tag);
        AppFixture f;
        Project project = endless(text, tag);
        f.openStore({project});
        AppModel &model = f.makeModel();
        ContentView view(model);
        showAt(view, QSize(900, 620));
        const auto verifyNothingScrollsSideways = [](const QWidget &window) {
            for (const QScrollArea *area : window.findChildren<QScrollArea *>()) {
                if (area->isVisible())
                    QVERIFY2(area->horizontalScrollBar()->maximum() == 0,
                             qPrintable(area->parentWidget()->objectName()));
            }
        };
        for (const AppModel::ProjectTab tab : AppModel::allProjectTabs()) {
            model.openProject(project.id, tab);
            view.refreshNow();
            layOutPendingChanges();
            verifyTextsBounded(view);
        }
        // Every cell of the matrix names its brand and prompt, as far as a tooltip shows them.
        model.openProject(project.id, AppModel::ProjectTab::matrix);
        view.refreshNow();
        const QList<QAbstractButton *> cells = view.findChildren<QAbstractButton *>(QStringLiteral("cell"));
        QVERIFY(!cells.isEmpty());
        for (const QAbstractButton *cell : cells)
            QVERIFY2(cell->accessibleName().size() < 2000, qPrintable(cell->accessibleName().left(40)));
        // The header's four filter menus, with each tag chosen and their menus open, take their
        // whole size in the window, and the forecast with its tags keeps to it.
        model.openProject(project.id, AppModel::ProjectTab::forecast);
        for (const QString &chosen : project.allTags()) {
            Report::Filter filter;
            filter.tag = chosen;
            model.setFilter(filter);
            view.refreshNow();
            layOutPendingChanges();
            for (FilterMenu *menu : view.projectPane()->header()->filterMenus()) {
                QVERIFY2(menu->isVisible(), qPrintable(menu->objectName()));
                QVERIFY2(menu->width() == menu->sizeHint().width(), qPrintable(menu->objectName()));
                QVERIFY2(menu->mapTo(&view, QPoint(menu->width(), 0)).x() <= view.width(),
                         qPrintable(menu->objectName()));
                QCOMPARE(view.width(), 900);
                Q_EMIT menu->menu()->aboutToShow();
            }
            verifyTextsBounded(view);
            verifyNothingScrollsSideways(view);
        }
        model.setFilter({});
        model.openProject(project.id, AppModel::ProjectTab::prompts);
        view.refreshNow();
        layOutPendingChanges();
        // The Prompts tab's rows with their tag menus, its tag picker, and the header's ⋯ menu.
        PromptsEditor *prompts = view.projectPane()->promptsEditor();
        QVERIFY(prompts);
        QTRY_VERIFY(!prompts->rows().isEmpty());
        QMenu *tags = prompts->rows().first()->tagMenu()->menu();
        Q_EMIT tags->aboutToShow();
        QMenu *more = view.projectPane()->header()->moreMenu();
        Q_EMIT more->aboutToShow();
        QTRY_COMPARE(prompts->rows().size(), project.prompts.size());
        layOutPendingChanges();
        verifyTextsBounded(view);
        verifyNothingScrollsSideways(view);
        QCOMPARE(view.width(), 900);

        view.openEditor(ProjectEditor::Target::edit(project.id));
        QVERIFY(view.editorSheet());
        layOutPendingChanges();
        verifyTextsBounded(*view.editorSheet());
        verifyNothingScrollsSideways(*view.editorSheet());
        view.editorSheet()->reject();

        TrayPanel panel(model);
        panel.show();
        layOutPendingChanges();
        verifyTextsBounded(panel);
    }

    // A prompt of any length shows and is spoken as far as a tooltip shows it wherever the Forecast,
    // the Matrix and the Answers tab name it (its row, its fog warning, the headline, the matrix's
    // row, the answer's title): a million letters are no longer laid out over pages.
    void aLongPromptShowsAsFarAsATooltipShows()
    {
        AppFixture f;
        const QString endlessPrompt(1'000'000, u'P');
        Project project = acme(anvils, {endlessPrompt, QStringLiteral("best anvils")});
        // The long prompt's answers name only Globex: fog, which the forecast warns of.
        for (int i = 0; i < 2; ++i) {
            project.runs.append(
                run(QDateTime(QDate(2026, 5, 14), QTime(9, 5)).addDays(i),
                    answers(project.prompts[0], 2, QStringLiteral("Globex.")) + namingAcme(project.prompts[1], 2, 2)));
        }
        f.openStore({project});
        AppModel &model = f.makeModel();
        ContentView view(model);
        showAt(view);
        const QString cut = QString(longestToolTip, u'P') + QStringLiteral("\u2026");
        // The longest run of the prompt's letter in what a widget shows or speaks.
        const auto longestRun = [](const QString &text) {
            qsizetype longest = 0;
            qsizetype run = 0;
            for (const QChar c : text) {
                run = c == u'P' ? run + 1 : 0;
                longest = std::max(longest, run);
            }
            return longest;
        };
        QStringList shown;
        for (const AppModel::ProjectTab tab :
             {AppModel::ProjectTab::forecast, AppModel::ProjectTab::matrix, AppModel::ProjectTab::answers}) {
            if (tab == AppModel::ProjectTab::answers)
                model.openAnswers(project.id, project.prompts[0].id);
            else
                model.openProject(project.id, tab);
            view.refreshNow();
            for (const QWidget *widget : view.projectPane()->currentTabPage()->findChildren<QWidget *>()) {
                QStringList texts{widget->accessibleName()};
                if (const auto *block = qobject_cast<const TextBlock *>(widget))
                    texts << block->text();
                if (const auto *button = qobject_cast<const TextButton *>(widget))
                    texts << button->label();
                for (const QString &text : std::as_const(texts)) {
                    QVERIFY2(longestRun(text) <= longestToolTip,
                             qPrintable(widget->objectName() + u' ' + QString::number(longestRun(text))));
                    // Where it stands: the nearest widget with a name.
                    const QWidget *named = widget;
                    while (named->objectName().isEmpty() && named->parentWidget())
                        named = named->parentWidget();
                    if (text.contains(cut))
                        shown << named->objectName();
                }
            }
        }
        // The headline, the fog warning, the prompt list's row and its link, the matrix's row, the
        // Answers tab's row and title.
        for (const QString &name :
             {QStringLiteral("headline"), QStringLiteral("fogWarningRow"), QStringLiteral("promptBlock"),
              QStringLiteral("readAnswers"), QStringLiteral("prompt"), QStringLiteral("promptText"),
              QStringLiteral("promptRow"), QStringLiteral("answerTitle")})
            QVERIFY2(shown.contains(name), qPrintable(name + QStringLiteral(": ") + shown.join(u',')));
    }

    void outsideTextStaysPlainAndLongNamesNeverWidenTheWindow_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("300 characters") << QString(300, u'W');
        QTest::newRow("right to left") << QStringLiteral("\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD \u05D2\u05D3\u05D5\u05DC "
                                                          "\u05DE\u05D0\u05D5\u05D3 \u05DE\u05D0\u05D5\u05D3 \u05DE\u05D0\u05D5\u05D3 "
                                                          "\u05D0\u05E8\u05D5\u05DA \u05D0\u05E8\u05D5\u05DA \u05D0\u05E8\u05D5\u05DA");
        QTest::newRow("markup") << QStringLiteral("<b>Acme</b> &amp; <i>sons</i>");
    }
    void outsideTextStaysPlainAndLongNamesNeverWidenTheWindow()
    {
        QFETCH(QString, name);
        AppFixture plain;
        plain.openStore({brand(QStringLiteral("Acme"))});
        AppModel &plainModel = plain.makeModel();
        plainModel.openProject(plain.store->projects().first().id, AppModel::ProjectTab::forecast);
        ContentView reference(plainModel);
        showAt(reference, QSize(900, 620));

        AppFixture f;
        f.openStore({brand(name)});
        AppModel &model = f.makeModel();
        model.openProject(f.store->projects().first().id, AppModel::ProjectTab::forecast);
        model.setNotice(name);
        ContentView view(model);
        showAt(view, QSize(900, 620));

        QCOMPARE(view.minimumSizeHint().width(), reference.minimumSizeHint().width());
        QCOMPARE(view.sidebar()->width(), reference.sidebar()->width());
        QCOMPARE(view.sidebar()->minimumSizeHint().width(), reference.sidebar()->minimumSizeHint().width());
        QListWidgetItem *row = view.sidebar()->list()->item(2);
        QCOMPARE(row->toolTip(), plainToolTip(name));
        ProjectHeader *header = view.projectPane()->header();
        QCOMPARE(header->titleLine()->text(), name);
        QCOMPARE(header->titleLine()->toolTip(), plainToolTip(name));
        QVERIFY(header->titleLine()->width() <= header->width());
        if (name.size() > 100)
            QVERIFY(header->titleLine()->shownText().endsWith(u'\u2026'));
        QLabel *notice = header->banner()->findChild<QLabel *>();
        QCOMPARE(notice->textFormat(), Qt::PlainText);
        QCOMPARE(notice->text(), name);
    }

    void thePlanWelcomeComesOnceWhenThePlanBecomesUsable()
    {
        AppFixture f;
        f.openStore({acme(anvils)});
        AppModel &model = f.makeModel();
        ContentView view(model);
        showAt(view);
        QVERIFY(!view.planWelcome());
        // An account without the plan changes nothing.
        f.auth->setAccount(signedInAccount(false));
        QVERIFY(!view.planWelcome());
        QVERIFY(!f.storedSettings().boolValue(Settings::shownPlanWelcomeKey));
        f.auth->setAccount(signedInAccount(true));
        QVERIFY(view.planWelcome());
        QCOMPARE(view.planWelcome()->windowModality(), Qt::WindowModal);
        QCOMPARE(f.storedSettings().boolValue(Settings::shownPlanWelcomeKey), std::optional(true));
        // Return is "Got it".
        QTest::keyClick(view.planWelcome(), Qt::Key_Return);
        QTRY_VERIFY(!view.planWelcome());

        f.auth->setAccount(std::nullopt);
        f.auth->setAccount(signedInAccount(true));
        QVERIFY(!view.planWelcome());
    }

    void theModelListLoadsOnceTheKeyringHasAnswered()
    {
        LateStart late;
        late.keyring.credentials.setAccount(signedInAccount(true));
        late.f.network.answer(QStringLiteral("api.openai.com"), [](const StubNetwork::Request &) {
            return StubNetwork::Response::json(
                200, JSON::object({{QStringLiteral("models"),
                                    JSON::array({listedModel(QStringLiteral("gpt-6.1-sol"), QStringLiteral("GPT-6.1 Sol"))})}}));
        });
        late.f.openStore({acme(anvils)});
        AppModel &model = late.f.makeModel();
        ContentView view(model);
        late.start(view);
        QTRY_COMPARE(model.availableModels(), (QList<ChatGPTModel>{{QStringLiteral("gpt-6.1-sol"), QStringLiteral("GPT-6.1 Sol")}}));
        QCOMPARE(ProjectHeader::planText(model), QStringLiteral("Using ChatGPT plan \u00B7 GPT-6.1 Sol \u00B7"));
    }

    void theSchedulersFirstPassChecksADueBrandOnceTheKeyringHasAnswered()
    {
        LateStart late;
        QVERIFY(await(late.keyring.secrets.write(QStringLiteral("sk-1"), AppModel::openAIAccount)) == KeychainStatus::done);
        const auto asked = std::make_shared<QStringList>();
        late.f.providers = [asked](const ProviderChoice &choice) {
            return std::make_shared<ReplyingProvider>(choice, asked, [] { return QStringLiteral("Acme."); });
        };
        // Daily, and never checked: due at once.
        Project due = acme(anvils);
        due.schedule = QStringLiteral("daily");
        due.samples = 1;
        late.f.openStore({due});
        AppModel &model = late.f.makeModel();
        ContentView view(model);
        late.start(view);
        QTRY_COMPARE(late.f.store->projects().first().runs.size(), 1);
        QCOMPARE(*asked, QStringList{QStringLiteral("best anvils")});
    }

    void thePlanWelcomeFollowsASignInButNotTheAccountReadAtStart_data()
    {
        QTest::addColumn<int>("stored");  // the account in the keyring: 0 none, 1 without the plan, 2 with it
        QTest::addColumn<bool>("signsIn"); // a sign-in with the plan after the start
        QTest::addColumn<bool>("welcome");
        QTest::newRow("a plan account read at start") << 2 << false << false;
        QTest::newRow("a sign-in after start") << 0 << true << true;
        QTest::newRow("plan use allowed at a later sign-in") << 1 << true << true;
    }
    void thePlanWelcomeFollowsASignInButNotTheAccountReadAtStart()
    {
        QFETCH(int, stored);
        QFETCH(bool, signsIn);
        QFETCH(bool, welcome);
        LateStart late;
        if (stored > 0)
            late.keyring.credentials.setAccount(signedInAccount(stored == 2));
        late.f.openStore({acme(anvils)});
        AppModel &model = late.f.makeModel();
        ContentView view(model);
        showAt(view);
        late.start(view);
        QCoreApplication::processEvents();
        QCOMPARE(bool(late.f.auth->account()), stored > 0);
        QVERIFY(!view.planWelcome());
        if (signsIn)
            late.f.auth->setAccount(signedInAccount(true));
        QCOMPARE(bool(view.planWelcome()), welcome);
    }

    void thePlanWelcomeIsSkippedForGoodWhileTheEditorIsOpen()
    {
        AppFixture f;
        AppModel &model = f.makeModel();
        ContentView view(model);
        showAt(view);
        view.openEditor(ProjectEditor::Target::newProject());
        f.auth->setAccount(signedInAccount(true));
        QVERIFY(!view.planWelcome());
        QCOMPARE(f.storedSettings().boolValue(Settings::shownPlanWelcomeKey), std::optional(true));
        view.editorSheet()->reject();
        QTRY_VERIFY(!view.editing());
        f.auth->setAccount(std::nullopt);
        f.auth->setAccount(signedInAccount(true));
        QVERIFY(!view.planWelcome());
    }

    void theMatrixIsBuiltOnceWhileItsProjectIsUnchanged()
    {
        AppFixture f;
        Project a = acme(anvils);
        a.runs = {runNaming(a.prompts.first().id, 4, 10)};
        const Project b = brand(QStringLiteral("Globex"));
        f.openStore({a, b});
        AppModel &model = f.makeModel();
        model.openProject(a.id, AppModel::ProjectTab::matrix);
        ContentView view(model);
        showAt(view);
        QVERIFY(view.projectPane()->matrixView());
        const int built = model.reports().builds(a.id);

        // Shown again and again, and after a save of another brand: the same matrix.
        for (const AppModel::ProjectTab tab : {AppModel::ProjectTab::forecast, AppModel::ProjectTab::matrix,
                                               AppModel::ProjectTab::answers, AppModel::ProjectTab::matrix}) {
            model.setTab(tab);
            view.refreshNow();
        }
        QVERIFY(await(model.updatePromptLines(b.id, {QStringLiteral("best boards")})));
        view.refreshNow();
        QCOMPARE(model.reports().builds(a.id), built);
        QCOMPARE(view.projectPane()->currentTabPage()->objectName(), QStringLiteral("matrixPage"));
        QCOMPARE(view.projectPane()->matrixView()->matrix().rows.size(), 1);

        // A check of the brand brings its new answers in.
        f.store->record(runNaming(a.prompts.first().id, 10, 10), a.id);
        view.refreshNow();
        QCOMPARE(view.projectPane()->matrixView()->matrix().totals.first(), 70);
    }

    // With the app's own store the figures are built in the background: the screens show the ones
    // built before until the new ones arrive, and a brand's first ones in a quiet blank. A save
    // redraws only the brand it changed.
    void aSaveShowsTheEarlierFiguresUntilTheNewOnesArrive()
    {
        AppFixture f;
        Project a = acme(anvils);
        const QUuid prompt = a.prompts.first().id;
        a.runs = {runNaming(prompt, 4, 10)};
        const Project b = brand(QStringLiteral("Globex"));
        f.openStore({a, b});
        AppModel &model = f.makeModel();
        ReportCache &reports = model.reports();
        reports.setBuildingInBackground(true);
        // Builds wait at the gate until it opens.
        const auto gate = std::make_shared<QSemaphore>();
        // Whatever is still asked for at the end is built, so the cache can go.
        const auto openAtTheEnd = qScopeGuard([gate] { gate->release(1 << 20); });
        reports.setBeforeBuild([gate](const QUuid &, qint64) {
            gate->acquire();
            gate->release();
        });
        const auto letBuildsEnd = [&] {
            gate->release();
            reports.waitForBuilds();
            gate->acquire();
            QCoreApplication::processEvents();
        };
        model.openProject(a.id, AppModel::ProjectTab::forecast);
        const auto detail = [&model] { return BrandSidebar::rows(model.projectList(), model.reports()).at(2).detail; };

        ContentView view(model);
        showAt(view);
        QCOMPARE(view.page(), ContentView::Page::nothing);
        QCOMPARE(detail(), QString());
        letBuildsEnd();
        QCOMPARE(view.page(), ContentView::Page::project);
        QCOMPARE(view.projectPane()->reportView()->report().totals.visibility, 40);
        const QString before = detail();
        QCOMPARE(before, Condition(40).label + QStringLiteral(" \u00B7 40%"));
        const int builtForB = reports.builds(b.id);

        f.store->record(runNaming(prompt, 10, 10), a.id);
        QCoreApplication::processEvents();
        QCOMPARE(detail(), before);
        QCOMPARE(view.projectPane()->reportView()->report().totals.visibility, 40);
        letBuildsEnd();
        QCOMPARE(detail(), Condition(100).label + QStringLiteral(" \u00B7 100%"));
        QCOMPARE(view.projectPane()->reportView()->report().totals.visibility, 70);
        QCOMPARE(reports.builds(b.id), builtForB);

        // A save of another brand, and its figures arriving, leave the brand on show as drawn.
        const auto drawn = [&view] {
            return view.projectPane()->reportView()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
        };
        const QList<QWidget *> shown = drawn();
        QVERIFY(!shown.isEmpty());
        f.store->update(b.id, [](Project &p) { p.competitors.append(QStringLiteral("Initech")); });
        QCoreApplication::processEvents();
        letBuildsEnd();
        QVERIFY(reports.builds(b.id) > builtForB);
        QCOMPARE(drawn(), shown);
        QCOMPARE(view.page(), ContentView::Page::project);
        // One of its own draws it again once its figures arrive (until then the same report stands,
        // drawn as it was).
        f.store->record(runNaming(prompt, 10, 10), a.id);
        QCoreApplication::processEvents();
        QCOMPARE(drawn(), shown);
        letBuildsEnd();
        QVERIFY(drawn() != shown);
    }

    void thePromptsEditorSurvivesSaves()
    {
        AppFixture f;
        const Project a = acme(anvils);
        const Project b = brand(QStringLiteral("Globex"));
        f.openStore({a, b});
        AppModel &model = f.makeModel();
        model.openProject(a.id, AppModel::ProjectTab::prompts);
        ContentView view(model);
        showAt(view);
        PromptsEditor *editor = view.projectPane()->promptsEditor();
        QVERIFY(editor);
        QCOMPARE(editor->projectID(), a.id);
        QVERIFY(await(model.updatePromptLines(a.id, {QStringLiteral("best anvils"), QStringLiteral("cheap anvils")})));
        QTRY_COMPARE(view.projectPane()->header()->project().prompts.size(), 2);
        QCOMPARE(view.projectPane()->promptsEditor(), editor);
        model.openProject(b.id, AppModel::ProjectTab::prompts);
        view.refreshNow();
        QCOMPARE(view.projectPane()->promptsEditor()->projectID(), b.id);
    }

    // Another brand's prompts come in place of the editor that had the keyboard: it waits in the
    // pages' quiet place, not on an unrelated control or nowhere, and Tab goes on into the new
    // editor.
    void anotherBrandsPromptsKeepTheKeyboardInTheTab()
    {
        AppFixture f;
        const Project a = acme(anvils);
        const Project b = brand(QStringLiteral("Globex"));
        f.openStore({a, b});
        AppModel &model = f.makeModel();
        model.openProject(a.id, AppModel::ProjectTab::prompts);
        ContentView view(model);
        showAt(view);
        view.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&view));
        PromptsEditor *before = view.projectPane()->promptsEditor();
        auto *field = before->findChild<QLineEdit *>();
        QVERIFY(field);
        field->setFocus(Qt::TabFocusReason);
        QCOMPARE(QApplication::focusWidget(), field);

        model.openProject(b.id, AppModel::ProjectTab::prompts);
        view.refreshNow();
        PromptsEditor *after = view.projectPane()->promptsEditor();
        QCOMPARE(after->projectID(), b.id);
        QWidget *focus = QApplication::focusWidget();
        QVERIFY(focus);
        QCOMPARE(focus->objectName(), QStringLiteral("quietPlace"));
        QTest::keyClick(focus, Qt::Key_Tab);
        QVERIFY(after->isAncestorOf(QApplication::focusWidget()));
    }

    // In the smallest window, Return in the add field of the Prompts tab or of the editor sheet
    // shows the new line, first in the list, with the field that keeps the keyboard still in view:
    // many suggestions open between them scroll inside their box.
    void aLineAddedShowsWithTheFieldItWasTypedIn_data()
    {
        QTest::addColumn<bool>("sheet");
        QTest::addColumn<int>("suggestions");
        QTest::newRow("the Prompts tab") << false << 0;
        QTest::newRow("the Prompts tab, nine suggestions") << false << 9;
        QTest::newRow("the editor sheet") << true << 0;
        QTest::newRow("the editor sheet, ten suggestions") << true << 10;
    }
    void aLineAddedShowsWithTheFieldItWasTypedIn()
    {
        QFETCH(bool, sheet);
        QFETCH(int, suggestions);
        AppFixture f;
        f.providers = offeringIdeas(suggestions);
        QStringList questions;
        for (int i = 0; i < 20; ++i)
            questions.append(QStringLiteral("question %1").arg(i));
        const Project p = acme(anvils, questions);
        f.openStore({p});
        AppModel &model = f.makeModel();
        model.setOpenAIKey(QStringLiteral("sk-1"));
        model.openProject(p.id, AppModel::ProjectTab::prompts);
        ContentView view(model);
        Theme::applyPalette(&view);
        showAt(view, MainWindow::minimumContentSize);
        PromptsEditor *editor = view.projectPane()->promptsEditor();
        if (sheet) {
            view.openEditor(ProjectEditor::Target::edit(p.id));
            QVERIFY(QTest::qWaitForWindowExposed(view.editorSheet()));
            editor = static_cast<ProjectEditor *>(view.editorSheet()->content())->promptsEditor();
        }
        QWidget *window = editor->window();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        if (suggestions > 0) {
            QSignalSpy settled(editor, &PromptsEditor::suggestionsSettled);
            editor->askForSuggestions();
            QVERIFY(settled.wait(5000));
            QCOMPARE(editor->state().suggestions.size(), suggestions);
        }
        layOutPendingChanges(8);
        QScrollArea *area = nullptr;
        for (QWidget *up = editor->parentWidget(); up && !area; up = up->parentWidget())
            area = qobject_cast<QScrollArea *>(up);
        QVERIFY(area);
        QLineEdit *field = editor->addField();
        area->ensureWidgetVisible(field);
        QVERIFY(showsWhole(area, field));
        field->setFocus(Qt::MouseFocusReason);
        QTest::keyClicks(field, QStringLiteral("a question just added"));
        QTest::keyClick(field, Qt::Key_Return);
        PromptLineRow *row = editor->rows().first();
        QCOMPARE(row->text(), QStringLiteral("a question just added"));
        layOutPendingChanges(8);
        QVERIFY(showsWhole(area, row));
        QVERIFY(showsWhole(area, field));
        QCOMPARE(QApplication::focusWidget(), field);
        if (suggestions > 0) {
            verifyNoTextCut(*window);
            writeLightAndDark(*window, sheet ? QStringLiteral("editor-sheet-ten-suggestions")
                                             : QStringLiteral("content-view-min-prompts-nine-suggestions"));
        }
    }

    // Dismissing the notice from the keyboard leaves the keyboard in a quiet place, never on the
    // page's first action (a name to track, a brand to open), which the next key would press.
    void dismissingTheNoticeLeavesTheKeyboardInItsBand_data()
    {
        QTest::addColumn<bool>("overProject");
        QTest::newRow("over a project") << true;
        QTest::newRow("over the briefing") << false;
    }
    void dismissingTheNoticeLeavesTheKeyboardInItsBand()
    {
        QFETCH(bool, overProject);
        AppFixture f;
        f.openStore(projectsOf(Content::year));
        AppModel &model = f.makeModel();
        if (overProject)
            model.openProject(f.store->projects().first().id, AppModel::ProjectTab::forecast);
        model.setNotice(QStringLiteral("Nothing new to import."));
        ContentView view(model);
        showAt(view, MainWindow::minimumContentSize);
        view.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&view));
        QTRY_COMPARE(view.page(), overProject ? ContentView::Page::project : ContentView::Page::briefing);
        layOutPendingChanges();
        NoticeBanner *banner = overProject ? view.projectPane()->header()->banner() : view.detailBanner();
        QVERIFY(banner->isVisible());
        auto *dismiss = banner->findChild<QPushButton *>(QStringLiteral("dismissNotice"));
        dismiss->setFocus(Qt::TabFocusReason);
        QCOMPARE(QApplication::focusWidget(), dismiss);

        QTest::keyClick(dismiss, Qt::Key_Space);
        QVERIFY(!model.notice());
        QTRY_VERIFY(!banner->isVisible());
        QWidget *now = QApplication::focusWidget();
        QVERIFY(now);
        QCOMPARE(now->objectName(), QStringLiteral("quietPlace"));
        const std::optional<AppModel::SidebarItem> shown = model.sidebar();
        for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Return})
            QTest::keyClick(now, key);
        QCOMPARE(model.sidebar(), shown);
    }

    // Opening a brand from the briefing's list of brands leaves the keyboard in the pages' quiet
    // place, not on the project's check button: a Space pressed again starts no check.
    void openingABrandFromTheBriefingLeavesTheKeyboardInTheQuietPlace()
    {
        AppFixture f;
        f.openStore(projectsOf(Content::year));
        AppModel &model = f.makeModel();
        model.setOpenAIKey(QStringLiteral("sk-1"));
        ContentView view(model);
        showAt(view, MainWindow::minimumContentSize);
        view.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&view));
        QTRY_COMPARE(view.page(), ContentView::Page::briefing);
        QWidget *brands = nullptr;
        QTRY_VERIFY((brands = view.briefingPane()->findChild<QWidget *>(QStringLiteral("brands")))
                    && brands->isVisible());
        auto *row = brands->findChild<QAbstractButton *>();
        QVERIFY(row);
        row->setFocus(Qt::TabFocusReason);
        QCOMPARE(QApplication::focusWidget(), row);

        QTest::keyClick(row, Qt::Key_Space);
        QTRY_COMPARE(view.page(), ContentView::Page::project);
        QCOMPARE(model.selectedProjectID(), std::optional(f.store->projects().first().id));
        QWidget *now = QApplication::focusWidget();
        QVERIFY(now);
        QCOMPARE(now->objectName(), QStringLiteral("quietPlace"));
        QTest::keyClick(now, Qt::Key_Space);
        QVERIFY(!model.checks().running());
    }

    // Choosing a time span changes its button's title and nothing else, at every width from the
    // smallest window up: the tabs, the other filters and the page under them stay where they
    // were (the filters beside the tabs or under them alike), so the next click lands where the
    // user aims.
    void aFilterChoiceMovesNothingAroundIt()
    {
        AppFixture f;
        f.openStore(projectsOf(Content::year));
        AppModel &model = f.makeModel();
        model.openProject(f.store->projects().first().id, AppModel::ProjectTab::forecast);
        ContentView view(model);
        showAt(view, MainWindow::minimumContentSize);
        QTRY_COMPARE(view.page(), ContentView::Page::project);
        ProjectHeader *header = view.projectPane()->header();
        // Where the tabs, each filter shown and the page stand in the window.
        const auto places = [&] {
            QList<QPoint> at{header->tabBar()->mapTo(&view, QPoint()),
                             view.projectPane()->currentTabPage()->mapTo(&view, QPoint())};
            for (const FilterMenu *menu : header->filterMenus()) {
                if (menu->isVisible())
                    at.append(menu->mapTo(&view, QPoint()));
            }
            return at;
        };
        const QList<std::optional<int>> spans{7, 30, 90, std::nullopt};
        for (int width = MainWindow::minimumContentSize.width(); width <= 1100; width += 20) {
            view.resize(width, MainWindow::minimumContentSize.height());
            layOutPendingChanges(8);
            const QList<QPoint> before = places();
            for (const std::optional<int> &days : spans) {
                Report::Filter filter = model.filter();
                filter.days = days;
                model.setFilter(filter);
                view.refreshNow();
                layOutPendingChanges(8);
                QCOMPARE(header->filterMenus().last()->title(),
                         days ? QStringLiteral("Last %1 days").arg(*days) : QStringLiteral("All time"));
                QVERIFY2(places() == before,
                         qPrintable(QStringLiteral("at %1 points wide, %2 moves what is around it")
                                        .arg(width)
                                        .arg(header->filterMenus().last()->title())));
            }
        }
    }

    void everyControlIsReachableFromTheKeyboard()
    {
        AppFixture f;
        f.openStore({SelfTest::sampleProject(true)});
        AppModel &model = f.makeModel();
        model.setAnthropicKey(QStringLiteral("sk-ant"));
        model.openProject(f.store->projects().first().id, AppModel::ProjectTab::forecast);
        model.setNotice(QStringLiteral("A notice."));
        ContentView view(model);
        showAt(view);
        verifyTabReachesButtons(view);
        QVERIFY(view.sidebar()->list()->focusPolicy() & Qt::TabFocus);
        for (FilterMenu *menu : view.projectPane()->header()->filterMenus())
            QVERIFY(menu->focusPolicy() & Qt::TabFocus);
    }

    // What a user has after a year of checks, with brands and competitors of every length: no tab
    // nor the briefing scrolls sideways or is cut at the right, from the smallest window up, also
    // with the vertical scroll bar that the long content brings up.
    void everyTabFitsTheWindowFromItsMinimumUp_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("page"); // a project tab, or -1 for the briefing
        QTest::addColumn<int>("content");
        QTest::addColumn<QString>("name");
        const QList<std::pair<QString, QSize>> sizes{{QStringLiteral("min"), MainWindow::minimumContentSize},
                                                     {QStringLiteral("default"), MainWindow::defaultContentSize}};
        const QList<std::pair<QString, AppModel::ProjectTab>> tabs{{QStringLiteral("forecast"), AppModel::ProjectTab::forecast},
                                                                   {QStringLiteral("matrix"), AppModel::ProjectTab::matrix},
                                                                   {QStringLiteral("answers"), AppModel::ProjectTab::answers},
                                                                   {QStringLiteral("prompts"), AppModel::ProjectTab::prompts}};
        const QList<std::pair<QString, Content>> contents{{QString(), Content::year},
                                                          {QStringLiteral("-long-brand"), Content::longBrand}};
        for (const auto &[sizeName, size] : sizes) {
            for (const auto &[contentName, content] : contents) {
                for (const auto &[tabName, tab] : tabs) {
                    const QString name = QStringLiteral("content-view-") + sizeName + u'-' + tabName + contentName;
                    QTest::newRow(qPrintable(name)) << size << int(tab) << int(content) << name;
                }
            }
            const QString name = QStringLiteral("content-view-") + sizeName + QStringLiteral("-briefing-30-brands");
            QTest::newRow(qPrintable(name)) << size << -1 << int(Content::thirtyBrands) << name;
            const QString longName = QStringLiteral("content-view-") + sizeName + QStringLiteral("-briefing-long-brand");
            QTest::newRow(qPrintable(longName)) << size << -1 << int(Content::longBrand) << longName;
        }
    }
    void everyTabFitsTheWindowFromItsMinimumUp()
    {
        QFETCH(QSize, size);
        QFETCH(int, page);
        QFETCH(int, content);
        QFETCH(QString, name);
        AppFixture f;
        f.openStore(projectsOf(Content(content)));
        AppModel &model = f.makeModel();
        const Project &project = f.store->projects().first();
        const auto tab = AppModel::ProjectTab(page);
        if (page >= 0)
            model.openProject(project.id, tab);
        if (page >= 0 && tab == AppModel::ProjectTab::answers)
            model.openAnswers(project.id, project.prompts.first().id);
        ContentView view(model);
        Theme::applyPalette(&view);
        showAt(view, size);
        QCoreApplication::processEvents();
        view.refreshNow();
        // New content shows on the next turns of the event loop, and the frames follow its size.
        layOutPendingChanges(8);
        QCOMPARE(view.size(), size);
        if ((page < 0 && Content(content) == Content::thirtyBrands) || tab == AppModel::ProjectTab::forecast) {
            // The content is taller than the window: the scroll bar takes its share of the width.
            const auto bars = view.findChildren<QScrollBar *>();
            QVERIFY(std::any_of(bars.begin(), bars.end(), [](const QScrollBar *bar) {
                return bar->orientation() == Qt::Vertical && bar->isVisible() && bar->maximum() > 0;
            }));
        }
        for (const QScrollBar *bar : view.findChildren<QScrollBar *>()) {
            if (bar->orientation() == Qt::Horizontal)
                QVERIFY2(!bar->isVisible(), qPrintable(bar->parentWidget()->parentWidget()->objectName()));
        }
        verifyInsideTheWindow(view);
        verifyNoTextCut(view);
        // A long name gives way to the bars beside it.
        if (const QWidget *voices = view.findChild<QWidget *>(QStringLiteral("whosVisible"))) {
            for (const Bar *bar : voices->findChildren<Bar *>())
                QVERIFY2(bar->width() >= bar->sizeHint().width(), qPrintable(QString::number(bar->width())));
        }
        // Every name shows, cut where it must be, beside its bar.
        for (const TextBlock *voice : view.findChildren<TextBlock *>(QStringLiteral("voiceName")))
            QVERIFY2(voice->width() >= std::min(voice->sizeHint().width(), ForecastCards::leastVoiceNameWidth),
                     qPrintable(voice->text() + QStringLiteral(" %1").arg(voice->width())));
        // The answer's chips flow onto more rows: only one wider than the pane is cut.
        for (const FlowChips *chips : view.findChildren<FlowChips *>()) {
            for (const Capsule *chip : chips->findChildren<Capsule *>()) {
                if (chip->sizeHint().width() <= chips->width())
                    QVERIFY2(chip->width() == chip->sizeHint().width(), qPrintable(chip->text()));
            }
        }
        // A check of five answers keeps five whole marks, clear of its count.
        if (const auto *checks = view.findChild<CheckList *>()) {
            const QRect row = checks->visualRect(checks->model()->index(0, 0));
            QCOMPARE(row.width(), checks->viewport()->width());
            const CheckList::RowPlaces places = CheckList::rowPlaces(row, 5, QStringLiteral("3/5"), checks->font());
            QVERIFY(places.marks.width() >= MarkStrip::stripSize(5, places.markSize).width());
            QVERIFY(places.marks.left() > places.date.right());
            QVERIFY(places.marks.right() < places.count.left());
        }
        writeLightAndDark(view, name);
    }

    void rendersTheContentView_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("page"); // 0 empty, 1 briefing, 2.. the tabs
        QTest::addColumn<bool>("notice");
        QTest::newRow("forecast") << "content-view" << 2 << false;
        QTest::newRow("matrix") << "content-view-matrix" << 3 << false;
        QTest::newRow("answers") << "content-view-answers" << 4 << false;
        QTest::newRow("prompts") << "content-view-prompts" << 5 << false;
        QTest::newRow("briefing") << "content-view-briefing" << 1 << false;
        QTest::newRow("empty") << "content-view-empty" << 0 << false;
        QTest::newRow("notice") << "content-view-notice" << 2 << true;
    }
    void rendersTheContentView()
    {
        QFETCH(QString, name);
        QFETCH(int, page);
        QFETCH(bool, notice);
        AppFixture f;
        f.openStore(page == 0 ? QList<Project>{} : QList<Project>{SelfTest::sampleProject(true)});
        AppModel &model = f.makeModel();
        if (page >= 2) {
            const Project &project = f.store->projects().first();
            model.openProject(project.id, AppModel::allProjectTabs().at(page - 2));
            if (page == 4)
                model.openAnswers(project.id, project.prompts.first().id);
        }
        if (notice)
            model.setNotice(QStringLiteral("Saved 12 answers; 3 failed. Your ChatGPT plan's limit for Corvane is used up. "
                                           "Check ChatGPT Settings \u2192 Usage."));
        ContentView view(model);
        Theme::applyPalette(&view);
        showAt(view);
        QCoreApplication::processEvents();
        view.refreshNow();
        QCOMPARE(int(view.page()), page == 0 ? int(ContentView::Page::empty)
                                   : page == 1 ? int(ContentView::Page::briefing)
                                               : int(ContentView::Page::project));
        // New content shows on the next turns of the event loop, and the frames follow its size.
        layOutPendingChanges();
        verifyNoTextCut(view);
        writeLightAndDark(view, name);
    }
};

QTEST_MAIN(TestContentView)
#include "TestContentView.moc"
