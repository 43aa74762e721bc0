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

    const QList<Posted> &posted() const { return m_posted; }
    void clear() { m_posted.clear(); }

private:
    QList<Posted> m_posted;
};

} // namespace corvane
