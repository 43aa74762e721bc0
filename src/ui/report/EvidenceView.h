#pragma once

#include "analysis/Markdown.h"
#include "analysis/Report.h"
#include "app/EvidenceAnswer.h"
#include "matching/Detector.h"
#include "model/Project.h"

#include <QSet>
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
    // One stored answer to the selected prompt, with its place among its run's answers to it.
    struct Item {
        Run run;
        Answer answer;
        int sample = 0; // 0-based, among the run's answers to the prompt
        int of = 0;     // how many answers to the prompt the run holds
        Metrics::Detection detection;

        // The brand's 1-based place among the tracked names the answer mentions; none when it is
        // not named.
        std::optional<int> position() const;
        bool namesBrand() const { return position().has_value(); }
    };

    // The answers of one run to the selected prompt, in the run's order. Built never empty; the
    // derived values hold up (as "nothing") when a check is empty all the same.
    struct Check {
        QList<Item> items;

        // Its run's identifier; null for an empty check.
        QUuid id() const;
        int namedCount() const;
        std::optional<int> bestPosition() const;
        // Every tracked name the answers mention other than the brand.
        QSet<QString> othersNamed() const;
        // The first answer naming the brand, else the first answer; none for an empty check.
        std::optional<Item> representative() const;
        // The answers naming the brand as a fraction of all; 0 without answers.
        double share() const;
        QList<std::optional<int>> positions() const;
    };

    // The selected answer: the app model's evidence answer.
    using Selection = EvidenceAnswer;

    struct Chip {
        QString text;
        bool highlighted = false;
        friend bool operator==(const Chip &, const Chip &) = default;
    };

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
    // New data: the panes are built anew, keeping where the lists are scrolled to.
    void setData(Project project, Report report, std::optional<QString> host);

    // The checks of a prompt, newest first (runs of equal dates in stored order), of one assistant
    // when `host` is given; none without a prompt.
    static QList<Check> checks(const Project &project, const std::optional<QString> &host,
                               const std::optional<QUuid> &promptID);
    // The index of the check the selection names, else of the newest; none without checks.
    static std::optional<qsizetype> selectedCheck(const QList<Check> &checks, const std::optional<Selection> &selected);
    // The answer of `check` that the selection names, else its representative.
    static std::optional<Item> shownItem(const Check &check, const std::optional<Selection> &selected);
    // The selection that picking `check` makes: its representative answer.
    static std::optional<Selection> pick(const Check &check);
    // The chips of an answer: the names it mentions in order (the brand highlighted), the brand
    // "not named" first when it is not, and its tone last when it has one.
    static QList<Chip> chips(const Item &item, const Project &project);
    // A line of an answer as inline Markdown, with the brand and its aliases highlighted and the
    // competitors underlined where they stand as whole words in the rendered text.
    static Markdown::StyledText highlight(const QString &text, const Project &project);
    // The text of the project's prompt, archived or not; empty when it has none of that identifier.
    static QString promptText(const Project &project, const QUuid &promptID);
    // " · " and the display name of the answer's model, else of its run's; empty without either.
    static QString modelPart(const Item &item);
    // "Answer 2 · GPT-5: Acme named first", "…: Acme not named".
    static QString sampleToolTip(const Item &item, const QString &brand);
    // The check row's tooltip: the run's date and time, " · ", the stored model or the assistant.
    static QString checkToolTip(const Check &check);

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

    // What the panes show now; m_failure says why there are no checks when reading them failed.
    QList<Check> m_checks;
    std::optional<QString> m_failure;
    std::optional<QUuid> m_checksFor;
    std::optional<std::pair<QUuid, int>> m_shownKey;

    PromptPane *m_promptPane;
    CheckPane *m_checkPane;
    AnswerPane *m_answerPane;
    QWidget *m_corners;
};

} // namespace corvane
