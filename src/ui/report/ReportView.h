#pragma once

#include "analysis/Report.h"
#include "ui/report/PromptList.h"
#include "ui/theme/Theme.h"

#include <QUuid>
#include <QWidget>

#include <functional>
#include <optional>

class QVBoxLayout;

namespace corvane {

class Settings;

// The forecast screen of one brand: the dark hero card with the figure, the condition and the
// change, then the cards under it (ForecastCards), every prompt with its odds (PromptList), and
// the sites the answers cite (SourcesTable). It shows a `Report` and hands the user's
// intents back through two optional actions; the only thing it keeps is the prompt order, in the
// app's settings. It does not scroll: the host places it in a scroll area.
class ReportView : public QWidget {
    Q_OBJECT
public:
    using TrackAction = std::function<void(const QString &name)>;
    using OpenPromptAction = std::function<void(const QUuid &promptID)>;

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

    // `settings` holds the prompt order and must outlive the view.
    ReportView(Report report, QString assistant, Settings &settings, TrackAction onTrack = {},
               OpenPromptAction onOpenPrompt = {}, QWidget *parent = nullptr);

    const Report &report() const { return m_report; }
    const QString &assistant() const { return m_assistant; }
    // Shows another report (or the same under another assistant text): the content is built anew.
    // The report on show already, in the same words, leaves the content as it is.
    void setReport(Report report, QString assistant);

    // The stored prompt order; a missing or unknown value reads as "Foggiest first" and stays stored.
    PromptList::PromptSort sort() const;

    // The hero card's opening sentence.
    static QString headline(const Report &report, const QString &assistant);
    // At most four chips, in their fixed order of importance.
    static QList<Chip> chips(const Report &report);
    // Under the condition, for a change of `change` points; none without a change.
    static std::optional<ChangeLine> changeLine(std::optional<int> change);

private:
    void rebuild();
    void build();
    QWidget *emptyState();
    QWidget *forecastHeader();
    QWidget *trendChart();

    Report m_report;
    QString m_assistant;
    Settings &m_settings;
    TrackAction m_onTrack;
    OpenPromptAction m_onOpenPrompt;

    QVBoxLayout *m_stack;
    QWidget *m_content = nullptr;
};

} // namespace corvane
