#pragma once

#include "Notifier.h"

#include <QDBusConnection>

namespace corvane {

// Desktop notifications through the freedesktop notification service
// (org.freedesktop.Notifications on the session bus). The call is sent
// without waiting for its reply.
class DBusNotifier : public Notifier {
public:
    static inline const QString service = QStringLiteral("org.freedesktop.Notifications");
    static inline const QString path = QStringLiteral("/org/freedesktop/Notifications");
    static inline const QString interface = QStringLiteral("org.freedesktop.Notifications");

    explicit DBusNotifier(QDBusConnection connection = QDBusConnection::sessionBus());

    void post(const QString &title, const QString &body) override;

    // A body as the service reads it: servers may take markup there, so the
    // characters of markup are written as entities and outside text stays text.
    // The summary is plain text by definition and goes as it is.
    static QString escapedBody(const QString &body);

private:
    QDBusConnection m_connection;
};

} // namespace corvane
