/*
 * Signs the user in to ChatGPT, keeps the access token fresh, and signs out. signIn opens a
 * LoopbackServer, sends the browser to the authorize endpoint with a PKCE challenge, and waits for
 * the redirect. It then exchanges the code at the token endpoint, verifies the ID token, and saves
 * the account to the CredentialStore. validAccessToken returns the stored token while enough time
 * is left; otherwise it joins or starts one shared RefreshTask, whose result is dropped if the
 * account changed meanwhile. signOut clears the account first, then revokes the refresh token at
 * the endpoint named by discovery.
 */
#include "ChatGPTAuth.h"

#include "CredentialStore.h"
#include "Hosts.h"
#include "LoopbackServer.h"
#include "OutsideJSON.h"
#include "Redaction.h"
#include "ReplyReader.h"
#include "SecureRandom.h"
#include "TransportError.h"
#include "base/Coroutines.h"
#include "model/Clock.h"
#include "model/Defaults.h"
#include "model/JSON.h"

#include <QCoroSignal>
#include <QCryptographicHash>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QUuid>
#include <cmath>

namespace corvane {

// The refresh in flight, shared by every caller that needs a fresh token meanwhile.
class ChatGPTAuth::RefreshTask : public QObject {
    Q_OBJECT
public:
    // Set once the task ends, whichever way. A waiter that arrives later reads the outcome without
    // waiting for done.
    bool finished = false;
    // Set when the account changed while the refresh ran: its outcome is dropped.
    bool stale = false;
    // The refreshed account on success; otherwise error holds the failure.
    std::optional<ChatGPTAccount> account;
    std::exception_ptr error;

Q_SIGNALS:
    void done();
};

namespace {

// Defaults keys: the client identifier the server issued at the first sign-in, and this computer's
// host identifier.
const QString clientIDKey = QStringLiteral("chatgptClientID");
const QString hostIDKey = QStringLiteral("extAgentHostID");

// Random bytes behind the state and the nonce, and behind the code verifier.
constexpr qsizetype stateBytes = 32;
// 48 random bytes encode to 64 base64url characters without padding. The 32 bytes of the state and
// the nonce give 43.
constexpr qsizetype verifierBytes = 48;
// A lifetime beyond this is cut to it, so the expiry stays a real date.
constexpr double longestLifetimeSeconds = 100.0 * 366 * 24 * 3600;

// The outcome of a refresh that no longer concerns the current account.
struct StaleRefresh {};

bool endsSession(const QString &code)
{
    // Refusals after which the refresh token cannot work again. On these, refresh signs the user
    // out instead of reporting a passing failure.
    static const QStringList codes = {
        QStringLiteral("invalid_grant"),         QStringLiteral("invalid_refresh_token"),
        QStringLiteral("token_expired"),         QStringLiteral("refresh_token_expired"),
        QStringLiteral("refresh_token_invalidated"), QStringLiteral("refresh_token_reused"),
    };
    return codes.contains(code);
}

// Requests that carry credentials follow redirects only within their origin.
QNetworkRequest credentialRequest(const QUrl &url, std::chrono::milliseconds timeout)
{
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    // The transfer is ended when it stalls for this long.
    request.setTransferTimeout(int(timeout.count()));
    return request;
}

QNetworkRequest formRequest(const QUrl &url, std::chrono::milliseconds timeout)
{
    QNetworkRequest request = credentialRequest(url, timeout);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
    return request;
}

// A body that does not read as JSON counts as null.
JSON readJSON(const QByteArray &body)
{
    try {
        // Malformed bodies yield a null JSON, so callers need no separate error path for them.
        return decodeOutsideJSON(body);
    } catch (const DecodingError &) {
        return JSON();
    }
}

// Whole seconds, toward zero, within the longest lifetime.
qint64 lifetimeSeconds(double seconds)
{
    // NaN becomes zero. For example, 3600.9 gives 3600, -1.5 gives -1, and 1e12 is cut to
    // 3162240000, which is 100 times 366 days.
    if (std::isnan(seconds))
        return 0;
    return qint64(std::trunc(std::clamp(seconds, -longestLifetimeSeconds, longestLifetimeSeconds)));
}

// The revocation endpoint the discovery document names, when it is the
// authorization server itself: the refresh token goes nowhere else.
std::optional<QUrl> revocationEndpoint(const QByteArray &document)
{
    const auto endpoint = readJSON(document).stringAt({QStringLiteral("revocation_endpoint")});
    if (!endpoint)
        return std::nullopt;
    // A strict parse, and the endpoint is accepted only as HTTPS to the auth host itself on port
    // 443, with no user info.
    const QUrl url(*endpoint, QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QStringLiteral("https") || url.host() != hosts::openAIAuth()
        || url.port(443) != 443 || !url.userInfo().isEmpty())
        return std::nullopt;
    return url;
}

// The form's values that are secrets: a server's error text never repeats them.
QStringList credentialsOf(const ChatGPTAuth::Form &form)
{
    QStringList credentials;
    // Only the keys the form carries: code and code_verifier for an exchange, refresh_token for a
    // refresh.
    for (const QString &key : {QStringLiteral("code"), QStringLiteral("code_verifier"), QStringLiteral("refresh_token")})
        if (form.contains(key))
            credentials.append(form.value(key));
    return credentials;
}

// The token endpoint's reply, read; its refusal as a TokenError.
ChatGPTAuth::TokenResponse tokenResponse(std::optional<int> status, const QByteArray &bytes,
                                         const QStringList &credentials)
{
    const JSON body = readJSON(bytes);
    // Any status but 200, or no status at all, is a refusal. The server's error code is used when
    // present, else for example "http_503", or "http_0" when no status arrived.
    if (status != 200) {
        const QString code = body.stringAt({QStringLiteral("error")})
                                 .value_or(QStringLiteral("http_") + QString::number(status.value_or(0)));
        // The form's secrets are scrubbed from both the code and the description before the error
        // leaves.
        throw ChatGPTAuth::TokenError(code, body.stringAt({QStringLiteral("error_description")}).value_or(QString()))
            .withoutCredentials(credentials);
    }
    const auto accessToken = body.stringAt({QStringLiteral("access_token")});
    if (!accessToken)
        throw AppError(QStringLiteral("Token response had no access token."));
    ChatGPTAuth::TokenResponse response;
    response.accessToken = *accessToken;
    // expires_in is optional. When it is missing or not a number, expiresIn is left as it was.
    const auto expiresIn = body[QStringLiteral("expires_in")];
    if (const auto seconds = expiresIn ? expiresIn->numberValue() : std::nullopt)
        response.expiresIn = lifetimeSeconds(*seconds);
    response.refreshToken = body.stringAt({QStringLiteral("refresh_token")}).value_or(QString());
    response.idToken = body.stringAt({QStringLiteral("id_token")}).value_or(QString());
    // Scopes arrive space-separated. A reply without scope leaves the list empty, which refresh
    // treats as keeping the old scopes.
    if (const auto scopes = body.stringAt({QStringLiteral("scope")}))
        response.scopes = scopes->split(u' ', Qt::SkipEmptyParts);
    return response;
}

AppError unreadableIDToken()
{
    return AppError(QStringLiteral("ChatGPT returned an unreadable ID token."));
}

// The redirect's query items, checked in order; gives the client identifier to use.
QString checkedRedirect(const LoopbackServer::QueryItems &items, const QString &state,
                        const std::optional<QString> &registered)
{
    // The checks run in order. The state comes first, so a redirect from another attempt is
    // rejected before its error or code is read.
    if (!items.contains(QStringLiteral("state")) || items.value(QStringLiteral("state")) != state)
        throw AppError(QStringLiteral("Sign-in returned an unexpected state. Try again."));
    if (items.contains(QStringLiteral("error"))) {
        const QString error = items.value(QStringLiteral("error"));
        if (error == QStringLiteral("access_denied"))
            throw AppError(QStringLiteral("ChatGPT sign-in was cancelled."));
        throw AppError(QStringLiteral("ChatGPT sign-in failed: ") + items.value(QStringLiteral("error_description"), error));
    }
    if (!items.contains(QStringLiteral("code")))
        throw AppError(QStringLiteral("Sign-in returned no code."));
    // Without a stored client identifier this is a first sign-in, and the server must issue one
    // that is not the placeholder. Once one is registered, a redirect may omit it but must not
    // name another.
    const auto issued = items.constFind(QStringLiteral("client_id"));
    if (!registered) {
        if (issued == items.constEnd() || *issued == ChatGPTAuth::unregisteredClientID())
            throw AppError(QStringLiteral("ChatGPT did not issue a client ID, so registration is incomplete. Try again."));
        return *issued;
    }
    if (issued != items.constEnd() && *issued != *registered)
        throw AppError(QStringLiteral("Sign-in returned a different client than this computer registered. Try again."));
    return *registered;
}

ChatGPTAccount newAccount(const ChatGPTAuth::IDTokenClaims &claims, const QString &clientID,
                          const ChatGPTAuth::TokenResponse &reply)
{
    ChatGPTAccount account;
    account.email = claims.email;
    account.subject = claims.subject;
    account.clientID = clientID;
    account.idToken = reply.idToken;
    account.accessToken = reply.accessToken;
    account.refreshToken = reply.refreshToken;
    // The expiry counts from the moment the reply becomes an account.
    account.expiresAt = Clock::now().addSecs(reply.expiresIn);
    account.scopes = reply.scopes;
    return account;
}

// The forms are built outside the coroutines: GCC 12 cannot keep a braced list in a coroutine frame.
ChatGPTAuth::Form codeExchangeForm(const QString &clientID, const QString &code, const QString &verifier,
                                   const QString &redirect)
{
    // resource names the same API as the authorize request does.
    return {
        {QStringLiteral("grant_type"), QStringLiteral("authorization_code")},
        {QStringLiteral("client_id"), clientID},
        {QStringLiteral("code"), code},
        {QStringLiteral("code_verifier"), verifier},
        {QStringLiteral("redirect_uri"), redirect},
        {QStringLiteral("resource"), ChatGPTAuth::resourceIndicator().toString()},
    };
}

ChatGPTAuth::Form refreshForm(const ChatGPTAccount &account)
{
    return {
        {QStringLiteral("grant_type"), QStringLiteral("refresh_token")},
        {QStringLiteral("client_id"), account.clientID},
        {QStringLiteral("refresh_token"), account.refreshToken},
        {QStringLiteral("resource"), ChatGPTAuth::resourceIndicator().toString()},
    };
}

ChatGPTAuth::Form revocationForm(const ChatGPTAccount &account)
{
    // Only the refresh token is revoked, and its type is hinted.
    return {
        {QStringLiteral("token"), account.refreshToken},
        {QStringLiteral("token_type_hint"), QStringLiteral("refresh_token")},
        {QStringLiteral("client_id"), account.clientID},
    };
}

} // namespace

QString ChatGPTAuth::scope()
{
    // offline_access asks for a refresh token. The last scope is the plan scope that canUsePlan
    // checks for.
    return QStringLiteral("openid profile email offline_access resource.invoke chatgpt.tokens.use.direct");
}

QUrl ChatGPTAuth::usageURL()
{
    return QUrl(QStringLiteral("https://") + hosts::chatGPTWeb() + QStringLiteral("/settings/usage"));
}

QUrl ChatGPTAuth::authorizeEndpoint()
{
    return QUrl(issuer() + QStringLiteral("/api/accounts/authorize"));
}

QUrl ChatGPTAuth::tokenEndpoint()
{
    return QUrl(issuer() + QStringLiteral("/api/accounts/oauth/token"));
}

QUrl ChatGPTAuth::discoveryURL()
{
    return QUrl(issuer() + QStringLiteral("/.well-known/openid-configuration"));
}

QUrl ChatGPTAuth::resourceIndicator()
{
    return QUrl(QStringLiteral("https://") + hosts::openAIAPI() + QStringLiteral("/v1"));
}

QString ChatGPTAuth::issuer()
{
    return QStringLiteral("https://") + hosts::openAIAuth();
}

QString ChatGPTAuth::noBrowserSentence()
{
    return QStringLiteral("Couldn't open a web browser for the ChatGPT sign-in. Set a default web browser, then try "
                          "again.");
}

QString ChatGPTAuth::noBrowserForUsageSentence()
{
    return QStringLiteral("Couldn't open a web browser for the ChatGPT usage page. Set a default web browser, then "
                          "try again.");
}

void ChatGPTAuth::openUsagePage(const BrowserRefused &refused)
{
    m_openBrowser(usageURL(), refused);
}

ChatGPTAuth::ChatGPTAuth(CredentialStore &store, QNetworkAccessManager &session, Defaults &defaults,
                         OpenBrowser openBrowser, CloseBrowser closeBrowser, QObject *parent)
    : ChatGPTAuth(
          store, session, defaults,
          [open = std::move(openBrowser)](const QUrl &url, const BrowserRefused &) { open(url); },
          std::move(closeBrowser), parent)
{
}

ChatGPTAuth::ChatGPTAuth(CredentialStore &store, QNetworkAccessManager &session, Defaults &defaults,
                         OpenBrowserOrRefuse openBrowser, CloseBrowser closeBrowser, QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_session(&session)
    , m_defaults(defaults)
    , m_openBrowser(std::move(openBrowser))
    , m_closeBrowser(std::move(closeBrowser))
{
    // The host identifier is made once, as a lowercase UUID URN, and afterwards read back from
    // Defaults. It goes into every authorize request.
    if (const auto stored = m_defaults.string(hostIDKey)) {
        m_hostID = *stored;
    } else {
        m_hostID = QStringLiteral("urn:uuid:") + QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
        // Made before anyone writes the file: it goes with the first write.
        m_defaults.setString(hostIDKey, m_hostID, Defaults::Save::later);
        // Marks that the new identifier still waits to be written; setStagedWrite writes it once a
        // writer is installed.
        m_staged = true;
    }
}

void ChatGPTAuth::setStagedWrite(std::function<void()> write)
{
    m_stagedWrite = std::move(write);
    // exchange clears the mark, so the pending value is written at most once.
    if (m_stagedWrite && std::exchange(m_staged, false))
        m_stagedWrite();
}

void ChatGPTAuth::keep(const QString &key, const QString &value)
{
    // An unchanged value causes no write. Without a staged writer the value is set with the
    // default saving; with one it is staged, and the writer commits it.
    if (m_defaults.string(key) == value)
        return;
    if (!m_stagedWrite) {
        m_defaults.setString(key, value);
        return;
    }
    m_defaults.setString(key, value, Defaults::Save::later);
    m_stagedWrite();
}

ChatGPTAuth::~ChatGPTAuth() = default;

ChatGPTAuth::TokenError ChatGPTAuth::TokenError::withoutCredentials(const QStringList &credentials) const
{
    return TokenError(corvane::withoutCredentials(m_code, credentials),
                      corvane::withoutCredentials(m_detail, credentials));
}

QCoro::Task<KeychainStatus> ChatGPTAuth::loadAccount()
{
    QPointer<ChatGPTAuth> self(this);
    const StoredAccount stored = co_await m_store.load();
    // The stored account is applied only when this object outlived the load, the load succeeded,
    // and no account was set meanwhile. A sign-in that finished first therefore wins.
    if (self && stored.status == KeychainStatus::done && !m_account)
        setAccount(stored.account);
    co_return stored.status;
}

namespace {

// An observed property takes a new value and announces it only when the value differs.
template <typename T>
void assign(ChatGPTAuth *auth, T &field, const T &value, void (ChatGPTAuth::*changed)())
{
    if (field == value)
        return;
    field = value;
    Q_EMIT(auth->*changed)();
}

} // namespace

void ChatGPTAuth::setAccount(const std::optional<ChatGPTAccount> &account)
{
    assign(this, m_account, account, &ChatGPTAuth::accountChanged);
}

void ChatGPTAuth::setSigningIn(bool value)
{
    assign(this, m_signingIn, value, &ChatGPTAuth::signingInChanged);
}

void ChatGPTAuth::setPendingServer(LoopbackServer *server)
{
    assign(this, m_pendingServer, server, &ChatGPTAuth::pendingServerChanged);
}

QString ChatGPTAuth::randomBase64URL(qsizetype count)
{
    // Takes count random bytes and encodes them as base64url without padding, which needs no
    // escaping in a query or form.
    return QString::fromLatin1(
        secureRandomBytes(count).toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QString ChatGPTAuth::codeChallenge(const QString &verifier)
{
    // The S256 challenge: SHA-256 of the verifier's UTF-8 bytes, as base64url without padding.
    return QString::fromLatin1(QCryptographicHash::hash(verifier.toUtf8(), QCryptographicHash::Sha256)
                                   .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QString ChatGPTAuth::percentEncoded(const QString &value)
{
    QString out;
    // Walks code points, keeping letters, marks, numbers and - . _ ~ as they are, so non-ASCII
    // letters such as "é" stay unescaped. Anything else becomes uppercase %XX for each UTF-8 byte:
    // a space gives %20, "/" gives %2F.
    for (const char32_t c : value.toUcs4()) {
        const QChar::Category category = QChar::category(c);
        const bool kept = (category >= QChar::Mark_NonSpacing && category <= QChar::Number_Other)
            || (category >= QChar::Letter_Uppercase && category <= QChar::Letter_Other) || c == U'-' || c == U'.'
            || c == U'_' || c == U'~';
        if (kept) {
            out += QString::fromUcs4(&c, 1);
            continue;
        }
        for (const char byte : QString::fromUcs4(&c, 1).toUtf8())
            out += QStringLiteral("%%1").arg(uint(uchar(byte)), 2, 16, QLatin1Char('0')).toUpper();
    }
    return out;
}

QByteArray ChatGPTAuth::formEncoded(const Form &form)
{
    QStringList pairs;
    // Pairs come in the form's iteration order. Keys are written as they are; only values are
    // encoded.
    for (auto it = form.constBegin(); it != form.constEnd(); ++it)
        pairs.append(it.key() + u'=' + percentEncoded(it.value()));
    return pairs.join(u'&').toUtf8();
}

QString ChatGPTAuth::authorizeQuery(const QString &redirect, const QString &state, const QString &nonce,
                                    const QString &challenge, const std::optional<QString> &registered) const
{
    QList<std::pair<QString, QString>> items = {
        {QStringLiteral("client_id"), registered.value_or(unregisteredClientID())},
        {QStringLiteral("ext_agent_host_id"), m_hostID},
        {QStringLiteral("response_type"), QStringLiteral("code")},
        {QStringLiteral("redirect_uri"), redirect},
        {QStringLiteral("scope"), scope()},
        {QStringLiteral("resource"), resourceIndicator().toString()},
        {QStringLiteral("state"), state},
        {QStringLiteral("nonce"), nonce},
        {QStringLiteral("code_challenge_method"), QStringLiteral("S256")},
        {QStringLiteral("code_challenge"), challenge},
    };
    if (!registered)
        items.append({QStringLiteral("agent_name_hint"), QStringLiteral("Corvane")});
    // When an account exists, its ID token and email point the server to that same account.
    if (m_account) {
        items.append({QStringLiteral("id_token_hint"), m_account->idToken});
        if (m_account->email)
            items.append({QStringLiteral("login_hint"), *m_account->email});
    }
    QStringList pairs;
    for (const auto &[name, value] : items)
        pairs.append(name + u'=' + percentEncoded(value));
    return pairs.join(u'&');
}

QCoro::Task<> ChatGPTAuth::signIn()
{
    // A second call while one runs returns at once, without an error.
    if (m_signingIn)
        co_return;
    setSigningIn(true);
    std::unique_ptr<LoopbackServer> server;
    try {
        // If the listener cannot open, the flag is reset here before rethrowing, because end is
        // not set up yet.
        server = LoopbackServer::open();
    } catch (...) {
        setSigningIn(false);
        throw;
    }
    setPendingServer(server.get());

    QPointer<ChatGPTAuth> self(this);
    // Every way out, successful or not, ends the same way.
    const auto end = [&] {
        server->cancel();
        server.release()->deleteLater();
        if (self) {
            setPendingServer(nullptr);
            setSigningIn(false);
        }
    };

    try {
        // The redirect goes to the loopback port the listener took.
        const QString redirect =
            QStringLiteral("http://127.0.0.1:") + QString::number(server->port()) + QStringLiteral("/auth/callback");
        const QString state = randomBase64URL(stateBytes);
        const QString nonce = randomBase64URL(stateBytes);
        const QString verifier = randomBase64URL(verifierBytes);
        // Any local program can call the listener: only the redirect carrying this state ends the wait.
        server->expectState(state);
        const std::optional<QString> registered = m_defaults.string(clientIDKey);

        QUrl url = authorizeEndpoint();
        url.setQuery(authorizeQuery(redirect, state, nonce, codeChallenge(verifier), registered));
        // A browser that refuses, now or once its launcher has failed, ends the wait at once: the
        // user would otherwise wait for a page that never opened.
        m_openBrowser(url, [listener = QPointer<LoopbackServer>(server.get())] {
            if (listener)
                listener->finish(std::make_exception_ptr(AppError(noBrowserSentence())));
        });

        LoopbackServer::QueryItems items;
        try {
            // On a time-out or other failure the browser is closed before the error propagates;
            // the wait lasts m_callbackTimeout.
            items = co_await server->waitForCallback(m_callbackTimeout);
        } catch (...) {
            if (self)
                m_closeBrowser();
            throw;
        }
        // This object may have been deleted during the wait, and nothing after this point may
        // touch its members.
        if (!self)
            throw AppError(QStringLiteral("ChatGPT sign-in was cancelled."));

        const QString clientID = checkedRedirect(items, state, registered);
        const TokenResponse reply =
            co_await requestToken(codeExchangeForm(clientID, items.value(QStringLiteral("code")), verifier, redirect));
        if (!self)
            throw AppError(QStringLiteral("ChatGPT sign-in was cancelled."));
        // The ID token must name the issuer, this client, an unexpired time and this attempt's
        // nonce.
        const IDTokenClaims claims = verifyIDToken(reply.idToken, clientID, nonce);

        // Signing in again with the same client as a different user is refused, so one
        // registration serves one account.
        if (m_account && m_account->clientID == clientID && m_account->subject != claims.subject)
            throw AppError(QStringLiteral("That is a different ChatGPT account from the one this computer registered."));

        // The client identifier is kept only after verification, so a failed first sign-in
        // registers nothing.
        keep(clientIDKey, clientID);
        const ChatGPTAccount account = newAccount(claims, clientID, reply);
        setAccount(account);
        co_await m_store.save(account);
    } catch (...) {
        end();
        throw;
    }
    end();
}

QCoro::Task<ChatGPTAuth::TokenResponse> ChatGPTAuth::requestToken(Form form)
{
    // Without a network manager the request fails as if the host had closed the connection.
    if (!m_session)
        throw TransportError(QNetworkReply::RemoteHostClosedError);
    QNetworkRequest request = formRequest(tokenEndpoint(), tokenTimeout);
    request.setRawHeader(QByteArrayLiteral("Accept"), QByteArrayLiteral("application/json"));
    // Not cancellable: once sent, an exchange or a refresh runs to completion.
    ReplyReader reader(m_session->post(request, formEncoded(form)), CancelToken());
    const QByteArray body = co_await reader.readAll();
    // Transport failures throw here. HTTP error statuses go on to tokenResponse, which reads the
    // server's error from the body.
    reader.throwIfFailed();
    co_return tokenResponse(reader.status(), body, credentialsOf(form));
}

ChatGPTAuth::IDTokenClaims ChatGPTAuth::verifyIDToken(const QString &token, const QString &clientID,
                                                      const QString &nonce)
{
    const QStringList pieces = token.split(u'.', Qt::SkipEmptyParts);
    if (pieces.size() < 2)
        throw unreadableIDToken();
    // The payload is base64url. It is turned into the standard alphabet and padded to a multiple
    // of four; for example, a 22-character payload gets two "=".
    QString payload = pieces.at(1);
    payload.replace(u'-', u'+').replace(u'_', u'/');
    while (payload.size() % 4 != 0)
        payload += u'=';
    const auto decoded = QByteArray::fromBase64Encoding(payload.toUtf8(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        throw unreadableIDToken();
    JSON claims;
    try {
        claims = decodeOutsideJSON(*decoded);
    } catch (const DecodingError &) {
        throw unreadableIDToken();
    }

    // A missing claim compares as absent and so counts as a mismatch.
    if (claims.stringAt({QStringLiteral("iss")}) != issuer())
        throw AppError(QStringLiteral("ID token issuer mismatch."));

    // aud may be a single string or an array; non-string entries in an array are ignored.
    QStringList audience;
    if (const auto aud = claims[QStringLiteral("aud")]) {
        if (const auto single = aud->stringValue())
            audience = {*single};
        else if (const JSON::Array *list = aud->arrayValue())
            for (const JSON &item : *list)
                if (const auto s = item.stringValue())
                    audience.append(*s);
    }
    if (!audience.contains(clientID))
        throw AppError(QStringLiteral("ID token audience mismatch."));

    const auto exp = claims[QStringLiteral("exp")];
    const auto expiry = exp ? exp->numberValue() : std::nullopt;
    // exp, in seconds, must lie strictly after now, so an exp equal to the current time fails. A
    // missing or non-number exp fails too, and the negated comparison also rejects NaN.
    if (!expiry || !(*expiry > double(Clock::now().toMSecsSinceEpoch()) / 1000.0))
        throw AppError(QStringLiteral("ID token expired."));

    if (claims.stringAt({QStringLiteral("nonce")}) != nonce)
        throw AppError(QStringLiteral("ID token nonce mismatch."));

    const auto subject = claims.stringAt({QStringLiteral("sub")});
    if (!subject)
        throw AppError(QStringLiteral("ID token has no subject."));
    // The email claim is optional and may be absent.
    return {*subject, claims.stringAt({QStringLiteral("email")})};
}

QCoro::Task<QString> ChatGPTAuth::validAccessToken()
{
    QPointer<ChatGPTAuth> self(this);
    for (;;) {
        if (!self || !m_account)
            throw AppError(QStringLiteral("Sign in with ChatGPT first."));
        // The stored token is used while more than refreshMargin remains. At or below that, a
        // refresh is joined or started.
        const qint64 left = Clock::now().msecsTo(m_account->expiresAt);
        if (left > std::chrono::milliseconds(refreshMargin).count())
            co_return QString(m_account->accessToken); // a copy: QCoro 0.8 moves from a returned lvalue

        // Callers that arrive during a refresh share the running task, so one refresh request is
        // in flight at a time.
        std::shared_ptr<RefreshTask> task = m_refreshTask ? m_refreshTask : startRefresh(*m_account);
        if (!task->finished)
            co_await qCoro(task.get(), &RefreshTask::done);
        // A refresh overtaken by a sign-out or another sign-in tells nothing about
        // the current account: look at that one again.
        if (task->stale)
            continue;
        if (task->error)
            std::rethrow_exception(task->error);
        // The task holds an account here, since it finished without error and was not stale.
        co_return QString(task->account->accessToken); // a copy: other waiters read it too
    }
}

std::shared_ptr<ChatGPTAuth::RefreshTask> ChatGPTAuth::startRefresh(const ChatGPTAccount &account)
{
    auto task = std::make_shared<RefreshTask>();
    m_refreshTask = task;
    // refreshingChanged fires when the task appears and again when runRefresh clears it.
    Q_EMIT refreshingChanged();
    // Whoever awaits the refresh hears of a failure that escaped it, rather than waiting on.
    startDetached(runRefresh(task, account), *task, [task](const QString &sentence) {
        if (task->finished)
            return;
        task->error = std::make_exception_ptr(AppError(sentence));
        task->finished = true;
        Q_EMIT task->done();
    });
    return task;
}

QCoro::Task<> ChatGPTAuth::runRefresh(std::shared_ptr<RefreshTask> task, ChatGPTAccount account)
{
    QPointer<ChatGPTAuth> self(this);
    try {
        task->account = co_await refresh(std::move(account));
    } catch (const StaleRefresh &) {
        task->stale = true;
    } catch (...) {
        task->error = std::current_exception();
    }
    // Clears the shared slot only when it still holds this task, so a newer task keeps its place.
    if (self && m_refreshTask == task) {
        m_refreshTask.reset();
        Q_EMIT refreshingChanged();
    }
    // finished is set before done is emitted, so the handler in startRefresh skips a task that has
    // already finished.
    task->finished = true;
    Q_EMIT task->done();
}

QCoro::Task<ChatGPTAccount> ChatGPTAuth::refresh(ChatGPTAccount account)
{
    QPointer<ChatGPTAuth> self(this);
    // The account as it was when the refresh began. It is compared with the current account after
    // the request, to detect a sign-out or another sign-in.
    const ChatGPTAccount started = account;

    std::optional<TokenResponse> reply;
    std::exception_ptr failure;
    bool sessionEnded = false;
    try {
        reply = co_await requestToken(refreshForm(account));
    } catch (const TokenError &error) {
        // Only the codes in endsSession end the session. Any other refusal is rethrown below and
        // the account stays.
        sessionEnded = endsSession(error.code());
        failure = std::make_exception_ptr(error.withoutCredentials(QStringList(account.accessToken)));
    } catch (...) {
        failure = std::current_exception();
    }
    // Tokens that arrive after the user signed out, or after another sign-in, must
    // neither be saved nor sign anyone out.
    if (!self || m_account != started)
        throw StaleRefresh();
    if (sessionEnded) {
        // The account is cleared before the store is written, so observers see the sign-out at
        // once.
        setAccount(std::nullopt);
        co_await m_store.save(std::nullopt);
        throw AppError(QStringLiteral("Your ChatGPT session ended. Sign in again."));
    }
    if (failure)
        std::rethrow_exception(failure);

    // The access token and expiry are always replaced. Other fields the reply leaves out keep
    // their old values.
    account.accessToken = reply->accessToken;
    if (!reply->refreshToken.isEmpty())
        account.refreshToken = reply->refreshToken;
    account.expiresAt = Clock::now().addSecs(reply->expiresIn);
    if (!reply->scopes.isEmpty())
        account.scopes = reply->scopes;
    if (!reply->idToken.isEmpty())
        account.idToken = reply->idToken;
    setAccount(account);
    co_await m_store.save(account);
    co_return account;
}

QCoro::Task<> ChatGPTAuth::signOut()
{
    if (!m_account)
        co_return;
    QPointer<ChatGPTAuth> self(this);
    // A copy is taken before the account is cleared, so its refresh token can still be revoked
    // after the sign-out is saved.
    const ChatGPTAccount copy = *m_account;
    setAccount(std::nullopt);
    co_await m_store.save(std::nullopt);
    // Revocation waits until the store has been written, and is skipped if this object has gone.
    if (self)
        co_await revoke(copy);
}

QCoro::Task<> ChatGPTAuth::revoke(ChatGPTAccount account)
{
    // A courtesy to the server: whatever fails ends it quietly, and the
    // sign-out has happened either way.
    const QPointer<QNetworkAccessManager> session = m_session;
    if (!session)
        co_return;
    ReplyReader discovery(session->get(credentialRequest(discoveryURL(), tokenTimeout)), CancelToken());
    const QByteArray document = co_await discovery.readAll();
    // A failed discovery, a lost manager, or an endpoint that fails the checks ends revocation
    // without a word.
    if (!session || discovery.failure())
        co_return;
    const auto url = revocationEndpoint(document);
    if (!url)
        co_return;

    ReplyReader revocation(session->post(formRequest(*url, revocationTimeout), formEncoded(revocationForm(account))),
                           CancelToken());
    // The reply is read and then discarded.
    co_await revocation.readAll();
}

} // namespace corvane

#include "ChatGPTAuth.moc"
