#pragma once

#include "analysis/Briefing.h"
#include "analysis/Report.h"
#include "model/Project.h"

#include <QHash>
#include "ui/theme/RoundedPanel.h"

#include <QLocale>
#include <QUuid>
#include <QWidget>

#include <functional>
#include <optional>

class QVBoxLayout;

namespace corvane {

// One change of the briefing as a card: what kind of change for which brand on which assistant,
// the figures before and after, the finding in a sentence and its detail, and the actions: track a
// newly seen name, and open the forecast or the answers behind it. A change worth a look has a sun
// border and an amber label.
class ChangeCard : public RoundedPanel {
    Q_OBJECT
public:
    ChangeCard(Change change, std::function<void()> onOpen, std::function<void()> onTrack, QWidget *parent = nullptr);

    const Change &change() const { return m_change; }

    // "FOGGIER · ACME · CHATGPT".
    static QString label(const Change &change);
    // "60% → 20%"; empty unless both figures are known.
    static QString figures(const Change &change);
    // "Read the answers" for a change about one prompt, else "See the forecast".
    static QString linkTitle(const Change &change);
    // The link's name for screen readers, which says which card it belongs to:
    // "Read the answers: Acme dropped out of “Best boards?”".
    static QString linkName(const Change &change);

private:
    Change m_change;
};

// What changed since the last checks, across every brand and assistant: today's date and a
// one-sentence headline over one card per change, and beside them each assistant's average
// visibility now and before, and every brand with the visibility of its latest check. The view
// shows the briefing and the projects it is given and hands every action back through its
// callbacks. It does not scroll: the host places it in a scroll area.
class BriefingView : public QWidget {
    Q_OBJECT
public:
    using ChangeAction = std::function<void(const Change &)>;
    using ProjectAction = std::function<void(const QUuid &)>;

    BriefingView(Briefing briefing, QList<Project> projects, ChangeAction onOpen = {}, ChangeAction onTrack = {},
                 ProjectAction onOpenProject = {}, QWidget *parent = nullptr);

    // The visibility of each brand's latest check by project, where known.
    using LatestVisibility = QHash<QUuid, int>;
    // Shows a new briefing over new projects: the content is built anew. Without `latest` each
    // brand's report is built here for it.
    void setData(Briefing briefing, QList<Project> projects, std::optional<LatestVisibility> latest = std::nullopt);

    // The changes worth a look: every one that is bad news.
    static int worthALook(const Briefing &briefing);
    static QString headline(const Briefing &briefing);
    // Today in full and, after a check, when the last one ran; upper-cased.
    static QString dateLine(const QDateTime &now, const std::optional<QDateTime> &lastCheck,
                            const QLocale &locale = QLocale());
    // Shown instead of change cards. Like the figures below, it counts only the answers to active
    // prompts, read in place.
    static QString emptyStateText(const QList<Project> &projects);
    // Under the cards when prompts held steady; empty when none did.
    static QString quietLine(int steady);
    // The assistants any project was checked on, in code-unit order.
    static QStringList assistants(const QList<Project> &projects);

    // An assistant's average of every brand's latest share, and of the share before it where a
    // brand has one; the remainder of each division dropped.
    struct Average {
        int now = 0;
        std::optional<int> before;
        friend bool operator==(const Average &, const Average &) = default;
    };
    static Average averages(const QString &host, const QList<Project> &projects);
    // The latest check of a project over every assistant; none without checks.
    static std::optional<Report::RunPoint> latestPoint(const Project &project);

    static constexpr int sideColumnWidth = 300;

private:
    // The projects are read while the content is built, never kept: a brand deleted while
    // another page shows would stay in memory until the briefing was built again.
    void rebuild(const QList<Project> &projects);
    QWidget *mainColumn(const QList<Project> &projects);
    QWidget *sideColumn(const QList<Project> &projects);
    QWidget *assistantsPanel(const QList<Project> &projects);
    QWidget *brandsCard(const QList<Project> &projects);

    Briefing m_briefing;
    std::optional<LatestVisibility> m_latest;
    ChangeAction m_onOpen;
    ChangeAction m_onTrack;
    ProjectAction m_onOpenProject;
    QWidget *m_content = nullptr;
};

} // namespace corvane
