#include "QuitSignals.h"

#include <QSocketNotifier>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <iterator>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace corvane {

namespace {

constexpr int quitSignals[] = {SIGTERM, SIGINT};

// The pipes' ends; the handler writes to the second of each: the loop's gets a byte a signal, the
// watch's the signal's number (a zero from the object's end stops the watch).
int pipeEnds[2] = {-1, -1};
int watchEnds[2] = {-1, -1};
std::atomic<int> wakeEnd{-1};
std::atomic<int> watchEnd{-1};
// The signals caught, and how many of them the loop has taken.
std::atomic<int> caught{0};
std::atomic<int> taken{0};
static_assert(std::atomic<int>::is_always_lock_free);

// Runs in whichever thread the signal interrupts: lock-free counting and write(2), which are
// async-signal-safe, and nothing else. A full pipe already holds more signals than anyone needs told.
extern "C" void wakeTheLoop(int signal)
{
    const int saved = errno;
    caught.fetch_add(1, std::memory_order_relaxed);
    const char byte = 1;
    [[maybe_unused]] const ssize_t woken = ::write(wakeEnd.load(std::memory_order_relaxed), &byte, 1);
    const char number = char(signal);
    [[maybe_unused]] const ssize_t told = ::write(watchEnd.load(std::memory_order_relaxed), &number, 1);
    errno = saved;
}

// Ends the process as `signal` ends one that does not handle it.
[[noreturn]] void endAs(int signal)
{
    struct sigaction plain = {};
    plain.sa_handler = SIG_DFL;
    sigemptyset(&plain.sa_mask);
    sigaction(signal, &plain, nullptr);
    ::raise(signal);
    ::_exit(128 + signal);
}

// Until told to stop: once a signal comes, waits for the loop to take every signal caught, and
// ends the process when it has not within the grace.
void watch()
{
    using Clock = std::chrono::steady_clock;
    constexpr std::chrono::milliseconds lookEvery{20};
    // While a signal waits for the loop: when the loop's grace runs out.
    bool waiting = false;
    Clock::time_point deadline{};
    int last = SIGTERM;
    for (;;) {
        int wait = -1;
        if (waiting && taken.load() >= caught.load())
            waiting = false;
        if (waiting) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
            if (left.count() <= 0)
                endAs(last);
            wait = int(std::min(left, lookEvery).count());
        }
        pollfd end = {watchEnds[0], POLLIN, 0};
        if (::poll(&end, 1, wait) <= 0 || !(end.revents & POLLIN))
            continue;
        char numbers[64];
        const ssize_t count = ::read(watchEnds[0], numbers, sizeof numbers);
        for (ssize_t i = 0; i < count; ++i) {
            if (numbers[i] == 0)
                return;
            last = numbers[i];
            if (!waiting) {
                waiting = true;
                deadline = Clock::now() + QuitSignals::grace;
            }
        }
    }
}

void closeEnds(int (&ends)[2])
{
    for (int &end : ends) {
        if (end >= 0)
            ::close(end);
        end = -1;
    }
}

} // namespace

QuitSignals::QuitSignals(QObject *parent) : QObject(parent)
{
    Q_ASSERT(wakeEnd.load() < 0);
    if (::pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    if (::pipe2(watchEnds, O_CLOEXEC | O_NONBLOCK) != 0) {
        closeEnds(pipeEnds);
        return;
    }
    caught.store(0);
    taken.store(0);
    wakeEnd.store(pipeEnds[1]);
    watchEnd.store(watchEnds[1]);
    m_notifier = new QSocketNotifier(pipeEnds[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &QuitSignals::readPending);
    m_watch = std::thread(watch);

    struct sigaction action = {};
    action.sa_handler = &wakeTheLoop;
    // Calls interrupted in other threads go on rather than fail with EINTR.
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (std::size_t i = 0; i < std::size(quitSignals); ++i)
        sigaction(quitSignals[i], &action, &m_previous[i]);
}

QuitSignals::~QuitSignals()
{
    if (!m_notifier)
        return;
    for (std::size_t i = 0; i < std::size(quitSignals); ++i)
        sigaction(quitSignals[i], &m_previous[i], nullptr);
    const char stop = 0;
    while (::write(watchEnds[1], &stop, 1) < 0 && errno == EAGAIN)
        std::this_thread::yield();
    m_watch.join();
    delete m_notifier;
    m_notifier = nullptr;
    wakeEnd.store(-1);
    watchEnd.store(-1);
    closeEnds(pipeEnds);
    closeEnds(watchEnds);
}

void QuitSignals::readPending()
{
    // Every signal caught so far reaches the loop with the bytes read now or those still coming.
    taken.store(caught.load());
    char bytes[64];
    ssize_t count = 0;
    while ((count = ::read(pipeEnds[0], bytes, sizeof bytes)) > 0) {
        for (ssize_t i = 0; i < count; ++i) {
            if (++m_received == 1)
                Q_EMIT quitRequested();
            else
                Q_EMIT quitInsisted();
        }
    }
}

} // namespace corvane
