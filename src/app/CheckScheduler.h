#pragma once

// The check scheduler: while the app runs, projects on a schedule are checked
// on ChatGPT again once their interval has passed, and the projects are synced
// at the same rhythm. Nothing runs while the app is closed; a project that
// fell due meanwhile is checked on the first pass after the next start.
//
// The app model owns the scheduler and gives it the sync pass, whether ChatGPT
// can be checked at all, and the check itself.

#include "model/Project.h"

#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QUuid>
#include <chrono>
#include <functional>
#include <optional>

namespace corvane {

class Store;

class CheckScheduler : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool started READ started NOTIFY startedChanged)

public:
    // What a pass asks of the owner. Each task must end without the scheduler,
    // which may be gone by the time it does.
    struct Hooks {
        // One sync pass, awaited only as long as the sync folder answers, so
        // that one which doesn't holds up no check; empty when the projects
        // are not synced.
        std::function<QCoro::Task<>()> sync;
        // Whether ChatGPT can be checked at all (the plan, or an OpenAI key).
        std::function<bool()> canCheck;
        // A background ChatGPT check of the project.
        std::function<QCoro::Task<>(QUuid project)> check;
        // Told the sentence of a pass that failed; the next pass comes all the same. May be empty.
        std::function<void(const QString &sentence)> failed;
    };
    // The wait between two passes; it must not rely on the scheduler.
    using Sleep = std::function<QCoro::Task<>(std::chrono::seconds)>;

    // The wait after each pass, and how long after its last ChatGPT check a
    // project on a schedule is due again (ten minutes early, so a pass a
    // little before the same time of day still catches it).
    static constexpr std::chrono::seconds period{900};
    static constexpr std::chrono::seconds dailyInterval{85'800};
    static constexpr std::chrono::seconds weeklyInterval{604'200};

    CheckScheduler(const Store &store, Hooks hooks, Sleep sleep, QObject *parent = nullptr);

    // Starts the loop that, every period from the end of the previous pass,
    // runs one sync pass and then the due checks; the first pass runs at
    // once. Later calls do nothing. The loop ends once the scheduler is gone.
    void start();
    bool started() const { return m_started; }
    // Checks each due project, one after another in store order, while
    // ChatGPT can be checked at all.
    QCoro::Task<> runDueChecks();

    // The interval of a schedule ("daily", "weekly"), compared exactly; none
    // for "off" and anything else.
    static std::optional<std::chrono::seconds> interval(const std::optional<QString> &schedule);
    // Whether the project is on a schedule whose interval has passed at `now`
    // since its newest ChatGPT check (whatever its model and mode; Claude's
    // do not count), or that has never been checked on ChatGPT.
    static bool isDue(const Project &project, const QDateTime &now);

Q_SIGNALS:
    void startedChanged();

private:
    static QCoro::Task<> loop(QPointer<CheckScheduler> self, Sleep sleep);
    static QCoro::Task<> pass(QPointer<CheckScheduler> self);

    const Store &m_store;
    Hooks m_hooks;
    Sleep m_sleep;
    bool m_started = false;
};

} // namespace corvane
