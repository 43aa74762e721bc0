#pragma once

#include "analysis/Report.h"
#include "ui/theme/BulletGraph.h"
#include "ui/theme/Theme.h"

#include <QUuid>
#include <QWidget>

#include <functional>
#include <optional>

class QGridLayout;
class QVBoxLayout;

namespace corvane {

class Card;
class Defaults;
class FilterMenu;

// The forecast screen of one brand: the dark hero card with the figure, the condition and the
// change, then the readings and fog warnings, who's visible and what would clear the fog, every
// prompt with its odds, and the sites the answers cite. It shows a `Report` and hands the user's
// intents back through two optional actions; the only thing it keeps is the prompt order, in the
// app's settings. It does not scroll: the host places it in a scroll area.
class ReportView : public QWidget {
    Q_OBJECT
public:
    using TrackAction = std::function<void(const QString &name)>;
    using OpenPromptAction = std::function<void(const QUuid &promptID)>;

    // The prompt list's orders, in menu order.
    enum class PromptSort { foggiest, clearest, position, alphabetical };
    static const QList<PromptSort> &allPromptSorts();
    // The menu label and stored value.
    static QString rawValue(PromptSort sort);
    // Exactly one of the four labels (case and spacing count); none for anything else.
    static std::optional<PromptSort> promptSort(const QString &rawValue);
    // The settings key of the prompt order.
    static const QString sortKey;

    // An attention chip of the hero card.
    struct Chip {
        QString text;
        QString symbol;
        bool warn = false;
        friend bool operator==(const Chip &, const Chip &) = default;
    };

    // The line under the condition: its text and colour.
    struct ChangeLine {
        QString text;
        DynamicColor color;
        friend bool operator==(const ChangeLine &, const ChangeLine &) = default;
    };

    // One row of the Readings card.
    struct Reading {
        QString label;
        QString value;
        QString note;
        std::optional<Bullet> bullet;
        friend bool operator==(const Reading &, const Reading &) = default;
    };

    // `defaults` holds the prompt order and must outlive the view.
    ReportView(Report report, QString assistant, Defaults &defaults, TrackAction onTrack = {},
               OpenPromptAction onOpenPrompt = {}, QWidget *parent = nullptr);

    const Report &report() const { return m_report; }
    const QString &assistant() const { return m_assistant; }
    // Shows another report (or the same under another assistant text): the content is built anew.
    void setReport(Report report, QString assistant);

    // The stored prompt order; a missing or unknown value reads as "Foggiest first" and stays stored.
    PromptSort sort() const;
    // Stores `sort` and lists the prompts in that order at once.
    void setSort(PromptSort sort);

    // The hero card's opening sentence.
    static QString headline(const Report &report, const QString &assistant);
    // At most four chips, in their fixed order of importance.
    static QList<Chip> chips(const Report &report);
    // Under the condition, for a change of `change` points; none without a change.
    static std::optional<ChangeLine> changeLine(std::optional<int> change);

    static QList<Reading> readings(const Report &report);
    static QString positionNote(std::optional<double> avgPosition);

    // The report's rows in `sort` order; ties keep the report's order.
    static QList<Report::PromptRow> sortedPrompts(const QList<Report::PromptRow> &rows, PromptSort sort);
    static bool clearestFirst(const Report::PromptRow &a, const Report::PromptRow &b);
    static bool bestPositionFirst(const Report::PromptRow &a, const Report::PromptRow &b);
    // The "Every prompt" card's legend of the dots.
    static QString dotsLegend(const Report &report);
    // "3 of 5 · coin flip" for a row asked at least twice in its latest check; empty otherwise.
    static QString oddsLine(const Report::PromptRow &row);
    static QString oddsHelp(const Report::PromptRow &row, const QString &brand);
    static QString positionLabel(const Report::PromptRow &row);
    // "Also named: …" and "sometimes …"; empty without competitors.
    static QString competitorLine(const Report::PromptRow &row);

    // The bars' full width: the largest share of all rows (1 without rows, 0 when all shares are 0).
    static double sourcesScale(const QList<Sources::DomainRow> &rows);
    // A site cited for competitors and never for the brand that is not itself a competitor's.
    static bool isGapSource(const Sources::DomainRow &row);
    static QString sourcesDetail(const Report &report);

    // How many fog warnings, discovered chips and domains are listed at most.
    static constexpr int shownFogWarnings = 4;
    static constexpr int shownDiscovered = 4;
    static constexpr int shownSources = 10;
    static constexpr int shownHistory = 12;
    static constexpr int sideCardWidth = 360;

private:
    // A grid without margins filling `holder`.
    static QGridLayout *grid(QWidget *holder, int horizontalSpacing, int verticalSpacing);

    void rebuild();
    QWidget *emptyState();
    QWidget *forecastHeader();
    QWidget *trendChart();
    Card *readingsCard();
    Card *fogWarningsCard();
    Card *whosVisibleCard();
    QWidget *alsoShowingUp();
    Card *clearingAheadCard();
    Card *promptList();
    void fillPromptGrid();
    void promptRow(QGridLayout *grid, int row, const Report::PromptRow &prompt);
    Card *sourcesTable();
    void sourceRow(QGridLayout *grid, int row, const Sources::DomainRow &domain, double scale);

    void openPrompt(const QUuid &id);
    void trackDiscovered(const QString &name);

    Report m_report;
    QString m_assistant;
    Defaults &m_defaults;
    TrackAction m_onTrack;
    OpenPromptAction m_onOpenPrompt;

    QVBoxLayout *m_stack;
    QWidget *m_content = nullptr;
    FilterMenu *m_sortMenu = nullptr;
    QWidget *m_promptGrid = nullptr;
};

} // namespace corvane
