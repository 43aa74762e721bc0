/*
 * Shows the ChatGPT sign-in state to screens through a read-only reference to ChatGPTAuth,
 * forwarding its two change signals unchanged and reducing its account to an e-mail address and a
 * plan flag.
 */
#include "ChatGPTConnection.h"

#include "assistants/ChatGPTAuth.h"

namespace corvane {

ChatGPTConnection::ChatGPTConnection(const ChatGPTAuth &auth, QObject *parent) : QObject(parent), m_auth(auth)
{
    connect(&auth, &ChatGPTAuth::accountChanged, this, &ChatGPTConnection::accountChanged);
    connect(&auth, &ChatGPTAuth::signingInChanged, this, &ChatGPTConnection::signingInChanged);
}

std::optional<ChatGPTConnection::Account> ChatGPTConnection::account() const
{
    const std::optional<ChatGPTAccount> &account = m_auth.account();
    if (!account)
        return std::nullopt;
    return Account{account->email, account->canUsePlan()};
}

bool ChatGPTConnection::signingIn() const
{
    return m_auth.signingIn();
}

} // namespace corvane
