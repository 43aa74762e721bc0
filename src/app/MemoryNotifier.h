/*
 * Implements Notifier with no desktop at all: every post lands in a list and every permission
 * request bumps a counter, and both are read back afterwards and reset together by clear().
 */
#pragma once

#include "Notifier.h"

#include <QList>

namespace corvane {

// Keeps what was posted, for the tests and the self-test.
class MemoryNotifier : public Notifier {
public:
    struct Posted {
        QString title;
        QString body;

        friend bool operator==(const Posted &, const Posted &) = default;
    };

    void post(const QString &title, const QString &body) override;
    // Nothing is asked of the desktop; only the count rises.
    void requestPermission() override { ++m_permissionRequests; }

    const QList<Posted> &posted() const { return m_posted; }
    int permissionRequests() const { return m_permissionRequests; }
    // Empties the posts and zeroes the count together, so the next check starts from nothing.
    void clear()
    {
        m_posted.clear();
        m_permissionRequests = 0;
    }

private:
    QList<Posted> m_posted;
    int m_permissionRequests = 0;
};

} // namespace corvane
