#pragma once

#include "ChatGPTAccount.h"
#include "SecretStore.h"
#include "base/AppError.h"

#include <QCoroTask>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;

namespace corvane {

class CredentialStore;
class Defaults;
class LoopbackServer;

// Sign-in with a ChatGPT account in the browser (OAuth authorization code with
// PKCE and a loopback redirect, registering this installation as a client the
// first time), then access tokens on demand, refreshed shortly before they
// expire with one refresh shared by all callers, and sign-out with revocation.
// One instance lives for the whole process, on the GUI thread.
class ChatGPTAuth : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool signingIn READ signingIn NOTIFY signingInChanged)
public:
    using Form = QMap<QString, QString>;
    // Shows an address in the user's browser. `refused` is called, at once or later, when no
    // browser could be opened for it; the sign-in then ends instead of waiting for a redirect.
    using BrowserRefused = std::function<void()>;
    using OpenBrowserOrRefuse = std::function<void(const QUrl &, BrowserRefused refused)>;
    // An opener that cannot tell whether a browser opened.
    using OpenBrowser = std::function<void(const QUrl &)>;
    using CloseBrowser = std::function<void()>;

    struct TokenResponse {
        QString accessToken;
        QString refreshToken;
        QString idToken;
        qint64 expiresIn = 3600; // seconds; an hour when the reply gives none
        QStringList scopes;
    };

    // An error reported by the token endpoint; the one place where a server's own
    // error code reaches the user.
    class TokenError : public Error {
    public:
        TokenError(QString code, QString detail) : m_code(std::move(code)), m_detail(std::move(detail)) {}
        const QString &code() const { return m_code; }
        const QString &detail() const { return m_detail; }
        QString description() const override
        {
            return QStringLiteral("ChatGPT sign-in error: ") + m_code + u' ' + m_detail;
        }
        // The same error with the credentials taken out of what the server sent.
        TokenError withoutCredentials(const QStringList &credentials) const;

    private:
        QString m_code;
        QString m_detail;
    };

    struct IDTokenClaims {
        QString subject;
        std::optional<QString> email;
    };

    static QString scope();
    static QUrl usageURL();
    static QUrl authorizeEndpoint();
    static QUrl tokenEndpoint();
    static QUrl discoveryURL();
    static QUrl resourceIndicator();
    static QString issuer();
    static QString unregisteredClientID() { return QStringLiteral("dynamic_agent_client"); }
    // A token is refreshed once no more than this is left of it.
    static constexpr std::chrono::seconds refreshMargin{120};
    static constexpr std::chrono::seconds callbackWait{300};
    // Transfer time-outs: the token endpoint and the discovery document, and the revocation.
    static constexpr std::chrono::seconds tokenTimeout{30};
    static constexpr std::chrono::seconds revocationTimeout{60};
    // Why a sign-in ended when its browser refused.
    static QString noBrowserSentence();
    // Why the usage page didn't open.
    static QString noBrowserForUsageSentence();
    // Opens the usage page in the browser the sign-in uses; `refused` is called when none opened.
    void openUsagePage(const BrowserRefused &refused);

    // The host identifier and the registered client go into the settings file
    // through whoever writes it (the app's settings, off the window's thread):
    // `write` is called when one of them changed. Without it, a change saves
    // the file at once. A value made before it was set is handed on at once.
    void setStagedWrite(std::function<void()> write);

    // Reads (or creates once) the host identifier in `defaults`; the saved
    // account is read by `loadAccount`. `store` and `defaults` must outlive it;
    // requests made after `session` is gone fail as a lost connection.
    ChatGPTAuth(CredentialStore &store, QNetworkAccessManager &session, Defaults &defaults,
                OpenBrowserOrRefuse openBrowser, CloseBrowser closeBrowser, QObject *parent = nullptr);
    ChatGPTAuth(CredentialStore &store, QNetworkAccessManager &session, Defaults &defaults, OpenBrowser openBrowser,
                CloseBrowser closeBrowser, QObject *parent = nullptr);
    ~ChatGPTAuth() override;

    // Reads the saved account once, at start-up, without blocking the caller.
    // The account changes only when the store answered (`done`): a keyring that
    // does not answer leaves it signed out in memory and the stored item as it
    // is. An account set meanwhile (a sign-in that ended first) is kept.
    QCoro::Task<KeychainStatus> loadAccount();

    const std::optional<ChatGPTAccount> &account() const { return m_account; }
    // Changes only the account in memory; observers hear of it unless it is equal.
    void setAccount(const std::optional<ChatGPTAccount> &account);
    bool signingIn() const { return m_signingIn; }
    LoopbackServer *pendingServer() const { return m_pendingServer; }
    bool refreshing() const { return bool(m_refreshTask); }
    const QString &hostID() const { return m_hostID; }

    // Returns at once while another sign-in runs. A sign-in that fails changes
    // neither the account, nor the stored one, nor the registered client; one
    // whose browser refused fails with noBrowserSentence() as soon as it did.
    QCoro::Task<> signIn();
    // The access token to send, refreshed first when it expires within the margin.
    QCoro::Task<QString> validAccessToken();
    // Forgets the account, then revokes its refresh token as far as the server allows.
    QCoro::Task<> signOut();

    // How long a sign-in waits for the browser's redirect.
    void setCallbackTimeout(std::chrono::milliseconds timeout) { m_callbackTimeout = timeout; }

    // The pieces of the protocol, open for tests.
    static QString randomBase64URL(qsizetype count);
    static QString percentEncoded(const QString &value);
    static QByteArray formEncoded(const Form &form);
    static QString codeChallenge(const QString &verifier);
    // Checks issuer, audience, expiry, nonce and subject; the signature is not
    // checked (the token comes straight from the token endpoint over TLS).
    static IDTokenClaims verifyIDToken(const QString &token, const QString &clientID, const QString &nonce);
    QCoro::Task<TokenResponse> requestToken(Form form);
    QCoro::Task<ChatGPTAccount> refresh(ChatGPTAccount account);

Q_SIGNALS:
    void accountChanged();
    void signingInChanged();
    void pendingServerChanged();
    void refreshingChanged();

private:
    class RefreshTask;

    void setSigningIn(bool value);
    void setPendingServer(LoopbackServer *server);
    QString authorizeQuery(const QString &redirect, const QString &state, const QString &nonce,
                           const QString &challenge, const std::optional<QString> &registered) const;
    std::shared_ptr<RefreshTask> startRefresh(const ChatGPTAccount &account);
    QCoro::Task<> runRefresh(std::shared_ptr<RefreshTask> task, ChatGPTAccount account);
    QCoro::Task<> revoke(ChatGPTAccount account);

    // Stores a key of the sign-in's, unless it already holds `value`.
    void keep(const QString &key, const QString &value);

    CredentialStore &m_store;
    QPointer<QNetworkAccessManager> m_session;
    Defaults &m_defaults;
    std::function<void()> m_stagedWrite;
    // A value stored before anyone could write it.
    bool m_staged = false;
    OpenBrowserOrRefuse m_openBrowser;
    CloseBrowser m_closeBrowser;
    QString m_hostID;
    std::optional<ChatGPTAccount> m_account;
    bool m_signingIn = false;
    LoopbackServer *m_pendingServer = nullptr;
    std::shared_ptr<RefreshTask> m_refreshTask;
    std::chrono::milliseconds m_callbackTimeout = callbackWait;
};

} // namespace corvane
