#pragma once

// What every benchmark of the data layer shares: one core, best-of timing,
// and each figure printed next to its bound, the run failing when one is missed.

#include <QElapsedTimer>
#include <QString>
#include <algorithm>
#include <cstdio>
#include <sched.h>

namespace corvane::bench {

// One core, as the app's GUI thread has; helper threads share it.
inline void pinToOneCore()
{
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(sched_getcpu(), &one);
    sched_setaffinity(0, sizeof(one), &one);
}

inline double elapsedMs(const QElapsedTimer &timer)
{
    return timer.nsecsElapsed() / 1e6;
}

// The fastest of several runs: other work on the machine only ever adds time.
struct Best {
    double ms = 1e18;
    void add(double v) { ms = std::min(ms, v); }
};

class Figures {
public:
    // A figure without a bound, for orientation.
    void show(const char *label, double ms, const QString &note = {})
    {
        std::printf("  %-44s %9.1f ms  %s\n", label, ms, qPrintable(note));
    }
    // A time that must stay within `boundMs`.
    void atMost(const char *label, double ms, double boundMs)
    {
        const bool ok = ms <= boundMs;
        std::printf("  %-44s %9.1f ms  bound %6.0f ms  %s\n", label, ms, boundMs, ok ? "ok" : "MISSED");
        m_failed |= !ok;
    }
    // A time that must stay within `bound` times a reference time of the same run.
    void ratio(const char *label, double ms, double referenceMs, const char *reference, double bound)
    {
        const double r = ms / referenceMs;
        const bool ok = r <= bound;
        std::printf("  %-44s %9.1f ms  %5.1f x %s, bound %.0f x  %s\n", label, ms, r, reference, bound,
                    ok ? "ok" : "MISSED");
        m_failed |= !ok;
    }
    void fail(const char *why)
    {
        std::printf("FAIL: %s\n", why);
        m_failed = true;
    }
    int exitCode() const
    {
        if (m_failed)
            std::printf("FAIL: a bound was missed\n");
        return m_failed ? 1 : 0;
    }

private:
    bool m_failed = false;
};

} // namespace corvane::bench
