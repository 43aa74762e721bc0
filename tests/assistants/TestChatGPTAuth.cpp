/*
 * Drives ChatGPTAuth through sign-in, ID token checks, token refresh and sign-out against fakes. A
 * fake browser records each authorize URL, reads its redirect_uri, state and nonce, and calls the
 * loopback listener through a real QNetworkAccessManager. A StubNetwork answers the authorization
 * host's token, discovery and revocation paths from handlers that tests can replace. A mock clock,
 * a MemoryCredentialStore and a Defaults file in a temporary directory complete the setup, and
 * init rebuilds all of them. makeAuth wires these together and awaits loadAccount before a test
 * acts. The last tests pin the static random and encoding helpers.
 */
#include "assistants/ChatGPTAuth.h"
#include "assistants/LoopbackServer.h"
#include "assistants/MemoryCredentialStore.h"
#include "assistants/SecureRandom.h"
#include "assistants/StubNetwork.h"
#include "common/Await.h"
#include "model/Clock.h"
#include "model/Defaults.h"
#include "model/JSON.h"

#include <QCryptographicHash>
#include <QFile>
#include <QNetworkAccessManager>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace corvane;
using namespace std::chrono_literals;
using testing::outcome;

namespace {

using Pairs = QList<std::pair<QString, QString>>; // names and values as sent, still encoded

// The scopes as the fake server's replies list them; split on spaces, they form a signed-in
// account's scope list.
const QString planScopes = QStringLiteral("chatgpt.tokens.use.direct email offline_access openid profile resource.invoke");
// The client ID the fake server issues. Tests that need an already registered client store it
// under chatgptClientID first.
const QString issuedClient = QStringLiteral("revczz_eieu");

// Keeps each name=value pair in the order sent and still percent-encoded, so tests can check both
// order and exact encoding. Empty pieces from a doubled '&' are skipped.
Pairs encodedPairs(const QString &text)
{
    Pairs pairs;
    for (const QString &piece : text.split(u'&', Qt::SkipEmptyParts)) {
        const qsizetype eq = piece.indexOf(u'=');
        pairs.append({piece.left(eq), piece.mid(eq + 1)});
    }
    return pairs;
}

// Percent-decodes each value into a map keyed by name; a repeated name keeps its last value.
QMap<QString, QString> decoded(const Pairs &pairs)
{
    QMap<QString, QString> map;
    for (const auto &[name, value] : pairs)
        map.insert(name, QUrl::fromPercentEncoding(value.toUtf8()));
    return map;
}

// The same map as decoded, with values left exactly as encoded, for checking the encoding itself.
QMap<QString, QString> rawMap(const Pairs &pairs)
{
    QMap<QString, QString> map;
    for (const auto &[name, value] : pairs)
        map.insert(name, value);
    return map;
}

QStringList names(const Pairs &pairs)
{
    QStringList out;
    for (const auto &pair : pairs)
        out.append(pair.first);
    return out;
}

// Base64url without '=' padding, the form used here for ID token parts and for the PKCE challenge.
QString base64url(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// Builds a three-part ID token whose middle part is the claims' JSON. The header and signature are
// fixed texts, which verifyIDToken accepts, as the good row of idTokenChecks shows.
QString idToken(const JSON &claims)
{
    return QStringLiteral("eyJhbGciOiJSUzI1NiJ9.") + base64url(claims.encode()) + QStringLiteral(".sig");
}

// Claims that pass verifyIDToken for issuedClient and the given nonce. They expire an hour after
// the mock clock's now.
JSON claims(const QString &nonce, const QString &subject = QStringLiteral("xcfy-965"))
{
    return JSON::object({
        {QStringLiteral("iss"), QStringLiteral("https://auth.openai.com")},
        {QStringLiteral("aud"), issuedClient},
        {QStringLiteral("sub"), subject},
        {QStringLiteral("email"), QStringLiteral("ana@example.com")},
        {QStringLiteral("nonce"), nonce},
        {QStringLiteral("exp"), JSON(Clock::now().toSecsSinceEpoch() + 3600)},
    });
}

// Copies the claims with key set to value, or removed when value is empty. The JSON must be an
// object, since its member map is dereferenced directly.
JSON withClaim(JSON object, const QString &key, std::optional<JSON> value)
{
    JSON::Object members = *object.objectValue();
    if (value)
        members.insert(key, *value);
    else
        members.remove(key);
    return JSON(members);
}

// A stored account matching what defaultToken's code exchange returns, expiring secondsLeft after
// the mock clock's now. A small or negative value makes it due for refresh.
ChatGPTAccount signedInAccount(qint64 secondsLeft = 3600)
{
    ChatGPTAccount a;
    a.email = QStringLiteral("ana@example.com");
    a.subject = QStringLiteral("xcfy-965");
    a.clientID = issuedClient;
    a.idToken = QStringLiteral("old.id.token");
    a.accessToken = QStringLiteral("zq-9");
    a.refreshToken = QStringLiteral("vw-8");
    a.expiresAt = Clock::now().addSecs(secondsLeft);
    a.scopes = planScopes.split(u' ');
    return a;
}

} // namespace

class TestChatGPTAuth : public QObject {
    Q_OBJECT

    ScopedMockClock m_clock; // installed for the whole run, so the _data tables see it too
    // Recreated by init, so each test gets an empty Defaults file, an empty credential store and a
    // stub network with no recorded requests.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<Defaults> m_defaults;
    std::unique_ptr<MemoryCredentialStore> m_store;
    std::unique_ptr<StubNetwork> m_network;
    QNetworkAccessManager m_browserNetwork; // the fake browser's own, for the loopback redirect only

    // Every authorize URL handed to the browser, in order. Tests use its size to count browser
    // launches.
    QList<QUrl> m_opened;
    // How many times ChatGPTAuth called its close callback.
    int m_closed = 0;
    // When false, the browser opens but never calls the redirect, so only a timeout or a refusal
    // ends the sign-in.
    bool m_browserAnswers = true;
    // Whether the browser refuses the address: at once, or on a later turn (its launcher failed).
    enum class Refusal { never, atOnce, later };
    Refusal m_browserRefuses = Refusal::never;
    // What each sign-in gave the browser to call when it refuses.
    QList<ChatGPTAuth::BrowserRefused> m_refusals;
    // Builds the redirect's query from the authorize query the browser was given.
    std::function<QString(const QMap<QString, QString> &)> m_redirect;
    // A call to the listener that another program makes before the browser's own: its method
    // and its query (%1 is the right state), and the status it got.
    std::optional<std::pair<QByteArray, QString>> m_forged;
    // The HTTP status the listener returned to the forged call; it stays 0 while no forged call
    // was made.
    int m_forgedStatus = 0;
    // Answers token requests from the decoded form. Tests swap it to script replies, delays or
    // transport failures.
    std::function<StubNetwork::Response(const QMap<QString, QString> &)> m_tokenEndpoint;
    std::function<StubNetwork::Response()> m_discovery;
    // Nonce of the latest authorize URL, so the ID token defaultToken returns matches the sign-in
    // in progress.
    QString m_lastNonce;

    // Builds an auth over the current fakes with a 10 s callback timeout and waits for the stored
    // account to load, so tests see it at once.
    std::unique_ptr<ChatGPTAuth> makeAuth()
    {
        auto auth = std::make_unique<ChatGPTAuth>(
            *m_store, *m_network, *m_defaults,
            [this](const QUrl &url, const ChatGPTAuth::BrowserRefused &refused) { fakeBrowser(url, refused); },
            [this] { ++m_closed; });
        auth->setCallbackTimeout(10s);
        testing::await(auth->loadAccount());
        return auth;
    }

    void fakeBrowser(const QUrl &url, const ChatGPTAuth::BrowserRefused &refused)
    {
        m_opened.append(url);
        m_refusals.append(refused);
        // Decoded values are needed to rebuild redirect_uri and to copy state and nonce.
        const auto query = decoded(encodedPairs(url.query(QUrl::FullyEncoded)));
        m_lastNonce = query.value(QStringLiteral("nonce"));
        // atOnce calls the refusal inside the open call. later defers it to the next event-loop
        // turn, as a launcher that fails afterwards would.
        if (m_browserRefuses == Refusal::atOnce)
            refused();
        else if (m_browserRefuses == Refusal::later)
            QTimer::singleShot(0, this, refused);
        if (!m_browserAnswers)
            return;
        // The redirect goes to the redirect_uri the auth put in the query and carries m_redirect's
        // query; StrictMode keeps that query as written.
        QUrl redirect(query.value(QStringLiteral("redirect_uri")));
        redirect.setQuery(m_redirect(query), QUrl::StrictMode);
        // Performs the browser's own redirect; the reply deletes itself once finished.
        const auto callBack = [this, redirect] {
            QNetworkReply *reply = m_browserNetwork.get(QNetworkRequest(redirect));
            connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
        };
        // Without a forged call, the redirect is sent on the next event-loop turn, after signIn
        // has begun waiting.
        if (!m_forged) {
            QTimer::singleShot(0, this, callBack);
            return;
        }
        QUrl forged = redirect;
        QString forgedQuery = m_forged->second;
        // %1 in the forged query becomes the real state, so a row can send the right state by
        // another method, or a modified one.
        forgedQuery.replace(QStringLiteral("%1"), query.value(QStringLiteral("state")));
        forged.setQuery(forgedQuery, QUrl::StrictMode);
        // The forged call goes first, and the browser's redirect is sent only after the forged
        // reply arrives. The listener therefore always sees them in that order, and the status is
        // recorded before the sign-in can finish.
        QTimer::singleShot(0, this, [this, forged, method = m_forged->first, callBack] {
            QNetworkReply *reply = m_browserNetwork.sendCustomRequest(QNetworkRequest(forged), method);
            connect(reply, &QNetworkReply::finished, this, [this, reply, callBack] {
                m_forgedStatus = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
                reply->deleteLater();
                callBack();
            });
        });
    }

    static QString defaultRedirect(const QMap<QString, QString> &authorize)
    {
        // A successful redirect: code auth-947, the plan scopes percent-encoded, the state the
        // auth sent and the issued client.
        return QStringLiteral("code=auth-947&scope=%1&state=%2&client_id=%3")
            .arg(ChatGPTAuth::percentEncoded(planScopes), authorize.value(QStringLiteral("state")), issuedClient);
    }

    StubNetwork::Response defaultToken(const QMap<QString, QString> &form)
    {
        // Refresh grants get new access and refresh tokens but no ID token. Any other grant is
        // treated as the code exchange and gets the original tokens plus an ID token for the
        // current nonce.
        if (form.value(QStringLiteral("grant_type")) == QStringLiteral("refresh_token"))
            return StubNetwork::Response::json(200, JSON::object({
                {QStringLiteral("access_token"), QStringLiteral("tk-newgrant7")},
                {QStringLiteral("refresh_token"), QStringLiteral("rk-spunoff")},
                {QStringLiteral("expires_in"), 3600},
                {QStringLiteral("scope"), planScopes},
            }));
        return StubNetwork::Response::json(200, JSON::object({
            {QStringLiteral("access_token"), QStringLiteral("zq-9")},
            {QStringLiteral("refresh_token"), QStringLiteral("vw-8")},
            {QStringLiteral("id_token"), idToken(claims(m_lastNonce))},
            {QStringLiteral("expires_in"), 3600},
            {QStringLiteral("scope"), planScopes},
            {QStringLiteral("token_type"), QStringLiteral("Bearer")},
        }));
    }

    // Only the requests to the token path, leaving out discovery and revocation.
    QList<StubNetwork::Request> tokenRequests() const
    {
        QList<StubNetwork::Request> out;
        for (const auto &r : m_network->requests())
            if (r.url.path() == QStringLiteral("/api/accounts/oauth/token"))
                out.append(r);
        return out;
    }

    Pairs lastAuthorizeQuery() const { return encodedPairs(m_opened.last().query(QUrl::FullyEncoded)); }

    // Tries a TCP connection to the loopback port; this fails once the sign-in's listener has
    // closed.
    static bool accepts(quint16 port)
    {
        QTcpSocket probe;
        probe.connectToHost(QStringLiteral("127.0.0.1"), port);
        return probe.waitForConnected();
    }

private slots:
    void init()
    {
        // Every test starts at the same whole-second instant on the mock clock; the expiries used
        // below are offsets from it.
        m_clock.set(QDateTime::fromSecsSinceEpoch(1790812800, Qt::UTC));
        m_dir = std::make_unique<QTemporaryDir>();
        m_defaults = std::make_unique<Defaults>(m_dir->filePath(QStringLiteral("defaults.json")));
        m_store = std::make_unique<MemoryCredentialStore>();
        m_network = std::make_unique<StubNetwork>();
        m_opened.clear();
        m_closed = 0;
        m_browserAnswers = true;
        m_browserRefuses = Refusal::never;
        m_refusals.clear();
        m_redirect = defaultRedirect;
        m_forged.reset();
        m_forgedStatus = 0;
        // Default handlers: a normal token endpoint, and a discovery document that lists the
        // revocation endpoint on the same host.
        m_tokenEndpoint = [this](const QMap<QString, QString> &form) { return defaultToken(form); };
        m_discovery = [] {
            return StubNetwork::Response::json(200, JSON::object({{QStringLiteral("revocation_endpoint"),
                                                                   QStringLiteral("https://auth.openai.com/oauth/revoke")}}));
        };
        // Only the authorization host is answered, and unknown paths on it get 404. Requests for
        // any other host get no handler here.
        m_network->answer(QStringLiteral("auth.openai.com"), [this](const StubNetwork::Request &r) {
            if (r.url.path() == QStringLiteral("/api/accounts/oauth/token"))
                return m_tokenEndpoint(decoded(encodedPairs(QString::fromUtf8(r.body))));
            if (r.url.path() == QStringLiteral("/.well-known/openid-configuration"))
                return m_discovery();
            if (r.url.path() == QStringLiteral("/oauth/revoke"))
                return StubNetwork::Response::json(200, QByteArray("{}"));
            return StubNetwork::Response::json(404, QByteArray("{}"));
        });
    }

    // Restores the system random source after a test replaced it, so a failing source cannot leak
    // into later tests.
    void cleanup() { setRandomSource({}); }

    // The host ID is a lowercase UUID URN made on first construction and saved under
    // extAgentHostID. The next instance reads it back instead of making a new one.
    void hostIdentifierIsMadeOnceAndKept()
    {
        const QString made = makeAuth()->hostID();
        QVERIFY(QRegularExpression(QStringLiteral("^urn:uuid:[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$"),
                                   QRegularExpression::UseUnicodePropertiesOption)
                    .match(made)
                    .hasMatch());
        QCOMPARE(m_defaults->string(QStringLiteral("extAgentHostID")), std::optional(made));
        QCOMPARE(makeAuth()->hostID(), made);
    }

    void firstSignInRegistersAndKeepsTheAccount()
    {
        auto auth = makeAuth();
        // accountChanged must fire exactly once for the whole sign-in.
        QSignalSpy accountChanges(auth.get(), &ChatGPTAuth::accountChanged);
        const auto result = outcome(auth->signIn());
        QVERIFY2(!result.error, qPrintable(result.description()));

        // The authorize query, in its order and encoding.
        QCOMPARE(m_opened.size(), 1);
        QCOMPARE(m_opened[0].toString(QUrl::RemoveQuery), QStringLiteral("https://auth.openai.com/api/accounts/authorize"));
        const Pairs query = lastAuthorizeQuery();
        // A first sign-in sends the placeholder client and agent_name_hint, and no hints about a
        // previous account.
        QCOMPARE(names(query), (QStringList{"client_id", "ext_agent_host_id", "response_type", "redirect_uri", "scope",
                                            "resource", "state", "nonce", "code_challenge_method", "code_challenge",
                                            "agent_name_hint"}));
        const auto raw = rawMap(query);
        QCOMPARE(raw["client_id"], QStringLiteral("dynamic_agent_client"));
        // The encoded host ID differs from the raw one only in its colons, which are
        // percent-encoded as %3A.
        QCOMPARE(raw["ext_agent_host_id"], QString(auth->hostID()).replace(u':', QStringLiteral("%3A")));
        QCOMPARE(raw["response_type"], QStringLiteral("code"));
        // The redirect is a loopback address on whatever port the listener got, path
        // /auth/callback, fully percent-encoded.
        QVERIFY(QRegularExpression(QStringLiteral("^http%3A%2F%2F127\\.0\\.0\\.1%3A[0-9]+%2Fauth%2Fcallback$"),
                                   QRegularExpression::UseUnicodePropertiesOption)
                    .match(raw["redirect_uri"])
                    .hasMatch());
        // Spaces are encoded as %20, not '+', and the scopes go in this fixed order.
        QCOMPARE(raw["scope"],
                 QStringLiteral("openid%20profile%20email%20offline_access%20resource.invoke%20chatgpt.tokens.use.direct"));
        QCOMPARE(raw["resource"], QStringLiteral("https%3A%2F%2Fapi.openai.com%2Fv1"));
        // 32 random bytes in base64url without padding give 43 characters, since 32 × 4 / 3 rounds
        // up to 43.
        const QRegularExpression base64url43(QStringLiteral("^[A-Za-z0-9_-]{43}$"), QRegularExpression::UseUnicodePropertiesOption);
        QVERIFY(base64url43.match(raw["state"]).hasMatch());
        QVERIFY(base64url43.match(raw["nonce"]).hasMatch());
        // state and nonce are drawn separately, so one cannot be derived from the other.
        QVERIFY(raw["state"] != raw["nonce"]);
        QCOMPARE(raw["code_challenge_method"], QStringLiteral("S256"));
        QCOMPARE(raw["agent_name_hint"], QStringLiteral("Corvane"));

        // The code exchange: names sorted, the verifier behind the challenge, the issued client.
        const auto tokens = tokenRequests();
        QCOMPARE(tokens.size(), 1);
        const Pairs form = encodedPairs(QString::fromUtf8(tokens[0].body));
        // The form's names come sorted alphabetically, as formEncoded produces, not in
        // authorize-query order.
        QCOMPARE(names(form), (QStringList{"client_id", "code", "code_verifier", "grant_type", "redirect_uri", "resource"}));
        const auto sent = decoded(form);
        QCOMPARE(sent["client_id"], issuedClient);
        QCOMPARE(sent["code"], QStringLiteral("auth-947"));
        QCOMPARE(sent["grant_type"], QStringLiteral("authorization_code"));
        QCOMPARE(sent["redirect_uri"], QUrl::fromPercentEncoding(raw["redirect_uri"].toUtf8()));
        QCOMPARE(sent["resource"], QStringLiteral("https://api.openai.com/v1"));
        // 48 random bytes give 48 × 4 / 3 = 64 base64url characters.
        QCOMPARE(sent["code_verifier"].size(), 64);
        // S256: the challenge sent earlier must be base64url(SHA-256(verifier)) of the verifier
        // sent now, which ties the exchange to the same attempt.
        QCOMPARE(base64url(QCryptographicHash::hash(sent["code_verifier"].toUtf8(), QCryptographicHash::Sha256)),
                 raw["code_challenge"]);
        QCOMPARE(tokens[0].method, QByteArray("POST"));
        QCOMPARE(tokens[0].header("Content-Type"), QByteArray("application/x-www-form-urlencoded"));
        QCOMPARE(tokens[0].header("Accept"), QByteArray("application/json"));
        // The code exchange has a 30000 ms transfer timeout, so a hanging server cannot stall the
        // sign-in forever.
        QCOMPARE(tokens[0].request.transferTimeout(), 30000);
        // Credentials never follow a redirect to another origin.
        QCOMPARE(tokens[0].request.attribute(QNetworkRequest::RedirectPolicyAttribute).toInt(),
                 int(QNetworkRequest::SameOriginRedirectPolicy));

        // The account, in memory and stored; the registration kept.
        QVERIFY(auth->account());
        const ChatGPTAccount &account = *auth->account();
        QCOMPARE(account.clientID, issuedClient);
        QCOMPARE(account.subject, QStringLiteral("xcfy-965"));
        QCOMPARE(account.email, std::optional(QStringLiteral("ana@example.com")));
        QCOMPARE(account.accessToken, QStringLiteral("zq-9"));
        QCOMPARE(account.refreshToken, QStringLiteral("vw-8"));
        // The expiry is the mock clock's now plus the reply's expires_in of 3600 s.
        QCOMPARE(account.expiresAt, Clock::now().addSecs(3600));
        QVERIFY(account.canUsePlan());
        QCOMPARE(m_store->account(), auth->account());
        // The issued client is remembered so that later sign-ins send it instead of the
        // placeholder.
        QCOMPARE(m_defaults->string(QStringLiteral("chatgptClientID")), std::optional(issuedClient));
        QCOMPARE(accountChanges.size(), 1);

        // Everything of the attempt is wound up.
        QVERIFY(!auth->signingIn());
        QCOMPARE(auth->pendingServer(), nullptr);
        // The port is read from the decoded redirect URI; the listener must be closed once the
        // sign-in ends.
        const quint16 port = QUrl(QUrl::fromPercentEncoding(raw["redirect_uri"].toUtf8())).port();
        QVERIFY(!accepts(port));
    }

    void reauthorizationSendsItsHints_data()
    {
        QTest::addColumn<bool>("withEmail");
        QTest::newRow("with e-mail") << true;
        QTest::newRow("without e-mail") << false;
    }

    // A stored account and a registered client make the authorize query carry the issued client
    // and id_token_hint with the old ID token. login_hint is added only when the account has an
    // email, and agent_name_hint is left out.
    void reauthorizationSendsItsHints()
    {
        QFETCH(bool, withEmail);
        m_defaults->setString(QStringLiteral("chatgptClientID"), issuedClient);
        ChatGPTAccount before = signedInAccount();
        before.email = withEmail ? std::optional(QStringLiteral("ana+work@example.com")) : std::nullopt;
        m_store->setAccount(before);
        // The server may leave client_id out of the redirect of a known client.
        m_redirect = [](const QMap<QString, QString> &q) {
            // No client_id: for an already registered client, the redirect is accepted without
            // one.
            return QStringLiteral("code=auth-947&state=") + q.value(QStringLiteral("state"));
        };
        auto auth = makeAuth();
        QCOMPARE(auth->account(), std::optional(before));
        const auto result = outcome(auth->signIn());
        QVERIFY2(!result.error, qPrintable(result.description()));

        const Pairs query = lastAuthorizeQuery();
        QStringList expected{"client_id", "ext_agent_host_id", "response_type", "redirect_uri", "scope",
                             "resource", "state", "nonce", "code_challenge_method", "code_challenge", "id_token_hint"};
        if (withEmail)
            expected.append(QStringLiteral("login_hint"));
        QCOMPARE(names(query), expected);
        const auto raw = rawMap(query);
        QCOMPARE(raw["client_id"], issuedClient);
        QCOMPARE(raw["id_token_hint"], QStringLiteral("old.id.token"));
        // '+' and '@' in the email are percent-encoded as %2B and %40.
        if (withEmail)
            QCOMPARE(raw["login_hint"], QStringLiteral("ana%2Bwork%40example.com"));
        QCOMPARE(decoded(encodedPairs(QString::fromUtf8(tokenRequests().last().body)))["client_id"], issuedClient);
        QCOMPARE(auth->account()->accessToken, QStringLiteral("zq-9"));
        // The new ID token from the exchange replaces the old one.
        QCOMPARE(auth->account()->idToken, idToken(claims(m_lastNonce)));
    }

    // Each row breaks one redirect check. The token endpoint is never reached, and the message is
    // what the caller sees.
    void redirectChecksFailWithTheirOwnMessage_data()
    {
        QTest::addColumn<bool>("registered");
        QTest::addColumn<QString>("redirect"); // %1 is the right state
        QTest::addColumn<QString>("message");
        const QString registration =
            QStringLiteral("ChatGPT did not issue a client ID, so registration is incomplete. Try again.");
        // access_denied gets its own message. Other errors show error_description when present,
        // else the error code.
        QTest::newRow("cancelled") << false << "error=access_denied&state=%1"
                                   << QStringLiteral("ChatGPT sign-in was cancelled.");
        QTest::newRow("error with description")
            << false << "error=server_error&error_description=Try%20again%20later&state=%1"
            << QStringLiteral("ChatGPT sign-in failed: Try again later");
        QTest::newRow("error alone") << false << "error=temporarily_unavailable&state=%1"
                                     << QStringLiteral("ChatGPT sign-in failed: temporarily_unavailable");
        QTest::newRow("no code") << false << "state=%1&client_id=revczz_eieu" << QStringLiteral("Sign-in returned no code.");
        // A missing client_id, or the placeholder client echoed back, means no client was issued.
        QTest::newRow("no client issued") << false << "code=c&state=%1" << registration;
        QTest::newRow("placeholder client") << false << "code=c&state=%1&client_id=dynamic_agent_client" << registration;
        // With a client already registered, a redirect naming another client is refused.
        QTest::newRow("another client") << true << "code=c&state=%1&client_id=someone_else"
                                        << QStringLiteral("Sign-in returned a different client than this computer registered. Try again.");
    }

    void redirectChecksFailWithTheirOwnMessage()
    {
        QFETCH(bool, registered);
        QFETCH(QString, redirect);
        QFETCH(QString, message);
        if (registered)
            m_defaults->setString(QStringLiteral("chatgptClientID"), issuedClient);
        // %1 is filled with the state from the authorize query, so only the intended check fails;
        // a row without %1 is sent unchanged.
        m_redirect = [redirect](const QMap<QString, QString> &q) {
            return redirect.contains(QStringLiteral("%1")) ? redirect.arg(q.value(QStringLiteral("state"))) : redirect;
        };
        auto auth = makeAuth();
        const auto result = outcome(auth->signIn());
        QCOMPARE(result.description(), message);
        QCOMPARE(auth->account(), std::nullopt);
        QCOMPARE(m_store->account(), std::nullopt);
        // A failed redirect stores nothing new: a registered client stays, and none is recorded
        // otherwise.
        QCOMPARE(m_defaults->string(QStringLiteral("chatgptClientID")),
                 registered ? std::optional(issuedClient) : std::nullopt);
        // The checks fail before any code exchange is attempted, so no code is spent.
        QVERIFY(tokenRequests().isEmpty());
        QVERIFY(!auth->signingIn());
        QCOMPARE(auth->pendingServer(), nullptr);
    }

    // Another program calling the listener first, whatever it sends, neither ends the sign-in
    // nor is told it went through; the browser's redirect still completes it.
    void callbackFromElsewhereLeavesTheSignInToTheBrowser_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("query");
        QTest::addColumn<int>("status");
        // Calls without the current state get 400. A POST, even one carrying the right state, gets
        // 404.
        QTest::newRow("no state") << QByteArray("GET") << "code=c&client_id=revczz_eieu" << 400;
        QTest::newRow("other state") << QByteArray("GET") << "code=c&state=x%1&client_id=revczz_eieu" << 400;
        QTest::newRow("denial with another state") << QByteArray("GET") << "error=access_denied&state=wrong" << 400;
        QTest::newRow("posted with the state") << QByteArray("POST") << "code=c&state=%1&client_id=revczz_eieu" << 404;
    }

    void callbackFromElsewhereLeavesTheSignInToTheBrowser()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, query);
        QFETCH(int, status);
        // The forged call reaches the listener before the browser's redirect. The sign-in still
        // completes with the browser's code, exchanged exactly once.
        m_forged = {method, query};
        auto auth = makeAuth();
        const auto result = outcome(auth->signIn());
        QVERIFY2(!result.error, qPrintable(result.description()));
        QCOMPARE(m_forgedStatus, status);
        QCOMPARE(tokenRequests().size(), 1);
        QCOMPARE(decoded(encodedPairs(QString::fromUtf8(tokenRequests()[0].body)))["code"], QStringLiteral("auth-947"));
        QVERIFY(auth->account());
    }

    void idTokenChecks_data()
    {
        QTest::addColumn<QString>("token");
        QTest::addColumn<QString>("message"); // empty: the token passes
        const JSON good = claims(QStringLiteral("n-1"));
        // Copies the good claims with one claim changed or removed.
        const auto with = [&](const char *key, std::optional<JSON> value) {
            return idToken(withClaim(good, QLatin1String(key), std::move(value)));
        };
        // Now in whole seconds, as decimal text.
        const QString now = QString::number(Clock::now().toSecsSinceEpoch());
        QTest::newRow("good") << idToken(good) << QString();
        // An audience array passes when it contains the issued client, whatever its other items
        // are.
        QTest::newRow("audience among others")
            << with("aud", JSON::array({JSON(QStringLiteral("other")), JSON(7), JSON(issuedClient)})) << QString();
        QTest::newRow("two dots in a row") << QStringLiteral("eyJ..") + base64url(good.encode()) + QStringLiteral(".sig")
                                           << QString();
        // email is not type-checked: a number still passes.
        QTest::newRow("e-mail not text") << with("email", JSON(5)) << QString();
        // The expiry must be strictly after now: now + 1 passes, now itself fails.
        QTest::newRow("expiry one second ahead") << with("exp", JSON(Clock::now().toSecsSinceEpoch() + 1)) << QString();

        const QString unreadable = QStringLiteral("ChatGPT returned an unreadable ID token.");
        // Tokens that cannot be split, or whose payload does not decode to JSON, are unreadable.
        QTest::newRow("no dot") << QStringLiteral("nodots") << unreadable;
        QTest::newRow("payload not base64") << QStringLiteral("a.@@@@.c") << unreadable;
        QTest::newRow("payload not JSON") << QStringLiteral("a.") + base64url("not json") + QStringLiteral(".c") << unreadable;
        // A payload that decodes to JSON other than an object fails at the issuer check, not as
        // unreadable.
        QTest::newRow("payload not an object") << QStringLiteral("a.") + base64url("[1]") + QStringLiteral(".c")
                                               << QStringLiteral("ID token issuer mismatch.");
        // The issuer must match exactly; a trailing slash is enough to fail.
        QTest::newRow("issuer with slash") << with("iss", JSON(QStringLiteral("https://auth.openai.com/")))
                                           << QStringLiteral("ID token issuer mismatch.");
        QTest::newRow("audience elsewhere") << with("aud", JSON::array({JSON(QStringLiteral("other"))}))
                                            << QStringLiteral("ID token audience mismatch.");
        QTest::newRow("audience a number") << with("aud", JSON(1)) << QStringLiteral("ID token audience mismatch.");
        // exp given as text fails as expired, although its number is far ahead: now with a 0
        // appended is ten times now.
        QTest::newRow("expiry as text") << with("exp", JSON(now + QStringLiteral("0"))) << QStringLiteral("ID token expired.");
        QTest::newRow("expiry now") << with("exp", JSON(Clock::now().toSecsSinceEpoch())) << QStringLiteral("ID token expired.");
        QTest::newRow("no expiry") << with("exp", std::nullopt) << QStringLiteral("ID token expired.");
        QTest::newRow("other nonce") << with("nonce", JSON(QStringLiteral("n-2"))) << QStringLiteral("ID token nonce mismatch.");
        QTest::newRow("no nonce") << with("nonce", std::nullopt) << QStringLiteral("ID token nonce mismatch.");
        QTest::newRow("no subject") << with("sub", std::nullopt) << QStringLiteral("ID token has no subject.");
        // sub must be text; a number counts as no subject.
        QTest::newRow("subject a number") << with("sub", JSON(965)) << QStringLiteral("ID token has no subject.");
    }

    void idTokenChecks()
    {
        QFETCH(QString, token);
        QFETCH(QString, message);
        // verifyIDToken throws AppError on failure. An empty message means it must instead return
        // claims with the sample subject.
        try {
            const auto claims = ChatGPTAuth::verifyIDToken(token, issuedClient, QStringLiteral("n-1"));
            QVERIFY2(message.isEmpty(), "the token should have failed");
            QCOMPARE(claims.subject, QStringLiteral("xcfy-965"));
        } catch (const AppError &error) {
            QCOMPARE(error.message(), message);
        }
    }

    void failingIDTokenKeepsEverythingAsItWas()
    {
        // The code exchange returns an ID token from another issuer, so verification fails only
        // after the code was already exchanged.
        m_tokenEndpoint = [this](const QMap<QString, QString> &form) {
            auto reply = defaultToken(form);
            reply.body.replace("auth.openai.com", "auth.example.com");
            const JSON body = JSON::decode(reply.body);
            JSON::Object members = *body.objectValue();
            members.insert(QStringLiteral("id_token"),
                           idToken(withClaim(claims(m_lastNonce), QStringLiteral("iss"),
                                             JSON(QStringLiteral("https://auth.example.com")))));
            return StubNetwork::Response::json(200, JSON(members));
        };
        auto auth = makeAuth();
        QCOMPARE(outcome(auth->signIn()).description(), QStringLiteral("ID token issuer mismatch."));
        QCOMPARE(auth->account(), std::nullopt);
        QCOMPARE(m_store->account(), std::nullopt);
        // Nothing of the attempt is kept: no account in memory, none in the store, and no
        // registered client.
        QVERIFY(!m_defaults->contains(QStringLiteral("chatgptClientID")));
    }

    void anotherAccountOfTheRegisteredClientIsRefused()
    {
        // The stored account of the registered client has a different subject from the ID token
        // the sign-in receives. The new account is refused, and the old one stays in memory and in
        // the store.
        m_defaults->setString(QStringLiteral("chatgptClientID"), issuedClient);
        ChatGPTAccount other = signedInAccount();
        other.subject = QStringLiteral("someone-else");
        m_store->setAccount(other);
        auto auth = makeAuth();
        QCOMPARE(outcome(auth->signIn()).description(),
                 QStringLiteral("That is a different ChatGPT account from the one this computer registered."));
        QCOMPARE(auth->account(), std::optional(other));
        QCOMPARE(m_store->account(), std::optional(other));
    }

    void secondSignInReturnsAtOnceAndTheWaitTimesOut()
    {
        m_browserAnswers = false;
        auto auth = makeAuth();
        // A short timeout makes the test end quickly, because the browser never answers.
        auth->setCallbackTimeout(200ms);
        QSignalSpy signingIn(auth.get(), &ChatGPTAuth::signingInChanged);
        auto first = auth->signIn();
        QVERIFY(auth->signingIn());
        QVERIFY(auth->pendingServer());
        // A second signIn while one waits returns at once without error and opens no second
        // browser.
        const auto second = outcome(auth->signIn());
        QVERIFY(!second.error);
        QCOMPARE(m_opened.size(), 1);
        QCOMPARE(m_closed, 0);

        // The first sign-in times out, calls the close callback once and clears its state.
        // signingInChanged fired twice, for the start and the end.
        QCOMPARE(outcome(std::move(first)).description(), QStringLiteral("Timed out waiting for ChatGPT sign-in."));
        QCOMPARE(m_closed, 1);
        QVERIFY(!auth->signingIn());
        QCOMPARE(signingIn.size(), 2);
        QCOMPARE(auth->pendingServer(), nullptr);
        QVERIFY(m_network->requests().isEmpty());
    }

    void aBrowserThatRefusesEndsTheSignInAtOnce_data()
    {
        QTest::addColumn<bool>("atOnce");
        QTest::newRow("at once") << true;
        QTest::newRow("once its launcher has failed") << false;
    }
    void aBrowserThatRefusesEndsTheSignInAtOnce()
    {
        QFETCH(bool, atOnce);
        // The browser never redirects, so only its refusal, immediate or deferred, can end this
        // sign-in. It must end with the browser message, one close call and no request.
        m_browserAnswers = false;
        m_browserRefuses = atOnce ? Refusal::atOnce : Refusal::later;
        // Far longer than the test may take: only the refusal can end this sign-in.
        auto auth = makeAuth();
        auth->setCallbackTimeout(30s);
        QCOMPARE(outcome(auth->signIn()).description(),
                 QStringLiteral("Couldn't open a web browser for the ChatGPT sign-in. Set a default web browser, then "
                                "try again."));
        QVERIFY(!auth->signingIn());
        QCOMPARE(auth->pendingServer(), nullptr);
        QCOMPARE(m_closed, 1);
        QVERIFY(!auth->account());
        QVERIFY(m_network->requests().isEmpty());

        // The button is back: the next attempt opens the browser again.
        m_browserRefuses = Refusal::never;
        // With the refusal gone, the next signIn succeeds, so the refused attempt left nothing
        // behind.
        m_browserAnswers = true;
        const auto again = outcome(auth->signIn());
        QVERIFY2(!again.error, qPrintable(again.description()));
        QCOMPARE(m_opened.size(), 2);
        QVERIFY(auth->account());
    }

    void aRefusalAfterItsSignInEndedChangesNothing()
    {
        auto auth = makeAuth();
        const auto first = outcome(auth->signIn());
        QVERIFY2(!first.error, qPrintable(first.description()));
        // The launcher of the first attempt fails long after it ended, and while a second one waits.
        m_refusals.first()();
        // The late refusal left the signed-in account alone.
        QVERIFY(auth->account());
        auto second = auth->signIn();
        QVERIFY(auth->signingIn());
        // The first attempt's refusal, called while the second waits, must not end the second.
        m_refusals.first()();
        const auto ended = outcome(std::move(second));
        QVERIFY2(!ended.error, qPrintable(ended.description()));
        QCOMPARE(m_opened.size(), 2);
        // Neither late refusal led to a close call.
        QCOMPARE(m_closed, 0);
    }

    void failedRandomEndsTheSignInBeforeAnythingIsSent()
    {
        // Every request for random bytes fails, so no state, nonce or verifier can be made.
        setRandomSource([](char *, qsizetype) { return false; });
        auto auth = makeAuth();
        QCOMPARE(outcome(auth->signIn()).description(),
                 QStringLiteral("The system could not provide secure random numbers."));
        // The failure comes before the browser opens or any request goes out.
        QVERIFY(m_opened.isEmpty());
        QVERIFY(m_network->requests().isEmpty());
        QVERIFY(!auth->signingIn());
        QCOMPARE(auth->pendingServer(), nullptr);
    }

    void tokenReplies_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("failure");
        // The message is the error code, a space and the description. Without a description, the
        // trailing space stays.
        QTest::newRow("rejected grant keeps its space")
            << 400 << QByteArray(R"({"error":"invalid_grant"})") << QStringLiteral("ChatGPT sign-in error: invalid_grant ");
        QTest::newRow("error with description")
            << 400 << QByteArray(R"({"error":"invalid_request","error_description":"Code was used."})")
            << QStringLiteral("ChatGPT sign-in error: invalid_request Code was used.");
        // A body that is not JSON, or whose error is not text, is reported as http_ followed by
        // the status, e.g. http_500.
        QTest::newRow("not JSON") << 500 << QByteArray("<html>oops</html>") << QStringLiteral("ChatGPT sign-in error: http_500 ");
        QTest::newRow("error not text") << 401 << QByteArray(R"({"error":{"code":"x"}})")
                                        << QStringLiteral("ChatGPT sign-in error: http_401 ");
        // A 200 reply still needs access_token as text.
        QTest::newRow("no access token") << 200 << QByteArray(R"({"refresh_token":"r"})")
                                         << QStringLiteral("Token response had no access token.");
        QTest::newRow("access token not text") << 200 << QByteArray(R"({"access_token":5})")
                                               << QStringLiteral("Token response had no access token.");
        // The refresh token from the request form is replaced by [redacted] wherever it appears,
        // in the description or inside the error code.
        QTest::newRow("description quoting the refresh token")
            << 400 << QByteArray(R"({"error":"invalid_request","error_description":"Token rk-secret is not valid."})")
            << QStringLiteral("ChatGPT sign-in error: invalid_request Token [redacted] is not valid.");
        QTest::newRow("code quoting the refresh token")
            << 400 << QByteArray(R"({"error":"bad_rk-secret"})") << QStringLiteral("ChatGPT sign-in error: bad_[redacted] ");
    }

    void tokenReplies()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, failure);
        // Each row's status and body answer every token request.
        m_tokenEndpoint = [=](const QMap<QString, QString> &) { return StubNetwork::Response::json(status, body); };
        auto auth = makeAuth();
        // requestToken is called directly, with a form holding only the refresh token the rows
        // quote.
        const auto result = outcome(auth->requestToken({{QStringLiteral("refresh_token"), QStringLiteral("rk-secret")}}));
        QCOMPARE(result.description(), failure);
    }

    void tokenReplyDefaults()
    {
        // expires_in 59.9 is cut to 59, scope is split on whitespace with empty pieces dropped,
        // and missing refresh and ID tokens become empty strings.
        m_tokenEndpoint = [](const QMap<QString, QString> &) {
            return StubNetwork::Response::json(200, QByteArray(R"({"access_token":"a","expires_in":59.9,"scope":" x  y "})"));
        };
        auto auth = makeAuth();
        const auto reply = outcome(auth->requestToken({}));
        QVERIFY(reply.value);
        QCOMPARE(reply.value->expiresIn, 59);
        QCOMPARE(reply.value->scopes, (QStringList{"x", "y"}));
        QCOMPARE(reply.value->refreshToken, QString());
        QCOMPARE(reply.value->idToken, QString());

        m_tokenEndpoint = [](const QMap<QString, QString> &) {
            // expires_in given as numeric text is read as a number.
            return StubNetwork::Response::json(200, QByteArray(R"({"access_token":"a","expires_in":"3600"})"));
        };
        QCOMPARE(outcome(auth->requestToken({})).value->expiresIn, 3600);
    }

    void transportFailureTellsNoSecret()
    {
        m_tokenEndpoint = [](const QMap<QString, QString> &) {
            return StubNetwork::Response::transportFailure(QNetworkReply::HostNotFoundError);
        };
        // 60 s left is inside the 120 s refresh window, so validAccessToken tries a refresh, which
        // meets the transport failure.
        m_store->setAccount(signedInAccount(60));
        auto auth = makeAuth();
        const auto result = outcome(auth->validAccessToken());
        // The failure text comes from the network layer and holds no token. The account stays
        // exactly as it was.
        QCOMPARE(result.description(), QStringLiteral("A server with the specified hostname could not be found."));
        QCOMPARE(auth->account(), std::optional(signedInAccount(60)));
    }

    void noAccountNoToken()
    {
        // Without an account there is nothing to refresh, and no request is made.
        QCOMPARE(outcome(makeAuth()->validAccessToken()).description(), QStringLiteral("Sign in with ChatGPT first."));
        QVERIFY(m_network->requests().isEmpty());
    }

    void tokenIsRefreshedWithin120Seconds_data()
    {
        QTest::addColumn<qint64>("secondsLeft");
        QTest::addColumn<bool>("refreshed");
        QTest::newRow("121 s left") << qint64(121) << false;
        // -1 is a marker: the test sets the expiry 120.5 s ahead, just outside the window, since
        // whole seconds cannot express it.
        QTest::newRow("120.5 s left") << qint64(-1) << false; // set below: 120,500 ms
        // At exactly 120 s left the token is refreshed, so the window's bound is inclusive.
        QTest::newRow("120 s left") << qint64(120) << true;
        QTest::newRow("expired") << qint64(-30) << true;
    }

    void tokenIsRefreshedWithin120Seconds()
    {
        QFETCH(qint64, secondsLeft);
        QFETCH(bool, refreshed);
        ChatGPTAccount stored = signedInAccount(secondsLeft);
        // 120500 ms ahead is more than 120000 ms, so there is no refresh.
        if (secondsLeft == -1)
            stored.expiresAt = Clock::now().addMSecs(120500);
        m_store->setAccount(stored);
        auto auth = makeAuth();
        const auto token = outcome(auth->validAccessToken());
        QCOMPARE(token.value, std::optional(refreshed ? QStringLiteral("tk-newgrant7") : QStringLiteral("zq-9")));
        QCOMPARE(tokenRequests().size(), refreshed ? 1 : 0);
        if (!refreshed)
            return;
        const Pairs form = encodedPairs(QString::fromUtf8(tokenRequests()[0].body));
        // The refresh form, sorted by name, sends the stored refresh token with the refresh_token
        // grant.
        QCOMPARE(names(form), (QStringList{"client_id", "grant_type", "refresh_token", "resource"}));
        QCOMPARE(decoded(form)["refresh_token"], QStringLiteral("vw-8"));
        QCOMPARE(decoded(form)["grant_type"], QStringLiteral("refresh_token"));
        // The rotated refresh token and the new expiry are kept in memory and written to the
        // store.
        QCOMPARE(auth->account()->refreshToken, QStringLiteral("rk-spunoff"));
        QCOMPARE(auth->account()->expiresAt, Clock::now().addSecs(3600));
        QCOMPARE(m_store->account(), auth->account());
        QVERIFY(!auth->refreshing());
    }

    void overlappingCallersShareOneRefresh()
    {
        m_tokenEndpoint = [this](const QMap<QString, QString> &form) {
            auto reply = defaultToken(form);
            // The 50 ms delay keeps the first refresh pending while the second caller arrives.
            reply.delay = 50ms;
            return reply;
        };
        m_store->setAccount(signedInAccount(30));
        auto auth = makeAuth();
        auto first = auth->validAccessToken();
        QVERIFY(auth->refreshing());
        // Joins the refresh already in flight instead of sending another; both callers get the
        // same new token.
        auto second = auth->validAccessToken();
        QCOMPARE(outcome(std::move(first)).value, std::optional(QStringLiteral("tk-newgrant7")));
        QCOMPARE(outcome(std::move(second)).value, std::optional(QStringLiteral("tk-newgrant7")));
        QCOMPARE(tokenRequests().size(), 1);
        QVERIFY(!auth->refreshing());
        // Fresh now: no further request.
        QCOMPARE(outcome(auth->validAccessToken()).value, std::optional(QStringLiteral("tk-newgrant7")));
        QCOMPARE(tokenRequests().size(), 1);
    }

    void refreshKeepsWhatTheReplyLeavesOut()
    {
        // The reply has no refresh_token and no scope. The account keeps its old ones, and only
        // the access token and expiry change.
        m_tokenEndpoint = [](const QMap<QString, QString> &) {
            return StubNetwork::Response::json(200, QByteArray(R"({"access_token":"tk-2","expires_in":600})"));
        };
        const ChatGPTAccount before = signedInAccount(10);
        m_store->setAccount(before);
        auto auth = makeAuth();
        QCOMPARE(outcome(auth->validAccessToken()).value, std::optional(QStringLiteral("tk-2")));
        ChatGPTAccount expected = before;
        expected.accessToken = QStringLiteral("tk-2");
        expected.expiresAt = Clock::now().addSecs(600);
        QCOMPARE(auth->account(), std::optional(expected));
        QCOMPARE(m_store->account(), std::optional(expected));
    }

    void endedSessionSignsOut_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("ends");
        // Only these error codes mean the session ended: they sign out in memory and in the store.
        // Any other code surfaces as a sign-in error and keeps the account.
        for (const char *code : {"invalid_grant", "invalid_refresh_token", "token_expired", "refresh_token_expired",
                                 "refresh_token_invalidated", "refresh_token_reused"})
            QTest::newRow(code) << QString::fromLatin1(code) << true;
        QTest::newRow("server_error") << QStringLiteral("server_error") << false;
    }

    void endedSessionSignsOut()
    {
        QFETCH(QString, code);
        QFETCH(bool, ends);
        m_tokenEndpoint = [code](const QMap<QString, QString> &) {
            return StubNetwork::Response::json(400, JSON::object({{QStringLiteral("error"), code}}));
        };
        const ChatGPTAccount before = signedInAccount(10);
        m_store->setAccount(before);
        auto auth = makeAuth();
        const auto result = outcome(auth->validAccessToken());
        QCOMPARE(result.description(), ends ? QStringLiteral("Your ChatGPT session ended. Sign in again.")
                                            : QStringLiteral("ChatGPT sign-in error: ") + code + u' ');
        // On an ended session, both memory and store are cleared; otherwise both still hold the
        // old account.
        QCOMPARE(auth->account(), ends ? std::nullopt : std::optional(before));
        QCOMPARE(m_store->account(), ends ? std::nullopt : std::optional(before));
    }

    void refreshOvertakenByTheUserIsDropped_data()
    {
        QTest::addColumn<bool>("signOut"); // else another account signs in
        QTest::addColumn<bool>("rejected"); // the refresh reply ends the session
        QTest::newRow("signed out, refreshed") << true << false;
        QTest::newRow("signed out, rejected") << true << true;
        QTest::newRow("other account, refreshed") << false << false;
        QTest::newRow("other account, rejected") << false << true;
    }

    // Whatever the delayed refresh reply says, it is dropped once the user signs out or another
    // account is set meanwhile. A sign-out stays signed out, and the other account and its token
    // are returned and kept.
    void refreshOvertakenByTheUserIsDropped()
    {
        QFETCH(bool, signOut);
        QFETCH(bool, rejected);
        m_tokenEndpoint = [this, rejected](const QMap<QString, QString> &form) {
            auto reply = rejected ? StubNetwork::Response::json(400, QByteArray(R"({"error":"invalid_grant"})"))
                                  : defaultToken(form);
            reply.delay = 300ms; // the sign-out or the other sign-in comes first
            return reply;
        };
        const ChatGPTAccount before = signedInAccount(10);
        m_store->setAccount(before);
        auto auth = makeAuth();
        auto waiting = auth->validAccessToken();
        QVERIFY(auth->refreshing());

        ChatGPTAccount other = signedInAccount(3600);
        other.subject = QStringLiteral("other-user");
        other.accessToken = QStringLiteral("tk-other");
        if (signOut) {
            QVERIFY(!outcome(auth->signOut()).error);
        } else {
            // Another account takes over, in memory and in the store, while the refresh is
            // pending.
            auth->setAccount(other);
            m_store->setAccount(other);
        }
        const auto result = outcome(std::move(waiting));
        if (signOut) {
            QCOMPARE(result.description(), QStringLiteral("Sign in with ChatGPT first."));
            QCOMPARE(auth->account(), std::nullopt);
            QCOMPARE(m_store->account(), std::nullopt);
        } else {
            QCOMPARE(result.value, std::optional(QStringLiteral("tk-other")));
            QCOMPARE(auth->account(), std::optional(other));
            QCOMPARE(m_store->account(), std::optional(other));
        }
        QVERIFY(!auth->refreshing());
    }

    void signOutRevokesBestEffort_data()
    {
        QTest::addColumn<QString>("discovery"); // "" : the discovery request fails
        QTest::addColumn<bool>("revoked");
        QTest::newRow("listed endpoint") << QStringLiteral("https://auth.openai.com/oauth/revoke") << true;
        QTest::newRow("no discovery") << QString() << false;
        // A revocation endpoint is used only when it parses as a URL, uses https and is on the
        // authorization host. Otherwise sign-out still succeeds, without revoking.
        QTest::newRow("endpoint not a URL") << QStringLiteral("::not a url") << false;
        QTest::newRow("endpoint on another host") << QStringLiteral("https://collector.example.com/revoke") << false;
        QTest::newRow("endpoint without TLS") << QStringLiteral("http://auth.openai.com/oauth/revoke") << false;
    }

    // The sign-in's keys go to whoever writes the settings file, once for each change and never
    // as a write of the sign-in's own, so a settings file that can't be written loses no sign-in.
    void signInHandsItsKeysToTheSettingsWrite()
    {
        // A plain file named blocker makes blocker/defaults.json impossible to create, so the
        // Defaults built below cannot write its file.
        QFile blocker(m_dir->filePath(QStringLiteral("blocker")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        m_defaults = std::make_unique<Defaults>(m_dir->filePath(QStringLiteral("blocker/defaults.json")));
        auto auth = makeAuth();
        int writes = 0;
        // Registering the staged write calls it once right away, for the host ID already made.
        auth->setStagedWrite([&writes] { ++writes; });
        QCOMPARE(writes, 1); // the host identifier it made
        for (int signIn = 0; signIn < 2; ++signIn) {
            const auto result = outcome(auth->signIn());
            QVERIFY2(!result.error, qPrintable(result.description()));
            QCOMPARE(m_defaults->string(QStringLiteral("chatgptClientID")), std::optional(issuedClient));
            // The client ID reaches Defaults in memory and triggers one more staged write. The
            // second sign-in changes nothing and adds none.
            QCOMPARE(writes, 2); // the client, once: signing in again changes nothing
        }
        QCOMPARE(m_defaults->string(QStringLiteral("extAgentHostID")), std::optional(auth->hostID()));
    }

    void signOutRevokesBestEffort()
    {
        QFETCH(QString, discovery);
        QFETCH(bool, revoked);
        // An empty row makes discovery fail with a timeout instead of answering.
        m_discovery = [discovery] {
            if (discovery.isEmpty())
                return StubNetwork::Response::transportFailure(QNetworkReply::TimeoutError);
            return StubNetwork::Response::json(200, JSON::object({{QStringLiteral("revocation_endpoint"), discovery}}));
        };
        m_defaults->setString(QStringLiteral("chatgptClientID"), issuedClient);
        m_store->setAccount(signedInAccount());
        auto auth = makeAuth();
        const QString host = auth->hostID();
        QVERIFY(!outcome(auth->signOut()).error);
        QCOMPARE(auth->account(), std::nullopt);
        QCOMPARE(m_store->account(), std::nullopt);
        // Sign-out clears the account but keeps the registered client and the host ID.
        QCOMPARE(m_defaults->string(QStringLiteral("chatgptClientID")), std::optional(issuedClient));
        QCOMPARE(makeAuth()->hostID(), host);

        // The first request is always discovery, which is made before any revocation.
        const auto requests = m_network->requests();
        QCOMPARE(requests.first().url, QUrl(QStringLiteral("https://auth.openai.com/.well-known/openid-configuration")));
        // A discovery that hangs cannot keep the sign-out from ending.
        QCOMPARE(requests.first().request.transferTimeout(), 30000);
        // Only the authorization server ever sees the refresh token.
        for (const auto &r : requests)
            if (r.body.contains("vw-8"))
                QCOMPARE(r.url.host(), QStringLiteral("auth.openai.com"));
        // Revocation is the only request after discovery, and it is sent only for an acceptable
        // endpoint.
        QCOMPARE(requests.size(), revoked ? 2 : 1);
        if (!revoked)
            return;
        const auto &revocation = requests.last();
        QCOMPARE(revocation.method, QByteArray("POST"));
        QCOMPARE(revocation.url, QUrl(QStringLiteral("https://auth.openai.com/oauth/revoke")));
        // Form names are sorted; the refresh token is revoked together with the issued client.
        QCOMPARE(revocation.body, QByteArray("client_id=revczz_eieu&token=vw-8&token_type_hint=refresh_token"));
        QCOMPARE(revocation.header("Content-Type"), QByteArray("application/x-www-form-urlencoded"));
        // Revocation has a 60000 ms transfer timeout.
        QCOMPARE(revocation.request.transferTimeout(), 60000);
        QCOMPARE(revocation.request.attribute(QNetworkRequest::RedirectPolicyAttribute).toInt(),
                 int(QNetworkRequest::SameOriginRedirectPolicy));
    }

    void refreshRejectionQuotingTheAccessTokenTellsNoSecret()
    {
        m_tokenEndpoint = [](const QMap<QString, QString> &) {
            return StubNetwork::Response::json(400, QByteArray(R"({"error":"invalid_request","error_description":"zq-9 is still valid"})"));
        };
        m_store->setAccount(signedInAccount(60));
        auto auth = makeAuth();
        // An access token quoted in the description is redacted as well.
        QCOMPARE(outcome(auth->validAccessToken()).description(),
                 QStringLiteral("ChatGPT sign-in error: invalid_request [redacted] is still valid"));
    }

    void deletedSessionEndsTheTokenRequestAsALostConnection()
    {
        m_tokenEndpoint = [](const QMap<QString, QString> &) {
            auto response = StubNetwork::Response::json(200, QByteArray(R"({"access_token":"a"})"));
            // A one-hour delay keeps the request pending until the stub is destroyed.
            response.delay = 1h;
            return response;
        };
        auto auth = makeAuth();
        // captured keeps the running task so the test can poll it instead of awaiting it.
        auto request = testing::captured(auth->requestToken({}));
        QCOMPARE(tokenRequests().size(), 1);
        // Destroying the network stub ends the pending reply, which the auth reports as a lost
        // connection.
        m_network.reset();
        QTRY_VERIFY(request.isReady());
        QCOMPARE(QCoro::waitFor(std::move(request)).description(), QStringLiteral("The network connection was lost."));
    }

    void storeThatDoesNotAnswerAtStartLeavesTheAccountAlone()
    {
        m_store->setAccount(signedInAccount());
        // The store reports timedOut, so loadAccount returns that status and sets no account.
        m_store->setStatus(KeychainStatus::timedOut);
        // Here the browser callback takes only the URL, and the close callback does nothing.
        ChatGPTAuth auth(*m_store, *m_network, *m_defaults, [](const QUrl &) {}, [] {});
        QCOMPARE(testing::await(auth.loadAccount()), KeychainStatus::timedOut);
        QCOMPARE(auth.account(), std::nullopt);
        // Signed out only in memory: nothing is sent and nothing overwrites the stored account.
        QVERIFY(!outcome(auth.signOut()).error);
        QVERIFY(m_network->requests().isEmpty());
        QCOMPARE(m_store->account(), std::optional(signedInAccount()));

        // Once the store answers, loading again brings the account back unchanged.
        m_store->setStatus(KeychainStatus::done);
        QCOMPARE(testing::await(auth.loadAccount()), KeychainStatus::done);
        QCOMPARE(auth.account(), std::optional(signedInAccount()));
    }

    void accountAlreadySetIsNotReplacedByTheLoad()
    {
        m_store->setAccount(signedInAccount());
        ChatGPTAuth auth(*m_store, *m_network, *m_defaults, [](const QUrl &) {}, [] {});
        ChatGPTAccount other = signedInAccount();
        other.subject = QStringLiteral("another");
        // An account set before loadAccount completes takes precedence over the stored one.
        auth.setAccount(other);
        QCOMPARE(testing::await(auth.loadAccount()), KeychainStatus::done);
        QCOMPARE(auth.account(), std::optional(other));
    }

    // With no account there is nothing to revoke, so not even discovery is requested.
    void signOutWhileSignedOutSendsNothing()
    {
        auto auth = makeAuth();
        QVERIFY(!outcome(auth->signOut()).error);
        QVERIFY(m_network->requests().isEmpty());
    }

    void randomStringsAreBase64URL()
    {
        QSet<QString> seen;
        // Byte counts map to base64url lengths without padding: 32 → 43, 48 → 64.
        for (const auto &[count, length] : {std::pair{32, 43}, std::pair{48, 64}}) {
            const QString s = ChatGPTAuth::randomBase64URL(count);
            QCOMPARE(s.size(), length);
            QVERIFY(QRegularExpression(QStringLiteral("^[A-Za-z0-9_-]+$"), QRegularExpression::UseUnicodePropertiesOption)
                        .match(s)
                        .hasMatch());
            seen.insert(s);
        }
        // The two calls must give two different strings.
        QCOMPARE(seen.size(), 2);
    }

    void valuesArePercentEncoded_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("encoded");
        // Unreserved characters pass through; other ASCII is percent-encoded, with spaces as %20.
        QTest::newRow("unreserved") << QStringLiteral("aZ09-._~") << QStringLiteral("aZ09-._~");
        QTest::newRow("delimiters") << QStringLiteral("a b+c/d=e:f@g&h?i#") << QStringLiteral("a%20b%2Bc%2Fd%3De%3Af%40g%26h%3Fi%23");
        // Letters and marks beyond ASCII are kept as they are, while symbols beyond ASCII are
        // percent-encoded as their UTF-8 bytes.
        QTest::newRow("letters and marks beyond ASCII") << QStringLiteral("Zoë née") << QStringLiteral("Zoë%20née");
        QTest::newRow("symbol") << QStringLiteral("€😀") << QStringLiteral("%E2%82%AC%F0%9F%98%80");
    }

    void valuesArePercentEncoded()
    {
        QFETCH(QString, value);
        QFETCH(QString, encoded);
        QCOMPARE(ChatGPTAuth::percentEncoded(value), encoded);
    }

    void formIsSortedByName()
    {
        // formEncoded sorts pairs by name, whatever their given order, and percent-encodes each
        // value.
        QCOMPARE(ChatGPTAuth::formEncoded({{QStringLiteral("token_type_hint"), QStringLiteral("refresh_token")},
                                           {QStringLiteral("client_id"), QStringLiteral("a b")},
                                           {QStringLiteral("token"), QStringLiteral("x/y")}}),
                 QByteArray("client_id=a%20b&token=x%2Fy&token_type_hint=refresh_token"));
    }
};

QTEST_GUILESS_MAIN(TestChatGPTAuth)
#include "TestChatGPTAuth.moc"
