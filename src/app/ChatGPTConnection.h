#pragma once

// What the screens show of the ChatGPT sign-in: the signed-in account's e-mail address and
// whether it allows plan use, and whether a sign-in is under way. No token reaches them; signing
// in and out are the app model's calls.

#include <QObject>
#include <QString>
#include <QUrl>
#include <optional>

namespace corvane {

class ChatGPTAuth;

class ChatGPTConnection : public QObject {
    Q_OBJECT

public:
    // The signed-in account, as shown.
    struct Account {
        std::optional<QString> email;
        bool canUsePlan = false;
    };

    // Follows `auth`, which must outlive it.
    explicit ChatGPTConnection(const ChatGPTAuth &auth, QObject *parent = nullptr);

    // None while nobody is signed in.
    std::optional<Account> account() const;
    bool signingIn() const;

Q_SIGNALS:
    void accountChanged();
    void signingInChanged();

private:
    const ChatGPTAuth &m_auth;
};

} // namespace corvane
