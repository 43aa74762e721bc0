#pragma once

#include "analysis/Report.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QTimer>
#include <QUuid>
#include <QWidget>

#include <functional>
#include <optional>

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QHBoxLayout;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace corvane {

class BoundedScroll;
class ProgressRing;
class FilterMenu;
class PromptLineRow;
class RoundedPanel;
class TextBlock;

// The prompts editor's own state, which starts empty; the render tools and tests start from others.
struct PromptsEditorState {
    QString newPrompt;
    QStringList suggestions;
    bool suggesting = false;
    std::optional<QString> suggestError;
    std::optional<QString> filter;
    QSet<QString> selected; // prompt texts
};

// The editor of a project's buyer prompts, one prompt line each ("question #tag #tag"): add at the
// top, edit, tag and remove in place, filter by tag, select several to tag or delete together, and
// ask for new ideas, listed as suggestions to track or dismiss. It owns no project data: the lines
// are its host's (the project editor's form), handed back through linesEdited() after every change
// the user makes. StoredPromptsEditor is the same editor over a stored project's prompts.
class PromptsEditor : public QWidget {
    Q_OBJECT
public:
    // Statistics of a prompt by its text (the line's text part, exact).
    using Stats = QHash<QString, Report::PromptRow>;
    // Produces new prompt lines; what it throws is shown beside the Suggest button. It is called
    // when the request starts; the task it gives may finish after the editor has gone.
    using Suggest = std::function<QCoro::Task<QStringList>()>;

    using State = PromptsEditorState;

    // The fixed tags of the "Tag as" menu and of every row's tag menu, in menu order.
    static const QStringList kindTags;
    // Before the editor shows, it builds the rows that fill the tallest view its screen allows;
    // the rest follow a batch per turn of the event loop, so a long list shows without holding
    // up the window.
    static constexpr int laterRowBatch = 10;

    // Over lines its host holds.
    PromptsEditor(QStringList lines, Stats stats, Suggest suggest, State initial = {}, QWidget *parent = nullptr);
    ~PromptsEditor() override;

    // The stored project whose prompts these are; null over lines a host holds.
    QUuid projectID() const { return m_projectID; }

    const QStringList &lines() const { return m_lines; }
    // The host's lines changed (not through this editor).
    void setLines(const QStringList &lines);
    void setStats(Stats stats);
    const State &state() const { return m_state; }

    // Derived from the lines, each time.
    static QStringList allTags(const QStringList &lines);
    QList<int> visibleIndices() const;
    QStringList visibleTexts() const;
    // Visible lines whose text is selected (two visible lines of one text count twice).
    int selectedVisibleCount() const;
    // "12 prompts", "1 prompt".
    QString countText() const;
    // "Select all", or "n selected".
    QString selectionTitle() const;

    // The operations of the controls.
    void setNewPrompt(const QString &text);
    void addPrompt();
    void commit(const QString &line, int position);
    void remove(int position);
    void tagSelected(const std::optional<QString> &tag);
    void deleteSelected();
    void askForSuggestions();
    void trackSuggestion(const QString &suggestion);
    void dismissSuggestion(const QString &suggestion);
    void addAllSuggestions();
    void clearSuggestions();
    void setFilter(const std::optional<QString> &tag);
    void setSelected(const QString &text, bool selected);
    // The header checkbox: every visible text in or out of the selection.
    void selectAllVisible(bool selected);
    // Hands on the edit in the row that has the keyboard, as leaving the row does: the editor is
    // about to go while its window may not have the keyboard to tell the row.
    void handOnEdit();

    // The rows built so far, in visible order (a long list builds the rest shortly).
    QList<PromptLineRow *> rows() const;
    QLineEdit *addField() const { return m_addField; }
    QPushButton *addButton() const { return m_addButton; }
    QPushButton *suggestButton() const { return m_suggestButton; }
    // The tag filter picker; hidden while the lines carry fewer than two tags, and no filter holds then.
    QComboBox *tagFilter() const { return m_tagFilter; }
    QCheckBox *selectAllBox() const { return m_selectAll; }
    QPushButton *tagAsButton() const;
    QPushButton *deleteButton() const { return m_deleteButton; }
    QWidget *suggestionsBox() const;
    QWidget *emptyText() const;
    QString shownError() const;

Q_SIGNALS:
    // The user changed the lines.
    void linesEdited(const QStringList &lines);
    // A suggestion request ended, well or not.
    void suggestionsSettled();

protected:
    // What an edit took from the add field or from the suggestions, each suggestion with the place
    // it had: a refused write hands it back for a retry. With it, the lines as they stood before,
    // so that a line the edit took shows in its place again, and the row whose line it changed
    // with the line it had and the one it was given, so that the row keeps what was typed.
    struct Taken {
        QString typed;
        QList<std::pair<qsizetype, QString>> suggestions;
        QStringList before;
        quint64 row = 0;
        QString rowLine;
        QString rowEdit;
        quint64 edit = 0;
    };

    // Over the stored project `projectID`, empty until the first showStored().
    PromptsEditor(QWidget *parent, const QUuid &projectID, Suggest suggest);
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Where a change the user made is kept, after linesEdited(): nowhere of the editor's own here.
    virtual void keep(const QStringList &lines, const Taken &taken);
    // An edit whose write is awaited: until it is settled, the lines it took keep their places
    // when the stored lines come back without it, and its row keeps what was typed.
    void awaitSettling(const Taken &taken);
    void settle(const Taken &taken);
    // Puts back what a refused edit took: the typed line in the add field, or with the
    // suggestions when the user has typed on since (or another refused line is back there), and
    // each suggestion at its place, unless it is listed or offered again.
    void giveBack(const Taken &taken);
    // The lines and statistics as stored, in place of the ones shown.
    void showStored(QStringList lines, Stats stats);

private:
    void build();
    void buildAddRow(QVBoxLayout *stack);
    void buildSuggestRow(QVBoxLayout *stack);
    void buildSuggestionsBox(QVBoxLayout *stack);
    void buildList(QVBoxLayout *stack);
    // The user's change: kept, handed to the host, shown. `taken` is what it took from the add
    // field or the suggestions.
    void edit(QStringList lines, const Taken &taken);
    void edit(QStringList lines);
    // New lines from anywhere; keeps the selection to texts still listed.
    void takeLines(QStringList lines);
    // The ids of `lines`, new lines for the current ones: a line kept keeps its id, and so does
    // one changed in place; a line added gets a new one.
    QList<quint64> idsFor(const QStringList &lines);
    // The line of a row's id, or -1 when it has gone.
    qsizetype positionOf(quint64 id) const { return m_ids.indexOf(id); }
    // The lines shown, with those that edits still awaited took put back where they stood, for
    // the stored lines to take their order from.
    QStringList shownWithTakenLines() const;
    // Whether the row showing `line`, the line `id`, now shows what an awaited edit gave it in
    // place of `line`, directly or through later awaited edits of the row: that edit was taken
    // back, and the row keeps what was typed.
    bool takenBackFrom(const PromptLineRow *row, const QString &line, quint64 id) const;
    void pruneSelection(const QStringList &lines);
    // The scroll area the editor shows in, if any.
    QScrollArea *enclosingView() const;
    // Scrolls the sheet around to the row of the line `id`, when it shows, keeping the add field in
    // view.
    void bringIntoView(quint64 id);
    // Bounds the suggestions to a height that leaves the add field and the list's first line room
    // to show together in the scroll area around; the rest of them scroll inside the box.
    void fitSuggestions();
    void refresh();
    void refreshSuggestRow();
    void refreshFilter();
    void refreshSuggestions();
    void refreshList();
    void buildMoreRows();
    qsizetype rowsToFillTheScreen() const;
    PromptLineRow *makeRow();
    void dropRow(qsizetype k);
    void showRow(int visiblePosition, int lineIndex);
    static QCoro::Task<> runSuggestions(QPointer<PromptsEditor> self, QCoro::Task<QStringList> request,
                                        QSet<QString> known);

    QUuid m_projectID;
    QStringList m_lines;
    // One per line: what a row names its line by, so that it acts on the line it shows however the
    // list changes before the action arrives.
    QList<quint64> m_ids;
    quint64 m_lastId = 0;
    Stats m_stats;
    Suggest m_suggest;
    State m_state;
    bool m_tearingDown = false;
    QList<int> m_visible; // the line behind each shown row

    QHBoxLayout *m_addRow = nullptr;
    QHBoxLayout *m_suggestRow = nullptr;
    QLineEdit *m_addField = nullptr;
    QPushButton *m_addButton = nullptr;
    QPushButton *m_suggestButton = nullptr;
    ProgressRing *m_busy = nullptr;
    TextBlock *m_error = nullptr;
    QComboBox *m_tagFilter = nullptr;
    TextBlock *m_count = nullptr;
    RoundedPanel *m_suggestionsBox = nullptr;
    QWidget *m_suggestionsHeader = nullptr;
    BoundedScroll *m_suggestionScroll = nullptr;
    QVBoxLayout *m_suggestionEntries = nullptr;
    QStringList m_shownSuggestions;
    // The track and dismiss buttons of each suggestion shown.
    QList<std::pair<QAbstractButton *, QAbstractButton *>> m_suggestionButtons;
    RoundedPanel *m_list = nullptr;
    QWidget *m_selectionHeader = nullptr;
    QCheckBox *m_selectAll = nullptr;
    FilterMenu *m_tagAs = nullptr;
    QPushButton *m_deleteButton = nullptr;
    QVBoxLayout *m_rowStack = nullptr;
    QList<PromptLineRow *> m_rows;
    QList<QWidget *> m_dividers; // the divider under each row
    TextBlock *m_empty = nullptr;
    QTimer m_moreRows;
    // Whose viewport's size bounds the suggestions.
    QPointer<QScrollArea> m_view;
    // The edits whose writes are awaited, oldest first.
    QList<Taken> m_unsettled;
    quint64 m_lastEdit = 0;
};

} // namespace corvane
