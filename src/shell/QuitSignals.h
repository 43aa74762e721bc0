#pragma once

// SIGTERM and SIGINT (a logout, Ctrl+C in the terminal that started the app)
// reach the running app as a request to quit, on the GUI thread, so the app
// ends through its own quit and loses nothing a check brought back. The
// handler only counts the signal and writes a byte into a pipe that the event
// loop watches and one that a watching thread waits on; the rest happens in
// the loop. A loop held by work for long can't take the request: a signal it
// has not taken within a short grace ends the app as the signal would have
// without a handler. The handlers that were there before come back when the
// object goes. One may exist at a time.

#include <QObject>

#include <chrono>
#include <csignal>
#include <thread>

class QSocketNotifier;

namespace corvane {

class QuitSignals : public QObject {
    Q_OBJECT
public:
    explicit QuitSignals(QObject *parent = nullptr);
    ~QuitSignals() override;
    QuitSignals(const QuitSignals &) = delete;
    QuitSignals &operator=(const QuitSignals &) = delete;

    // How long the loop has to take a signal before the signal ends the app without it. A loop
    // that is free takes one within a frame.
    static constexpr std::chrono::milliseconds grace{2000};

    // Whether the handlers are in place; without a pipe the signals keep their earlier handling.
    bool isListening() const { return m_notifier != nullptr; }

Q_SIGNALS:
    // The first signal: quit as the user would.
    void quitRequested();
    // Every later one: the sender insists, and the app ends without waiting any longer.
    void quitInsisted();

private:
    void readPending();

    QSocketNotifier *m_notifier = nullptr;
    // Waits beside the loop for the signals it has not taken.
    std::thread m_watch;
    int m_received = 0;
    struct sigaction m_previous[2] = {};
};

} // namespace corvane
