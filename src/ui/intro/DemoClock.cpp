#include "ui/intro/DemoClock.h"

#include <QCoroSignal>
#include <QCoroTimer>
#include <QPointer>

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

void ManualDemoClock::advance(std::chrono::milliseconds step)
{
    // One millisecond at a time would be slow; move from deadline to deadline instead by
    // announcing each small step, which wakes the waits whose time has come.
    const std::chrono::milliseconds target = m_now + step;
    while (m_now < target) {
        m_now = std::min(target, m_now + std::chrono::milliseconds(10));
        Q_EMIT moved();
    }
}

QCoro::Task<> ManualDemoClock::sleep(std::chrono::milliseconds wait)
{
    QPointer<ManualDemoClock> self(this);
    const std::chrono::milliseconds deadline = m_now + wait;
    ++m_pending;
    while (self && self->m_now < deadline)
        co_await qCoro(self.data(), &ManualDemoClock::moved);
    if (self)
        --self->m_pending;
}

} // namespace corvane
