#pragma once

#include "analysis/Report.h"
#include "ui/theme/Card.h"

#include <QUuid>

#include <functional>
#include <optional>

class QGridLayout;
class QLayout;

namespace corvane {

class FilterMenu;
class Settings;

// The "Every prompt" card of the forecast: every prompt row with its condition, excerpt, dots,
// odds and position, in the order the user picked from its menu. The order is kept in the app's
// settings, so a new list shows the prompts as the last one left them.
class PromptList : public Card {
    Q_OBJECT
public:
    using OpenPromptAction = std::function<void(const QUuid &promptID)>;

    // The list's orders, in menu order.
    enum class PromptSort { foggiest, clearest, position, alphabetical };
    static const QList<PromptSort> &allPromptSorts();
    // The menu label and stored value.
    static QString rawValue(PromptSort sort);
    // Exactly one of the four labels (case and spacing count); none for anything else.
    static std::optional<PromptSort> promptSort(const QString &rawValue);
    // The stored order; a missing or unknown value reads as "Foggiest first" and stays stored.
    static PromptSort storedSort(const Settings &settings);

    // `settings` holds the order and must outlive the list. Without `onOpenPrompt` no row offers
    // its answers.
    PromptList(const Report &report, Settings &settings, OpenPromptAction onOpenPrompt = {}, QWidget *parent = nullptr);

    PromptSort sort() const { return storedSort(m_settings); }
    // Stores `sort` and lists the prompts in that order at once.
    void setSort(PromptSort sort);

    // The report's rows in `sort` order; ties keep the report's order.
    static QList<Report::PromptRow> sortedPrompts(const QList<Report::PromptRow> &rows, PromptSort sort);
    static bool clearestFirst(const Report::PromptRow &a, const Report::PromptRow &b);
    static bool bestPositionFirst(const Report::PromptRow &a, const Report::PromptRow &b);
    // The card's legend of the dots.
    static QString dotsLegend(const Report &report);
    // "3 of 5 · coin flip" for a row asked at least twice in its latest check; empty otherwise.
    static QString oddsLine(const Report::PromptRow &row);
    static QString oddsHelp(const Report::PromptRow &row, const QString &brand);
    static QString positionLabel(const Report::PromptRow &row);
    // "Also named: …" and "sometimes …"; empty without competitors.
    static QString competitorLine(const Report::PromptRow &row);

    // How many checks a row's dots show at most.
    static constexpr int shownHistory = 12;

private:
    void fillPromptGrid();
    void promptRow(QGridLayout *grid, int row, const Report::PromptRow &prompt);
    // A row's column of text: the prompt with its tags, the snippet, the competitors named and
    // the link to the answers.
    QWidget *promptBlock(const Report::PromptRow &prompt);
    static QLayout *promptTitle(const Report::PromptRow &prompt);
    // A row's dots: the answers of the latest check with their odds, or the checks' history.
    QWidget *answerDots(const Report::PromptRow &prompt) const;

    QList<Report::PromptRow> m_rows;
    QString m_brand;
    Settings &m_settings;
    OpenPromptAction m_onOpenPrompt;
    FilterMenu *m_sortMenu = nullptr;
    QWidget *m_promptGrid = nullptr;
};

} // namespace corvane
