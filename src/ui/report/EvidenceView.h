#pragma once

#include "analysis/Report.h"
#include "app/EvidenceAnswer.h"
#include "ui/report/EvidenceChecks.h"

#include <QUrl>
#include <QUuid>
#include <QWidget>

#include <functional>
#include <optional>

namespace corvane {

class AnswerPane;
class CheckPane;
class PromptPane;

// A project's Answers tab: one card with three panes side by side. The prompts, least visible
// first, each with a ring of how often its answers name the brand; every check that asked the
// selected prompt, newest first, under a summary of the latest against the one before; and one
// answer of the selected check with its marks, chips, the answer text with the tracked names
// highlighted, and the sources it cites.
//
// The view shows plain values. The selected prompt and the selected answer belong to the host: the
// view starts from the values it is given, hands every change back through its two callbacks, and
// takes new values through its setters. Cited pages open through `openURL`, and only http and
// https addresses with a host do.
class EvidenceView : public QWidget {
    Q_OBJECT
public:
    // The records the panes read (EvidenceCheck.h).
    using Item = EvidenceItem;
    using Check = EvidenceCheck;
    using Chip = EvidenceChip;
    // The selected answer: the app model's evidence answer.
    using Selection = EvidenceAnswer;

    using PromptChanged = std::function<void(const std::optional<QUuid> &)>;
    using SelectionChanged = std::function<void(const std::optional<Selection> &)>;
    using OpenURL = std::function<void(const QUrl &)>;

    // `host` limits the checks to one assistant. With `scrolls` the prompt list, the check list and
    // the answer each scroll on their own; without, everything is laid out at full height (for
    // drawing to an image). Without `openURL` pages open in the desktop's browser.
    EvidenceView(Project project, Report report, std::optional<QString> host, std::optional<QUuid> promptID,
                 std::optional<Selection> selected, bool scrolls, PromptChanged onPromptChanged = {},
                 SelectionChanged onSelectionChanged = {}, OpenURL openURL = {}, QWidget *parent = nullptr);

    const std::optional<QUuid> &promptID() const { return m_promptID; }
    const std::optional<Selection> &selected() const { return m_selected; }
    // The host's side of the two bindings: new values show at once and are not handed back.
    void setPromptID(const std::optional<QUuid> &promptID);
    void setSelected(const std::optional<Selection> &selected);
    // New data: the panes are built anew, keeping where the lists are scrolled to. A selected prompt
    // that is none of the new project's counts as absent: the first row is selected and handed back.
    void setData(Project project, Report report, std::optional<QString> host);

    // The checks of a prompt, newest first (runs of equal dates in stored order), of one assistant
    // when `host` is given; none without a prompt.
    static QList<Check> checks(const Project &project, const std::optional<QString> &host,
                               const std::optional<QUuid> &promptID);
    // The index of the check the selection names, else of the newest; none without checks.
    static std::optional<qsizetype> selectedCheck(const EvidenceChecks &checks,
                                                  const std::optional<Selection> &selected);
    // The answer of `check` that the selection names, else its representative.
    static std::optional<Item> shownItem(const Check &check, const std::optional<Selection> &selected);
    // The selection that picking `check` makes: its representative answer.
    static std::optional<Selection> pick(const Check &check);
    // The chips of an answer and the highlighting of its lines (EvidenceCheck.h).
    static QList<Chip> chips(const Item &item, const Project &project) { return evidenceChips(item, project); }
    static Markdown::StyledText highlight(const QString &text, const Project &project)
    {
        return highlightMentions(text, project);
    }

    // The prompt and check panes' widths where the answer pane keeps answerPaneRoom beside them;
    // in a narrower window both narrow down to their minimum widths, in proportion.
    static constexpr int promptPaneWidth = 280;
    static constexpr int checkPaneWidth = 300;
    static constexpr int minimumPromptPaneWidth = 160;
    static constexpr int minimumCheckPaneWidth = 200;
    static constexpr int answerPaneRoom = 320;
    // The prompt and check panes' widths in a screen `width` points wide.
    static std::pair<int, int> paneWidths(int width);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void forgetForeignPrompt();
    void selectFirstPromptIfNone();
    void refresh(bool dataChanged);

    void choosePrompt(const QUuid &id);
    void choose(const std::optional<Selection> &selection);
    void open(const QUrl &url);

    Project m_project;
    Report m_report;
    std::optional<QString> m_host;
    std::optional<QUuid> m_promptID;
    std::optional<Selection> m_selected;
    bool m_scrolls;
    PromptChanged m_onPromptChanged;
    SelectionChanged m_onSelectionChanged;
    OpenURL m_openURL;

    // The project's checks by prompt, found again only when its runs or names change.
    EvidenceChecks::Index m_index;
    // What the panes show now; m_failure says why there are no checks when reading them failed.
    EvidenceChecks m_checks;
    std::optional<QString> m_failure;
    std::optional<QUuid> m_checksFor;
    std::optional<std::pair<QUuid, int>> m_shownKey;

    PromptPane *m_promptPane;
    CheckPane *m_checkPane;
    AnswerPane *m_answerPane;
    QWidget *m_corners;
};

} // namespace corvane
