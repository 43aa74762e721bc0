#pragma once

// Keeps every thread of the global pool busy while it lives, so that work handed there waits
// until release(): a test can look at the moment before a worker's result arrives.

#include <QSemaphore>
#include <QThreadPool>

#include <memory>
#include <utility>

namespace corvane::testing {

class HeldPool {
public:
    HeldPool()
    {
        for (int i = 0; i < m_threads; ++i)
            QThreadPool::globalInstance()->start([hold = m_hold] { hold->acquire(); });
    }
    ~HeldPool() { release(); }
    HeldPool(const HeldPool &) = delete;
    HeldPool &operator=(const HeldPool &) = delete;

    void release() { m_hold->release(std::exchange(m_threads, 0)); }

private:
    std::shared_ptr<QSemaphore> m_hold = std::make_shared<QSemaphore>();
    int m_threads = QThreadPool::globalInstance()->maxThreadCount();
};

} // namespace corvane::testing
