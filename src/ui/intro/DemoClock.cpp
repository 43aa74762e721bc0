#include "ui/intro/DemoClock.h"

#include <QCoroTimer>
#include <algorithm>

namespace corvane {

namespace {
DemoClock *installed = nullptr;
} // namespace

DemoClock &DemoClock::instance()
{
    static DemoClock real;
    return installed ? *installed : real;
}

DemoClock *DemoClock::setInstance(DemoClock *clock)
{
    DemoClock *previous = installed;
    installed = clock;
    return previous;
}

QCoro::Task<> DemoClock::sleep(std::chrono::milliseconds wait)
{
    co_await QCoro::sleepFor(wait);
}

ManualDemoClock::ManualDemoClock() : m_previous(DemoClock::setInstance(this)) {}

ManualDemoClock::~ManualDemoClock()
{
    DemoClock::setInstance(m_previous);
}

// Suspends its coroutine until the clock has reached the deadline.
struct ManualDemoClock::Wait {
    ManualDemoClock *clock;
    std::chrono::milliseconds deadline;

    bool await_ready() const { return clock->m_now >= deadline; }
    void await_suspend(std::coroutine_handle<> handle) { clock->m_waiters.append({deadline, handle}); }
    void await_resume() const {}
};

void ManualDemoClock::advance(std::chrono::milliseconds step)
{
    const std::chrono::milliseconds target = m_now + step;
    // The waits due by then end one by one in deadline order, each at its own time; a wait one of
    // them starts is due in turn when it falls within the step.
    for (;;) {
        const auto next = std::min_element(m_waiters.begin(), m_waiters.end(),
                                           [](const Waiter &a, const Waiter &b) { return a.deadline < b.deadline; });
        if (next == m_waiters.end() || next->deadline > target)
            break;
        const Waiter due = *next;
        m_waiters.erase(next);
        m_now = std::max(m_now, due.deadline);
        due.resume.resume();
    }
    m_now = target;
}

QCoro::Task<> ManualDemoClock::sleep(std::chrono::milliseconds wait)
{
    co_await Wait{this, m_now + wait};
}

} // namespace corvane
