/*
 * Converts the stored ChatGPT account to compact JSON and back. toJson writes every field, leaving
 * email out when it is absent, and formats the expiry with text::formatDate. fromJson is strict:
 * it returns nothing at the first key that is missing or of the wrong type, rather than filling in
 * defaults.
 */
#include "ChatGPTAccount.h"

#include "base/Text.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace corvane {

QByteArray ChatGPTAccount::toJson() const
{
    QJsonObject o;
    if (email)
        o.insert(QStringLiteral("email"), *email);
    o.insert(QStringLiteral("subject"), subject);
    o.insert(QStringLiteral("clientID"), clientID);
    o.insert(QStringLiteral("idToken"), idToken);
    o.insert(QStringLiteral("accessToken"), accessToken);
    o.insert(QStringLiteral("refreshToken"), refreshToken);
    o.insert(QStringLiteral("expiresAt"), text::formatDate(expiresAt));
    o.insert(QStringLiteral("scopes"), QJsonArray::fromStringList(scopes));
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

std::optional<ChatGPTAccount> ChatGPTAccount::fromJson(const QByteArray &json)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    const QJsonObject o = doc.object();

    ChatGPTAccount account;
    const QJsonValue email = o.value(QStringLiteral("email"));
    // Email is optional: an absent key or JSON null leaves it unset, and any other non-string
    // rejects the whole record.
    if (email.isString())
        account.email = email.toString();
    else if (!email.isUndefined() && !email.isNull())
        return std::nullopt;

    // Each required key is paired with its member, so one loop checks and fills all five. An empty
    // string is accepted.
    const std::pair<const char *, QString *> strings[] = {
        {"subject", &account.subject},         {"clientID", &account.clientID},
        {"idToken", &account.idToken},         {"accessToken", &account.accessToken},
        {"refreshToken", &account.refreshToken},
    };
    for (const auto &[key, field] : strings) {
        const QJsonValue v = o.value(QLatin1String(key));
        if (!v.isString())
            return std::nullopt;
        *field = v.toString();
    }

    const QJsonValue expiresAt = o.value(QStringLiteral("expiresAt"));
    // A dot anywhere in the value rejects it before parsing, so fractional seconds never read
    // whatever parseDate would accept.
    if (!expiresAt.isString() || expiresAt.toString().contains(u'.'))
        return std::nullopt;
    const auto date = text::parseDate(expiresAt.toString());
    if (!date)
        return std::nullopt;
    account.expiresAt = *date;

    const QJsonValue scopes = o.value(QStringLiteral("scopes"));
    if (!scopes.isArray())
        return std::nullopt;
    // Every entry must be a string. An empty array gives an account without scopes, for which
    // canUsePlan is false.
    for (const QJsonValue &scope : scopes.toArray()) {
        if (!scope.isString())
            return std::nullopt;
        account.scopes.append(scope.toString());
    }
    return account;
}

} // namespace corvane
