#include "QuitSignals.h"

#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <iterator>

#include <fcntl.h>
#include <unistd.h>

namespace corvane {

namespace {

constexpr int quitSignals[] = {SIGTERM, SIGINT};

// The pipe's ends; the handler writes to the second. Lock-free, so reading it in a handler is safe.
int pipeEnds[2] = {-1, -1};
std::atomic<int> wakeEnd{-1};
static_assert(std::atomic<int>::is_always_lock_free);

// Runs in whichever thread the signal interrupts: one write(2), which is async-signal-safe, and
// nothing else. A full pipe already holds more signals than anyone needs told.
extern "C" void wakeTheLoop(int)
{
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(wakeEnd.load(std::memory_order_relaxed), &byte, 1);
    errno = saved;
}

} // namespace

QuitSignals::QuitSignals(QObject *parent) : QObject(parent)
{
    Q_ASSERT(wakeEnd.load() < 0);
    if (::pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    wakeEnd.store(pipeEnds[1]);
    m_notifier = new QSocketNotifier(pipeEnds[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &QuitSignals::readPending);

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
    delete m_notifier;
    m_notifier = nullptr;
    wakeEnd.store(-1);
    for (int &end : pipeEnds) {
        ::close(end);
        end = -1;
    }
}

void QuitSignals::readPending()
{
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
