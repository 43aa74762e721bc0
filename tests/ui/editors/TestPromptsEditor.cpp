/*
 * Exercises PromptsEditor and StoredPromptsEditor through Qt Test. Each private slot builds an
 * editor either over plain lines or over a project opened through AppFixture, then drives it by
 * keys, clicks, direct calls or a starting State. It checks the lines, rows, selection, tag
 * filter, suggestions and keyboard focus, and for stored projects what the store and its file
 * hold. Suggestion requests come from IdeaSource, whose coroutine answers after a delay and counts
 * the requests asked and ended through shared counters that outlive any editor. Slots with a _data
 * companion run once per table row and read its columns with QFETCH.
 */
#include "ui/Clicks.h"
#include "ui/Rendering.h"
#include "common/LineBreaks.h"
#include "ui/ScreenChecks.h"
#include "app/AppTesting.h"
#include "common/HeldWrites.h"
#include "base/AppError.h"
#include "model/Clock.h"
#include "model/PromptLine.h"
#include "ui/theme/PictogramButton.h"
#include "ui/editors/PromptLineRow.h"
#include "ui/editors/PromptText.h"
#include "ui/editors/PromptsEditor.h"
#include "ui/theme/Focus.h"
#include "ui/theme/FocusRingStyle.h"
#include "ui/editors/StoredPromptsEditor.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoroTask>
#include <QCoroTimer>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

using namespace corvane;
using namespace corvane::testing;
using namespace std::chrono_literals;

namespace {

// Ideas that arrive after `wait`, or a failure with `failure`'s sentence; `ended` counts the
// requests answered.
QCoro::Task<QStringList> ideasAfter(std::chrono::milliseconds wait, QStringList ideas, QString failure,
                                    std::shared_ptr<int> ended)
{
    // Sleeping first keeps the request pending long enough for tests to see the editor's in-flight
    // state. The counter rises before any throw, so a failing request also counts as ended.
    co_await QCoro::sleepFor(wait);
    ++*ended;
    // An empty failure sentence means success; any other text is thrown as an AppError carrying
    // that sentence, which aFailingSourceShowsItsSentence expects the editor to show unchanged.
    if (!failure.isEmpty())
        throw AppError(failure);
    co_return ideas;
}

// A suggestion source that answers after `wait`, counting its requests and those that ended.
struct IdeaSource {
    // Each request copies this list when it starts, so a test can change it between requests to
    // get a different answer from the next one.
    QStringList ideas;
    // When non-empty, every request started afterwards fails with this sentence instead of
    // returning ideas.
    QString failure;
    // Delay before each answer; tests lengthen it to watch the editor while a request is pending,
    // or to destroy the editor mid-request.
    std::chrono::milliseconds wait = 1ms;
    // Shared pointers keep the counts readable after the editor and the coroutine frames holding
    // copies are gone; asked rises when the editor calls the suggest function.
    std::shared_ptr<int> asked = std::make_shared<int>(0);
    // Raised by ideasAfter when a request finishes, whether it answers or throws, so it can exceed
    // asked only never; it trails asked while a request sleeps.
    std::shared_ptr<int> ended = std::make_shared<int>(0);

    // The lambda captures this, so the IdeaSource must outlive every editor it is handed to.
    // ideas, failure and wait are read at each call, not at construction.
    PromptsEditor::Suggest suggest()
    {
        return [this] {
            ++*asked;
            return ideasAfter(wait, ideas, failure, ended);
        };
    }
};

// Removes `going` from the keyboard: its text emptied and Return pressed, or its trash and Space.
void removeByKeyboard(PromptLineRow *going, const QString &how)
{
    // The emptied path selects all with Ctrl+A, deletes it and presses Return, so the row commits
    // empty text and goes; the other path presses Space on the row's trash button, as a keyboard
    // user would after tabbing to it.
    if (how == u"emptied") {
        PromptField *field = going->field();
        // TabFocusReason makes the field treat this as keyboard focus, the way focus arrives when
        // a user tabs in.
        field->setFocus(Qt::TabFocusReason);
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClick(field, Qt::Key_Return);
    } else {
        // The trash button is focused first so the Space key event lands on it as the focused
        // widget, the only way Space presses a QAbstractButton.
        going->removeButton()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(going->removeButton(), Qt::Key_Space);
    }
}

// Builds an editor State with only the selection and the filter set, every other field at its
// default; a nullopt filter means no tag filter is applied.
PromptsEditor::State selectedState(QSet<QString> selected, std::optional<QString> filter = std::nullopt)
{
    PromptsEditor::State state;
    state.selected = std::move(selected);
    state.filter = std::move(filter);
    return state;
}

// Opens `button`'s menu with `change` made in the same turn, and gives where the menu stands from
// the button once the list has shown the change.
void openMenuAfter(QPushButton *button, const std::function<void()> &change, QPoint &offset)
{
    // QPushButton::showMenu runs the menu's own blocking event loop, so the measuring happens in a
    // 5 ms poll timer that fires inside that loop; measured tells QTRY_VERIFY when it has run.
    bool measured = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        // The timer also fires before the popup exists or while it is still being shown; those
        // ticks return and wait for the next one.
        if (!menu || !menu->isVisible())
            return;
        poll.stop();
        // Processing pending events first lets layout changes queued by `change` take effect, so
        // the offset is measured against the list after the change.
        QCoreApplication::processEvents();
        // The offset is relative to the button's global top-left, so two openings from the same
        // button give equal offsets only when the menu kept its place beside the button.
        offset = menu->pos() - button->mapToGlobal(QPoint());
        measured = true;
        // Closing the menu ends showMenu's loop, which lets the single-shot lambda below return.
        menu->close();
    });
    // Deferring to a zero-time single shot puts the change, the poll start and the blocking
    // showMenu into one event-loop turn, run once QTRY_VERIFY starts spinning the loop; so the
    // change and the opening share a turn.
    QTimer::singleShot(0, button, [&] {
        poll.start(5);
        change();
        button->showMenu();
    });
    // QTRY_VERIFY processes events until measured is true, failing after its timeout if the menu
    // never appeared; the lambdas capture locals by reference, so they must finish before this
    // function returns.
    QTRY_VERIFY(measured);
}

// `editor` alone in `window`, shown.
void showInWindow(QWidget &window, PromptsEditor *editor)
{
    // The layout reparents editor into window, so the window owns and deletes it; callers
    // therefore pass an editor created on the heap.
    auto *layout = new QVBoxLayout(&window);
    layout->addWidget(editor);
    window.resize(760, 600);
    window.show();
    // Waiting for exposure makes geometry and mapTo results real before callers measure positions.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
}

// Four lines with three distinct tags (#best twice, #price once, #problem once) and one untagged
// line, so the tag picker shows and each filter leaves a known subset.
const QStringList tagged = {QStringLiteral("best crm for agencies #best"), QStringLiteral("crm pricing #price #best"),
                            QStringLiteral("crm for one person"), QStringLiteral("switch from spreadsheets #problem")};

} // namespace

class TestPromptsEditor : public QObject {
    Q_OBJECT

    ScopedMockClock m_clock;

private slots:
    // Runs once before every other slot, so all rendering and text-cut checks measure with the
    // registered theme fonts.
    void initTestCase() { Theme::registerFonts(); }

    void addPutsTheTrimmedLineOnTop()
    {
        // The three arguments are the lines, the statistics and the suggest function; empty braces
        // give no statistics and no suggestion source.
        PromptsEditor editor({QStringLiteral("older question")}, {}, {});
        // Spaces and tabs at both ends are trimmed on add while the inner text, its case and its
        // tag are kept; the button is enabled because the trimmed line is not yet listed.
        editor.setNewPrompt(QStringLiteral(" \tBest CRM for teams #Agency\t "));
        QVERIFY(editor.addButton()->isEnabled());
        // Return in the add field adds the line on top of the list, above the older question, and
        // empties the field.
        QTest::keyClick(editor.addField(), Qt::Key_Return);
        QCOMPARE(editor.lines(), (QStringList{"Best CRM for teams #Agency", "older question"}));
        QCOMPARE(editor.addField()->text(), QString());
        // Its tag reads in lower case in the filter.
        QCOMPARE(PromptsEditor::allTags(editor.lines()), QStringList{"agency"});
    }

    // The editor low in a sheet, scrolled so that the add field is at the sheet's bottom edge.
    void aLineJustAddedIsScrolledIntoView_data()
    {
        // Each row gives the starting lines of the editor placed below a tall spacer.
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("on top of a list") << tagged;
        // An empty list checks the case where the added line becomes the first row built at all.
        QTest::newRow("the first of an empty list") << QStringList();
    }
    void aLineJustAddedIsScrolledIntoView()
    {
        QFETCH(QStringList, lines);
        QScrollArea sheet;
        sheet.setWidgetResizable(true);
        auto *page = new QWidget;
        auto *stack = new QVBoxLayout(page);
        auto *above = new QWidget(page);
        // A 500-pixel spacer puts the editor below the first screenful of a 300-pixel sheet, so
        // the sheet must scroll to reach the add field.
        above->setFixedHeight(500);
        stack->addWidget(above);
        auto *editor = new PromptsEditor(lines, {}, {});
        stack->addWidget(editor);
        sheet.setWidget(page);
        sheet.resize(700, 300);
        sheet.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sheet));
        QLineEdit *field = editor->addField();
        // fieldBottom is the add field's lower edge in page coordinates; scrolling to it minus the
        // viewport height lines that edge up with the viewport's bottom. For instance, a field
        // bottom of 800 in a 298-pixel viewport gives a scroll value of 502.
        const int fieldBottom = field->mapTo(page, QPoint(0, field->height())).y();
        sheet.verticalScrollBar()->setValue(fieldBottom - sheet.viewport()->height());
        // Confirms the scroll value was reachable, so the add field really sits at the sheet's
        // bottom edge before typing.
        QCOMPARE(field->mapTo(sheet.viewport(), QPoint(0, field->height())).y(), sheet.viewport()->height());
        field->setFocus();
        QTest::keyClicks(field, QStringLiteral("a question just added"));
        QTest::keyClick(field, Qt::Key_Return);
        QCOMPARE(editor->lines().first(), QStringLiteral("a question just added"));
        // The newest line is the first row, above the add field, so adding it pushes content that
        // was in view.
        PromptLineRow *row = editor->rows().first();
        QCOMPARE(row->text(), QStringLiteral("a question just added"));
        // The row counts as shown only when its whole rectangle lies inside the viewport, not
        // merely part of it.
        const auto shown = [&] {
            const QRect at(row->mapTo(sheet.viewport(), QPoint()), row->size());
            return sheet.viewport()->rect().contains(at);
        };
        // QTRY_VERIFY waits because scrolling the new row into view can happen after layout, in a
        // later event-loop turn.
        QTRY_VERIFY(shown());
    }

    // addLineBreakRows fills the lineBreak column with one row per kind of line break.
    void aLineBreakInTheAddFieldFoldsLikeABlank_data() { addLineBreakRows(); }
    void aLineBreakInTheAddFieldFoldsLikeABlank()
    {
        QFETCH(QString, lineBreak);
        PromptsEditor editor({QStringLiteral("crm pricing #price")}, {}, {});
        // Pasted over several lines.
        editor.setNewPrompt(QStringLiteral("first line") + lineBreak + QStringLiteral("second line #Price") + lineBreak);
        QTest::keyClick(editor.addField(), Qt::Key_Return);
        QCOMPARE(editor.lines(), (QStringList{"first line second line #Price", "crm pricing #price"}));
        // One tag, listed once.
        QCOMPARE(PromptsEditor::allTags(editor.lines()), QStringList{"price"});
        // A row's text shows the words without the tag, which stays in the line.
        QCOMPARE(editor.rows().first()->text(), QStringLiteral("first line second line"));
        // Line breaks alone are blank.
        editor.setNewPrompt(lineBreak + QStringLiteral(" ") + lineBreak);
        QVERIFY(!editor.addButton()->isEnabled());
        QTest::keyClick(editor.addField(), Qt::Key_Return);
        QCOMPARE(editor.lines().size(), 2);
    }

    void addIgnoresBlanksAndKnownQuestions_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("left"); // what the field keeps
        // The field keeps blank text as typed, so "left" equals "typed" here.
        QTest::newRow("blank") << " \t " << " \t ";
        // A known question in other letters, or with other tags, counts as listed: nothing is
        // added, and the field is emptied.
        QTest::newRow("another case") << "BEST crm for agencies" << "";
        QTest::newRow("other tags") << "best crm for agencies #price" << "";
    }
    void addIgnoresBlanksAndKnownQuestions()
    {
        QFETCH(QString, typed);
        QFETCH(QString, left);
        PromptsEditor editor(tagged, {}, {});
        QSignalSpy edits(&editor, &PromptsEditor::linesEdited);
        editor.setNewPrompt(typed);
        // The expression equals left.isEmpty(): the button is disabled only for the blank row, and
        // enabled for a known question, whose Return then clears the field without adding.
        QCOMPARE(editor.addButton()->isEnabled(), !left.isEmpty() ? false : true);
        QTest::keyClick(editor.addField(), Qt::Key_Return);
        QCOMPARE(editor.lines(), tagged);
        // No linesEdited signal means no edit was reported for any of the three inputs.
        QCOMPARE(edits.size(), 0);
        QCOMPARE(editor.addField()->text(), left);
    }

    void theCountNamesEveryLine_data()
    {
        QTest::addColumn<int>("lines");
        QTest::addColumn<QString>("count");
        QTest::newRow("none") << 0 << "0 prompts";
        QTest::newRow("one") << 1 << "1 prompt";
        QTest::newRow("four") << 4 << "4 prompts";
    }
    void theCountNamesEveryLine()
    {
        QFETCH(int, lines);
        QFETCH(QString, count);
        // Filtered to one tag, the count still covers every line.
        PromptsEditor editor(tagged.mid(0, lines), {}, {}, selectedState({}, QStringLiteral("problem")));
        QCOMPARE(editor.countText(), count);
        // isVisibleTo(&editor) judges visibility relative to the editor, so it works without
        // showing the editor on screen; the empty text shows only with no lines.
        QCOMPARE(editor.emptyText()->isVisibleTo(&editor), lines == 0);
    }

    void theTagFilterShowsOnlyWithTwoTagsOrMore_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<bool>("shown");
        QTest::newRow("no tags") << QStringList{"a", "b"} << false;
        // #x and #X are one tag once lower-cased, so two lines give a single tag and the picker
        // stays hidden.
        QTest::newRow("one tag twice") << QStringList{"a #x", "b #X"} << false;
        QTest::newRow("two tags") << QStringList{"a #x", "b #y"} << true;
    }
    void theTagFilterShowsOnlyWithTwoTagsOrMore()
    {
        QFETCH(QStringList, lines);
        QFETCH(bool, shown);
        PromptsEditor editor(lines, {}, {});
        QCOMPARE(editor.tagFilter()->isVisibleTo(&editor), shown);
        if (shown) {
            // Item 0 is the all-tags choice and the tags follow it, so index 2 holds the second
            // tag, #y.
            QCOMPARE(editor.tagFilter()->itemText(0), QStringLiteral("All tags"));
            QCOMPARE(editor.tagFilter()->itemText(2), QStringLiteral("#y"));
        }
    }

    // Filtered to "#best", the picker goes once fewer than two tags are left, however that comes
    // about, and its filter goes with it: every line shows again under the count, and the keyboard
    // the picker held stays in the list.
    void aFilterGoesWithItsPicker_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("stored"); // a project's Prompts tab, else lines of a form
        // Three ways of losing the tag, each for the form editor and the stored one, plus a
        // stored-only row where the tag goes through the model with the keyboard on the picker.
        for (const bool stored : {false, true}) {
            const char *where = stored ? "a project's prompts" : "a form's lines";
            for (const char *how : {"Delete 1", "the trash", "another tag chosen"})
                QTest::addRow("%s, %s", how, where) << QString::fromLatin1(how) << stored;
        }
        QTest::newRow("the tag taken away elsewhere, with the keyboard on the picker") << "elsewhere" << true;
    }
    void aFilterGoesWithItsPicker()
    {
        QFETCH(QString, how);
        QFETCH(bool, stored);
        AppFixture f;
        Project p = acme(anvils, {QStringLiteral("best anvils"), QStringLiteral("anvil prices"),
                                  QStringLiteral("anvil repair")});
        // Only the first prompt is tagged #best and the second #compare, leaving the third
        // untagged: two tags, so the picker shows.
        p.prompts[0].tags = QStringList{QStringLiteral("best")};
        p.prompts[1].tags = QStringList{QStringLiteral("compare")};
        f.openStore({p});
        AppModel &model = f.makeModel();
        QWidget window;
        PromptsEditor *editor = nullptr;
        if (stored)
            editor = new StoredPromptsEditor(model, p.id);
        else
            editor = new PromptsEditor({"best anvils #best", "anvil prices #compare", "anvil repair"},
                                       PromptsEditor::Stats{}, PromptsEditor::Suggest{});
        showInWindow(window, editor);
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QVERIFY(editor->tagFilter()->isVisibleTo(editor));
        // Item data holds the tag without its #; index 0 is the all-tags choice, so a real tag has
        // an index above 0.
        const int best = editor->tagFilter()->findData(QStringLiteral("best"));
        QVERIFY(best > 0);
        editor->tagFilter()->setCurrentIndex(best);
        // setCurrentIndex alone does not emit activated, which QComboBox emits only on a user's
        // choice, so the signal is emitted by hand to make the same choice the user would.
        Q_EMIT editor->tagFilter()->activated(best);
        QCOMPARE(editor->visibleTexts(), QStringList{"best anvils"});

        if (how == u"Delete 1") {
            // Under the #best filter only one line shows, so select-all takes that one and the
            // delete button reads "Delete 1".
            editor->selectAllBox()->click();
            QCOMPARE(editor->deleteButton()->text(), QStringLiteral("Delete 1"));
            editor->deleteButton()->click();
        } else if (how == u"the trash") {
            editor->rows().first()->removeButton()->click();
        } else if (how == u"another tag chosen") {
            // Retagging the only #best line to compare leaves #compare as the single tag, so the
            // picker has fewer than two.
            editor->rows().first()->setTag(QStringLiteral("compare"));
        } else {
            editor->tagFilter()->setFocus(Qt::TabFocusReason);
            const QStringList untagged{"best anvils", "anvil prices #compare", "anvil repair"};
            // The tag is stripped through the model, not the editor; QCoro::waitFor runs an event
            // loop until the update task completes.
            QVERIFY(QCoro::waitFor(model.updatePromptLines(p.id, untagged)));
        }
        // savesSettled waits for pending writes, and processEvents then lets the editor act on the
        // store's change notice before the checks.
        QVERIFY(f.savesSettled());
        QCoreApplication::processEvents();

        // Deleting or trashing removes the #best line, leaving 2 lines; the other two ways keep
        // all 3 and only change tags.
        const qsizetype left = how == u"Delete 1" || how == u"the trash" ? 2 : 3;
        QCOMPARE(editor->lines().size(), left);
        QVERIFY(!editor->tagFilter()->isVisibleTo(editor));
        // The filter goes with the picker, so every remaining line shows again and the count
        // covers them.
        QCOMPARE(editor->state().filter, std::nullopt);
        QCOMPARE(editor->visibleTexts().size(), left);
        QCOMPARE(editor->rows().size(), left);
        QCOMPARE(editor->countText(), QString::number(left) + QStringLiteral(" prompts"));
        // The picker held the keyboard before it hid; focus must land on the editor's quiet place
        // rather than leave the list.
        if (how == u"elsewhere")
            QCOMPARE(window.focusWidget(), Focus::quietPlace(editor));
    }

    void selectingAllUnderAFilterTakesTheVisibleLinesOnly()
    {
        // The #best filter shows two of the four lines, and the rows built match those two only.
        PromptsEditor editor(tagged, {}, {}, selectedState({}, QStringLiteral("best")));
        QCOMPARE(editor.visibleTexts(), (QStringList{"best crm for agencies", "crm pricing"}));
        QCOMPARE(editor.rows().size(), 2);
        // With nothing selected the header box reads "Select all" and the delete button is hidden.
        QCOMPARE(editor.selectAllBox()->text(), QStringLiteral("Select all"));
        QVERIFY(!editor.deleteButton()->isVisibleTo(&editor));
        // Selecting all under a filter takes only the visible lines, keyed by their text without
        // tags.
        editor.selectAllBox()->click();
        QCOMPARE(editor.state().selected, (QSet<QString>{"best crm for agencies", "crm pricing"}));
        QCOMPARE(editor.selectAllBox()->text(), QStringLiteral("2 selected"));
        QVERIFY(editor.selectAllBox()->isChecked());
        QCOMPARE(editor.deleteButton()->text(), QStringLiteral("Delete 2"));
        QVERIFY(editor.tagAsButton()->isVisibleTo(&editor));
        // Another filter keeps the selection; the header counts what it shows.
        editor.setFilter(QStringLiteral("problem"));
        QCOMPARE(editor.state().selected.size(), 2);
        QCOMPARE(editor.selectAllBox()->text(), QStringLiteral("Select all"));
        QVERIFY(!editor.selectAllBox()->isChecked());
        // With no filter the box is unchecked with two of four selected, so a click selects all
        // four; a second click clears every one.
        editor.setFilter(std::nullopt);
        editor.selectAllBox()->click();
        QCOMPARE(editor.state().selected.size(), 4);
        editor.selectAllBox()->click();
        QVERIFY(editor.state().selected.isEmpty());
    }

    void selectingTheFirstLineLeavesTheListWhereItWas()
    {
        QWidget page;
        auto *editor = new PromptsEditor(tagged, {}, {});
        showInWindow(page, editor);
        // Pending layout changes are applied first, so the row position reflects the header after
        // the selection changed it.
        const auto rowTop = [&] {
            layOutPendingChanges();
            return editor->rows().first()->mapTo(&page, QPoint(0, 0)).y();
        };
        const int before = rowTop();
        QTest::mouseClick(editor->rows().first()->checkBox(), Qt::LeftButton);
        QCOMPARE(editor->state().selected, QSet<QString>{"best crm for agencies"});
        QVERIFY(editor->deleteButton()->isVisible());
        // The delete button appearing in the header must not push the rows down.
        QCOMPARE(rowTop(), before);
    }

    void oneCountShowsWhileAMenuIsOpen()
    {
        QWidget page;
        auto *editor = new PromptsEditor(tagged, {}, {});
        showInWindow(page, editor);
        const auto shownCounts = [editor] {
            // Static so the pattern is compiled once; it matches "N prompt" or "N prompts"
            // exactly, so only count labels are collected.
            static const QRegularExpression count(QStringLiteral("^\\d+ prompts?$"));
            QStringList shown;
            for (TextBlock *block : editor->findChildren<TextBlock *>()) {
                if (block->isVisible() && count.match(block->text()).hasMatch())
                    shown << block->text();
            }
            return shown;
        };
        // Exactly one visible count at a time is the rule checked, before and during a menu's
        // loop.
        QCOMPARE(shownCounts(), QStringList{"4 prompts"});
        // A line goes in the same turn as a menu opens; what the menu's own loop shows is checked.
        QPushButton *tagMenu = editor->rows().at(1)->tagMenu();
        QStringList whileOpen;
        bool checked = false;
        QTimer poll;
        connect(&poll, &QTimer::timeout, [&] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (!menu || !menu->isVisible())
                return;
            poll.stop();
            QCoreApplication::processEvents();
            whileOpen = shownCounts();
            checked = true;
            menu->close();
        });
        // The removal and the menu opening share one turn, so the menu's own loop is the first to
        // paint the new count; the poll checks what that loop shows.
        QTimer::singleShot(0, editor, [&] {
            poll.start(5);
            editor->remove(0);
            tagMenu->showMenu();
        });
        QTRY_VERIFY(checked);
        // While the menu was open exactly one count showed, already reading the new total, and it
        // still does after.
        QCOMPARE(whileOpen, QStringList{"3 prompts"});
        QCOMPARE(shownCounts(), QStringList{"3 prompts"});
    }

    // The rows move while a row's tag menu is open: the menu stays by the row it tags.
    void anOpenTagMenuStaysByItsRow_data()
    {
        // True removes the line above; false rewrites it long enough to wrap onto more lines and
        // push the rows down.
        QTest::addColumn<bool>("lineAboveGoes"); // else it grows to more lines
        QTest::newRow("a line above goes") << true;
        QTest::newRow("a line above grows") << false;
    }
    void anOpenTagMenuStaysByItsRow()
    {
        QFETCH(bool, lineAboveGoes);
        QWidget page;
        auto *editor = new PromptsEditor(tagged, {}, {});
        showInWindow(page, editor);
        // Row 2 holds "crm for one person", below the line that moves or grows.
        PromptLineRow *row = editor->rows().at(2);
        QPushButton *tagMenu = row->tagMenu();
        QPoint opened;
        // A first opening with no change records the menu's offset from its button as the
        // baseline.
        openMenuAfter(tagMenu, [] {}, opened);
        // The button's global position before the change, to prove later that the row really
        // moved.
        const QPoint before = tagMenu->mapToGlobal(QPoint());
        QPoint moved;
        openMenuAfter(
            tagMenu,
            [&] {
                if (lineAboveGoes)
                    editor->remove(0);
                else
                    editor->commit(QStringLiteral("a longer question ").repeated(12).trimmed(), 0);
            },
            moved);
        // The same row object still shows the third original line, so the menu measured belongs to
        // that line.
        QCOMPARE(row->line(), tagged.at(2));
        // A line that grows lays out again once its new height is known, which a busy machine may
        // bring after the menu was measured.
        QTRY_VERIFY(tagMenu->mapToGlobal(QPoint()).y() != before.y());
        // The menu stood at the same offset from its button as when nothing changed, so it
        // followed the row.
        QCOMPARE(moved, opened);
    }

    // Each action on a sheet scrolled down takes away, or keeps busy, the control pressed: the
    // keyboard waits in the editor's quiet place, where a key pressed again changes nothing, and
    // the sheet stays where it was.
    void focusStaysWhereTheUserActedAndTheSheetKeepsItsPlace_data()
    {
        // Each row names the control pressed by its text or accessible name, or a tag for the
        // tag-as menu when it starts with #.
        QTest::addColumn<QString>("used");    // the control pressed, by its name
        // Rows with one suggestion check the last suggestion going, when the suggestions box
        // itself may go.
        QTest::addColumn<int>("suggestions"); // how many are shown
        QTest::newRow("Suggest Prompts") << "Suggest Prompts" << 0;
        QTest::newRow("Delete 2") << "Delete 2" << 0;
        QTest::newRow("Not this one") << "Not this one" << 3;
        QTest::newRow("Track this prompt") << "Track this prompt" << 3;
        QTest::newRow("Not this one, the last suggestion") << "Not this one" << 1;
        QTest::newRow("Track this prompt, the last suggestion") << "Track this prompt" << 1;
        QTest::newRow("Add All") << "Add All" << 3;
        QTest::newRow("Clear") << "Clear" << 3;
        // Every third line is a price question, and the price filter is on: the two selected ones
        // leave the view when they are tagged otherwise.
        QTest::newRow("Tag as under a filter") << "#best" << 0;
    }
    void focusStaysWhereTheUserActedAndTheSheetKeepsItsPlace()
    {
        QFETCH(QString, used);
        QFETCH(int, suggestions);
        // A leading # selects the tag-as path, which picks from a menu instead of pressing Space.
        const bool tagging = used.startsWith(u'#');
        QStringList lines;
        // Tagged, a line of each three is a price question and one a comparison, so the picker
        // shows and its filter holds.
        for (int i = 0; i < (tagging ? 60 : 30); ++i)
            lines << QStringLiteral("question %1").arg(i)
                    + (tagging && i % 3 == 0 ? QStringLiteral(" #price") : QString())
                    + (tagging && i % 3 == 1 ? QStringLiteral(" #compare") : QString());
        // A 20 ms delay keeps the request pending while the disabled button and the focus are
        // checked.
        IdeaSource source{{QStringLiteral("a new idea")}, {}, 20ms};
        // Untagged rows select questions 10 and 11, which makes the delete button read "Delete 2".
        PromptsEditor::State state = tagging ? selectedState({"question 9", "question 12"}, QStringLiteral("price"))
                                             : selectedState({"question 10", "question 11"});
        for (int i = 0; i < suggestions; ++i)
            state.suggestions << QStringLiteral("idea %1").arg(i);
        auto *editor = new PromptsEditor(lines, {}, source.suggest(), state);
        QScrollArea sheet;
        sheet.setWidgetResizable(true);
        sheet.setWidget(editor);
        sheet.resize(700, 360);
        sheet.show();
        sheet.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&sheet));
        QScrollBar *scroll = sheet.verticalScrollBar();
        // The content must be able to scroll well past 30, so the value set next is not clamped
        // and any jump would show.
        QVERIFY(scroll->maximum() > 60);
        scroll->setValue(30);
        // The button named `name` of the suggestion at `index`, or null.
        const auto suggestionButton = [editor](const QString &name, qsizetype index) -> QWidget * {
            QList<QWidget *> named;
            for (auto *button : editor->suggestionsBox()->findChildren<PictogramButton *>()) {
                if (button->accessibleName() == name)
                    named.append(button);
            }
            return index < named.size() ? named.at(index) : nullptr;
        };
        QWidget *control = nullptr;
        if (tagging)
            control = editor->tagAsButton();
        else if (used == QStringLiteral("Suggest Prompts"))
            control = editor->suggestButton();
        else if (used == QStringLiteral("Delete 2"))
            control = editor->deleteButton();
        else
            control = suggestionButton(used, 0);
        // "Add All" and "Clear", over the suggestions.
        for (auto *button : editor->suggestionsBox()->findChildren<QPushButton *>()) {
            if (button->text() == used)
                control = button;
        }
        QVERIFY(control);
        // The control gets keyboard focus first, and the check confirms it accepted focus, so the
        // press comes from the keyboard.
        control->setFocus(Qt::TabFocusReason);
        QCOMPARE(QApplication::focusWidget(), control);
        // The spy is made before acting so it cannot miss a settle signal from the request started
        // below.
        QSignalSpy settled(editor, &PromptsEditor::suggestionsSettled);
        if (tagging)
            pickFromTagMenu(editor->tagAsButton(), used, false);
        else
            QTest::keyClick(control, Qt::Key_Space);
        // Lets focus moves and layout changes queued by the action run before checking where the
        // keyboard went.
        QCoreApplication::processEvents();
        if (used == QStringLiteral("Suggest Prompts")) {
            QCOMPARE(*source.asked, 1);
            // While the ideas are on their way the button takes no input, and the keyboard waits
            // in the quiet place, with the sheet where it was.
            QVERIFY(!control->isEnabled());
            QCOMPARE(QApplication::focusWidget(), Focus::quietPlace(editor));
            QCOMPARE(scroll->value(), 30);
            // Space on the disabled button starts no second request: asked stays at 1.
            QTest::keyClick(control, Qt::Key_Space);
            QCOMPARE(*source.asked, 1);
            QVERIFY(settled.wait(5000));
            QVERIFY(control->isEnabled());
        }
        // The window's, which takes the keyboard when the window is active again after a menu.
        QCOMPARE(sheet.focusWidget(), Focus::quietPlace(editor));
        QCOMPARE(scroll->value(), 30);
        const QStringList listed = editor->lines();
        const QStringList shown = editor->state().suggestions;
        // Space and Return pressed on whatever holds the focus must change no line, no suggestion
        // and start no request.
        for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Return})
            QTest::keyClick(sheet.focusWidget(), key);
        QCOMPARE(editor->lines(), listed);
        QCOMPARE(editor->state().suggestions, shown);
        // Only the Suggest Prompts row made a request, and only the one.
        QCOMPARE(*source.asked, used == QStringLiteral("Suggest Prompts") ? 1 : 0);
        QCOMPARE(scroll->value(), 30);
    }

    void tagAsReplacesTheTagsOfEverySelectedLine_data()
    {
        // An empty tag column means "No tag" and is passed as nullopt.
        QTest::addColumn<QString>("tag"); // empty: "No tag"
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("price") << "price"
                               << QStringList{"best crm for agencies #best", "crm pricing #price",
                                              "crm for one person #price", "switch from spreadsheets #problem"};
        QTest::newRow("no tag") << ""
                                << QStringList{"best crm for agencies #best", "crm pricing", "crm for one person",
                                               "switch from spreadsheets #problem"};
    }
    void tagAsReplacesTheTagsOfEverySelectedLine()
    {
        QFETCH(QString, tag);
        QFETCH(QStringList, expected);
        // The selection reaches lines the filter hides.
        PromptsEditor editor(tagged, {}, {}, selectedState({"crm pricing", "crm for one person"}, QStringLiteral("best")));
        // The chosen tag replaces all tags of each selected line, so "crm pricing" loses #best; no
        // tag leaves both untagged.
        editor.tagSelected(tag.isEmpty() ? std::nullopt : std::optional(tag));
        QCOMPARE(editor.lines(), expected);
        // Selection is keyed by words, not tags, so retagging keeps both lines selected.
        QCOMPARE(editor.state().selected.size(), 2);
    }

    void deleteRemovesEverySelectedLine()
    {
        // The selection reaches the line hidden by the #best filter, and one click removes both in
        // a single edit.
        PromptsEditor editor(tagged, {}, {}, selectedState({"crm pricing", "crm for one person"}, QStringLiteral("best")));
        QSignalSpy edits(&editor, &PromptsEditor::linesEdited);
        editor.deleteButton()->click();
        QCOMPARE(editor.lines(), (QStringList{"best crm for agencies #best", "switch from spreadsheets #problem"}));
        QVERIFY(editor.state().selected.isEmpty());
        QCOMPARE(edits.size(), 1);
        // Clearing the filter first lets select-all take the two remaining lines, so
        // deleteSelected empties the list, shows the empty text and leaves no rows.
        editor.setFilter(std::nullopt);
        editor.selectAllBox()->click();
        editor.deleteSelected();
        QVERIFY(editor.lines().isEmpty());
        QVERIFY(editor.emptyText()->isVisibleTo(&editor));
        QCOMPARE(editor.rows().size(), 0);
    }

    void editingASelectedLinesTextDeselectsItRetaggingDoesNot()
    {
        PromptsEditor editor(tagged, {}, {}, selectedState({"crm pricing"}));
        // Same words with another tag keeps the selection, which is keyed by words.
        editor.commit(QStringLiteral("crm pricing #compare"), 1);
        QCOMPARE(editor.state().selected, QSet<QString>{"crm pricing"});
        // Changed words make another key, so the line leaves the selection.
        editor.commit(QStringLiteral("crm prices #compare"), 1);
        QVERIFY(editor.state().selected.isEmpty());
        // A position that no longer exists is ignored.
        editor.commit(QStringLiteral("late"), 9);
        editor.remove(-1);
        QCOMPARE(editor.lines().size(), 4);
    }

    void rowActionsReachThePromptTheRowShows_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<bool>("asAUserClicks");
        QTest::addColumn<bool>("stored"); // a project's Prompts tab, else lines of a form
        QTest::addColumn<QStringList>("expected");
        // What remains of the first four after the second line goes; each row adds the fifth and
        // sixth as its control leaves them.
        const QStringList kept{"first question", "third question", "fourth question"};
        for (const bool stored : {false, true}) {
            for (const bool asAUser : {false, true}) {
                // A user's click leaves the edited field as the button goes down; otherwise the
                // field is left by Shift+Tab before a click sent at once.
                const char *how = asAUser ? "as a user clicks" : "the edit handed on before the click";
                const char *where = stored ? "a project's prompts" : "a form's lines";
                QTest::addRow("check box, %s, %s", how, where)
                    << "check box" << asAUser << stored << kept + QStringList{"sixth question"};
                QTest::addRow("tag menu, %s, %s", how, where)
                    << "tag menu" << asAUser << stored << kept + QStringList{"fifth question #price", "sixth question"};
                QTest::addRow("trash, %s, %s", how, where)
                    << "trash" << asAUser << stored << kept + QStringList{"sixth question"};
            }
        }
    }
    void rowActionsReachThePromptTheRowShows()
    {
        QFETCH(QString, control);
        QFETCH(bool, asAUserClicks);
        QFETCH(bool, stored);
        QFETCH(QStringList, expected);
        const QStringList six{"first question", "second question", "third question",
                              "fourth question", "fifth question", "sixth question"};
        AppFixture f;
        // acme builds a project with one active prompt per given text.
        const Project p = acme(anvils, six);
        f.openStore({p});
        // Owned by a unique_ptr and shown without a parent, so the editor is its own top-level
        // window.
        std::unique_ptr<PromptsEditor> shown;
        if (stored)
            shown = std::make_unique<StoredPromptsEditor>(f.makeModel(), p.id);
        else
            shown = std::make_unique<PromptsEditor>(six, PromptsEditor::Stats{}, PromptsEditor::Suggest{});
        PromptsEditor &editor = *shown;
        editor.resize(700, 600);
        editor.show();
        editor.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&editor));

        // The second prompt's text all taken away: leaving its field removes it.
        PromptField *second = editor.rows().at(1)->field();
        click(second->viewport(), asAUserClicks);
        QVERIFY(second->hasFocus());
        QTest::keyClick(second, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(second, Qt::Key_Backspace);
        // The field is empty but the line is still listed, because the field has not been left
        // yet.
        QCOMPARE(second->toPlainText(), QString());

        // The click is on the fifth prompt's row. A user's click leaves the field as it goes down;
        // otherwise the field is left first, backwards by the keyboard, and the click follows.
        PromptLineRow *fifth = editor.rows().at(4);
        QCOMPARE(fifth->line(), QStringLiteral("fifth question"));
        if (!asAUserClicks) {
            // Shift+Backtab leaves the field backwards, which commits the empty text and removes
            // the second line: five remain.
            QTest::keyClick(second, Qt::Key_Backtab, Qt::ShiftModifier);
            QVERIFY(!second->hasFocus());
            QCOMPARE(editor.lines().size(), 5);
        }
        if (control == u"check box") {
            click(fifth->checkBox(), asAUserClicks);
            // The selection holds the fifth line's words, and the row shows itself selected.
            QCOMPARE(editor.state().selected, QSet<QString>{"fifth question"});
            QVERIFY(fifth->isSelected());
            QCOMPARE(editor.deleteButton()->text(), QStringLiteral("Delete 1"));
            editor.deleteButton()->click();
        } else if (control == u"tag menu") {
            // The tag menu gives the fifth line #price; the line stays, so six minus the emptied
            // one leaves five.
            pickFromTagMenu(fifth->tagMenu(), QStringLiteral("#price"), asAUserClicks);
        } else {
            click(fifth->removeButton(), asAUserClicks);
        }
        QCOMPARE(editor.lines(), expected);
        if (stored) {
            const auto storedLines = [&] {
                QStringList lines;
                for (const Prompt &prompt : f.store->project(p.id)->activePrompts())
                    lines.append(promptLine(prompt));
                return lines;
            };
            // The store may receive the change in a later turn, so the comparison is retried until
            // it matches.
            QTRY_COMPARE(storedLines(), expected);
        }
    }

    // Words typed into a row, then a tag chosen from the row's own menu: the row keeps the words
    // and takes the tag, in the list and, in a project's Prompts tab, in the file.
    void choosingATagKeepsTheWordsJustTyped_data()
    {
        // Two ways of clicking, each for a form's lines and for a project's prompts.
        QTest::addColumn<bool>("asAUserClicks");
        QTest::addColumn<bool>("stored"); // a project's Prompts tab, else lines of a form
        for (const bool stored : {false, true}) {
            for (const bool asAUser : {false, true})
                QTest::addRow("%s, %s", asAUser ? "as a user clicks" : "pressed and released at once",
                              stored ? "a project's prompts" : "a form's lines")
                    << asAUser << stored;
        }
    }
    void choosingATagKeepsTheWordsJustTyped()
    {
        QFETCH(bool, asAUserClicks);
        QFETCH(bool, stored);
        AppFixture f;
        // Only the first prompt is tagged, #best, so choosing #compare replaces its tag.
        Project p = acme(anvils, {QStringLiteral("best anvils"), QStringLiteral("anvil prices")});
        p.prompts[0].tags = QStringList{QStringLiteral("best")};
        f.openStore({p});
        std::unique_ptr<PromptsEditor> shown;
        if (stored)
            shown = std::make_unique<StoredPromptsEditor>(f.makeModel(), p.id);
        else
            shown = std::make_unique<PromptsEditor>(QStringList{"best anvils #best", "anvil prices"},
                                                    PromptsEditor::Stats{}, PromptsEditor::Suggest{});
        PromptsEditor &editor = *shown;
        editor.resize(700, 600);
        editor.show();
        editor.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&editor));

        PromptLineRow *row = editor.rows().first();
        click(row->field()->viewport(), asAUserClicks);
        QVERIFY(row->field()->hasFocus());
        // End places the caret after the words so the typed text extends them.
        QTest::keyClick(row->field(), Qt::Key_End);
        QTest::keyClicks(row->field(), QStringLiteral(" NEW4"));
        // The row's own tag menu is chosen while its field still has uncommitted words; both must
        // land together.
        pickFromTagMenu(row->tagMenu(), QStringLiteral("#compare"), asAUserClicks);
        QCoreApplication::processEvents();

        // The line keeps the typed words and swaps #best for #compare; the row shows the words
        // alone and the tag in its label.
        QCOMPARE(editor.lines(), (QStringList{"best anvils NEW4 #compare", "anvil prices"}));
        QCOMPARE(editor.rows().first()->text(), QStringLiteral("best anvils NEW4"));
        QCOMPARE(editor.rows().first()->tagLabel(), QStringLiteral("#compare"));
        if (stored) {
            // Written lines are checked only after saves settle, since the stored editor may write
            // in a later turn.
            QVERIFY(f.savesSettled());
            const Prompt written = f.store->project(p.id)->activePrompts().first();
            QCOMPARE(written.text, QStringLiteral("best anvils NEW4"));
            QCOMPARE(written.tags, QStringList{"compare"});
            // Changed in place, so it keeps its answers.
            QCOMPARE(written.id, p.prompts[0].id);
        }
    }

    // A row that goes with the keyboard in it (its text emptied and Return pressed, or its trash)
    // leaves the keyboard in the editor's quiet place: a Space or Return pressed again removes,
    // adds and starts nothing, and Tab goes on from the row's place, to the row now standing there
    // or, after the last, on past the list.
    void aRowThatGoesLeavesTheKeyboardInTheQuietPlace_data()
    {
        // Which way the row goes, which row, and where Tab lands afterwards.
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("tabTo"); // the text of the row Tab reaches, or the control's
        // After the last row, Tab leaves the list and reaches the Brands button placed below the
        // editor.
        QTest::newRow("the last row emptied") << "emptied" << 2 << "Brands";
        // After a middle row, Tab reaches the row now standing in its place.
        QTest::newRow("a middle row emptied") << "emptied" << 1 << "third question";
        QTest::newRow("the last row's trash") << "trash" << 2 << "Brands";
        QTest::newRow("the first row's trash") << "trash" << 0 << "second question";
    }
    void aRowThatGoesLeavesTheKeyboardInTheQuietPlace()
    {
        QFETCH(QString, how);
        QFETCH(int, row);
        QFETCH(QString, tabTo);
        QWidget window;
        auto *column = new QVBoxLayout(&window);
        int checks = 0;
        // A button above the editor whose press is counted, to prove no stray key reaches it.
        auto *check = new QPushButton(QStringLiteral("Check ChatGPT now"));
        // The press is registered through Focus::onPress, the same registration the editor's own
        // controls use.
        Focus::onPress(check, Focus::Press::acts, &QPushButton::clicked, [&checks] { ++checks; });
        column->addWidget(check);
        // A source whose asked counter must stay at 0 if no key reaches Suggest Prompts.
        IdeaSource ideas;
        auto *editor = new PromptsEditor({QStringLiteral("first question"), QStringLiteral("second question"),
                                          QStringLiteral("third question")},
                                         PromptsEditor::Stats{}, ideas.suggest());
        column->addWidget(editor);
        // A draft in the add field, which a stray Return on the add controls would add.
        editor->setNewPrompt(QStringLiteral("draft idea"));
        auto *brands = new QPushButton(QStringLiteral("Brands"));
        column->addWidget(brands);
        window.resize(700, 600);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));

        PromptLineRow *going = editor->rows().at(row);
        removeByKeyboard(going, how);
        QCOMPARE(editor->lines().size(), 2);
        QWidget *place = Focus::quietPlace(editor);
        QCOMPARE(QApplication::focusWidget(), place);
        const QStringList left = editor->lines();
        // Space then Return twice on the quiet place: none may remove, add, or press anything.
        for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Return})
            QTest::keyClick(place, key);
        QCOMPARE(editor->lines(), left);
        QCOMPARE(editor->state().newPrompt, QStringLiteral("draft idea"));
        // The sum is zero only if neither the check button nor the suggestion source was reached.
        QCOMPARE(checks + *ideas.asked, 0);
        QCOMPARE(QApplication::focusWidget(), place);

        // Tab from the quiet place must go on from where the removed row stood.
        QTest::keyClick(place, Qt::Key_Tab);
        QWidget *next = QApplication::focusWidget();
        QVERIFY(next);
        // Finds the row that holds the new focus widget; if none holds it, the focused widget's
        // button text is used, else empty.
        const auto holding = std::find_if(editor->rows().cbegin(), editor->rows().cend(),
                                          [next](const PromptLineRow *r) { return r->isAncestorOf(next); });
        const QPushButton *button = qobject_cast<QPushButton *>(next);
        QCOMPARE(holding != editor->rows().cend() ? (*holding)->text() : button ? button->text() : QString(), tabTo);
    }

    // The last row that goes with the keyboard in it leaves the keyboard on nothing that sends or
    // adds: a Space pressed again asks for no suggestions billed to the user's key, and a Return
    // pressed again adds no draft left unsent in the add field.
    void theLastRowGoingLeavesTheKeyboardOnNothingThatSends_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("emptied") << "emptied";
        QTest::newRow("trash") << "trash";
    }
    void theLastRowGoingLeavesTheKeyboardOnNothingThatSends()
    {
        QFETCH(QString, how);
        IdeaSource ideas;
        QWidget window;
        auto *column = new QVBoxLayout(&window);
        // A single line, so removing it empties the list and leaves no row to take the keyboard.
        auto *editor = new PromptsEditor({QStringLiteral("only question")}, PromptsEditor::Stats{}, ideas.suggest());
        // The draft must survive; a Return reaching the add field would add it.
        editor->setNewPrompt(QStringLiteral("draft idea XYZ"));
        column->addWidget(editor);
        window.resize(700, 600);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));

        PromptLineRow *going = editor->rows().at(0);
        removeByKeyboard(going, how);
        // QTRY waits because the removal may complete in a later turn.
        QTRY_VERIFY(editor->lines().isEmpty());
        QWidget *now = QApplication::focusWidget();
        QVERIFY(now);
        // The focus must be neither Suggest Prompts nor any widget that Focus::acts reports as
        // acting; the object name shows in the failure message.
        QVERIFY2(now != editor->suggestButton() && !Focus::acts(now), qPrintable(now->objectName()));
        // Each key is pressed twice, so a first press that merely moved focus would still be
        // caught by the second.
        for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Space, Qt::Key_Return, Qt::Key_Return})
            QTest::keyClick(QApplication::focusWidget(), key);
        // No request was asked for, no line added, and the draft stays in the field.
        QCOMPARE(*ideas.asked, 0);
        QVERIFY(editor->lines().isEmpty());
        QCOMPARE(editor->state().newPrompt, QStringLiteral("draft idea XYZ"));
    }

    // The only row's removal refused by the file brings the row back with the keyboard on nothing
    // that acts: not its trash again, nor Suggest Prompts.
    void aRefusedRemovalOfTheOnlyRowLeavesTheKeyboardOnNothingThatActs()
    {
        AppFixture f;
        const Project p = acme(anvils, {QStringLiteral("best anvils")});
        f.openStore({p});
        AppModel &model = f.makeModel();
        QWidget window;
        auto *editor = new StoredPromptsEditor(model, p.id);
        showInWindow(window, editor);
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // From here on, saves fail, so the removal is refused by the store.
        f.blockSaves();
        QAbstractButton *trash = editor->rows().first()->removeButton();
        trash->setFocus(Qt::TabFocusReason);
        QTest::keyClick(trash, Qt::Key_Space);
        QVERIFY(f.savesSettled());
        // The refusal shows as a model notice, and the row comes back once the editor follows the
        // store.
        QTRY_VERIFY(model.notice());
        QTRY_COMPARE(editor->lines(), QStringList{QStringLiteral("best anvils")});
        QWidget *now = QApplication::focusWidget();
        QVERIFY(now);
        // The returned row's trash and the suggest button must not hold the keyboard; the
        // accessible name shows in the failure message.
        QVERIFY2(now != editor->suggestButton() && !Focus::acts(now), qPrintable(now->accessibleName()));
    }

    void anEditLeftByAClickElsewhereArrivesBeforeTheClickActs()
    {
        // As a sheet's button would save the lines of the form.
        QWidget window;
        // The fifth argument parents the editor to window, which owns and deletes it.
        auto *editor = new PromptsEditor({QStringLiteral("first question"), QStringLiteral("second question")}, {}, {},
                                         {}, &window);
        auto *done = new QPushButton(QStringLiteral("Done"), &window);
        auto *stack = new QVBoxLayout(&window);
        stack->addWidget(editor);
        stack->addWidget(done);
        QStringList linesWhenClicked;
        // The handler reads the lines at the moment Done's clicked signal runs.
        connect(done, &QPushButton::clicked, [&] { linesWhenClicked = editor->lines(); });
        window.resize(700, 500);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        PromptField *field = editor->rows().first()->field();
        // true clicks as a user does, moving the mouse, so focus follows the press.
        click(field->viewport(), true);
        QTest::keyClick(field, Qt::Key_End);
        QTest::keyClicks(field, QStringLiteral(", edited"));
        click(done, true);
        // The edit left by the click reached the lines before the click handler ran.
        QCOMPARE(linesWhenClicked, (QStringList{"first question, edited", "second question"}));
    }

    void aSlowSourceFillsTheBoxWithoutHoldingUpTheWindow()
    {
        // The second idea matches "crm pricing #price #best" in other letters and tags; the 300 ms
        // wait leaves time to count ticks.
        IdeaSource source{{QStringLiteral("crm for dentists #usecase"), QStringLiteral("CRM PRICING #price")}, {}, 300ms};
        PromptsEditor editor(tagged, {}, source.suggest());
        int ticks = 0;
        QTimer ticker;
        connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
        // A 10 ms ticker counts event-loop turns while the request waits, showing the window is
        // not held up.
        ticker.start(10);
        editor.suggestButton()->click();
        // While the request runs the button reads "Thinking…" and takes no input.
        QCOMPARE(editor.suggestButton()->text(), QStringLiteral("Thinking\u2026"));
        QVERIFY(!editor.suggestButton()->isEnabled());
        // One request at a time, however the button or the call come again while it runs.
        editor.suggestButton()->click();
        editor.askForSuggestions();
        QCOMPARE(*source.asked, 1);
        QSignalSpy settled(&editor, &PromptsEditor::suggestionsSettled);
        QVERIFY(settled.wait(5000));
        // Over about 300 ms a 10 ms ticker should fire around 30 times; 10 or more shows the loop
        // kept turning.
        QVERIFY2(ticks >= 10, qPrintable(QString::number(ticks)));
        // The idea already listed in other letters falls away.
        QCOMPARE(editor.state().suggestions, QStringList{"crm for dentists #usecase"});
        QVERIFY(editor.suggestionsBox()->isVisibleTo(&editor));
        QCOMPARE(editor.suggestButton()->text(), QStringLiteral("Suggest Prompts"));
        QVERIFY(editor.suggestButton()->isEnabled());
        // A successful answer leaves no error sentence shown.
        QCOMPARE(editor.shownError(), QString());
    }

    void newIdeasFollowTheSuggestionsStillShown()
    {
        // "First idea" differs from the shown "first idea" only by case, so only "second idea" is
        // new.
        IdeaSource source{{QStringLiteral("second idea"), QStringLiteral("First idea")}, {}};
        PromptsEditor::State state;
        state.suggestions = {QStringLiteral("first idea")};
        PromptsEditor editor(tagged, {}, source.suggest(), state);
        QSignalSpy settled(&editor, &PromptsEditor::suggestionsSettled);
        editor.askForSuggestions();
        QVERIFY(settled.wait(5000));
        // New ideas are appended after those already shown.
        QCOMPARE(editor.state().suggestions, (QStringList{"first idea", "second idea"}));

        // Nothing new: the message, and the box as it was.
        source.ideas = {QStringLiteral("Best CRM for agencies #compare")};
        editor.askForSuggestions();
        QVERIFY(settled.wait(5000));
        // With nothing new the editor shows this sentence and keeps the box as it was.
        QCOMPARE(editor.shownError(), QStringLiteral("No new ideas this time."));
        QCOMPARE(editor.state().suggestions, (QStringList{"first idea", "second idea"}));
    }

    void aFailingSourceShowsItsSentence()
    {
        // Every request fails with this sentence.
        IdeaSource source{{}, QStringLiteral("ChatGPT declined to answer.")};
        PromptsEditor::State state;
        state.suggestions = {QStringLiteral("kept idea")};
        PromptsEditor editor(tagged, {}, source.suggest(), state);
        QSignalSpy settled(&editor, &PromptsEditor::suggestionsSettled);
        editor.askForSuggestions();
        QVERIFY(settled.wait(5000));
        QCOMPARE(editor.shownError(), QStringLiteral("ChatGPT declined to answer."));
        // A failure keeps the suggestions already shown and the lines as they were, and re-enables
        // the button.
        QCOMPARE(editor.state().suggestions, QStringList{"kept idea"});
        QCOMPARE(editor.lines(), tagged);
        QVERIFY(editor.suggestButton()->isEnabled());
        // The sentence stays through other edits, until the next request.
        editor.remove(0);
        QCOMPARE(editor.shownError(), QStringLiteral("ChatGPT declined to answer."));
    }

    void anEditorClosedMidRequestIsLeftAlone()
    {
        // A 50 ms wait keeps the request pending when the editor is destroyed right after asking.
        IdeaSource source{{QStringLiteral("late idea")}, {}, 50ms};
        auto editor = std::make_unique<PromptsEditor>(tagged, PromptsEditor::Stats{}, source.suggest());
        editor->askForSuggestions();
        // Destroys the editor while the request still sleeps.
        editor.reset();
        // The request ends with nobody to hear it.
        QTRY_COMPARE(*source.ended, 1);
        QCOMPARE(*source.asked, 1);
    }

    void suggestionsAreTrackedAtTheBottomOrDismissed()
    {
        PromptsEditor::State state;
        state.suggestions = {QStringLiteral("idea one #best"), QStringLiteral("idea two"), QStringLiteral("idea three")};
        PromptsEditor editor({QStringLiteral("existing")}, {}, {}, state);
        // Tracking appends the suggestion at the bottom of the lines, unlike add, and takes it out
        // of the box.
        editor.trackSuggestion(QStringLiteral("idea two"));
        QCOMPARE(editor.lines(), (QStringList{"existing", "idea two"}));
        QCOMPARE(editor.state().suggestions, (QStringList{"idea one #best", "idea three"}));
        // Dismissing takes the suggestion out without adding a line.
        editor.dismissSuggestion(QStringLiteral("idea three"));
        QCOMPARE(editor.state().suggestions, QStringList{"idea one #best"});
        // Add All appends what remains in box order, and the emptied box hides.
        editor.addAllSuggestions();
        QCOMPARE(editor.lines(), (QStringList{"existing", "idea two", "idea one #best"}));
        QVERIFY(!editor.suggestionsBox()->isVisibleTo(&editor));

        // A second editor built from the same State copy, with no lines, still shows the three
        // suggestions.
        PromptsEditor cleared({}, {}, {}, state);
        QVERIFY(cleared.suggestionsBox()->isVisibleTo(&cleared));
        // Clear empties and hides the box without adding any line.
        cleared.clearSuggestions();
        QVERIFY(!cleared.suggestionsBox()->isVisibleTo(&cleared));
        QVERIFY(cleared.lines().isEmpty());
    }

    void aLongListShowsAtOnceAndBuildsTheRestShortly()
    {
        QStringList lines;
        // 500 lines with tags t0 to t3 by i % 4, so each tag covers 125 lines.
        for (int i = 0; i < 500; ++i)
            lines.append(QStringLiteral("buyer question number %1 #t%2").arg(i).arg(i % 4));
        QScrollArea scroll;
        auto *editor = new PromptsEditor(lines, {}, {});
        scroll.setWidget(editor);
        scroll.setWidgetResizable(true);
        scroll.resize(700, 600);
        // Before its first frame it has the rows that fill a view as tall as the screen, not all.
        int built = 0;
        for (const PromptLineRow *row : editor->rows())
            built += row->sizeHint().height() + 1;
        QCOMPARE_GE(built, editor->screen()->availableGeometry().height());
        // Fewer than 100 rows means the list was not built all at once.
        QCOMPARE_LT(editor->rows().size(), 100);
        scroll.show();
        QVERIFY(QTest::qWaitForWindowExposed(&scroll));
        // The remaining rows are built after showing; the timeout allows up to 30 seconds for all
        // 500.
        QTRY_COMPARE_WITH_TIMEOUT(editor->rows().size(), 500, 30000);
        QCOMPARE(editor->rows().last()->line(), lines.last());
        // A filter reuses the rows it has.
        PromptLineRow *first = editor->rows().first();
        // The t1 filter leaves 125 lines; the first row object is reused for the first t1 line,
        // lines[1], rather than rebuilt.
        editor->setFilter(QStringLiteral("t1"));
        QCOMPARE(editor->rows().size(), 125);
        QCOMPARE(editor->rows().first(), first);
        QCOMPARE(first->line(), lines[1]);
    }

    // Over a stored project ------------------------------------------------------

    void theTabListsTheActivePromptsWithTheirStatistics()
    {
        AppFixture f;
        Project p = acme(anvils, {QStringLiteral("best anvils"), QStringLiteral("cheap anvils")});
        // Only the second prompt is tagged, so its line reads with #price.
        p.prompts[1].tags = QStringList{QStringLiteral("price")};
        // The second argument marks this prompt as archived, so it is not listed among the active
        // prompts.
        p.prompts.append(prompt(QStringLiteral("retired question"), true));
        // A run record for the first prompt, which gives its row a badge; the second row has none.
        p.runs.append(runNaming(p.prompts[0].id, 2, 2));
        f.openStore({p});
        AppModel &model = f.makeModel();
        StoredPromptsEditor editor(model, p.id);
        // Lines come from the active prompts only, in stored order, with tags appended.
        QCOMPARE(editor.lines(), (QStringList{"best anvils", "cheap anvils #price"}));
        QCOMPARE(editor.rows().first()->badgeText(), QStringLiteral("named 1/1"));
        QCOMPARE(editor.rows().last()->badgeText(), QString());

        // commit at index 0 renames the first prompt in the store.
        editor.commit(QStringLiteral("best forged anvils"), 0);
        const Project stored = *f.store->project(p.id);
        // Renamed in place, so it keeps its answers.
        QCOMPARE(stored.activePrompts().first().id, p.prompts[0].id);
        QCOMPARE(stored.activePrompts().first().text, QStringLiteral("best forged anvils"));
        QCOMPARE(editor.lines().first(), QStringLiteral("best forged anvils"));
    }

    // A line added shows on top while the file appends it: a wording edited after that is still
    // the same prompt, kept in its place in the file with its answers.
    void aWordingEditedAfterAnAddKeepsThePromptAndItsPlace()
    {
        AppFixture f;
        Project p = acme(anvils, {QStringLiteral("best anvils"), QStringLiteral("cheap anvils")});
        p.runs.append(runNaming(p.prompts[0].id, 1, 2));
        f.openStore({p});
        AppModel &model = f.makeModel();
        StoredPromptsEditor editor(model, p.id);
        editor.setNewPrompt(QStringLiteral("anvil repair"));
        // The new line shows on top in the editor, while the store appends it at the end.
        editor.addPrompt();
        QCOMPARE(editor.lines(), (QStringList{"anvil repair", "best anvils", "cheap anvils"}));

        // Index 1 in the editor is "best anvils", which is the first prompt in the store.
        editor.commit(QStringLiteral("best forged anvils"), 1);
        const Project stored = *f.store->project(p.id);
        QStringList texts;
        for (const Prompt &prompt : stored.prompts)
            texts.append(prompt.text + (prompt.archived ? QStringLiteral(" (archived)") : QString()));
        // The store keeps its own order: the edited prompt stays first and the added one last.
        QCOMPARE(texts, (QStringList{"best forged anvils", "cheap anvils", "anvil repair"}));
        QCOMPARE(stored.prompts.first().id, p.prompts.first().id);
        QCOMPARE(editor.lines(), (QStringList{"anvil repair", "best forged anvils", "cheap anvils"}));
    }

    void aRefusedWriteShowsInTheNoticeAndTheListFollowsTheStore()
    {
        AppFixture f;
        const Project p = acme(anvils);
        f.openStore({p});
        AppModel &model = f.makeModel();
        StoredPromptsEditor editor(model, p.id);
        // Replacing the store file with a directory makes the next write fail.
        QFile::remove(f.storePath());
        QVERIFY(QDir().mkpath(f.storePath()));
        editor.setNewPrompt(QStringLiteral("a new question"));
        editor.addPrompt();
        QVERIFY(model.notice());
        // The notice must start with the save-failure sentence; its full text shows in the failure
        // message.
        QVERIFY2(model.notice()->startsWith(QStringLiteral("Couldn't save your projects")), qPrintable(*model.notice()));
        QStringList stored;
        for (const Prompt &prompt : f.store->project(p.id)->activePrompts())
            stored.append(promptLine(prompt));
        // The editor's lines follow what the store holds, not what was attempted.
        QCOMPARE(editor.lines(), stored);
        // The refused question is gone, as the file never held it.
        QVERIFY(!editor.lines().contains(QStringLiteral("a new question")));
    }

    // What a refused add, track or Add All took from the field or the box waits there for a retry,
    // which goes through once the file can be written again.
    void aRefusedWriteKeepsWhatWasTypedOrOfferedForARetry_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("background");
        // Each action runs with the store writing before save() returns and with its writer
        // thread.
        for (const char *action : {"add", "track", "add all"}) {
            QTest::newRow(qPrintable(QStringLiteral("%1, written before save() returns").arg(action)))
                << QString::fromLatin1(action) << false;
            QTest::newRow(qPrintable(QStringLiteral("%1, written by the writer thread").arg(action)))
                << QString::fromLatin1(action) << true;
        }
    }
    void aRefusedWriteKeepsWhatWasTypedOrOfferedForARetry()
    {
        QFETCH(QString, action);
        QFETCH(bool, background);
        AppFixture f;
        // The app's providers offer three ideas per request.
        f.providers = offeringIdeas(3);
        const Project p = acme(anvils);
        f.openStore({p});
        f.store->setSavingInBackground(background);
        AppModel &model = f.makeModel();
        // A key is set so the model can ask its providers for ideas.
        model.setOpenAIKey(QStringLiteral("sk-1"));
        StoredPromptsEditor editor(model, p.id);
        QSignalSpy settled(&editor, &PromptsEditor::suggestionsSettled);
        editor.askForSuggestions();
        QVERIFY(settled.wait(5000));
        const QStringList offered = editor.state().suggestions;
        QCOMPARE(offered.size(), 3);
        const QStringList stored = editor.lines();
        // Leading blanks are kept in the field on refusal; only the written line is trimmed.
        const QString typed = QStringLiteral("  a new question #price");

        const auto act = [&] {
            if (action == QStringLiteral("add")) {
                editor.setNewPrompt(typed);
                QTest::keyClick(editor.addField(), Qt::Key_Return);
            } else if (action == QStringLiteral("track")) {
                editor.trackSuggestion(offered[1]);
            } else {
                editor.addAllSuggestions();
            }
        };
        // Saves fail while blocked, so the action is refused.
        f.blockSaves();
        act();
        QVERIFY(f.savesSettled());
        QTRY_VERIFY(model.notice());
        QCOMPARE(editor.lines(), stored);
        // A refused add gives the field back exactly as typed, blanks included; the other actions
        // leave it empty.
        QCOMPARE(editor.addField()->text(), action == QStringLiteral("add") ? typed : QString());
        // A refused track or Add All gives the offered ideas back to the box, which again holds
        // three text widgets.
        QCOMPARE(editor.state().suggestions, offered);
        QCOMPARE(editor.suggestionsBox()->findChildren<PromptText *>().size(), 3);

        // Saves succeed again; an add is retried with Return because the field still holds the
        // text.
        f.unblockSaves();
        if (action == QStringLiteral("add"))
            QTest::keyClick(editor.addField(), Qt::Key_Return);
        else
            act();
        QVERIFY(f.savesSettled());
        QStringList written;
        for (const Prompt &prompt : f.store->project(p.id)->activePrompts())
            written.append(promptLine(prompt));
        QStringList expected = stored;
        qsizetype stillOffered = offered.size();
        // An add writes the trimmed line; a track writes one idea and leaves two; Add All writes
        // all three and leaves none.
        if (action == QStringLiteral("add")) {
            expected.append(QStringLiteral("a new question #price"));
        } else if (action == QStringLiteral("track")) {
            expected.append(offered[1]);
            stillOffered = 2;
        } else {
            expected.append(offered);
            stillOffered = 0;
        }
        // Sorted because added lines show on top in the editor but are appended in the store, so
        // the orders differ.
        expected.sort();
        written.sort();
        QCOMPARE(written, expected);
        QStringList shown = editor.lines();
        shown.sort();
        QCOMPARE(shown, expected);
        QCOMPARE(editor.addField()->text(), QString());
        QCOMPARE(editor.state().suggestions.size(), stillOffered);
    }

    // Its window or its tab taken down with the app is no way out of a row: the app hands on the
    // edit under way before (a tab put away is; see below).
    void aFieldLeftWhileTheTabGoesAwayWritesNothing_data()
    {
        // 0 deletes the window alone, taking its child editor; 2 deletes the editor and then the
        // window.
        QTest::addColumn<int>("how");
        QTest::newRow("the window is deleted") << 0;
        QTest::newRow("the tab is deleted") << 2;
    }
    void aFieldLeftWhileTheTabGoesAwayWritesNothing()
    {
        QFETCH(int, how);
        AppFixture f;
        const Project p = acme(anvils);
        f.openStore({p});
        AppModel &model = f.makeModel();
        // The store's revision before anything happens; an unchanged revision afterwards means no
        // write happened.
        const qint64 revision = f.store->revision();
        auto *window = new QWidget;
        auto *editor = new StoredPromptsEditor(model, p.id, window);
        window->resize(700, 400);
        window->show();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        PromptField *field = editor->rows().first()->field();
        field->setFocus();
        QVERIFY(field->hasFocus());
        // setPlainText changes the field without key events while it holds the keyboard.
        field->setPlainText(QStringLiteral("half-typed"));
        if (how == 1)
            editor->hide();
        // The editor is deleted first in row 2, before its window.
        if (how >= 1)
            delete editor;
        delete window;
        // Neither order wrote anything: the revision and the stored text are unchanged.
        QCOMPARE(f.store->revision(), revision);
        QCOMPARE(f.store->project(p.id)->activePrompts().first().text, QStringLiteral("best anvils"));
    }

    // A tab put away (another tab chosen) with the keyboard in a row leaves the row: what was
    // typed is written.
    void anEditLeftByPuttingTheTabAwayIsWritten()
    {
        AppFixture f;
        const Project p = acme(anvils);
        f.openStore({p});
        AppModel &model = f.makeModel();
        QWidget window;
        // The tab is a plain widget holding the editor, hidden below as when another tab is
        // chosen.
        auto *tab = new QWidget;
        auto *tabLayout = new QVBoxLayout(tab);
        auto *editor = new StoredPromptsEditor(model, p.id);
        tabLayout->addWidget(editor);
        auto *other = new QPushButton(QStringLiteral("Another tab's control"));
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(tab);
        layout->addWidget(other);
        window.resize(700, 400);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        PromptField *field = editor->rows().first()->field();
        field->setFocus();
        QVERIFY(field->hasFocus());
        QTest::keyClick(field, Qt::Key_End);
        QTest::keyClicks(field, QStringLiteral(" lostedit"));
        // Hiding the tab takes the keyboard from the field, which commits what was typed.
        tab->hide();
        QVERIFY(f.savesSettled());
        QCOMPARE(f.store->project(p.id)->activePrompts().first().text, QStringLiteral("best anvils lostedit"));
        // The prompt is changed in place, keeping its id and so its answers.
        QCOMPARE(f.store->project(p.id)->activePrompts().first().id, p.prompts.first().id);
    }

    // A row's edit or removal that the file refuses is taken back: the prompt stays where it was in
    // the list and in the file, and what was typed stays in its row for a retry, which goes through
    // once the file can be written again: the user's own, or the next edit of another row, which
    // writes the words whether their row still has the keyboard or was left (by a tag chosen, say).
    // The list never shows words the file lacks; a tag chosen with them was taken back, and only a
    // retry of its own writes it.
    void aRefusedRowEditKeepsTheWordingAndThePlace_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("background");
        QTest::addColumn<bool>("again"); // the retry: the same action, else another row's edit
        // Four ways of ending the edit, each written at once or by the writer thread, each retried
        // by the same action or by another row's edit: sixteen rows.
        for (const char *action : {"Return", "leaving the row", "a tag chosen", "the trash button"}) {
            for (const bool background : {false, true}) {
                for (const bool again : {true, false})
                    QTest::addRow("%s, %s, then %s", action,
                                  background ? "written by the writer thread" : "written at once",
                                  again ? "done again" : "another row edited")
                        << QString::fromLatin1(action) << background << again;
            }
        }
    }
    void aRefusedRowEditKeepsTheWordingAndThePlace()
    {
        QFETCH(QString, action);
        QFETCH(bool, background);
        QFETCH(bool, again);
        AppFixture f;
        const Project p = acme(anvils, {QStringLiteral("best anvils"), QStringLiteral("cheap anvils"),
                                        QStringLiteral("anvil repair")});
        f.openStore({p});
        f.store->setSavingInBackground(background);
        AppModel &model = f.makeModel();
        QWidget window;
        auto *editor = new StoredPromptsEditor(model, p.id);
        showInWindow(window, editor);
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        const QStringList stored = editor->lines();
        QCOMPARE(stored, (QStringList{"best anvils", "cheap anvils", "anvil repair"}));
        const auto storedLines = [&f, &p] {
            QStringList lines;
            for (const Prompt &prompt : f.store->project(p.id)->activePrompts())
                lines.append(promptLine(prompt));
            return lines;
        };
        // The trash button removes the first row instead of editing its words.
        const bool removal = action == QLatin1String("the trash button");
        const auto act = [&] {
            // Always the first row, so a retry acts on the same prompt.
            PromptLineRow *row = editor->rows().first();
            if (removal) {
                click(row->removeButton(), true);
                return;
            }
            PromptField *field = row->field();
            field->setFocus();
            QTest::keyClick(field, Qt::Key_End);
            // The words are typed only while the field still holds the stored text, so a retry
            // after a refusal, which kept the typed words in the row, does not type them twice.
            if (field->toPlainText() == QLatin1String("best anvils"))
                QTest::keyClicks(field, QStringLiteral(" for forging"));
            if (action == QLatin1String("Return"))
                QTest::keyClick(field, Qt::Key_Return);
            else if (action == QLatin1String("a tag chosen"))
                pickFromTagMenu(row->tagMenu(), QStringLiteral("#compare"), true);
            else
                editor->addField()->setFocus();
        };

        // Saves fail while blocked, so the first act is refused.
        f.blockSaves();
        act();
        QVERIFY(f.savesSettled());
        QTRY_VERIFY(model.notice());
        // The store and the editor's lines both still hold the three stored lines.
        QCOMPARE(storedLines(), stored);
        QCOMPARE(editor->lines(), stored);
        // A refused removal brings the row back, so three rows stand again.
        QTRY_COMPARE(editor->rows().size(), 3);
        QCOMPARE(editor->rows().first()->line(), QStringLiteral("best anvils"));
        // The row's line is the stored one, while a refused edit keeps the typed words in the
        // row's text for a retry.
        if (!removal)
            QCOMPARE(editor->rows().first()->text(), QStringLiteral("best anvils for forging"));

        // Saves succeed from here; the retry is either the same act or an edit of the last row.
        f.unblockSaves();
        if (again) {
            act();
        } else {
            PromptField *field = editor->rows().last()->field();
            field->setFocus();
            QTest::keyClick(field, Qt::Key_End);
            // The last row gets " kits" and Return, which writes its words and also the first
            // row's kept words.
            QTest::keyClicks(field, QStringLiteral(" kits"));
            QTest::keyClick(field, Qt::Key_Return);
        }
        // A retried removal drops the first line; a text action writes "best anvils for forging",
        // with #compare only when the tag choice itself was retried; the other-row edit also
        // writes "anvil repair kits".
        QStringList written = stored;
        if (removal && again)
            written.removeFirst();
        else if (!removal)
            written.first() = QStringLiteral("best anvils for forging")
                + (again && action == QLatin1String("a tag chosen") ? QStringLiteral(" #compare") : QString());
        if (!again)
            written.last() = QStringLiteral("anvil repair kits");
        // QTRY waits until the store matches, since the writer thread may finish later.
        QTRY_COMPARE(storedLines(), written);
        QVERIFY(f.savesSettled());
        QStringList inFile;
        // A fresh Store read from the file shows what reached disk, not only what is held in
        // memory.
        for (const Prompt &prompt : Store(f.storePath()).project(p.id)->activePrompts())
            inFile.append(promptLine(prompt));
        QCOMPARE(inFile, written);
        QCOMPARE(editor->lines(), written);
        QStringList shown;
        for (const PromptLineRow *row : editor->rows())
            shown.append(PromptLineRow::joinedLine(row->text(), parsePromptLine(row->line()).tags));
        QCOMPARE(shown, written);
        // Each changed in place, keeping its answers.
        const QList<Prompt> prompts = f.store->project(p.id)->activePrompts();
        // The edited prompts keep their ids, so they keep their answers.
        if (!removal)
            QCOMPARE(prompts.first().id, p.prompts.first().id);
        if (!again)
            QCOMPARE(prompts.last().id, p.prompts.last().id);
    }

    // Two adds refused by one slow write and the next: neither stays in memory or reaches the file
    // later, and both lines come back, one to the add field and one to the suggestions, for a retry.
    void twoAddsRefusedInARowBothComeBack()
    {
        AppFixture f;
        const Project p = acme(anvils);
        f.openStore({p});
        // Background saving lets the first write be held while the second add is made.
        f.store->setSavingInBackground(true);
        AppModel &model = f.makeModel();
        StoredPromptsEditor editor(model, p.id);
        const QStringList stored = editor.lines();

        // The first write to this directory is held until release, and the guard below releases
        // even if a check fails early.
        HeldWrites::hold(f.dir.path());
        const auto released = qScopeGuard([] { HeldWrites::release(); });
        editor.setNewPrompt(QStringLiteral("anvils for beginners"));
        editor.addPrompt();
        // Waits until the first add's write is held, so the second add follows a slow write.
        QVERIFY(HeldWrites::waitForWrites(1));
        // The next save fails, so the second add is refused.
        f.blockSaves();
        editor.setNewPrompt(QStringLiteral("anvil maintenance #usecase"));
        editor.addPrompt();
        // Both added lines show while their writes are pending.
        QCOMPARE(editor.lines().size(), stored.size() + 2);
        // Releasing lets the held write finish; with saves blocked, both adds are refused.
        HeldWrites::release();
        QVERIFY(f.savesSettled());
        QTRY_VERIFY(model.notice());

        QStringList inMemory;
        for (const Prompt &prompt : f.store->project(p.id)->activePrompts())
            inMemory.append(promptLine(prompt));
        // Neither refused line stays in the store's memory.
        QCOMPARE(inMemory, stored);
        QTRY_COMPARE(editor.lines(), stored);
        QTRY_COMPARE(editor.state().suggestions.size(), 1);
        // One line comes back to the add field and one to the suggestions; sorted, since which
        // goes where is not fixed here.
        QStringList back{editor.addField()->text(), editor.state().suggestions.first()};
        back.sort();
        QCOMPARE(back, (QStringList{"anvil maintenance #usecase", "anvils for beginners"}));

        // Nothing refused reaches the file later.
        f.unblockSaves();
        // A successful save after unblocking must write only what memory holds, with neither
        // refused line.
        f.store->save();
        QVERIFY(f.savesSettled());
        const QList<Project> inFile = coding::decodeProjects(readAll(f.storePath()));
        QCOMPARE(inFile.size(), 1);
        // The decoded file holds one project equal to the one in memory.
        QCOMPARE(inFile.first(), *f.store->project(p.id));
    }

    // The box of suggestions is as tall as its lines while the view has room for them: lines that
    // come while it shows (more ideas, or lines a refused write hands back) show whole, none left
    // behind a scroll bar of its own.
    void theSuggestionsBoxShowsEveryLineThatComesWhileItShows_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("more ideas") << "ideas";
        QTest::newRow("a refused track") << "track";
        QTest::newRow("two refused adds") << "adds";
    }
    void theSuggestionsBoxShowsEveryLineThatComesWhileItShows()
    {
        QFETCH(QString, way);
        AppFixture f;
        f.providers = offeringIdeas(2);
        const Project p = acme(anvils);
        f.openStore({p});
        // Background saving is needed only for the two adds, whose first write is held.
        f.store->setSavingInBackground(way == QStringLiteral("adds"));
        AppModel &model = f.makeModel();
        model.setOpenAIKey(QStringLiteral("sk-1"));
        // The ideas row uses a form editor with this source and one starting suggestion; the
        // others use a stored editor whose providers offer two ideas.
        IdeaSource source{{QStringLiteral("second idea"), QStringLiteral("third idea")}, {}};
        PromptsEditor::State one;
        one.suggestions = {QStringLiteral("first idea")};
        QScrollArea sheet;
        sheet.setWidgetResizable(true);
        PromptsEditor *editor = way == QStringLiteral("ideas") ? new PromptsEditor(tagged, {}, source.suggest(), one)
                                                               : new StoredPromptsEditor(model, p.id);
        sheet.setWidget(editor);
        sheet.resize(760, 700);
        sheet.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sheet));
        QSignalSpy settled(editor, &PromptsEditor::suggestionsSettled);
        if (way == QStringLiteral("track")) {
            // Suggestions must be shown before one can be tracked.
            editor->askForSuggestions();
            QVERIFY(settled.wait(5000));
        }
        // The scroll area inside the suggestions box, whose range shows whether lines are hidden.
        auto *box = editor->suggestionsBox()->findChild<QScrollArea *>();
        QVERIFY(box);

        if (way == QStringLiteral("ideas")) {
            // The box shows its lines with no scroll range before more arrive.
            QTRY_COMPARE(box->verticalScrollBar()->maximum(), 0);
            editor->askForSuggestions();
            QVERIFY(settled.wait(5000));
        } else if (way == QStringLiteral("track")) {
            QTRY_COMPARE(box->verticalScrollBar()->maximum(), 0);
            f.blockSaves();
            // A refused track hands its line back to the box.
            editor->trackSuggestion(editor->state().suggestions.first());
            QVERIFY(f.savesSettled());
        } else {
            // Two adds refused by one slow write and the next, while the field holds what was
            // typed since: both come back among the suggestions, into a box that was shut.
            HeldWrites::hold(f.dir.path());
            const auto released = qScopeGuard([] { HeldWrites::release(); });
            editor->setNewPrompt(QStringLiteral("anvils for beginners"));
            editor->addPrompt();
            QVERIFY(HeldWrites::waitForWrites(1));
            f.blockSaves();
            editor->setNewPrompt(QStringLiteral("anvil maintenance"));
            editor->addPrompt();
            // The field holds newer text, so both refused adds come back among the suggestions
            // instead of the field.
            editor->setNewPrompt(QStringLiteral("typed since"));
            HeldWrites::release();
            QVERIFY(f.savesSettled());
            // Both lines come back into a box that was shut, after the writes settle.
            QTRY_COMPARE(editor->state().suggestions.size(), 2);
        }
        QTRY_VERIFY(editor->suggestionsBox()->isVisible());
        const QList<PromptText *> lines = box->widget()->findChildren<PromptText *>();
        // One text widget per suggestion, and at least two, so the box had to grow.
        QCOMPARE(lines.size(), editor->state().suggestions.size());
        QVERIFY(lines.size() >= 2);
        // The box has no scroll range and every line's rectangle lies whole inside its viewport.
        const auto allShown = [box, &lines] {
            return box->verticalScrollBar()->maximum() == 0
                && std::all_of(lines.cbegin(), lines.cend(), [box](const PromptText *line) {
                       return box->viewport()->rect().contains(
                           QRect(line->mapTo(box->viewport(), QPoint()), line->size()));
                   });
        };
        // QTRY allows layout to grow the box after the lines arrive.
        QTRY_VERIFY(allShown());
    }

    void rendersWithTagsASelectionAndSuggestions()
    {
        Report::PromptRow named;
        named.history = {true, false, true};
        Report::PromptRow never;
        never.history = {false, false};
        // Statistics are keyed by a line's words without tags; the other two lines have none.
        PromptsEditor::Stats stats{{QStringLiteral("best crm for agencies"), named},
                                   {QStringLiteral("crm for one person"), never}};
        PromptsEditor::State state;
        // Two selected lines, one of them row 1, whose pixel is checked below.
        state.selected = {QStringLiteral("crm pricing"), QStringLiteral("crm for one person")};
        state.suggestions = {QStringLiteral("which crm connects to my email inbox #usecase"),
                             QStringLiteral("crm that a five-person sales team can learn in a day #best")};
        // The error sentence is set in the starting state, so it renders with the suggestions.
        state.suggestError = QStringLiteral("No new ideas this time.");
        QWidget page;
        auto *editor = new PromptsEditor(tagged, stats, {}, state);
        showOnPage(page, editor, 760, 24);
        // No text may be cut short, and Tab must reach every button on the page.
        verifyNoTextCut(page);
        verifyTabReachesButtons(page);
        writeLightAndDark(page, QStringLiteral("prompts-editor"), [&](const QImage &image) {
            // The selected row sits on the selection colour.
            PromptLineRow *row = editor->rows().at(1);
            // Page coordinates are doubled to index the image, which is taken at twice the page's
            // scale; 3 pixels down stays inside the row's top.
            const QPoint inside = row->mapTo(&page, QPoint(row->width() / 2, 3)) * 2;
            // The pixel must match the selection colour at half opacity over the card colour,
            // within a tolerance of 6.
            COMPARE_PIXEL_WITHIN(image, inside.x(), inside.y(), over(Theme::selection.color(0.5), Theme::card.color()), 6);
        });
    }

    // Reached from the keyboard, "Delete n" (a flat button in the app's style) draws the theme's
    // ring, which stands out from the selection header under it by 3 : 1 or more in both
    // appearances; a half-tone ring inside it did not in the dark one.
    void deleteIsRingedWhenFocused()
    {
        // Declared before page, so it is destroyed after the button using it; QWidget::setStyle
        // does not take ownership of the style.
        FocusRingStyle style;
        QWidget page;
        auto *editor = new PromptsEditor(tagged, {}, {}, selectedState({"crm pricing"}));
        auto *layout = new QVBoxLayout(&page);
        layout->setContentsMargins(24, 24, 24, 24);
        layout->addWidget(editor);
        page.setAutoFillBackground(true);
        // The page fills its background with the theme palette, so contrast is measured against
        // the real header colours.
        Theme::applyPalette(&page);
        // Height from the page's size hint, so the editor shows at its natural height.
        page.resize(760, page.sizeHint().height());
        page.show();
        page.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&page));
        QPushButton *remove = editor->deleteButton();
        QCOMPARE(remove->text(), QStringLiteral("Delete 1"));
        remove->setStyle(&style);
        // The delete button, drawn with the ring style, is checked for a focus ring that stands
        // out in both appearances.
        verifyFocusStandsOut(page, remove, QStringLiteral("prompts-editor-delete"));
    }

    // While more ideas are on their way: "Thinking…" on a button that takes no input, the ring beside
    // it.
    void rendersThinking()
    {
        PromptsEditor::State state;
        // suggesting set in the starting state renders the editor as if a request were pending.
        state.suggesting = true;
        state.suggestions = {QStringLiteral("which crm connects to my email inbox #usecase")};
        QWidget page;
        auto *editor = new PromptsEditor(tagged, {}, {}, state);
        showOnPage(page, editor, 760, 24);
        // The pending state gives "Thinking…" on a disabled button without any request made.
        QCOMPARE(editor->suggestButton()->text(), QStringLiteral("Thinking\u2026"));
        QVERIFY(!editor->suggestButton()->isEnabled());
        verifyNoTextCut(page);
        writeLightAndDark(page, QStringLiteral("prompts-editor-thinking"));
    }
};

// QTEST_MAIN creates the application and runs every private slot; the moc include is needed
// because the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TestPromptsEditor)
#include "TestPromptsEditor.moc"
