#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>

namespace corvane {

// The signed-in ChatGPT account, as kept by the sign-in and the credential store.
struct ChatGPTAccount {
    std::optional<QString> email;
    QString subject;
    QString clientID;
    QString idToken;
    QString accessToken;
    QString refreshToken;
    QDateTime expiresAt;
    QStringList scopes;

    // The scope that lets requests be billed to the user's ChatGPT plan.
    static QString planScope() { return QStringLiteral("chatgpt.tokens.use.direct"); }
    bool canUsePlan() const { return scopes.contains(planScope(), Qt::CaseSensitive); }

    friend bool operator==(const ChatGPTAccount &, const ChatGPTAccount &) = default;

    // The stored form: a JSON object keyed by the field names, "email" left out
    // when absent, "expiresAt" in UTC at whole seconds with "Z".
    QByteArray toJson() const;
    // Nothing when the text is not such an object: not JSON, a required key
    // missing, a value of the wrong type, or a date that does not read (one with
    // fractional seconds included).
    static std::optional<ChatGPTAccount> fromJson(const QByteArray &json);
};

} // namespace corvane
