#pragma once

// What every benchmark of the data layer shares: one core, best-of timing,
// and each figure printed next to its bound, the run failing when one is missed.
//
// A figure is the time the measuring thread spent working (its CPU time, page
// faults and system calls included): on a machine shared with other work that
// is what one free core would take, while the time on the wall also counts the
// waits for the core. Both are printed.

#include <QElapsedTimer>
#include <QList>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <limits>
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

// The calling thread's CPU time.
inline double threadMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// Time on the wall and on the thread since start().
class Stopwatch {
public:
    Stopwatch() { start(); }
    void start()
    {
        m_wall.start();
        m_cpu = threadMs();
    }
    double wallMs() const { return elapsedMs(m_wall); }
    double cpuMs() const { return threadMs() - m_cpu; }

private:
    QElapsedTimer m_wall;
    double m_cpu = 0;
};

// The fastest of several runs: other work on the machine only ever adds time.
struct Best {
    double ms = 1e18;     // on the thread
    double wallMs = 1e18; // on the wall
    void add(const Stopwatch &watch)
    {
        ms = std::min(ms, watch.cpuMs());
        wallMs = std::min(wallMs, watch.wallMs());
    }
};

// The middle of several figures (of rounds, of separate processes).
inline double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values.at(values.size() / 2);
}

// The growth of one size's figures over another's, from processes that took turns, the other
// size first and last (outer, inner, outer, ..., outer): each inner figure over the geometric mean
// of the outer figures either side of it, and the median of those. A slow spell of the machine
// that spans a process and its neighbours falls on both sides of its ratio, where medians taken
// apart for each size let two slow processes of one size flip a growth row.
struct Growth {
    QList<double> each; // one for each inner process, in turn; none when the turns are not all there

    // Infinite when the turns are not all there, so it fails its bound.
    double value() const { return each.isEmpty() ? std::numeric_limits<double>::infinity() : median(each); }
    // The processes' own ratios, to print beside the row.
    QString note() const
    {
        QStringList ratios;
        for (const double r : each)
            ratios << QString::number(r, 'f', 2);
        return QStringLiteral("(each %1)").arg(ratios.join(QStringLiteral(", ")));
    }
};

inline Growth bracketedGrowth(const QList<double> &outer, const QList<double> &inner)
{
    Growth growth;
    if (inner.isEmpty() || outer.size() != inner.size() + 1)
        return growth;
    for (qsizetype k = 0; k < inner.size(); ++k)
        growth.each << inner.at(k) / std::sqrt(outer.at(k) * outer.at(k + 1));
    return growth;
}

class Figures {
public:
    // A figure without a bound, for orientation.
    void show(const char *label, const Best &t, const QString &note = {})
    {
        std::printf("  %-46s %8.1f ms (wall %8.1f)  %s\n", label, t.ms, t.wallMs, qPrintable(note));
    }
    // A time that must stay within `boundMs`.
    void atMost(const char *label, const Best &t, double boundMs)
    {
        const bool ok = t.ms <= boundMs;
        std::printf("  %-46s %8.1f ms (wall %8.1f)  bound %4.0f ms      %s\n", label, t.ms, t.wallMs, boundMs,
                    ok ? "ok" : "MISSED");
        m_failed |= !ok;
    }
    // A time that must stay within `bound` times a reference time of the same run.
    void ratio(const char *label, const Best &t, const Best &reference, const char *name, double bound)
    {
        ratio(label, t, t.ms / reference.ms, name, bound, {});
    }
    // A time shown with its growth over a reference, within `bound`.
    void ratio(const char *label, const Best &t, const Growth &growth, const char *name, double bound)
    {
        ratio(label, t, growth.value(), name, bound, growth.note());
    }
    // A ratio worked out beforehand (a median of rounds, a growth), for orientation.
    void showRatio(const char *label, double r, const char *name)
    {
        std::printf("  %-46s %8.2f x %s\n", label, r, name);
    }
    // A ratio worked out beforehand (a median of rounds, a growth) within `bound`.
    void ratioOf(const char *label, double r, const char *name, double bound)
    {
        const bool ok = r <= bound;
        std::printf("  %-46s %8.2f x %s, bound %g x  %s\n", label, r, name, bound, ok ? "ok" : "MISSED");
        m_failed |= !ok;
    }
    void ratioOf(const char *label, const Growth &growth, const char *name, double bound)
    {
        const double r = growth.value();
        const bool ok = r <= bound;
        std::printf("  %-46s %8.2f x %s, bound %g x  %s  %s\n", label, r, name, bound, ok ? "ok" : "MISSED",
                    qPrintable(growth.note()));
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
    void ratio(const char *label, const Best &t, double r, const char *name, double bound, const QString &note)
    {
        const bool ok = r <= bound;
        std::printf("  %-46s %8.1f ms (wall %8.1f)  %4.1f x %s, bound %g x  %s%s\n", label, t.ms, t.wallMs, r, name,
                    bound, ok ? "ok" : "MISSED", qPrintable(note.isEmpty() ? note : QStringLiteral("  ") + note));
        m_failed |= !ok;
    }

    bool m_failed = false;
};

} // namespace corvane::bench
