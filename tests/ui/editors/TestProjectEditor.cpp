/*
 * Tests the project editor form: how it splits comma lists, counts a check's requests, fills
 * itself from a stored project or a draft, keeps over-long names and names with commas whole,
 * chooses models, names and enables its confirm button, fetches suggestions, handles refused
 * saves, and governs where the keyboard and the wheel go. Most tests build an AppFixture, open a
 * store with projects, make an AppModel, and build a ProjectEditor either on its own or inside
 * Sheet, a window-modal dialog that accepts when the editor asks to be dismissed. Providers and
 * network answers are set on the fixture before the model that uses them is made. Refused writes
 * come from blockSaves on the fixture, and unblockSaves lets a retry succeed.
 */
#include "app/AppTesting.h"
#include "model/Clock.h"
#include "model/JSON.h"
#include "model/PromptLine.h"
#include "ui/Clicks.h"
#include "ui/Rendering.h"
#include "ui/ScreenChecks.h"
#include "ui/editors/ProjectEditor.h"
#include "ui/editors/PromptLineRow.h"
#include "ui/editors/PromptsEditor.h"
#include "ui/theme/Divider.h"
#include "ui/theme/FocusRingStyle.h"
#include "ui/theme/Switch.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QCoroTask>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QVBoxLayout>

using namespace corvane;
using namespace corvane::testing;

namespace {

// The models the signed-in account is offered, as ChatGPT lists them.
void offerModels(AppFixture &f, const QList<ChatGPTModel> &models)
{
    // Each model becomes one list entry carrying a visibility, a slug and a display name, the
    // three fields the model list is read from.
    JSON::Array entries;
    for (const ChatGPTModel &m : models)
        entries.append(JSON::object({{QStringLiteral("visibility"), QStringLiteral("list")},
                                     {QStringLiteral("slug"), m.slug},
                                     {QStringLiteral("display_name"), m.name}}));
    // One response built once is returned for every request to the API host.
    const StubNetwork::Response list = StubNetwork::Response::json(200, JSON::object({{QStringLiteral("models"), JSON(entries)}}));
    f.network.answer(QStringLiteral("api.openai.com"), [list](const StubNetwork::Request &) { return list; });
    // Models are fetched only for a signed-in account, so the account is set before the refresh.
    f.auth->setAccount(signedInAccount());
    QCoro::waitFor(f.model->refreshModels());
    // The refresh must keep every offered model; a mismatch here would invalidate every count of
    // toggles later on.
    QCOMPARE(f.model->availableModels().size(), models.size());
}

// The toggles follow this order. The list holds one luna model and two sol models, so the newest
// of each tier is the third entry and the first.
const QList<ChatGPTModel> offered = {{QStringLiteral("gpt-6-luna"), QStringLiteral("GPT-6 Luna")},
                                     {QStringLiteral("gpt-6.1-sol"), QStringLiteral("GPT-6.1 Sol")},
                                     {QStringLiteral("gpt-6.2-sol"), QStringLiteral("GPT-6.2 Sol")}};

// Returns the slugs of the toggles that are on, in toggle order; each toggle's object name is its
// model's slug.
QStringList onToggles(const ProjectEditor &editor)
{
    // A toggle that is off is skipped, so an editor with no toggles gives an empty list.
    QStringList on;
    for (const Switch *toggle : editor.modelToggles()) {
        if (toggle->isChecked())
            on.append(toggle->objectName());
    }
    return on;
}

// Back ends whose ideas are one prompt, and the site acme.example to read; `asked` hears every
// question.
void offerAnIdea(AppFixture &f, const std::shared_ptr<QStringList> &asked)
{
    // Each provider made shares the same `asked` list, so the test can read every question after
    // the providers have been copied away; each one replies with one price prompt as JSON.
    f.providers = [asked](const ProviderChoice &choice) {
        return std::make_shared<ReplyingProvider>(choice, asked, [] {
            return QStringLiteral(R"({"prompts": [{"kind": "price", "text": "what a forged anvil costs"}]})");
        });
    };
    // The website's host answers with a minimal HTML page that has a title, for the research a
    // suggestion reads.
    f.network.answer(QStringLiteral("acme.example"), [](const StubNetwork::Request &) {
        return StubNetwork::Response::text(200, "<html><title>Acme</title></html>", "text/html");
    });
}

ProjectDraft acmeDraft()
{
    ProjectDraft d;
    d.brand = QStringLiteral("Acme");
    d.website = QStringLiteral("acme.example");
    d.competitors = {QStringLiteral("Globex"), QStringLiteral("Initech")};
    // Prompt lines carry their tags inline as "#tag"; the editor shows and saves them that way.
    d.promptLines = {QStringLiteral("best anvils #best"), QStringLiteral("anvil prices #price")};
    // With no models, the editor picks its own defaults for the draft.
    d.models = {};
    return d;
}

// What the brand's section says under its fields of a text too long to edit there, or nothing.
QString cutNote(const ProjectEditor &editor)
{
    const auto *note = editor.findChild<QLabel *>(QStringLiteral("cutNote"));
    // The label may not exist, and a hidden label counts as nothing; isVisibleTo tests visibility
    // relative to the editor, so it works even when the editor is not shown on screen.
    return note && note->isVisibleTo(&editor) ? note->text() : QString();
}

// What the brand's section says of an edit it refused, or nothing.
QString refusedEdit(const ProjectEditor &editor)
{
    const auto *note = editor.findChild<QLabel *>(QStringLiteral("refusedEdit"));
    // The same lookup as cutNote, for the label that explains a refused edit.
    return note && note->isVisibleTo(&editor) ? note->text() : QString();
}

// The editor in a window-modal sheet, as the main window hosts it: it closes on the editor's word.
struct Sheet {
    // The parent window is shown first, so the dialog has a visible window to be modal to; the
    // dialog is a child of that window and the editor a child of the dialog.
    Sheet(AppModel &model, ProjectEditor::Target target, std::optional<ProjectDraft> draft = std::nullopt)
    {
        window.resize(900, 700);
        window.show();
        dialog = new QDialog(&window);
        dialog->setWindowModality(Qt::WindowModal);
        auto *layout = new QVBoxLayout(dialog);
        layout->setContentsMargins(0, 0, 0, 0);
        editor = new ProjectEditor(model, target, std::move(draft), {}, {}, dialog);
        layout->addWidget(editor);
        // Dismissal accepts the dialog, so a save that closes the sheet leaves the result
        // Accepted, while Esc leaves it Rejected.
        QObject::connect(editor, &ProjectEditor::dismissRequested, dialog, &QDialog::accept);
        // open() shows the dialog as window-modal without starting a nested event loop, so the
        // test goes on running.
        dialog->open();
        dialog->activateWindow();
        // Key clicks go to the active window, so the constructor waits until the dialog is active.
        QVERIFY(QTest::qWaitForWindowActive(dialog));
    }

    // The window is the root of the Qt ownership chain, so destroying the Sheet deletes the dialog
    // and the editor with it.
    QWidget window;
    QDialog *dialog = nullptr;
    ProjectEditor *editor = nullptr;
};

} // namespace

class TestProjectEditor : public QObject {
    Q_OBJECT

    ScopedMockClock m_clock;

private slots:
    void initTestCase()
    {
        // Fonts are registered once for the whole class, so every render and size hint uses the
        // same faces.
        Theme::registerFonts();
        // The app's own style, with its keyboard rules.
        QApplication::setStyle(new FocusRingStyle);
    }

    void commaListsKeepTheNamesAsTyped_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("names");
        // Entries are trimmed and empty ones dropped: " Globex ,, Initech," splits into " Globex
        // ", "", " Initech" and "", which leaves Globex and Initech.
        QTest::newRow("empty entry and trailing comma") << " Globex ,, Initech," << QStringList{"Globex", "Initech"};
        // Only tabs and spaces at the ends go; case is kept, so "Globex" and "globex" are both
        // kept as separate names.
        QTest::newRow("tabs trimmed, repeats kept") << "\tGlobex\t,globex" << QStringList{"Globex", "globex"};
        QTest::newRow("blanks only") << " , \t ," << QStringList{};
        // The line break is inside the name, not at its ends, so trimming leaves it.
        QTest::newRow("line breaks stay") << "Glo\nbex, Initech" << QStringList{"Glo\nbex", "Initech"};
        QTest::newRow("inner spaces stay") << "Acme  Tools" << QStringList{"Acme  Tools"};
    }
    void commaListsKeepTheNamesAsTyped()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, names);
        QCOMPARE(ProjectEditor::commaList(text), names);
    }

    void theFooterCountsTheRequestsOfOneCheck_data()
    {
        QTest::addColumn<int>("prompts");
        QTest::addColumn<int>("samples");
        QTest::addColumn<int>("models");
        QTest::addColumn<QString>("line");
        // The count is prompts times answers times models: 0 × 5 × 1 gives 0.
        QTest::newRow("nothing yet") << 0 << 5 << 1
                                     << "0 requests to your ChatGPT plan per check (0 prompts \u00D7 5 answers \u00D7 1 model).";
        // 12 × 5 × 2 = 120, and the plural "models" follows the model count.
        QTest::newRow("two models") << 12 << 5 << 2
                                    << "120 requests to your ChatGPT plan per check (12 prompts \u00D7 5 answers \u00D7 2 models).";
        // Only the model count switches between singular and plural; the words for requests,
        // prompts and answers do not change.
        QTest::newRow("one of each") << 1 << 1 << 1
                                     << "1 requests to your ChatGPT plan per check (1 prompts \u00D7 1 answers \u00D7 1 model).";
    }
    void theFooterCountsTheRequestsOfOneCheck()
    {
        QFETCH(int, prompts);
        QFETCH(int, samples);
        QFETCH(int, models);
        QFETCH(QString, line);
        AppFixture f;
        AppModel &model = f.makeModel();
        ProjectDraft draft;
        for (int i = 0; i < prompts; ++i)
            draft.promptLines.append(QStringLiteral("question %1").arg(i));
        draft.samples = samples;
        for (int i = 0; i < models; ++i)
            draft.models.append(offered[i].slug);
        ProjectEditor editor(model, ProjectEditor::Target::newProject(), draft);
        QCOMPARE(editor.requestLine(), line);
        QVERIFY(editor.findChildren<QLabel *>().size() > 0);
        // The stepper and the prompt list change it at once.
        editor.samplesBox()->setValue(samples == 10 ? 9 : samples + 1);
        // With no prompts the count stays 0 whatever the answer count, so the line cannot change
        // in that row.
        QVERIFY(editor.requestLine() != line || prompts == 0);
    }

    void storedSamplesAreKeptInRange_data()
    {
        QTest::addColumn<int>("stored"); // -1: none
        QTest::addColumn<int>("shown");
        // A stored 0 is raised to the minimum of 1.
        QTest::newRow("0") << 0 << 1;
        // A stored 25 is cut to the maximum of 10.
        QTest::newRow("25") << 25 << 10;
        // A project with no stored value shows the default of 5.
        QTest::newRow("none") << -1 << 5;
        QTest::newRow("3") << 3 << 3;
    }
    void storedSamplesAreKeptInRange()
    {
        QFETCH(int, stored);
        QFETCH(int, shown);
        AppFixture f;
        Project p = acme(anvils);
        if (stored >= 0)
            p.samples = stored;
        f.openStore({p});
        AppModel &model = f.makeModel();
        ProjectEditor editor(model, ProjectEditor::Target::edit(p.id));
        // The accessor, the stepper and the draft must agree on the clamped value, so nothing
        // reads the stored one.
        QCOMPARE(editor.samples(), shown);
        QCOMPARE(editor.samplesBox()->value(), shown);
        QCOMPARE(editor.draft().samples, shown);
    }

    void anEditedProjectFillsTheFormWithoutItsArchivedPrompts()
    {
        AppFixture f;
        Project p = acme(anvils, {QStringLiteral("best anvils"), QStringLiteral("anvil prices")});
        // Tags are stored apart from the prompt's text; the editor joins them back as "#price".
        p.prompts[1].tags = QStringList{QStringLiteral("price")};
        // The second argument makes this an archived prompt, and it is placed between the two
        // active ones; it must not show in the form.
        p.prompts.insert(1, prompt(QStringLiteral("retired question"), true));
        p.aliases = {QStringLiteral("Acme Tools"), QStringLiteral("ACME")};
        p.website = QStringLiteral("https://acme.example");
        f.openStore({p});
        AppModel &model = f.makeModel();
        ProjectEditor editor(model, ProjectEditor::Target::edit(p.id));
        // Only the active prompts show, in stored order, each with its tags written inline.
        QCOMPARE(editor.prompts(), (QStringList{"best anvils", "anvil prices #price"}));
        QCOMPARE(editor.promptsEditor()->lines(), editor.prompts());
        // Aliases are joined with a comma and a space.
        QCOMPARE(editor.aliasesField()->text(), QStringLiteral("Acme Tools, ACME"));
        QCOMPARE(editor.competitorsField()->text(), QStringLiteral("Globex"));
        QCOMPARE(editor.websiteField()->text(), QStringLiteral("https://acme.example"));
        QCOMPARE(editor.countryField()->text(), QString());
        // Without a stored schedule it shows off; a new form starts daily.
        QCOMPARE(editor.schedule(), QStringLiteral("off"));
        QCOMPARE(editor.scheduleBox()->currentText(), QStringLiteral("Off"));
        QCOMPARE(editor.confirmTitle(), QStringLiteral("Save"));
        ProjectEditor fresh(model, ProjectEditor::Target::newProject());
        QCOMPARE(fresh.schedule(), QStringLiteral("daily"));
        QCOMPARE(fresh.scheduleBox()->currentText(), QStringLiteral("Daily"));
    }

    // Names longer than their field, in a project being edited and in a draft from research.
    void aLongNameOpensShowingItsStart_data()
    {
        QTest::addColumn<bool>("stored");
        QTest::newRow("an edited project") << true;
        QTest::newRow("a new project's draft") << false;
    }
    void aLongNameOpensShowingItsStart()
    {
        QFETCH(bool, stored);
        // Both names are 300 characters: 5 + 295 and 7 + 293.
        const QString brand = QStringLiteral("Acme ") + QString(295, u'x');
        const QString competitor = QStringLiteral("Globex ") + QString(293, u'y');
        AppFixture f;
        Project p = acme(anvils, {QStringLiteral("best anvils")});
        p.brand = brand;
        p.competitors = {competitor};
        f.openStore({p});
        AppModel &model = f.makeModel();
        ProjectDraft draft = acmeDraft();
        draft.brand = brand;
        draft.competitors = {competitor};
        Sheet sheet(model, stored ? ProjectEditor::Target::edit(p.id) : ProjectEditor::Target::newProject(),
                    stored ? std::nullopt : std::optional(draft));
        for (QLineEdit *field : {sheet.editor->brandField(), sheet.editor->competitorsField()}) {
            // A name of 300 characters is short enough to be shown whole, not cut.
            QCOMPARE(field->text().size(), 300);
            // The cursor sits at 0, so the field shows the start of the name and not its end.
            QCOMPARE(field->cursorPosition(), 0);
        }
    }

    // Texts from outside (sync, import) of any length: each field holds what pages of it show, cut
    // with "…" (read-only, saying so, but for a name among names, which is cut on its own), and a
    // save with another field edited keeps every whole text.
    void aTextLongerThanPagesShowsItsStartAndASaveKeepsItWhole()
    {
        // At 200000 letters, every field built from these texts is far past what the editor shows.
        const qsizetype letters = 200000;
        AppFixture f;
        Project p = acme(anvils, {QStringLiteral("best anvils")});
        // The website is 8 + 100000 + 8 characters.
        p.website = QStringLiteral("https://") + QString(letters / 2, u'w') + QStringLiteral(".example");
        p.aliases = {QString(letters, u'A')};
        // "Bolt " repeated 40000 times is 200000 characters, and trimming the last space leaves
        // 199999.
        p.competitors = {QStringLiteral("Globex"), QStringLiteral("Bolt ").repeated(letters / 5).trimmed()};
        p.country = QString(letters, u'U');
        f.openStore({p});
        AppModel &model = f.makeModel();
        Sheet sheet(model, ProjectEditor::Target::edit(p.id));
        const QList<std::pair<QLineEdit *, QString>> cut{{sheet.editor->websiteField(), *p.website},
                                                          {sheet.editor->aliasesField(), p.aliases.first()},
                                                          {sheet.editor->competitorsField(), p.competitors.join(QStringLiteral(", "))},
                                                          {sheet.editor->countryField(), *p.country}};
        for (const auto &[field, whole] : cut) {
            // A cut field shows fewer than 10000 characters.
            QVERIFY2(field->text().size() < 10000, qPrintable(field->accessibleName()));
            QVERIFY(field->text().endsWith(QChar(0x2026)));
            // What is shown, with its ellipsis removed, is the start of the whole text.
            QVERIFY(whole.startsWith(field->text().chopped(1)));
            const bool names = field == sheet.editor->aliasesField() || field == sheet.editor->competitorsField();
            // The website and the country become read-only when cut; aliases and competitors stay
            // editable, because a long name among names is cut on its own.
            QCOMPARE(field->isReadOnly(), !names);
            // Why it is cut, on the field and under the section.
            QVERIFY(!field->toolTip().isEmpty());
            QVERIFY2(cutNote(*sheet.editor).contains(field->accessibleName()), qPrintable(field->accessibleName()));
        }
        QVERIFY(!sheet.editor->brandField()->isReadOnly());
        QVERIFY(sheet.editor->brandField()->toolTip().isEmpty());
        // The brand is short, so it stays editable, has no tooltip and shows in full.
        QCOMPARE(sheet.editor->brandField()->text(), QStringLiteral("Acme"));

        // Only the brand is edited, so the save has to write every cut field back from its stored
        // whole, not from what is shown.
        sheet.editor->brandField()->setText(QStringLiteral("Acme Anvils"));
        sheet.editor->confirmButton()->click();
        // QTRY_VERIFY waits, because the sheet closes only once the save is done.
        QTRY_VERIFY(!sheet.dialog->isVisible());
        const Project stored = f.store->projects().first();
        QCOMPARE(stored.brand, QStringLiteral("Acme Anvils"));
        QCOMPARE(stored.website, p.website);
        QCOMPARE(stored.aliases, p.aliases);
        QCOMPARE(stored.competitors, p.competitors);
        QCOMPARE(stored.country, p.country);
    }

    // One name too long to edit (from sync or an import) leaves the others of its field editable:
    // the field shows it cut short and says so; left as shown it is saved whole, deleted it goes.
    void aNameTooLongToEditLeavesItsFieldEditable_data()
    {
        QTest::addColumn<bool>("aliases");
        QTest::addColumn<QString>("edit");
        // Two fields times four edits give eight rows, each named after its field and its edit.
        for (const bool aliases : {true, false}) {
            for (const char *edit : {"a name added", "another name removed", "the long name removed",
                                     "the long name deleted with the keyboard"})
                QTest::addRow("%s, %s", aliases ? "also written as" : "competitors", edit)
                    << aliases << QString::fromLatin1(edit);
        }
    }
    void aNameTooLongToEditLeavesItsFieldEditable()
    {
        QFETCH(bool, aliases);
        QFETCH(QString, edit);
        // Commas too: the name came whole from elsewhere.
        const QString long_ = QStringLiteral("Bolt, ").repeated(1200) + QStringLiteral("Bolt");
        AppFixture f;
        Project p = acme(anvils, {QStringLiteral("best anvils")});
        const QStringList names{QStringLiteral("Globex"), long_, QStringLiteral("Hooli")};
        (aliases ? p.aliases : p.competitors) = names;
        f.openStore({p});
        AppModel &model = f.makeModel();
        Sheet sheet(model, ProjectEditor::Target::edit(p.id));
        QLineEdit *field = aliases ? sheet.editor->aliasesField() : sheet.editor->competitorsField();
        QVERIFY(!field->isReadOnly());
        // The field starts with Globex and the start of the long name, shows an ellipsis in place
        // of the rest of that name, and then ends with Hooli.
        QVERIFY(field->text().startsWith(QStringLiteral("Globex, Bolt, Bolt")));
        QVERIFY(field->text().endsWith(QStringLiteral("\u2026, Hooli")));
        QVERIFY(field->text().size() < 1000);
        QVERIFY(!field->toolTip().isEmpty());
        QVERIFY(cutNote(*sheet.editor).contains(field->accessibleName()));

        QStringList saved = names;
        field->setFocus();
        if (edit == QLatin1String("a name added")) {
            // end(false) moves the cursor to the end without selecting, so the typed text is added
            // after Hooli.
            field->end(false);
            QTest::keyClicks(field, QStringLiteral(", Initech"));
            saved.append(QStringLiteral("Initech"));
        } else if (edit == QLatin1String("another name removed")) {
            field->home(false);
            // Eight Delete presses remove "Globex, " from the start.
            for (int i = 0; i < int(QStringLiteral("Globex, ").size()); ++i)
                QTest::keyClick(field, Qt::Key_Delete);
            saved.removeFirst();
        } else if (edit == QLatin1String("the long name removed")) {
            const QString text = field->text();
            // The cut name's own commas lie between the field's first and last commas, so keeping
            // the text up to the first comma and from the last one removes the whole shown name:
            // "Globex" plus ", Hooli".
            field->setText(text.left(text.indexOf(u',')) + text.mid(text.lastIndexOf(u',')));
            saved.removeAt(1);
        } else {
            // Selected from its first letter to its last and deleted.
            const QString text = field->text();
            // Right arrow moves past "Globex, "; Shift+Right then selects up to the last comma,
            // which covers the whole cut name and no more.
            const int from = int(QStringLiteral("Globex, ").size());
            field->home(false);
            for (int i = 0; i < from; ++i)
                QTest::keyClick(field, Qt::Key_Right);
            for (int i = from; i < text.lastIndexOf(u','); ++i)
                QTest::keyClick(field, Qt::Key_Right, Qt::ShiftModifier);
            QTest::keyClick(field, Qt::Key_Delete);
            // Deleting the whole name is allowed, so no refusal shows; the empty entry left
            // between the commas is dropped when the list is split.
            QCOMPARE(field->text(), QStringLiteral("Globex, , Hooli"));
            QCOMPARE(refusedEdit(*sheet.editor), QString());
            saved.removeAt(1);
        }
        sheet.editor->confirmButton()->click();
        QTRY_VERIFY(!sheet.dialog->isVisible());
        const Project stored = *f.store->project(p.id);
        QCOMPARE(aliases ? stored.aliases : stored.competitors, saved);
    }

    // A name cut short with "…" is never written back cut: an edit inside it, or one that runs it
    // into another name, is refused with a sentence, the field keeps it as shown, and a save keeps it
    // whole.
    void anEditInsideANameCutShortIsRefused_data()
    {
        QTest::addColumn<bool>("aliases");
        QTest::addColumn<QString>("edit");
        for (const bool aliases : {true, false}) {
            for (const char *edit : {"typed 12 letters in", "typed 3 letters before its end", "typed right after it",
                                     "typed right before it", "backspace inside", "backspace on its mark",
                                     "delete inside", "paste inside", "part typed over", "cut from inside to the end"})
                QTest::addRow("%s, %s", aliases ? "also written as" : "competitors", edit)
                    << aliases << QString::fromLatin1(edit);
        }
    }
    void anEditInsideANameCutShortIsRefused()
    {
        QFETCH(bool, aliases);
        QFETCH(QString, edit);
        // "Longcorp" repeated 701 times is 5608 characters, and left(5601) keeps one name of 5601
        // characters that the field cuts.
        const QString long_ = QStringLiteral("Longcorp").repeated(701).left(5601);
        AppFixture f;
        Project p = acme(anvils, {QStringLiteral("best anvils")});
        (aliases ? p.aliases : p.competitors) = QStringList{long_};
        f.openStore({p});
        AppModel &model = f.makeModel();
        Sheet sheet(model, ProjectEditor::Target::edit(p.id));
        QLineEdit *field = aliases ? sheet.editor->aliasesField() : sheet.editor->competitorsField();
        const QString shown = field->text();
        QVERIFY(shown.endsWith(QChar(0x2026)));
        // More than 20 characters shown, so 12 or 5 right-arrow steps from the start stay inside
        // the name.
        QVERIFY(shown.size() > 20);
        QCOMPARE(refusedEdit(*sheet.editor), QString());

        // The clipboard holds a known name, so a paste inserts something that could be mistaken
        // for a new name.
        QGuiApplication::clipboard()->setText(QStringLiteral("Initech"));
        field->setFocus();
        // Sends the same key a number of times to the field that has focus.
        const auto press = [field](Qt::Key key, int times = 1, Qt::KeyboardModifiers modifiers = {}) {
            for (int i = 0; i < times; ++i)
                QTest::keyClick(field, key, modifiers);
        };
        // Typing 12 letters in and pasting both start 12 characters into the name.
        if (edit.startsWith(QLatin1String("typed 12")) || edit == QLatin1String("paste inside")) {
            press(Qt::Key_Home);
            press(Qt::Key_Right, 12);
        } else if (edit.startsWith(QLatin1String("typed 3"))) {
            // Three characters from the end lies inside the name, just before its last letters and
            // its ellipsis.
            press(Qt::Key_End);
            press(Qt::Key_Left, 3);
        } else if (edit == QLatin1String("typed right after it") || edit == QLatin1String("backspace on its mark")) {
            // At the end the cursor sits just after the ellipsis: typing there runs into the name,
            // and Backspace removes the ellipsis.
            press(Qt::Key_End);
        } else if (edit == QLatin1String("typed right before it")) {
            press(Qt::Key_Home);
        } else if (edit == QLatin1String("backspace inside")) {
            // Two left from the end lies inside the name, so Backspace removes a letter of it.
            press(Qt::Key_End);
            press(Qt::Key_Left, 2);
        } else {
            // Delete, typing over a selection and cutting all start at the fifth character.
            press(Qt::Key_Home);
            press(Qt::Key_Right, 5);
        }
        if (edit.startsWith(QLatin1String("typed")))
            QTest::keyClicks(field, QStringLiteral("X"));
        else if (edit.startsWith(QLatin1String("backspace")))
            press(Qt::Key_Backspace);
        else if (edit == QLatin1String("delete inside"))
            press(Qt::Key_Delete);
        else if (edit == QLatin1String("paste inside"))
            press(Qt::Key_V, 1, Qt::ControlModifier);
        else if (edit == QLatin1String("part typed over")) {
            // Four characters are selected and typed over in one step.
            press(Qt::Key_Right, 4, Qt::ShiftModifier);
            QTest::keyClicks(field, QStringLiteral("X"));
        } else {
            // Shift+End selects from the fifth character to the end, and Ctrl+X cuts the
            // selection.
            press(Qt::Key_End, 1, Qt::ShiftModifier);
            press(Qt::Key_X, 1, Qt::ControlModifier);
        }

        // Every edit is undone at once: the field reads exactly as it was shown.
        QCOMPARE(field->text(), shown);
        QCOMPARE(refusedEdit(*sheet.editor),
                 QStringLiteral("In %1, a name cut short with \u2026 is too long to edit here and stays whole unless "
                                "you delete it.")
                     .arg(field->accessibleName()));
        // In place of the same sentence under the section, not beside it.
        QCOMPARE(cutNote(*sheet.editor), QString());
        sheet.editor->confirmButton()->click();
        QTRY_VERIFY(!sheet.dialog->isVisible());
        const Project stored = *f.store->project(p.id);
        // The save writes the stored name whole, never the cut text shown in the field.
        QCOMPARE(aliases ? stored.aliases : stored.competitors, QStringList{long_});
    }

    // Two long names that show alike, cut short: the one deleted goes, and the one left is saved
    // whole as itself, not as the other.
    void aNameCutShortLeftBesideOneAlikeIsSavedAsItself()
    {
        const QString first = QStringLiteral("Longcorp").repeated(701).left(5601);
        // Both names are longer than the field shows and begin with the same 5601 characters, so
        // they are cut to the same text.
        const QString second = first + QStringLiteral(" Two");
        AppFixture f;
        Project p = acme(anvils, {QStringLiteral("best anvils")});
        p.competitors = {first, QStringLiteral("Hooli"), second};
        f.openStore({p});
        AppModel &model = f.makeModel();
        Sheet sheet(model, ProjectEditor::Target::edit(p.id));
        QLineEdit *field = sheet.editor->competitorsField();
        const QString text = field->text();
        const QString shown = text.left(text.indexOf(u','));
        // Both names are shown alike, with Hooli between them.
        QCOMPARE(text, shown + QStringLiteral(", Hooli, ") + shown);
        field->setFocus();
        field->home(false);
        // Selecting the shown name plus the two characters ", " takes out the first name with its
        // separator.
        for (qsizetype i = 0; i < shown.size() + 2; ++i)
            QTest::keyClick(field, Qt::Key_Right, Qt::ShiftModifier);
        QTest::keyClick(field, Qt::Key_Delete);
        QCOMPARE(field->text(), QStringLiteral("Hooli, ") + shown);
        sheet.editor->confirmButton()->click();
        QTRY_VERIFY(!sheet.dialog->isVisible());
        // The name left is saved as the second one, " Two" included, even though its shown text
        // matches the first name as well.
        QCOMPARE(f.store->project(p.id)->competitors, (QStringList{QStringLiteral("Hooli"), second}));
    }

    // A stored name with a comma in it (from sync, an import or research) is one name: a save writes
    // it back as stored, whether its field can be edited or is too long to; a name typed after it is
    // added, and deleted whole it goes. An edit inside it is refused, as inside a name cut short:
    // typed names are split on commas, so it could not come back as one.
    void aStoredNameWithACommaStaysOneName_data()
    {
        QTest::addColumn<bool>("tooLong");
        QTest::addColumn<QStringList>("competitors");
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QStringList>("savedAliases");
        QTest::addColumn<QStringList>("savedCompetitors");
        // A name with a comma, beside another name.
        const QStringList beside{"Globex", "Foo, Bar Ltd"};
        // The same name beside its own pieces, so "Foo" and "Bar Ltd" also appear as names of
        // their own.
        const QStringList parts{"Foo", "Bar Ltd", "Foo, Bar Ltd"};
        // An empty edit changes only the country, so the save has to write both comma names back
        // as stored.
        QTest::newRow("another field edited") << false << beside << "" << QStringList{"Acme, Inc."} << beside;
        QTest::newRow("field too long to edit") << true << beside << "" << QStringList{"Acme, Inc."} << beside;
        QTest::newRow("a name added after it") << false << beside << "added" << QStringList{"Acme, Inc.", "Acme Tools"}
                                               << (beside + QStringList{"Initech"});
        QTest::newRow("beside the names it holds, a name added")
            << false << parts << "added" << QStringList{"Acme, Inc.", "Acme Tools"} << (parts + QStringList{"Initech"});
        // Deleting the whole alias leaves no aliases, and deleting the competitor leaves only
        // Globex.
        QTest::newRow("it deleted") << false << beside << "deleted" << QStringList{} << QStringList{"Globex"};
        // Backspace on the last letter is an edit inside the name, so it is refused and both lists
        // save unchanged.
        QTest::newRow("its last letter deleted")
            << false << beside << "backspace" << QStringList{"Acme, Inc."} << beside;
        QTest::newRow("a name typed inside it") << false << beside << "inside" << QStringList{"Acme, Inc."} << beside;
    }
    void aStoredNameWithACommaStaysOneName()
    {
        QFETCH(bool, tooLong);
        QFETCH(QStringList, competitors);
        QFETCH(QString, edit);
        QFETCH(QStringList, savedAliases);
        QFETCH(QStringList, savedCompetitors);
        AppFixture f;
        Project p = acme(anvils, {QStringLiteral("best anvils")});
        p.aliases = {QStringLiteral("Acme, Inc.")};
        p.competitors = competitors;
        if (tooLong) {
            // Short names, but more of them than the field shows.
            for (int i = 0; i < 600; ++i) {
                p.aliases.append(QStringLiteral("Acme line %1").arg(i));
                p.competitors.append(QStringLiteral("Rival %1").arg(i));
            }
            savedAliases = p.aliases;
            savedCompetitors = p.competitors;
        }
        f.openStore({p});
        AppModel &model = f.makeModel();
        Sheet sheet(model, ProjectEditor::Target::edit(p.id));
        // Each entry holds a field, its stored name with a comma, and a name to type as an
        // addition.
        const QList<std::tuple<QLineEdit *, QString, QString>> fields{
            {sheet.editor->aliasesField(), p.aliases.first(), QStringLiteral("Acme Tools")},
            {sheet.editor->competitorsField(), QStringLiteral("Foo, Bar Ltd"), QStringLiteral("Initech")}};
        for (const auto &[field, stored, typed] : fields) {
            QCOMPARE(field->isReadOnly(), tooLong);
            field->setFocus();
            if (edit == QLatin1String("added")) {
                field->end(false);
                QTest::keyClicks(field, QStringLiteral(", ") + typed);
            } else if (edit == QLatin1String("deleted")) {
                // The last occurrence is the whole name: in "Foo, Bar Ltd, Foo, Bar Ltd" it is the
                // final one, not its pieces.
                field->setSelection(int(field->text().lastIndexOf(stored)), int(stored.size()));
                QTest::keyClick(field, Qt::Key_Delete);
            } else if (!edit.isEmpty()) {
                const QString before = field->text();
                if (edit == QLatin1String("backspace")) {
                    field->end(false);
                    QTest::keyClick(field, Qt::Key_Backspace);
                } else {
                    // The cursor goes to the comma inside the stored name: in "Acme, Inc." that is
                    // index 4, just after "Acme".
                    field->setCursorPosition(int(before.indexOf(stored) + stored.indexOf(u',')));
                    QTest::keyClicks(field, QStringLiteral(", ") + typed);
                }
                // The refused edit leaves the field as it was, and the note names the field.
                QCOMPARE(field->text(), before);
                QVERIFY(refusedEdit(*sheet.editor).contains(field->accessibleName()));
            }
        }
        // The country is edited, so the save has a change outside the two fields.
        sheet.editor->countryField()->setText(QStringLiteral("US"));
        sheet.editor->confirmButton()->click();
        QTRY_VERIFY(!sheet.dialog->isVisible());
        const Project saved = *f.store->project(p.id);
        QCOMPARE(saved.country, QStringLiteral("US"));
        QCOMPARE(saved.aliases, savedAliases);
        QCOMPARE(saved.competitors, savedCompetitors);
        // Why, on the field.
        for (const auto &[field, stored, typed] : fields)
            QCOMPARE(field->toolTip().contains(QStringLiteral("a comma in it")), !tooLong);
    }

    // A new brand's researched names reach its draft as found, a name with a comma in it as one.
    void aResearchedNameWithACommaStaysOneName()
    {
        AppFixture f;
        AppModel &model = f.makeModel();
        ProjectDraft researched = acmeDraft();
        researched.aliases = {QStringLiteral("Acme, Inc.")};
        researched.competitors = {QStringLiteral("Foo, Bar Ltd"), QStringLiteral("Globex")};
        ProjectEditor editor(model, ProjectEditor::Target::newProject(), researched);
        editor.countryField()->setText(QStringLiteral("US"));
        // The draft keeps the researched names themselves, not names split again from the field's
        // text.
        const ProjectDraft draft = editor.draft();
        QCOMPARE(draft.aliases, researched.aliases);
        QCOMPARE(draft.competitors, researched.competitors);
    }

    void modelsDefaultToTheChosenOrTheOfferedOnes()
    {
        AppFixture f;
        const Project p = acme(anvils);
        f.openStore({p});
        AppModel &model = f.makeModel();
        // The chosen model is the fallback whenever no list of models has been offered.
        model.settings().setChatGPTModel(QStringLiteral("gpt-6.1-sol"));

        // Nothing offered: the one chosen model, named in the "Model" row.
        ProjectEditor edited(model, ProjectEditor::Target::edit(p.id));
        // Nothing offered: the only model is the chosen one, shown as a row with its display name
        // and no toggles.
        QCOMPARE(edited.models(), QStringList{"gpt-6.1-sol"});
        QVERIFY(edited.modelToggles().isEmpty());
        QCOMPARE(edited.modelRowValue(), QStringLiteral("GPT-6.1 Sol"));
        ProjectEditor fresh(model, ProjectEditor::Target::newProject(), acmeDraft());
        QCOMPARE(fresh.models(), QStringList{"gpt-6.1-sol"});

        // The editors already built pick up the list when it arrives.
        offerModels(f, offered);
        // A model list that arrives replaces the row with toggles, from the models held.
        QCOMPARE(edited.modelToggles().size(), 3);
        // The held model is the only toggle that is on, and the row value clears because toggles
        // replace it.
        QCOMPARE(onToggles(edited), QStringList{"gpt-6.1-sol"});
        QCOMPARE(edited.modelRowValue(), QString());
        // A new draft without models gets the newest of each tier.
        ProjectEditor offeredFresh(model, ProjectEditor::Target::newProject(), acmeDraft());
        // A draft with no models gets the newest of each tier, sol first and then luna.
        QCOMPARE(offeredFresh.models(), (QStringList{"gpt-6.2-sol", "gpt-6-luna"}));
        // The toggles list the same two in the offered order, luna before 6.2.
        QCOMPARE(onToggles(offeredFresh), (QStringList{"gpt-6-luna", "gpt-6.2-sol"}));
        // The chosen model not offered: no toggle is on.
        model.settings().setChatGPTModel(QStringLiteral("gpt-5-sol"));
        ProjectEditor notOffered(model, ProjectEditor::Target::edit(p.id));
        QCOMPARE(notOffered.models(), QStringList{"gpt-5-sol"});
        // A chosen model that is not offered is kept as the project's model but turns on no
        // toggle.
        QVERIFY(onToggles(notOffered).isEmpty());
    }

    void togglesKeepTheOfferedOrderAndTheLastModelOn()
    {
        AppFixture f;
        AppModel &model = f.makeModel();
        offerModels(f, offered);
        ProjectDraft draft = acmeDraft();
        // One offered model and one not offered; the unoffered one is dropped from the result.
        draft.models = {QStringLiteral("gpt-6.2-sol"), QStringLiteral("gpt-4-retired")};
        ProjectEditor editor(model, ProjectEditor::Target::newProject(), draft);
        Switch *luna = editor.modelToggles().at(0);
        QVERIFY(luna->accessibleName().contains(QStringLiteral("Luna")));
        luna->click();
        // Models follow the offered order, not the order of clicks: luna comes before 6.2 sol.
        QCOMPARE(editor.models(), (QStringList{"gpt-6-luna", "gpt-6.2-sol"}));
        QVERIFY(luna->isChecked());
        QVERIFY(editor.requestLine().contains(QStringLiteral("2 models")));
        // Toggle 2 is 6.2 sol; turning it off leaves luna alone.
        editor.modelToggles().at(2)->click();
        QCOMPARE(editor.models(), QStringList{"gpt-6-luna"});
        // The last one stays on.
        luna->click();
        QCOMPARE(editor.models(), QStringList{"gpt-6-luna"});
        QVERIFY(luna->isChecked());
        // With one model the footer is singular, "1 model)".
        QVERIFY(editor.requestLine().contains(QStringLiteral("1 model)")));
        // Space turns a toggle on from the keyboard.
        editor.modelToggles().at(1)->setFocus();
        // Toggle 1 is 6.1 sol; Space turns it on, and it takes its place in the offered order.
        QTest::keyClick(editor.modelToggles().at(1), Qt::Key_Space);
        QCOMPARE(editor.models(), (QStringList{"gpt-6-luna", "gpt-6.1-sol"}));
    }

    void theConfirmButtonWantsABrandAndAPrompt_data()
    {
        QTest::addColumn<QString>("brand");
        QTest::addColumn<QStringList>("prompts");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("blank") << "" << QStringList{"q"} << false;
        // A brand of only spaces and tabs counts as blank.
        QTest::newRow("spaces and tabs only") << " \t " << QStringList{"q"} << false;
        QTest::newRow("no prompts") << "Acme" << QStringList{} << false;
        // Spaces around a name still count as a brand, though the draft keeps them as typed.
        QTest::newRow("spaces around a brand") << "  Acme " << QStringList{"q"} << true;
    }
    void theConfirmButtonWantsABrandAndAPrompt()
    {
        QFETCH(QString, brand);
        QFETCH(QStringList, prompts);
        QFETCH(bool, enabled);
        AppFixture f;
        AppModel &model = f.makeModel();
        ProjectDraft draft;
        draft.promptLines = prompts;
        ProjectEditor editor(model, ProjectEditor::Target::newProject(), draft);
        editor.brandField()->setText(brand);
        QCOMPARE(editor.confirmButton()->isEnabled(), enabled);
    }

    void theConfirmTitleFollowsTheWayToChatGPT()
    {
        AppFixture f;
        AppModel &model = f.makeModel();
        ProjectEditor editor(model, ProjectEditor::Target::newProject(), acmeDraft());
        // The title becomes "Create and Check" once a check can run: through an API key or through
        // a signed-in account.
        QCOMPARE(editor.confirmButton()->text(), QStringLiteral("Create"));
        model.setOpenAIKey(QStringLiteral("sk-1"));
        QCOMPARE(editor.confirmButton()->text(), QStringLiteral("Create and Check"));
        // Clearing the key takes the option away again.
        model.setOpenAIKey(QString());
        QCOMPARE(editor.confirmButton()->text(), QStringLiteral("Create"));
        f.auth->setAccount(signedInAccount());
        QCOMPARE(editor.confirmButton()->text(), QStringLiteral("Create and Check"));
    }

    void theResearchSectionShowsWhatWasFound_data()
    {
        QTest::addColumn<QString>("summary");
        QTest::addColumn<QString>("problem");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("both") << "Anvils for workshops." << "The page didn't load."
                              << QStringList{"Anvils for workshops.", "The page didn't load."};
        // Empty texts are left out, so a summary alone shows one text.
        QTest::newRow("summary only") << "Anvils for workshops." << "" << QStringList{"Anvils for workshops."};
        QTest::newRow("neither") << "" << "" << QStringList{};
    }
    void theResearchSectionShowsWhatWasFound()
    {
        QFETCH(QString, summary);
        QFETCH(QString, problem);
        QFETCH(QStringList, shown);
        AppFixture f;
        AppModel &model = f.makeModel();
        ProjectEditor editor(model, ProjectEditor::Target::newProject(), acmeDraft(), summary, problem);
        QCOMPARE(editor.researchTexts(), shown);
    }

    void theDraftIsTheFormAsTyped()
    {
        AppFixture f;
        AppModel &model = f.makeModel();
        ProjectEditor editor(model, ProjectEditor::Target::newProject(), acmeDraft());
        editor.brandField()->setText(QStringLiteral(" Acme "));
        editor.websiteField()->setText(QStringLiteral("  ftp://acme.example "));
        editor.countryField()->setText(QStringLiteral(" de"));
        editor.aliasesField()->setText(QStringLiteral("Acme Tools,, ACME ,"));
        const ProjectDraft draft = editor.draft();
        // Brand, website and country stay as typed, spaces included; only the comma lists are
        // split and trimmed.
        QCOMPARE(draft.brand, QStringLiteral(" Acme "));
        QCOMPARE(draft.website, QStringLiteral("  ftp://acme.example "));
        QCOMPARE(draft.country, QStringLiteral(" de"));
        QCOMPARE(draft.aliases, (QStringList{"Acme Tools", "ACME"}));
        QCOMPARE(draft.competitors, (QStringList{"Globex", "Initech"}));
        QCOMPARE(draft.promptLines, acmeDraft().promptLines);
        // A new form starts daily even though the draft sets no schedule.
        QCOMPARE(draft.schedule, QStringLiteral("daily"));
    }

    void suggestionsFetchOnlyWebPagesFromTheWebsite_data()
    {
        QTest::addColumn<QString>("website");
        QTest::addColumn<QString>("fetched"); // empty: nothing
        // A bare domain is trimmed and given https.
        QTest::newRow("a bare domain") << " acme.example " << "https://acme.example";
        QTest::newRow("http") << "http://acme.example" << "http://acme.example";
        // Any scheme other than http or https fetches nothing.
        QTest::newRow("a file") << "file:///etc/hosts" << "";
        QTest::newRow("another protocol") << "ftp://acme.example" << "";
        QTest::newRow("a script") << "javascript:alert(1)" << "";
    }
    void suggestionsFetchOnlyWebPagesFromTheWebsite()
    {
        QFETCH(QString, website);
        QFETCH(QString, fetched);
        AppFixture f;
        auto asked = std::make_shared<QStringList>();
        offerAnIdea(f, asked);
        AppModel &model = f.makeModel();
        model.setOpenAIKey(QStringLiteral("sk-1"));
        ProjectEditor editor(model, ProjectEditor::Target::newProject(), acmeDraft());
        editor.websiteField()->setText(website);
        QSignalSpy settled(editor.promptsEditor(), &PromptsEditor::suggestionsSettled);
        editor.promptsEditor()->suggestButton()->click();
        // The suggestions settle within five seconds, whether or not the page was fetched.
        QVERIFY(settled.wait(5000));
        // Suggestions still arrive when nothing was fetched, each written as its text followed by
        // its kind as a tag.
        QCOMPARE(editor.promptsEditor()->state().suggestions, QStringList{"what a forged anvil costs #price"});
        QStringList urls;
        for (const StubNetwork::Request &request : f.network.requests())
            urls.append(request.url.toString(QUrl::StripTrailingSlash));
        QCOMPARE(urls, fetched.isEmpty() ? QStringList{} : QStringList{fetched});
        // The ideas were asked for the form as it stood.
        QVERIFY(asked->first().contains(QStringLiteral("best anvils")));
    }

    // The sheet awaits the write of its own save (the app's own store writes on its writer
    // thread) and takes no second press meanwhile; a refused write keeps it open with the model's
    // sentence, and no check starts.
    void aRefusedSaveKeepsTheSheetWithTheModelsSentence_data() { saveModes(); }
    void aRefusedSaveKeepsTheSheetWithTheModelsSentence()
    {
        QFETCH(bool, background);
        AppFixture f;
        f.openStore({acme(anvils)});
        // With background saving the write runs on the store's writer thread; without it the write
        // happens during the call.
        f.store->setSavingInBackground(background);
        AppModel &model = f.makeModel();
        auto asked = std::make_shared<QStringList>();
        int providersMade = 0;
        // The count of providers made shows whether any check started; the lambda holds it by
        // reference.
        f.providers = [&providersMade, asked](const ProviderChoice &choice) {
            ++providersMade;
            return std::make_shared<ReplyingProvider>(choice, asked, [] { return QStringLiteral("Acme, surely."); });
        };
        // The model is made again after the providers are set, and the test uses this newest model
        // rather than the first one.
        f.makeModel();
        AppModel &checked = *f.model;
        checked.setOpenAIKey(QStringLiteral("sk-1"));
        Q_UNUSED(model);
        Sheet sheet(checked, ProjectEditor::Target::newProject(), acmeDraft());
        QCOMPARE(sheet.editor->confirmButton()->text(), QStringLiteral("Create and Check"));
        // From here on, writes to the store fail.
        f.blockSaves();
        const qint64 revision = f.store->revision();

        sheet.editor->confirmButton()->click();
        // In background mode the first press leaves the sheet open with the confirm button
        // disabled while the write is pending.
        if (background) {
            QVERIFY(sheet.dialog->isVisible());
            QVERIFY(!sheet.editor->confirmButton()->isEnabled());
            // A second save during the pending write raises the revision only once, by the first
            // press's write.
            sheet.editor->save();
            QCOMPARE(f.store->revision(), revision + 1);
        }
        // The failure arrives only after the write has been tried, so the test waits for it.
        QTRY_VERIFY(!sheet.editor->failureText().isEmpty());
        QVERIFY(sheet.dialog->isVisible());
        QVERIFY(sheet.editor->confirmButton()->isEnabled());
        QVERIFY(checked.notice());
        QVERIFY2(checked.notice()->startsWith(QStringLiteral("Couldn't save your projects")), qPrintable(*checked.notice()));
        // The sheet shows the same sentence as the model's notice.
        QCOMPARE(sheet.editor->failureText(), *checked.notice());
        QCOMPARE(f.store->projects().size(), 1);
        // No check follows a refused save.
        QVERIFY(f.savesSettled());
        QCOMPARE(providersMade, 0);
        QVERIFY(!checked.checks().running());
        QVERIFY(!checked.checks().hasTask());
        QCOMPARE(sheet.editor->brandField()->text(), QStringLiteral("Acme"));

        // The retry stores one project and checks it.
        f.unblockSaves();
        // The retry uses the same sheet and button, and the typed form is still there.
        sheet.editor->confirmButton()->click();
        QTRY_VERIFY(!sheet.dialog->isVisible());
        QCOMPARE(sheet.dialog->result(), int(QDialog::Accepted));
        QCOMPARE(f.store->projects().size(), 2);
        // A new Store read from the file shows that the write reached disk, not just memory.
        QCOMPARE(Store(f.storePath()).projects().size(), 2);
        // The new project is selected, and a check on it runs to its end with one run recorded.
        QCOMPARE(checked.selectedProjectID(), std::optional(f.store->projects().last().id));
        QTRY_VERIFY(providersMade > 0);
        QTRY_VERIFY(!checked.checks().hasTask());
        QCOMPARE(f.store->projects().last().runs.size(), 1);
        // The sentence was seen in the sheet, and the retry stored the brand: it is gone.
        QVERIFY(!checked.notice());
    }

    void aRefusedEditKeepsTheSheetWithTheModelsSentence_data() { saveModes(); }
    void aRefusedEditKeepsTheSheetWithTheModelsSentence()
    {
        QFETCH(bool, background);
        AppFixture f;
        const Project p = acme(anvils);
        f.openStore({p});
        f.store->setSavingInBackground(background);
        AppModel &model = f.makeModel();
        Sheet sheet(model, ProjectEditor::Target::edit(p.id));
        sheet.editor->competitorsField()->setText(QStringLiteral("Globex, Initech"));
        // An earlier notice is the window's, not this save's: the sheet shows only its own failure.
        const QString earlier = QStringLiteral("Couldn't open a web browser for the ChatGPT sign-in.");
        // An earlier notice is set before saves are blocked, so the sheet has to pick out its own
        // failure from the model's notice.
        model.setNotice(earlier);
        f.blockSaves();

        sheet.editor->confirmButton()->click();
        QTRY_VERIFY(!sheet.editor->failureText().isEmpty());
        QVERIFY(sheet.dialog->isVisible());
        QVERIFY(model.notice());
        const QString failure = sheet.editor->failureText();
        QVERIFY2(failure.startsWith(QStringLiteral("Couldn't save your projects")), qPrintable(failure));
        QVERIFY2(!failure.contains(earlier), qPrintable(failure));
        // The model's notice holds the failure, perhaps alongside the earlier sentence.
        QVERIFY2(model.notice()->contains(failure), qPrintable(*model.notice()));
        // The brand is as the file holds it; the sheet keeps what was typed for a retry.
        QCOMPARE(f.store->project(p.id)->competitors, p.competitors);
        QCOMPARE(sheet.editor->competitorsField()->text(), QStringLiteral("Globex, Initech"));

        f.unblockSaves();
        sheet.editor->confirmButton()->click();
        QTRY_VERIFY(!sheet.dialog->isVisible());
        // The file itself holds the new competitors after the retry.
        QCOMPARE(Store(f.storePath()).project(p.id)->competitors, (QStringList{"Globex", "Initech"}));
        // The retry that stored the brand takes its failure away, and only that.
        QVERIFY(!model.notice() || !model.notice()->contains(failure));
    }

    void savingAnEditClosesTheSheetWithoutACheck()
    {
        AppFixture f;
        const Project p = acme(anvils);
        f.openStore({p});
        int providersMade = 0;
        // The factory counts every call and makes no provider; the count must stay 0.
        f.providers = [&providersMade](const ProviderChoice &) -> std::shared_ptr<const AnswerProvider> {
            ++providersMade;
            return nullptr;
        };
        AppModel &model = f.makeModel();
        model.setOpenAIKey(QStringLiteral("sk-1"));
        Sheet sheet(model, ProjectEditor::Target::edit(p.id));
        sheet.editor->competitorsField()->setText(QStringLiteral("Globex, Initech"));
        sheet.editor->confirmButton()->click();
        // With the default synchronous save, the sheet hides during the click, so no wait is
        // needed.
        QVERIFY(!sheet.dialog->isVisible());
        QCOMPARE(f.store->project(p.id)->competitors, (QStringList{"Globex", "Initech"}));
        QCOMPARE(f.store->projects().size(), 1);
        QVERIFY(f.savesSettled());
        // Editing an existing project starts no check even with a key set.
        QCOMPARE(providersMade, 0);
    }

    // Words typed into a prompt's row, then a tag chosen from the row's menu: Save stores the words
    // with the tag.
    void aTagChosenAfterTypingIsSavedWithTheWords()
    {
        AppFixture f;
        Project p = acme(anvils, {QStringLiteral("best anvils"), QStringLiteral("anvil prices")});
        p.prompts[0].tags = QStringList{QStringLiteral("best")};
        f.openStore({p});
        AppModel &model = f.makeModel();
        model.setOpenAIKey(QStringLiteral("sk-1"));
        Sheet sheet(model, ProjectEditor::Target::edit(p.id));
        PromptLineRow *row = sheet.editor->promptsEditor()->rows().first();
        // The row is scrolled into view and laid out before the click, so the click lands on its
        // field.
        sheet.editor->findChild<QScrollArea *>()->ensureWidgetVisible(row);
        layOutPendingChanges();
        click(row->field()->viewport(), true);
        QVERIFY(row->field()->hasFocus());
        QTest::keyClick(row->field(), Qt::Key_End);
        // The words are typed at the end of the text, after the existing line.
        QTest::keyClicks(row->field(), QStringLiteral(" NEW4"));
        // The tag is chosen from the row's menu after typing, so both the typed words and the tag
        // must reach the line.
        pickFromTagMenu(row->tagMenu(), QStringLiteral("#compare"), true);
        QCoreApplication::processEvents();
        // The existing tag "#best" is replaced by "#compare" and follows the new words.
        QCOMPARE(sheet.editor->prompts(), (QStringList{"best anvils NEW4 #compare", "anvil prices"}));

        sheet.editor->confirmButton()->click();
        QVERIFY(f.savesSettled());
        QTRY_VERIFY(!sheet.dialog->isVisible());
        QStringList saved;
        for (const Prompt &prompt : f.store->project(p.id)->activePrompts())
            saved.append(promptLine(prompt));
        // Sorting makes the check independent of the order in which active prompts are returned.
        saved.sort();
        QCOMPARE(saved, (QStringList{"anvil prices", "best anvils NEW4 #compare"}));
    }

    // Typing after a suggestion was tracked or dismissed goes on where the user acted, never into
    // the brand's field, and the sheet stays where it was.
    void typingAfterActingOnASuggestionLeavesTheBrand_data()
    {
        QTest::addColumn<QString>("button");
        QTest::newRow("Not this one") << "Not this one";
        QTest::newRow("Track this prompt") << "Track this prompt";
    }
    void typingAfterActingOnASuggestionLeavesTheBrand()
    {
        QFETCH(QString, button);
        AppFixture f;
        auto asked = std::make_shared<QStringList>();
        f.providers = [asked](const ProviderChoice &choice) {
            return std::make_shared<ReplyingProvider>(choice, asked, [] {
                // Two suggestions, so one is left after the first is acted on.
                return QStringLiteral(R"({"prompts": [{"kind": "price", "text": "what a forged anvil costs"},)"
                                      R"( {"kind": "best", "text": "sturdiest anvil for a farrier"}]})");
            });
        };
        AppModel &model = f.makeModel();
        model.setOpenAIKey(QStringLiteral("sk-1"));
        Sheet sheet(model, ProjectEditor::Target::newProject(), acmeDraft());
        PromptsEditor *prompts = sheet.editor->promptsEditor();
        QSignalSpy settled(prompts, &PromptsEditor::suggestionsSettled);
        prompts->suggestButton()->click();
        QVERIFY(settled.wait(5000));
        QCOMPARE(prompts->state().suggestions.size(), 2);
        QList<QWidget *> pressed;
        // Each suggestion has a button with this accessible name, so exactly two are found.
        for (auto *control : prompts->suggestionsBox()->findChildren<QAbstractButton *>()) {
            if (control->accessibleName() == button)
                pressed.append(control);
        }
        QCOMPARE(pressed.size(), 2);
        auto *scroll = sheet.editor->findChild<QScrollArea *>();
        scroll->ensureWidgetVisible(pressed.first());
        // The scroll position is recorded so the test can show that acting on a suggestion does
        // not move the sheet.
        const int scrolled = scroll->verticalScrollBar()->value();
        // Focus by Tab and a Space press act on the button as a keyboard user would.
        pressed.first()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(pressed.first(), Qt::Key_Space);
        QCOMPARE(prompts->state().suggestions.size(), 1);
        QVERIFY(QApplication::focusWidget());
        // Whatever has focus now receives the typing; it must not be the brand's field.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("zz"));
        QCOMPARE(sheet.editor->brandField()->text(), QStringLiteral("Acme"));
        QCOMPARE(scroll->verticalScrollBar()->value(), scrolled);
    }

    void escCancelsAndReturnNeverSubmitsABlankBrand()
    {
        AppFixture f;
        AppModel &model = f.makeModel();
        {
            Sheet sheet(model, ProjectEditor::Target::newProject(), acmeDraft());
            // A brand of only spaces disables submitting.
            sheet.editor->brandField()->setText(QStringLiteral("  "));
            sheet.editor->countryField()->setFocus();
            // Return in the country field submits nothing while the brand is blank.
            QTest::keyClick(sheet.editor->countryField(), Qt::Key_Return);
            QVERIFY(sheet.dialog->isVisible());
            QVERIFY(f.store->projects().isEmpty());
            // Return in the add field adds a prompt and submits nothing.
            sheet.editor->brandField()->setText(QStringLiteral("Acme"));
            sheet.editor->promptsEditor()->addField()->setFocus();
            sheet.editor->promptsEditor()->setNewPrompt(QStringLiteral("anvils near me"));
            // Return in the add field adds the prompt at the top of the list rather than
            // submitting the form.
            QTest::keyClick(sheet.editor->promptsEditor()->addField(), Qt::Key_Return);
            QVERIFY(sheet.dialog->isVisible());
            QCOMPARE(sheet.editor->prompts().first(), QStringLiteral("anvils near me"));
            // Three prompts times 5 answers times one model gives 15.
            QVERIFY(sheet.editor->requestLine().startsWith(QStringLiteral("15 requests")));
            // Esc from a prompt row cancels the sheet; nothing is stored.
            PromptField *field = sheet.editor->promptsEditor()->rows().first()->field();
            field->setFocus();
            // Esc from inside a prompt row closes the sheet as a cancel.
            QTest::keyClick(field, Qt::Key_Escape);
            QVERIFY(!sheet.dialog->isVisible());
            QCOMPARE(sheet.dialog->result(), int(QDialog::Rejected));
            QVERIFY(f.store->projects().isEmpty());
        }
        {
            // With a brand, Return in the last field is the confirm button.
            Sheet sheet(model, ProjectEditor::Target::newProject(), acmeDraft());
            sheet.editor->countryField()->setFocus();
            // With a brand, Return in the last field acts as the confirm button, saves, and closes
            // the sheet.
            QTest::keyClick(sheet.editor->countryField(), Qt::Key_Return);
            QVERIFY(!sheet.dialog->isVisible());
            QCOMPARE(f.store->projects().size(), 1);
        }
    }

    // A click between the prompts' rows, scrolled far below the brand, lands on no field: the
    // keyboard leaves the brand's field out of sight for none, so what is typed next changes nothing.
    void aClickOnNoFieldTakesTheKeyboardFromTheField_data()
    {
        QTest::addColumn<QString>("where");
        QTest::newRow("a row below its field") << "row";
        QTest::newRow("the divider above a row") << "divider";
        QTest::newRow("the page between sections") << "page";
    }
    void aClickOnNoFieldTakesTheKeyboardFromTheField()
    {
        QFETCH(QString, where);
        AppFixture f;
        QStringList lines;
        // Fifteen prompts in a 560-point-high sheet give room to scroll the brand out of view.
        for (int line = 0; line < 15; ++line)
            lines.append(QStringLiteral("anvil question %1").arg(line));
        const Project p = acme(anvils, lines);
        f.openStore({p});
        AppModel &model = f.makeModel();
        Sheet sheet(model, ProjectEditor::Target::edit(p.id));
        sheet.dialog->resize(ProjectEditor::formWidth, 560);
        QLineEdit *brand = sheet.editor->brandField();
        brand->setFocus(Qt::OtherFocusReason);
        layOutPendingChanges();
        QCOMPARE(QApplication::focusWidget(), brand);
        auto *scroll = sheet.editor->findChild<QScrollArea *>();
        // Scrolling to the bottom hides the brand field while it keeps focus.
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        layOutPendingChanges();
        QVERIFY(!showsWhole(scroll, brand));

        // The last row that shows whole, and the divider above it.
        const QList<PromptLineRow *> rows = sheet.editor->promptsEditor()->rows();
        // Searching from the last row back finds the lowest row that shows whole.
        const auto shown = std::find_if(rows.crbegin(), rows.crend(),
                                        [scroll](const PromptLineRow *row) { return showsWhole(scroll, row); });
        QVERIFY(shown != rows.crend());
        PromptLineRow *row = *shown;
        QWidget *target = row;
        // Four points above the row's bottom lies inside the row but below its field.
        QPoint at(row->width() / 2, row->height() - 4);
        if (where == QLatin1String("divider")) {
            target = nullptr;
            for (QWidget *divider : row->parentWidget()->findChildren<Divider *>(Qt::FindDirectChildrenOnly)) {
                // The divider directly above the row sits one point higher than the row's top.
                if (divider->isVisible() && divider->y() == row->y() - 1)
                    target = divider;
            }
            QVERIFY(target);
            at = QPoint(target->width() / 2, 0);
        } else if (where == QLatin1String("page")) {
            // Between the prompts' footer and the models' section.
            QWidget *page = scroll->widget();
            // Starting at the row's bottom, the point moves down one point at a time until it
            // touches no child; if it reaches the page's end first, the test fails.
            const QPoint rowBottom = row->mapTo(page, QPoint(0, row->height()));
            target = page;
            at = QPoint(2, rowBottom.y());
            for (; at.y() < page->height() && page->childAt(at); at.ry() += 1) { }
            QVERIFY(at.y() < page->height());
        }
        // The point must touch no child, so the click lands on the target itself.
        QVERIFY2(!target->childAt(at), qPrintable(where));
        QTest::mouseClick(target, Qt::LeftButton, {}, at);

        QWidget *focus = QApplication::focusWidget();
        QVERIFY(focus != brand);
        // Focus may land nowhere, or on a widget that takes no text input.
        QVERIFY2(!focus || !focus->testAttribute(Qt::WA_InputMethodEnabled), focus->metaObject()->className());
        const int scrolled = scroll->verticalScrollBar()->value();
        // With no widget focused, the keys go to the dialog.
        QTest::keyClicks(focus ? focus : sheet.dialog, QStringLiteral("zz"));
        QCOMPARE(brand->text(), QStringLiteral("Acme"));
        for (const QLineEdit *field : sheet.editor->findChildren<QLineEdit *>())
            QVERIFY2(!field->text().contains(QStringLiteral("zz")), qPrintable(field->accessibleName()));
        // The prompts stay unchanged and the sheet keeps its scroll position.
        QCOMPARE(sheet.editor->promptsEditor()->lines(), lines);
        QCOMPARE(scroll->verticalScrollBar()->value(), scrolled);
        QVERIFY(sheet.dialog->isVisible());
    }

    // The keyboard never types into a field out of sight: a field left focused while the sheet was
    // scrolled away from it comes back into view as the user types into it.
    void typingIntoAFieldScrolledAwayBringsItIntoView()
    {
        AppFixture f;
        QStringList lines;
        for (int line = 0; line < 15; ++line)
            lines.append(QStringLiteral("anvil question %1").arg(line));
        const Project p = acme(anvils, lines);
        f.openStore({p});
        AppModel &model = f.makeModel();
        Sheet sheet(model, ProjectEditor::Target::edit(p.id));
        sheet.dialog->resize(ProjectEditor::formWidth, 560);
        QLineEdit *brand = sheet.editor->brandField();
        brand->setFocus(Qt::OtherFocusReason);
        // Layout is run so the scroll range is final before scrolling to the bottom.
        layOutPendingChanges();
        auto *scroll = sheet.editor->findChild<QScrollArea *>();
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        layOutPendingChanges();
        QVERIFY(!showsWhole(scroll, brand));
        // The brand keeps focus even though it is out of view.
        QCOMPARE(QApplication::focusWidget(), brand);
        brand->end(false);
        QTest::keyClicks(brand, QStringLiteral(" Tools"));
        QCOMPARE(brand->text(), QStringLiteral("Acme Tools"));
        // Typing into the brand scrolls the sheet until the brand shows whole.
        QVERIFY(showsWhole(scroll, brand));
    }

    // The wheel scrolls the sheet: a picker, stepper or slider it slides under the pointer, or one
    // the pointer rests on, changes only once the user has clicked or tabbed into it, and the wheel
    // never gives it the keyboard. A slider added to the form later is held to the same rule.
    void theWheelChangesOnlyAControlTheUserIsIn_data()
    {
        QTest::addColumn<QString>("control");
        QTest::newRow("schedule picker") << "schedule";
        QTest::newRow("answers stepper") << "samples";
        QTest::newRow("tag filter") << "tag";
        QTest::newRow("slider") << "slider";
    }
    void theWheelChangesOnlyAControlTheUserIsIn()
    {
        QFETCH(QString, control);
        AppFixture f;
        QStringList lines;
        for (int line = 0; line < 15; ++line)
            lines.append(QStringLiteral("anvil question %1").arg(line));
        Project p = acme(anvils, lines);
        // Tags make the filter offer more than one entry, so the wheel would have something to
        // change.
        p.prompts[1].tags = QStringList{QStringLiteral("agency")};
        p.prompts[2].tags = QStringList{QStringLiteral("price")};
        f.openStore({p});
        AppModel &model = f.makeModel();
        Sheet sheet(model, ProjectEditor::Target::edit(p.id));
        sheet.dialog->resize(ProjectEditor::formWidth, 560);
        auto *scroll = sheet.editor->findChild<QScrollArea *>();
        QWidget *target = nullptr;
        std::function<int()> value;
        if (control == QLatin1String("schedule") || control == QLatin1String("tag")) {
            QComboBox *box = control == QLatin1String("tag") ? sheet.editor->promptsEditor()->tagFilter()
                                                             : sheet.editor->scheduleBox();
            QCOMPARE(box->currentIndex(), 0);
            QVERIFY(box->count() > 1);
            target = box;
            value = [box] { return box->currentIndex(); };
        } else if (control == QLatin1String("samples")) {
            QSpinBox *box = sheet.editor->samplesBox();
            target = box;
            value = [box] { return box->value(); };
        } else {
            // A plain slider is inserted at the top of the form's content to show that the rule
            // holds for controls added later.
            auto *slider = new QSlider(Qt::Horizontal);
            slider->setRange(0, 100);
            slider->setValue(50);
            static_cast<QBoxLayout *>(scroll->widget()->layout())->insertWidget(0, slider);
            slider->show();
            target = slider;
            value = [slider] { return slider->value(); };
        }
        layOutPendingChanges();
        const int before = value();

        // The control at the foot of the view, with more of the sheet below it.
        QScrollBar *bar = scroll->verticalScrollBar();
        // Scrolled so the control's bottom meets the viewport's bottom: a bottom at 900 in a
        // 500-point viewport gives the value 400.
        bar->setValue(target->mapTo(scroll->widget(), QPoint(0, target->height())).y() - scroll->viewport()->height());
        // There is more of the sheet below, so the wheel has somewhere to scroll.
        QVERIFY(bar->value() < bar->maximum());
        QVERIFY(target->isVisible());
        QVERIFY(showsWhole(scroll, target));
        const int scrolled = bar->value();
        const QPoint middle = target->rect().center();
        turnWheel(target, middle, 1);
        QCOMPARE(value(), before);
        // The wheel scrolled the sheet, did not change the control, and gave it no focus.
        QVERIFY(bar->value() > scrolled);
        QVERIFY(!target->hasFocus());
        // With the sheet at its end, notches over the control change nothing either.
        bar->setValue(bar->maximum());
        layOutPendingChanges();
        // At the end of the scroll the control may no longer show whole; the check runs only when
        // it does.
        if (showsWhole(scroll, target)) {
            turnWheel(target, target->rect().center(), 3);
            QCOMPARE(value(), before);
            QVERIFY(!target->hasFocus());
        }

        // The scroll bar itself still scrolls.
        bar->setValue(0);
        // The wheel over the scroll bar still scrolls the sheet.
        turnWheel(bar, bar->rect().center(), 1);
        QVERIFY(bar->value() > 0);

        // Tabbed into, the control takes the wheel.
        target->setFocus(Qt::TabFocusReason);
        layOutPendingChanges();
        QVERIFY(target->hasFocus());
        turnWheel(target, target->rect().center(), 1);
        QVERIFY(value() != before);
    }

    // What the sheet takes away from under the keyboard (a row a tag chosen moves out of the filter,
    // Suggest Prompts busy with its work, Save busy and then refused) leaves the keyboard on none of
    // the sheet's controls (not another row's, nor a field, a picker, a stepper or a control that
    // acts) but where Tab goes on from. Return saves nothing, Space and typing blank no field, and
    // the wheel over the answers stepper and the tag filter changes neither.
    void theKeyboardTakenAwayInTheSheetChangesNothing_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("a row tagged out of the filter") << "tagged";
        QTest::newRow("Suggest Prompts at work") << "suggest";
        QTest::newRow("a save refused") << "refused";
    }
    void theKeyboardTakenAwayInTheSheetChangesNothing()
    {
        QFETCH(QString, way);
        AppFixture f;
        Project p = acme(anvils, {QStringLiteral("best anvils"), QStringLiteral("anvil prices"),
                                  QStringLiteral("anvil repair"), QStringLiteral("anvils for agencies"),
                                  QStringLiteral("best forged anvils")});
        p.website = QStringLiteral("acme.example");
        p.prompts[0].tags = QStringList{QStringLiteral("best")};
        p.prompts[1].tags = QStringList{QStringLiteral("price")};
        p.prompts[3].tags = QStringList{QStringLiteral("agency")};
        p.prompts[4].tags = QStringList{QStringLiteral("best")};
        f.openStore({p});
        auto asked = std::make_shared<QStringList>();
        offerAnIdea(f, asked);
        AppModel &model = f.makeModel();
        model.setOpenAIKey(QStringLiteral("sk-1"));
        Sheet sheet(model, ProjectEditor::Target::edit(p.id));
        sheet.dialog->resize(ProjectEditor::formWidth, 620);
        PromptsEditor *prompts = sheet.editor->promptsEditor();
        QComboBox *filter = prompts->tagFilter();
        QSpinBox *samples = sheet.editor->samplesBox();
        // The focus must be on a widget that takes no text, is no picker, stepper or slider, does
        // not act on key presses, and cannot be reached by Tab.
        const auto onNothingThatChanges = [] {
            QWidget *now = QApplication::focusWidget();
            QVERIFY(now);
            const QString what = QString::fromLatin1(now->metaObject()->className()) + u' ' + now->objectName();
            QVERIFY2(!now->testAttribute(Qt::WA_InputMethodEnabled), qPrintable(what));
            QVERIFY2(!qobject_cast<QComboBox *>(now) && !qobject_cast<QAbstractSpinBox *>(now)
                         && !qobject_cast<QAbstractSlider *>(now),
                     qPrintable(what));
            QVERIFY2(!Focus::acts(now), qPrintable(what));
            QVERIFY2(!(now->focusPolicy() & Qt::TabFocus), qPrintable(what));
        };

        if (way == QLatin1String("tagged")) {
            const int best = filter->findData(QStringLiteral("best"));
            // setCurrentIndex alone does not emit activated, so the signal is emitted by hand as a
            // user's choice would.
            filter->setCurrentIndex(best);
            Q_EMIT filter->activated(best);
            QCOMPARE(prompts->visibleTexts(), (QStringList{"best anvils", "best forged anvils"}));
            PromptLineRow *row = prompts->rows().first();
            // The row's tag menu has focus when the row leaves the filter.
            row->tagMenu()->setFocus(Qt::TabFocusReason);
            row->setTag(QStringLiteral("usecase"));
            // QTRY_COMPARE waits for the row to leave the filter.
            QTRY_COMPARE(prompts->visibleTexts(), QStringList{"best forged anvils"});
        } else if (way == QLatin1String("suggest")) {
            QSignalSpy settled(prompts, &PromptsEditor::suggestionsSettled);
            prompts->suggestButton()->setFocus(Qt::TabFocusReason);
            QTest::keyClick(prompts->suggestButton(), Qt::Key_Space);
            // While suggestions are at work, the button is disabled with focus still on it, and
            // the focus is checked during that time.
            QVERIFY(!prompts->suggestButton()->isEnabled());
            onNothingThatChanges();
            QVERIFY(settled.wait(5000));
            QCOMPARE(prompts->state().suggestions, QStringList{"what a forged anvil costs #price"});
        } else {
            f.blockSaves();
            sheet.editor->confirmButton()->setFocus(Qt::TabFocusReason);
            QTest::keyClick(sheet.editor->confirmButton(), Qt::Key_Space);
            // The refused save disables Save and then gives its failure; saves are unblocked only
            // after every write has ended.
            QTRY_VERIFY(!sheet.editor->failureText().isEmpty());
            QVERIFY(f.savesSettled());
            f.unblockSaves();
        }
        onNothingThatChanges();
        // The key and wheel checks below rely on where focus is, so a failure here ends the test.
        if (QTest::currentTestFailed())
            return;

        // State is recorded before the keys, so any change they make shows.
        const qint64 revision = f.store->revision();
        const int answers = samples->value();
        const int tag = filter->currentIndex();
        const int suggested = int(asked->size());
        // Two Returns, a Space and a letter go to whatever has focus.
        for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Space, Qt::Key_X, Qt::Key_Return})
            QTest::keyClick(QApplication::focusWidget(), key);
        QVERIFY(sheet.dialog->isVisible());
        QVERIFY(f.savesSettled());
        // No save was made, no text typed and no new suggestions asked for.
        QCOMPARE(f.store->revision(), revision);
        QCOMPARE(sheet.editor->brandField()->text(), QStringLiteral("Acme"));
        QCOMPARE(int(asked->size()), suggested);
        auto *scroll = sheet.editor->findChild<QScrollArea *>();
        for (QWidget *control : {static_cast<QWidget *>(samples), static_cast<QWidget *>(filter)}) {
            if (!control->isVisible())
                continue;
            // Each control is scrolled into view with no margin before the wheel turns over it.
            scroll->ensureWidgetVisible(control, 0, 0);
            layOutPendingChanges();
            turnWheel(control, control->rect().center(), 3);
        }
        QCOMPARE(samples->value(), answers);
        QCOMPARE(filter->currentIndex(), tag);
    }

    void everyControlIsReachableByKeyboard()
    {
        AppFixture f;
        AppModel &model = f.makeModel();
        offerModels(f, offered);
        ProjectEditor editor(model, ProjectEditor::Target::newProject(), acmeDraft());
        // Every button must be reachable by Tab.
        verifyTabReachesButtons(editor);
        for (const QWidget *control : editor.findChildren<QWidget *>()) {
            // Every text field, picker, stepper and plain text box must take Tab focus as well.
            if (qobject_cast<const QLineEdit *>(control) || qobject_cast<const QComboBox *>(control)
                || qobject_cast<const QAbstractSpinBox *>(control) || qobject_cast<const QPlainTextEdit *>(control))
                QVERIFY2(control->focusPolicy() & Qt::TabFocus, control->metaObject()->className());
        }
    }

    // With suggestions shown and a list longer than the rows built at once, Tab goes through the
    // sheet top to bottom, each stop scrolled into view, the rows built later and the suggestions'
    // buttons in their places, and ends on Cancel and the confirm button before it starts again.
    void tabGoesTopToBottomThroughTheSheet()
    {
        AppFixture f;
        auto asked = std::make_shared<QStringList>();
        f.providers = [asked](const ProviderChoice &choice) {
            return std::make_shared<ReplyingProvider>(choice, asked, [] {
                return QStringLiteral(R"({"prompts": [{"kind": "price", "text": "what a forged anvil costs"},)"
                                      R"({"kind": "best", "text": "the best anvil for a smithy"}]})");
            });
        };
        AppModel &model = f.makeModel();
        model.setOpenAIKey(QStringLiteral("sk-1"));
        ProjectDraft draft = acmeDraft();
        // No website, so suggestions fetch no page.
        draft.website.clear();
        // More lines than a screen shows, so some rows come after the sheet opens.
        const int lines = QGuiApplication::primaryScreen()->availableGeometry().height() / 16;
        for (int line = 0; line < lines; ++line)
            draft.promptLines.append(QStringLiteral("anvil question %1").arg(line));
        Sheet sheet(model, ProjectEditor::Target::newProject(), draft);
        PromptsEditor *prompts = sheet.editor->promptsEditor();
        QSignalSpy settled(prompts, &PromptsEditor::suggestionsSettled);
        prompts->suggestButton()->click();
        QVERIFY(settled.wait(5000));
        QCOMPARE(prompts->state().suggestions.size(), 2);
        // Rows are built after the sheet opens, so the test waits until every line has its row.
        QTRY_COMPARE(prompts->findChildren<PromptLineRow *>().size(), draft.promptLines.size());
        QList<QWidget *> reached;
        // Tab walks the sheet from top to bottom, and each stop it reaches is added to `reached`.
        verifyTabGoesTopToBottom(*sheet.dialog, reached);
        if (QTest::currentTestFailed())
            return;
        // Cancel and the confirm button are the last two stops.
        QCOMPARE(reached.mid(reached.size() - 2),
                 (QList<QWidget *>{sheet.editor->cancelButton(), sheet.editor->confirmButton()}));
    }

    void rendersNewEditedAndResearched_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("new") << "project-editor";
        QTest::newRow("editing") << "project-editor-editing";
        QTest::newRow("research") << "project-editor-research";
        QTest::newRow("an edit inside a name cut short refused") << "project-editor-refused-edit";
    }
    void rendersNewEditedAndResearched()
    {
        QFETCH(QString, name);
        AppFixture f;
        Project p = acme(anvils, {QStringLiteral("best anvils for a small workshop"), QStringLiteral("anvil prices")});
        p.prompts[1].tags = QStringList{QStringLiteral("price")};
        p.website = QStringLiteral("acme.example");
        p.aliases = {QStringLiteral("Acme Tools")};
        p.schedule = QStringLiteral("weekly");
        p.runs.append(runNaming(p.prompts[0].id, 1, 2));
        f.openStore({p});
        AppModel &model = f.makeModel();
        std::unique_ptr<ProjectEditor> editor;
        // Each row builds a different editor and renders it under the row's name.
        if (name == QStringLiteral("project-editor")) {
            editor = std::make_unique<ProjectEditor>(model, ProjectEditor::Target::newProject());
        } else if (name == QStringLiteral("project-editor-editing")) {
            offerModels(f, offered);
            editor = std::make_unique<ProjectEditor>(model, ProjectEditor::Target::edit(p.id));
        } else if (name == QStringLiteral("project-editor-refused-edit")) {
            ProjectDraft draft = acmeDraft();
            // A competitor name long enough to be cut is put first, so 12 characters in lies
            // inside it.
            draft.competitors.prepend(QStringLiteral("Longcorp").repeated(701).left(5601));
            editor = std::make_unique<ProjectEditor>(model, ProjectEditor::Target::newProject(), draft);
            QLineEdit *field = editor->competitorsField();
            field->setCursorPosition(12);
            // Inserting inside the cut name is refused, and the render shows the refusal sentence.
            field->insert(QStringLiteral("X"));
            QVERIFY(!refusedEdit(*editor).isEmpty());
        } else {
            model.setOpenAIKey(QStringLiteral("sk-1"));
            editor = std::make_unique<ProjectEditor>(
                model, ProjectEditor::Target::newProject(), acmeDraft(),
                // The summary, then on a line of its own what the research found.
                QStringLiteral("Acme makes forged anvils and hammers for small workshops and farriers.\n"
                               "OpenAI API (gpt-6.1-sol) found 5 competitors and wrote 12 prompts."),
                QStringLiteral("The site answered slowly, so competitors come from the answers alone."));
        }
        // The palette is applied to the editor itself, because it is rendered as a top-level
        // window.
        Theme::applyPalette(editor.get());
        // The full height depends on the width, so the form is sized once before showing and again
        // after it is laid out at its width.
        editor->resize(ProjectEditor::formWidth, std::max(editor->fullHeight(), ProjectEditor::minimumFormHeight));
        editor->show();
        QVERIFY(QTest::qWaitForWindowExposed(editor.get()));
        QCOMPARE(editor->width(), ProjectEditor::formWidth);
        // Laid out at its width, the form asks for its whole height.
        editor->resize(ProjectEditor::formWidth, std::max(editor->fullHeight(), ProjectEditor::minimumFormHeight));
        QCoreApplication::processEvents();
        verifyNoTextCut(*editor);
        // Each visible button must be at least as wide as its size hint, so no label is cut in the
        // render.
        for (const QPushButton *button : editor->findChildren<QPushButton *>()) {
            if (button->isVisible())
                QVERIFY2(button->width() >= button->sizeHint().width(), qPrintable(button->text()));
        }
        writeLightAndDark(*editor, name);
    }
};

QTEST_MAIN(TestProjectEditor)
#include "TestProjectEditor.moc"
