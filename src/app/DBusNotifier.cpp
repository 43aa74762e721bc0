#include "DBusNotifier.h"

#include "base/Text.h"

#include <QDBusMessage>
#include <QVariantMap>

namespace corvane {

namespace {

// The most user-perceived characters a title or a body takes along.
constexpr qsizetype longestText = 300;

QVariantMap hints()
{
    QVariantMap map;
    map.insert(QStringLiteral("suppress-sound"), true);
    map.insert(QStringLiteral("desktop-entry"), QStringLiteral("corvane"));
    return map;
}

} // namespace

DBusNotifier::DBusNotifier(QDBusConnection connection)
    : m_connection(std::move(connection))
{
}

void DBusNotifier::post(const QString &title, const QString &body)
{
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface, QStringLiteral("Notify"));
    // app_name, replaces_id (0: a new notification), app_icon, summary, body,
    // actions, hints, expire_timeout (-1: the server's default).
    // A brand's name may be of any length: the desktop shows a few lines at most, and lays out what
    // it is sent.
    call << QStringLiteral("Corvane") << uint(0) << QStringLiteral("corvane") << text::truncated(title, longestText)
         << escapedBody(text::truncated(body, longestText)) << QStringList() << hints() << int(-1);
    m_connection.send(call);
}

QString DBusNotifier::escapedBody(const QString &body)
{
    QString escaped;
    escaped.reserve(body.size());
    for (const QChar c : body) {
        if (c == u'&')
            escaped += QStringLiteral("&amp;");
        else if (c == u'<')
            escaped += QStringLiteral("&lt;");
        else if (c == u'>')
            escaped += QStringLiteral("&gt;");
        else
            escaped += c;
    }
    return escaped;
}

} // namespace corvane
