#pragma once

// The clock the introduction's timed demonstrations wait on. The process waits in real time; tests
// and renders install a manual clock and move it on themselves, so nothing waits on the wall clock.

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <chrono>
#include <coroutine>

namespace corvane {

class DemoClock : public QObject {
    Q_OBJECT
public:
    ~DemoClock() override = default;

    // The clock in use; the real one unless another was installed.
    static DemoClock &instance();
    // Installs `clock` (not owned); nullptr restores the real clock. Gives the one in use before.
    static DemoClock *setInstance(DemoClock *clock);

    // Ends `wait` later. Whoever awaits it re-checks its own widgets afterwards.
    virtual QCoro::Task<> sleep(std::chrono::milliseconds wait);
    // Whether page changes and fades play out over time; a manual clock shows their end at once.
    virtual bool animates() const { return true; }
};

// A clock that stands still until advanced; waits end once it has moved past their deadline. It is
// in use by the whole process while it lives.
class ManualDemoClock : public DemoClock {
    Q_OBJECT
public:
    ManualDemoClock();
    ~ManualDemoClock() override;

    std::chrono::milliseconds elapsed() const { return m_now; }
    // Moves on by `step`, ending every wait due by then, in deadline order.
    void advance(std::chrono::milliseconds step);
    // How many waits are pending.
    int pending() const { return int(m_waiters.size()); }

    QCoro::Task<> sleep(std::chrono::milliseconds wait) override;
    bool animates() const override { return false; }

private:
    struct Waiter {
        std::chrono::milliseconds deadline;
        std::coroutine_handle<> resume;
    };
    struct Wait;

    std::chrono::milliseconds m_now{0};
    QList<Waiter> m_waiters;
    DemoClock *m_previous = nullptr;
};

} // namespace corvane
