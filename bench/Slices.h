#pragma once

// The longest time the GUI thread is kept from its events during a step: a
// 1 ms heartbeat runs on the thread's event loop, and the most work between
// two of its beats is the longest slice. What a step does at once, and every
// event it posts (repaints, queued refreshes), falls in some slice.

#include "Figures.h"

#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <dlfcn.h>
#include <functional>

namespace corvane::bench {

// The thread's time on the clock while it sits in the event loop's wait for
// events. Waiting costs a thread nothing on a bare machine, but some
// hypervisors charge the time they take the core away to the thread that was
// waiting, tens of milliseconds at a time; that is not work of the step, so a
// slice leaves it out. The wait is timed by the GUI thread's GLib poll
// function, found at run time: without GLib nothing is left out.
class EventWait {
public:
    static double waitedMs()
    {
        install();
        return s_waitedMs;
    }

private:
    using PollFunction = int (*)(void *fds, unsigned count, int timeout);
    static inline PollFunction s_poll = nullptr;
    static inline double s_waitedMs = 0;

    static int timedPoll(void *fds, unsigned count, int timeout)
    {
        const double before = threadMs();
        const int result = s_poll(fds, count, timeout);
        s_waitedMs += threadMs() - before;
        return result;
    }
    static void install()
    {
        static const bool once = [] {
            using Context = void *(*)();
            using GetPoll = PollFunction (*)(void *);
            using SetPoll = void (*)(void *, PollFunction);
            const auto context = reinterpret_cast<Context>(dlsym(RTLD_DEFAULT, "g_main_context_default"));
            const auto getPoll = reinterpret_cast<GetPoll>(dlsym(RTLD_DEFAULT, "g_main_context_get_poll_func"));
            const auto setPoll = reinterpret_cast<SetPoll>(dlsym(RTLD_DEFAULT, "g_main_context_set_poll_func"));
            if (!context || !getPoll || !setPoll)
                return false;
            s_poll = getPoll(context());
            if (!s_poll)
                return false;
            setPoll(context(), &timedPoll);
            return true;
        }();
        (void)once;
    }
};

struct Slices {
    Best total;        // the whole step: the GUI thread's work, and the time on the wall
    Best longestSlice; // the most the GUI thread worked between two beats of its event loop
    bool ok = true;
};

// Runs `start` on the event loop with the heartbeat, until `done` says the
// step is over and then `quietBeats` more beats have passed in which it stayed
// over (so what the step posted last has run as well).
inline Slices measureSlices(const std::function<void()> &start, const std::function<bool()> &done,
                            int quietBeats = 0)
{
    Slices slices;
    slices.longestSlice.ms = slices.longestSlice.wallMs = 0;
    QEventLoop loop;
    Stopwatch total;
    Stopwatch sinceBeat;
    double waitedAtBeat = EventWait::waitedMs();
    int beatsAfterDone = 0;
    const auto beat = [&] {
        const double waited = EventWait::waitedMs();
        slices.longestSlice.ms = std::max(slices.longestSlice.ms, sinceBeat.cpuMs() - (waited - waitedAtBeat));
        slices.longestSlice.wallMs = std::max(slices.longestSlice.wallMs, sinceBeat.wallMs());
        sinceBeat.start();
        waitedAtBeat = waited;
        // Work the step set off afterwards (a result arriving from a worker) starts the count again.
        if (!done())
            beatsAfterDone = 0;
        else if (beatsAfterDone++ >= quietBeats)
            loop.quit();
    };
    QTimer heartbeat;
    heartbeat.setTimerType(Qt::PreciseTimer);
    heartbeat.setInterval(1);
    QObject::connect(&heartbeat, &QTimer::timeout, beat);
    QTimer::singleShot(0, &loop, [&] {
        total.start();
        sinceBeat.start();
        waitedAtBeat = EventWait::waitedMs();
        heartbeat.start();
        start();
    });
    loop.exec();
    slices.total.add(total);
    return slices;
}

// The best of several repeats of one step: one alone would count any stall of
// the shared machine as the app's, while a slow step is slow in all.
inline Slices bestOf(const QList<Slices> &all)
{
    Slices b;
    for (const Slices &s : all) {
        b.longestSlice.ms = std::min(b.longestSlice.ms, s.longestSlice.ms);
        b.longestSlice.wallMs = std::min(b.longestSlice.wallMs, s.longestSlice.wallMs);
        b.total.ms = std::min(b.total.ms, s.total.ms);
        b.total.wallMs = std::min(b.total.wallMs, s.total.wallMs);
        b.ok &= s.ok;
    }
    return b;
}

// The middle of the figures of separate processes (each its best of repeats): a process where
// memory and the caches landed badly moves no figure.
inline Slices medianOf(const QList<Slices> &all)
{
    QList<double> slice, sliceWall, total, totalWall;
    Slices m;
    for (const Slices &s : all) {
        slice << s.longestSlice.ms;
        sliceWall << s.longestSlice.wallMs;
        total << s.total.ms;
        totalWall << s.total.wallMs;
        m.ok &= s.ok;
    }
    m.longestSlice.ms = median(slice);
    m.longestSlice.wallMs = median(sliceWall);
    m.total.ms = median(total);
    m.total.wallMs = median(totalWall);
    return m;
}

} // namespace corvane::bench
