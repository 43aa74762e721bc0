/*
 * Tests how a new project is drafted and how its prompt list is edited as text lines. The edit
 * helpers are setPromptLines and updatePromptLines, and competitors go through addCompetitor.
 * withPrompts builds each starting project and gives chosen prompts one stored answer, because the
 * tests expect an answered prompt to be archived rather than dropped. The helpers texts and find
 * read the results back by wording. Most checks therefore compare texts and their order, and
 * identifiers are compared only where a prompt's identity must survive an edit.
 */
#include "app/ProjectDraft.h"
#include "assistants/BrandProfile.h"
#include "model/Project.h"

#include "common/Fixtures.h"

#include <QLocale>
#include <QTest>

using namespace corvane;

namespace {

using testing::prompt;

// A project with the given prompts, each of `answered` with one stored answer.
Project withPrompts(const QStringList &texts, const QStringList &answered = {})
{
    Project project;
    project.brand = QStringLiteral("Acme");
    Run run;
    for (const QString &text : texts) {
        project.prompts.append(prompt(text));
        if (answered.contains(text)) {
            Answer a;
            // The answer is tied to its prompt only by the identifier prompt() gave it, which
            // later tests compare after renames and archiving.
            a.promptID = project.prompts.last().id;
            a.text = QStringLiteral("Acme.");
            run.answers.append(a);
        }
    }
    // A run is added only when some prompt was answered, so a project whose prompts are all
    // unanswered has no runs at all.
    if (!run.answers.isEmpty())
        project.runs.append(run);
    return project;
}

// Keeps the list's order, so each comparison also checks the order in which the prompts end up.
QStringList texts(const QList<Prompt> &prompts)
{
    QStringList out;
    for (const Prompt &p : prompts)
        out.append(p.text);
    return out;
}

// Returns a pointer into project.prompts that stays valid only while that list is unchanged;
// callers dereference it directly, so each text they look up is expected to be present.
const Prompt *find(const Project &project, const QString &text)
{
    for (const Prompt &p : project.prompts) {
        if (p.text == text)
            return &p;
    }
    return nullptr;
}

} // namespace

class TestProjectDraft : public QObject {
    Q_OBJECT

private slots:
    // A default-constructed draft must match what the editor starts with: a daily schedule, five
    // samples, and no brand, prompts or models.
    void emptyDraftHasTheEditorsDefaults()
    {
        const ProjectDraft draft;
        QCOMPARE(draft.schedule, QStringLiteral("daily"));
        QCOMPARE(draft.samples, 5);
        QVERIFY(draft.brand.isEmpty() && draft.promptLines.isEmpty() && draft.models.isEmpty());
    }

    // Both screens draft a researched brand alike: the profile's names, the typed address's host,
    // the locale's region. The new-brand sheet leaves the models to its editor; the introduction,
    // which saves the draft as it is, names the models offered, else the one chosen in Settings.
    void aResearchedDraftFollowsTheScreensRuleForModels_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<bool>("fillModels");
        QTest::addColumn<QStringList>("offered");
        QTest::addColumn<QString>("website");
        QTest::addColumn<QString>("country");
        QTest::addColumn<QStringList>("models");
        const QStringList offered{QStringLiteral("gpt-6.1-sol"), QStringLiteral("gpt-6-luna")};
        const QLocale us(QLocale::English, QLocale::UnitedStates);
        const QLocale at(QLocale::German, QLocale::Austria);
        QTest::newRow("sheet: the editor offers the models")
            << "HTTPS://Acme.Example/Anvils" << us << false << offered << "acme.example"
            << "US" << QStringList();
        QTest::newRow("sheet: no website keeps the text")
            << "not a site" << QLocale::c() << false << QStringList() << "not a site"
            << "" << QStringList();
        QTest::newRow("introduction: the models offered") << "tidewell.com" << at << true << offered << "tidewell.com"
                                                          << "AT" << offered;
        QTest::newRow("introduction: the chosen model alone")
            << "tidewell.com" << QLocale::c() << true << QStringList() << "tidewell.com"
            << "" << QStringList{"gpt-chosen"};
    }
    void aResearchedDraftFollowsTheScreensRuleForModels()
    {
        QFETCH(QString, typed);
        QFETCH(QLocale, locale);
        QFETCH(bool, fillModels);
        QFETCH(QStringList, offered);
        QFETCH(QString, website);
        QFETCH(QString, country);
        QFETCH(QStringList, models);
        // The profile's name differs from the typed address, so the brand compared below must come
        // from the profile and not from the address.
        BrandProfile profile = BrandProfile::draft(QStringLiteral("Tidewell"));
        profile.aliases = {QStringLiteral("Tide Well")};
        profile.competitors = {QStringLiteral("Brightlane")};
        profile.prompts = {QStringLiteral("tide app #tools")};
        profile.source = QStringLiteral("ChatGPT");
        // No rule stands for the new-brand sheet. A DraftModels carrying the offered list and the
        // chosen model stands for the introduction.
        const std::optional<DraftModels> rule =
            fillModels ? std::optional(DraftModels{offered, QStringLiteral("gpt-chosen")}) : std::nullopt;

        const ProjectDraft draft = draftFrom(profile, typed, locale, rule);
        QCOMPARE(draft.brand, QStringLiteral("Tidewell"));
        QCOMPARE(draft.aliases, profile.aliases);
        QCOMPARE(draft.competitors, profile.competitors);
        QCOMPARE(draft.promptLines, profile.prompts);
        QCOMPARE(draft.website, website);
        QCOMPARE(draft.country, country);
        QCOMPARE(draft.schedule, QStringLiteral("daily"));
        QCOMPARE(draft.samples, 5);
        QCOMPARE(draft.models, models);
    }

    void linesSetTextsAndTags()
    {
        // Only "old answered" gets an answer, and "kept" starts with a tag the new lines must
        // replace rather than merge into.
        Project project = withPrompts({QStringLiteral("old answered"), QStringLiteral("old unanswered"),
                                       QStringLiteral("kept")},
                                      {QStringLiteral("old answered")});
        project.prompts[2].tags = QStringList{QStringLiteral("stale")};
        const QUuid keptID = project.prompts[2].id;

        // "kept #Best #1" keeps its wording with the tags best and 1 lowercased. "#solo #pricing"
        // has only tags and "   " is blank, so both are dropped. "new one" is a new prompt with no
        // tags.
        setPromptLines(project, {QStringLiteral("kept #Best #1"), QStringLiteral("#solo #pricing"),
                                 QStringLiteral("   "), QStringLiteral("new one")});

        // Tag-only and blank lines are dropped; the unanswered prompt goes, the answered one is archived.
        QCOMPARE(texts(project.prompts), (QStringList{"old answered", "kept", "new one"}));
        // The archived prompt stays in project.prompts but is left out of activePrompts().
        QVERIFY(find(project, QStringLiteral("old answered"))->archived);
        QCOMPARE(texts(project.activePrompts()), (QStringList{"kept", "new one"}));
        // A line whose wording matches an existing prompt updates that prompt and keeps its
        // identifier.
        QCOMPARE(find(project, QStringLiteral("kept"))->id, keptID);
        QCOMPARE(find(project, QStringLiteral("kept"))->tags, std::optional(QStringList{"best", "1"}));
        QVERIFY(!find(project, QStringLiteral("new one"))->tags);

        // Clearing a line's tags leaves them absent, never an empty list.
        setPromptLines(project, {QStringLiteral("kept"), QStringLiteral("new one")});
        QVERIFY(!find(project, QStringLiteral("kept"))->tags);
    }

    void archivedPromptListedAgainComesBackWithItsTags()
    {
        // The only prompt is answered and already archived; listing it again should restore it in
        // place rather than add a second copy.
        Project project = withPrompts({QStringLiteral("q1")}, {QStringLiteral("q1")});
        project.prompts[0].archived = true;
        setPromptLines(project, {QStringLiteral("q1 #back")});
        QCOMPARE(project.prompts.size(), 1);
        QVERIFY(!project.prompts[0].archived);
        QCOMPARE(project.prompts[0].tags, std::optional(QStringList{"back"}));
    }

    void oneChangedWordingIsRenamedInPlace()
    {
        // Only q2 is answered, so the project's single run holds a single answer, and it belongs
        // to q2.
        Project project = withPrompts({QStringLiteral("q1"), QStringLiteral("q2"), QStringLiteral("q3")},
                                      {QStringLiteral("q2")});
        project.prompts[1].tags = QStringList{QStringLiteral("old")};
        const QUuid id = project.prompts[1].id;

        // Exactly one line changed at the same position with the same line count.
        // updatePromptLines renames that prompt instead of archiving it, and takes the new tags
        // from the line.
        updatePromptLines(project, {QStringLiteral("q1"), QStringLiteral("q2 reworded #new"), QStringLiteral("q3")});

        QCOMPARE(texts(project.prompts), (QStringList{"q1", "q2 reworded", "q3"}));
        QCOMPARE(project.prompts[1].id, id);
        QVERIFY(!project.prompts[1].archived);
        QCOMPARE(project.prompts[1].tags, std::optional(QStringList{"new"}));
        // The answer still points at the renamed prompt because the identifier did not change.
        QCOMPARE(project.runs[0].answers[0].promptID, id);
    }

    void otherEditsReplaceByLines_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("active");
        QTest::addColumn<QStringList>("archived");
        // q1 and q2 are answered, q3 is not.
        QTest::newRow("two wordings changed") << QStringList{"q1 new", "q2 new", "q3"}
                                              << QStringList{"q3", "q1 new", "q2 new"} << QStringList{"q1", "q2"};
        // Changing two wordings archives q1 and q2, since both are answered, and appends the new
        // wordings after q3. Turning q2 into q3 collapses the duplicate and archives q2. Adding a
        // line changes the count, so there is no rename: "q2 new" is appended and q2 is archived.
        // An emptied line or a line of only tags also archives q2.
        QTest::newRow("new wording is another prompt's") << QStringList{"q1", "q3", "q3"} << QStringList{"q1", "q3"}
                                                          << QStringList{"q2"};
        QTest::newRow("a line added") << QStringList{"q1", "q2 new", "q3", "q4"}
                                      << QStringList{"q1", "q3", "q2 new", "q4"} << QStringList{"q2"};
        QTest::newRow("a line emptied") << QStringList{"q1", "", "q3"} << QStringList{"q1", "q3"}
                                        << QStringList{"q2"};
        QTest::newRow("a line reduced to tags") << QStringList{"q1", "#gone", "q3"} << QStringList{"q1", "q3"}
                                                << QStringList{"q2"};
    }
    void otherEditsReplaceByLines()
    {
        QFETCH(QStringList, lines);
        QFETCH(QStringList, active);
        QFETCH(QStringList, archived);
        Project project = withPrompts({QStringLiteral("q1"), QStringLiteral("q2"), QStringLiteral("q3")},
                                      {QStringLiteral("q1"), QStringLiteral("q2")});
        // This copy keeps the identifiers from before the edit so archived prompts can be matched
        // to them below.
        const QList<Prompt> before = project.prompts;

        updatePromptLines(project, lines);

        QCOMPARE(texts(project.activePrompts()), active);
        QStringList archivedNow;
        for (const Prompt &p : project.prompts) {
            if (p.archived)
                archivedNow.append(p.text);
        }
        QCOMPARE(archivedNow, archived);
        // Archived prompts keep their identifiers, so their answers stay theirs.
        for (const QString &text : archived) {
            // Every archived text here was one of the original prompts, so the search always finds
            // it.
            const auto was = std::find_if(before.cbegin(), before.cend(), [&](const Prompt &p) { return p.text == text; });
            QCOMPARE(find(project, text)->id, was->id);
        }
    }

    void competitorIsAddedOnlyWhenNew_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("competitors");
        // A new name is trimmed and appended. A name is skipped when it matches a tracked
        // competitor, the brand or an alias, ignoring case, accents and punctuation, so "Glöbex!"
        // matches "Globex" and "Acme Corp." matches the alias. A blank name is skipped too.
        QTest::newRow("new, trimmed") << "  Initech " << QStringList{"Globex", "Initech"};
        QTest::newRow("tracked, other case") << "GLOBEX" << QStringList{"Globex"};
        QTest::newRow("tracked, accents and punctuation") << "Glöbex!" << QStringList{"Globex"};
        QTest::newRow("the brand") << "acme" << QStringList{"Globex"};
        QTest::newRow("an alias") << "Acme Corp." << QStringList{"Globex"};
        QTest::newRow("blank") << "  " << QStringList{"Globex"};
    }
    void competitorIsAddedOnlyWhenNew()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, competitors);
        // The brand and alias are set so the rows can check that neither one is added as a
        // competitor.
        Project project;
        project.brand = QStringLiteral("Acme");
        project.aliases = QStringList{QStringLiteral("Acme Corp")};
        project.competitors = QStringList{QStringLiteral("Globex")};
        addCompetitor(project, name);
        QCOMPARE(project.competitors, competitors);
    }
};

// Runs the tests without a GUI application, since nothing here draws.
QTEST_GUILESS_MAIN(TestProjectDraft)
#include "TestProjectDraft.moc"
