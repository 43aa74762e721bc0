#pragma once

#include <QDateTime>
#include <QTimeZone>

namespace corvane {

// Where "now" comes from. The process uses the system clock; tests and the
// self-test install their own instance.
class Clock {
public:
    virtual ~Clock() = default;

    // The current instant in UTC.
    static QDateTime now();
    // The current instant at the whole second below, as the system stores it.
    static QDateTime nowWholeSeconds();

    // Installs `clock` for the whole process (not owned); nullptr restores the system clock.
    // Gives the clock that was in use before.
    static Clock *setInstance(Clock *clock);

protected:
    virtual QDateTime currentDateTimeUtc() const;
};

// A clock that stands still until it is set or advanced.
class MockClock : public Clock {
public:
    // 2026-10-01T00:00:00Z unless told otherwise.
    static constexpr qint64 defaultStart = 1790812800;

    explicit MockClock(QDateTime start = QDateTime::fromSecsSinceEpoch(defaultStart, Qt::UTC))
        : m_now(std::move(start)) {}
    void set(const QDateTime &now) { m_now = now.toUTC(); }
    void advance(qint64 seconds) { m_now = m_now.addSecs(seconds); }
    void advanceMSecs(qint64 ms) { m_now = m_now.addMSecs(ms); }

protected:
    QDateTime currentDateTimeUtc() const override { return m_now; }

private:
    QDateTime m_now;
};

// A clock that stands still, in use by the whole process while it lives; the
// clock in use before comes back when it goes.
class ScopedMockClock : public MockClock {
public:
    explicit ScopedMockClock(QDateTime start = QDateTime::fromSecsSinceEpoch(defaultStart, Qt::UTC))
        : MockClock(std::move(start)), m_previous(Clock::setInstance(this)) {}
    ~ScopedMockClock() override { Clock::setInstance(m_previous); }
    ScopedMockClock(const ScopedMockClock &) = delete;
    ScopedMockClock &operator=(const ScopedMockClock &) = delete;

private:
    Clock *m_previous;
};

} // namespace corvane
