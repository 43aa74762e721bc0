/*
 * Qt tests for one row of the prompts editor and for PromptText, the parser that splits a prompt
 * into its text and tags. Most tests build a Shown editor, drive a row's field with key clicks,
 * pasting or focus changes, and then read the editor's lines() and its linesEdited signal. The
 * field holds only the text, while the row keeps the line's tags and adds them back when it
 * commits. The rest check the row on its own: its badge, the trash's opacity, the tag menu, the
 * focus ring and the selection checkbox.
 */
#include "common/LineBreaks.h"
#include "ui/ScreenChecks.h"
#include "ui/theme/PictogramButton.h"
#include "ui/editors/PromptLineRow.h"
#include "ui/editors/PromptText.h"
#include "ui/editors/PromptsEditor.h"
#include "ui/theme/Theme.h"

#include <QCheckBox>
#include <QClipboard>
#include <QEnterEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>

using namespace corvane;
using namespace corvane::testing;

namespace {

// Builds a PromptRow with only history set, so the badge and help texts can depend on nothing
// else.
Report::PromptRow statWith(QList<bool> history)
{
    Report::PromptRow row;
    row.history = std::move(history);
    return row;
}

// An editor over `lines` in a window of its own, shown and active so its fields take focus.
struct Shown {
    explicit Shown(QStringList lines) : editor(std::move(lines), {}, {})
    {
        editor.resize(700, 400);
        editor.show();
        editor.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&editor));
    }
    // QList::value gives nullptr past the end, so after a row is removed row(0) returns null
    // instead of asserting.
    PromptLineRow *row(int k) const { return editor.rows().value(k); }

    PromptsEditor editor;
};

} // namespace

class TestPromptLineRow : public QObject {
    Q_OBJECT
private slots:
    // Runs once before every test, so fields are measured with the theme's fonts.
    void initTestCase() { Theme::registerFonts(); }

    // Example from the first row: the caret at 23 is at the end of the typed text, and the cleaned
    // "best crm for teams" is 18 long. In the second row, 12 stands after both blanks following
    // "crm", which is "for" at 9 once cleaned. In the third, 4 falls between "be" and "st" and
    // maps to 2.
    void returnCommitsTheTextCleanedWithTheLinesTagsAndLeavesTheCaret_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("caret");            // where it stands at Return
        QTest::addColumn<QStringList>("expected"); // the lines afterwards
        QTest::addColumn<QString>("shown");        // the field afterwards
        QTest::addColumn<int>("caretAfter");       // after the same letters as before
        QTest::newRow("spaces and breaks collapse, tags stay")
            << "best crm #agency #smb" << "  best   crm\nfor\tteams " << 23 << QStringList{"best crm for teams #agency #smb"}
            << "best crm for teams" << 18;
        QTest::newRow("the caret after a collapsed blank stays ahead of the next word")
            << "best crm" << "best   crm  for teams" << 12 << QStringList{"best crm for teams"} << "best crm for teams"
            << 9;
        QTest::newRow("the caret inside a word stays inside it")
            << "best crm" << "  best crm  for teams" << 4 << QStringList{"best crm for teams"} << "best crm for teams"
            << 2;
        QTest::newRow("typed tags come ahead of the line's")
            << "cheap anvils #price" << "cheap anvils #new" << 17 << QStringList{"cheap anvils #new #price"}
            << "cheap anvils" << 12;
        QTest::newRow("an empty text removes the line, tags and all")
            << "old question #best" << " \n " << 1 << QStringList{} << "" << 0;
        // "best  crm" cleans to the stored line, so the field keeps the double space and the caret
        // stays at 6.
        QTest::newRow("the same line after cleaning saves nothing")
            << "best crm" << "best  crm" << 6 << QStringList{"best crm"} << "best  crm" << 6;
    }
    void returnCommitsTheTextCleanedWithTheLinesTagsAndLeavesTheCaret()
    {
        QFETCH(QString, line);
        QFETCH(QString, typed);
        QFETCH(int, caret);
        QFETCH(QStringList, expected);
        QFETCH(QString, shown);
        QFETCH(int, caretAfter);
        Shown s({line});
        QSignalSpy edits(&s.editor, &PromptsEditor::linesEdited);
        PromptLineRow *row = s.row(0);
        row->field()->setFocus();
        row->field()->setPlainText(typed);
        // The caret is placed after setPlainText, which replaces the document the cursor points
        // into.
        QTextCursor cursor = row->field()->textCursor();
        cursor.setPosition(caret);
        row->field()->setTextCursor(cursor);
        QTest::keyClick(row->field(), Qt::Key_Return);
        QCOMPARE(s.editor.lines(), expected);
        // linesEdited fires once for a change and not at all when the cleaned text plus tags
        // equals the old line.
        QCOMPARE(edits.size(), expected == QStringList{line} ? 0 : 1);
        // An empty commit removes the row, so row(0) would be null here.
        if (!expected.isEmpty()) {
            QCOMPARE(s.row(0)->text(), shown);
            QCOMPARE(s.row(0)->field()->textCursor().position(), caretAfter);
        }
        // Return never breaks the line.
        QVERIFY(!s.editor.lines().join(QString()).contains(u'\n'));
    }

    // One data row per kind of line break, supplied by addLineBreakRows.
    void aPastedLineBreakComesAsASpace_data() { addLineBreakRows(); }
    void aPastedLineBreakComesAsASpace()
    {
        QFETCH(QString, lineBreak);
        Shown s({QStringLiteral("old question #price"), QStringLiteral("another question")});
        PromptField *field = s.row(0)->field();
        field->setFocus();
        // Selecting everything makes the paste replace the whole text, while the "#price" tag
        // stays with the row, outside the field.
        field->selectAll();
        QGuiApplication::clipboard()->setText(QStringLiteral("first line") + lineBreak + QStringLiteral("second line"));
        QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
        // One line, as tall as the field of a short prompt, with nothing behind a scroll bar.
        QCOMPARE(field->toPlainText(), QStringLiteral("first line second line"));
        QCOMPARE(field->document()->blockCount(), 1);
        // Row 1 holds a short, one-line prompt, so its height is the reference.
        QCOMPARE(field->height(), s.row(1)->field()->height());
        QVERIFY(!field->verticalScrollBar()->isVisible());
        QTest::keyClick(field, Qt::Key_Return);
        QCOMPARE(s.editor.lines().first(), QStringLiteral("first line second line #price"));
    }

    void leavingTheFieldCommitsAsReturnDoes()
    {
        Shown s({QStringLiteral("first"), QStringLiteral("second")});
        s.row(0)->field()->setFocus();
        s.row(0)->field()->setPlainText(QStringLiteral("first,  edited"));
        // Moving focus to the second row commits the first, collapsing its double space.
        s.row(1)->field()->setFocus();
        QCOMPARE(s.editor.lines(), (QStringList{"first, edited", "second"}));
    }

    // A prompt from outside (sync, import) of any length: its field holds what pages of it show,
    // cut with "…" and read-only, so Return, leaving the field or a tag keep the whole prompt.
    void aPromptLongerThanPagesShowsItsStartAndStaysWhole_data()
    {
        QTest::addColumn<QString>("text");
        // 200000 characters with no break, far above the bound checked below.
        QTest::newRow("one word") << QString(200000, u'W');
        QTest::newRow("words") << QStringLiteral("best anvils ").repeated(20000).trimmed();
    }
    void aPromptLongerThanPagesShowsItsStartAndStaysWhole()
    {
        QFETCH(QString, text);
        const QString line = text + QStringLiteral(" #price");
        Shown s({line, QStringLiteral("second")});
        PromptField *field = s.row(0)->field();
        // characterCount counts the closing paragraph separator too, and the message prints the
        // real count on failure.
        QVERIFY2(field->document()->characterCount() < 10000, qPrintable(QString::number(field->document()->characterCount())));
        QVERIFY(field->toPlainText().endsWith(QChar(0x2026)));
        // chopped(1) drops the "…", and what remains must be a prefix of the full text.
        QVERIFY(text.startsWith(field->toPlainText().chopped(1)));
        QVERIFY(field->isReadOnly());
        QVERIFY(!s.row(1)->field()->isReadOnly());

        field->setFocus();
        QTest::keyClick(field, Qt::Key_Return);
        s.row(1)->field()->setFocus();
        // Return and leaving a read-only field leave the line whole, tag included.
        QCOMPARE(s.editor.lines(), (QStringList{line, QStringLiteral("second")}));
        s.row(0)->setTag(QStringLiteral("best"));
        // Setting a tag rewrites only the tag part and keeps the whole text.
        QCOMPARE(s.editor.lines().first(), text + QStringLiteral(" #best"));
    }

    void theBadgeCountsTheChecksThatNamedTheBrand_data()
    {
        QTest::addColumn<bool>("hasStat");
        QTest::addColumn<QList<bool>>("history");
        QTest::addColumn<QString>("badge");
        QTest::addColumn<QString>("help");
        QTest::addColumn<QString>("removeHelp");
        const QString stop = QStringLiteral("Stop tracking. Past answers stay in Answers.");
        // Two true entries of three give "named 2/3", and any history switches the trash's help to
        // the stop-tracking text.
        QTest::newRow("named 2/3") << true << QList<bool>{true, false, true} << "named 2/3"
                                   << "Your brand was named in 2 of 3 checks of this prompt" << stop;
        QTest::newRow("never named") << true << QList<bool>{false, false} << "not named"
                                     << "Your brand was named in 0 of 2 checks of this prompt" << stop;
        // An empty history gives the same empty badge and plain "Remove" as having no statistics.
        QTest::newRow("no checks yet") << true << QList<bool>{} << "" << "" << "Remove";
        QTest::newRow("no statistics") << false << QList<bool>{} << "" << "" << "Remove";
    }
    void theBadgeCountsTheChecksThatNamedTheBrand()
    {
        QFETCH(bool, hasStat);
        QFETCH(QList<bool>, history);
        QFETCH(QString, badge);
        QFETCH(QString, help);
        QFETCH(QString, removeHelp);
        PromptLineRow row;
        row.setLine(QStringLiteral("best anvils"));
        // std::optional(...) deduces optional<PromptRow> for the stat.
        row.setStat(hasStat ? std::optional(statWith(history)) : std::nullopt);
        QCOMPARE(row.badgeText(), badge);
        QCOMPARE(row.badgeHelp(), help);
        QCOMPARE(row.removeHelp(), removeHelp);
        // The trash's accessible name must match its help text.
        QCOMPARE(row.removeButton()->accessibleName(), removeHelp);
    }

    void theTrashIsFaintUntilThePointerOrTheFocusComes()
    {
        Shown s({QStringLiteral("best anvils"), QStringLiteral("cheap anvils")});
        PromptLineRow *row = s.row(0);
        // 0.35 is the faint level. Pointer hover or focus inside the row raises it to 1.0, and
        // focus moving to another row moves the full opacity with it.
        QCOMPARE(row->removeOpacity(), 0.35);
        // The local, scene and global points are all (5, 5). The event is sent straight to the
        // row, so no real pointer is needed.
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QApplication::sendEvent(row, &enter);
        QVERIFY(row->isHovering());
        QCOMPARE(row->removeOpacity(), 1.0);
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(row, &leave);
        QCOMPARE(row->removeOpacity(), 0.35);
        row->field()->setFocus();
        QCOMPARE(row->removeOpacity(), 1.0);
        s.row(1)->field()->setFocus();
        QCOMPARE(row->removeOpacity(), 0.35);
        QCOMPARE(s.row(1)->removeOpacity(), 1.0);
    }

    void theTrashAndTheMenuActOnTheLine()
    {
        Shown s({QStringLiteral("q one #a #b"), QStringLiteral("q two")});
        // With two tags the label shows the first, and with none it reads "tag".
        QCOMPARE(s.row(0)->tagLabel(), QStringLiteral("#a"));
        QCOMPARE(s.row(1)->tagLabel(), QStringLiteral("tag"));
        // The menu offers the six kinds, then "No tag".
        QStringList items;
        QMenu *menu = s.row(0)->tagMenu()->menu();
        // Emitting aboutToShow by hand runs any handler that fills the menu, without opening a
        // popup.
        Q_EMIT menu->aboutToShow();
        for (const QAction *action : menu->actions()) {
            if (!action->isSeparator())
                items.append(action->text());
        }
        QCOMPARE(items, (QStringList{"#best", "#problem", "#usecase", "#price", "#alternatives", "#compare", "No tag"}));
        // The text is the one typed into the field, not yet handed on, which the row keeps.
        s.row(0)->field()->setPlainText(QStringLiteral("q one  typed\nbut not saved"));
        s.row(0)->setTag(QStringLiteral("price"));
        // Setting a tag replaces both "#a" and "#b" and commits the typed text cleaned.
        QCOMPARE(s.editor.lines().first(), QStringLiteral("q one typed but not saved #price"));
        QCOMPARE(s.row(0)->text(), QStringLiteral("q one typed but not saved"));
        s.row(0)->setTag(std::nullopt);
        QCOMPARE(s.editor.lines().first(), QStringLiteral("q one typed but not saved"));
        // The trash removes only its own row.
        s.row(1)->removeButton()->click();
        QCOMPARE(s.editor.lines(), QStringList{"q one typed but not saved"});
    }

    // Reached from the keyboard, a row's tag menu and its trash draw the theme's ring, which stands
    // out from the row under it by 3 : 1 or more in both appearances; a pale patch did not.
    void theTagMenuAndTheTrashAreRingedWhenFocused_data()
    {
        QTest::addColumn<bool>("trash");
        QTest::newRow("tag menu") << false;
        QTest::newRow("trash") << true;
    }
    void theTagMenuAndTheTrashAreRingedWhenFocused()
    {
        QFETCH(bool, trash);
        Shown s({QStringLiteral("q one #price"), QStringLiteral("q two")});
        // The theme's palette and a filled background make the captured pixels show the theme's
        // colours behind the control.
        Theme::applyPalette(&s.editor);
        s.editor.setAutoFillBackground(true);
        // The cast gives both arms of the conditional one pointer type.
        QWidget *control = trash ? static_cast<QWidget *>(s.row(0)->removeButton()) : s.row(0)->tagMenu();
        verifyFocusStandsOut(s.editor, control,
                             trash ? QStringLiteral("prompt-line-row-trash") : QStringLiteral("prompt-line-row-tag-menu"));
    }

    void theCheckboxFollowsAndChangesTheSelection()
    {
        Shown s({QStringLiteral("q one"), QStringLiteral("q two")});
        // The selection is keyed by the line's text, and a second click clears it.
        s.row(1)->checkBox()->click();
        QCOMPARE(s.editor.state().selected, QSet<QString>{"q two"});
        QVERIFY(s.row(1)->isSelected());
        s.row(1)->checkBox()->click();
        QVERIFY(s.editor.state().selected.isEmpty());
    }

    void promptTextShowsTheTextThenItsTags()
    {
        // The text is trimmed and its inner spaces collapsed. Tags are lowercased and listed after
        // the text in their order.
        PromptText text(QStringLiteral("  which anvil lasts   #Best #price"));
        QCOMPARE(text.shownTexts(), (QStringList{"which anvil lasts", "#best", "#price"}));
    }
};

// QTEST_MAIN creates the application and runs each private slot. The .moc include is needed
// because the Q_OBJECT class lives in this .cpp.
QTEST_MAIN(TestPromptLineRow)
#include "TestPromptLineRow.moc"
