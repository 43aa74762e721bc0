/*
 * Tests how AppModel turns a ChatGPT sign-in into a billing path, plan availability, a refreshed
 * model list and a one-time sign-up post to the report server. ChatGPTFixture gives the stub
 * network three hosts. The model list host answers with modelList. The report host answers with
 * signup. The auth host answers only its token path, through Browser::tokens. The fixture's
 * openBrowser hook hands the authorize URL to Browser, which redirects to the app's loopback
 * redirect_uri with a code or an error and echoes the state. The stub lambdas read the fixture's
 * fields when each request arrives, so a test changes modelList, signup or scopes before it awaits
 * refreshModels or signInWithChatGPT.
 */
#include "AppTesting.h"

#include "common/Await.h"
#include "model/Clock.h"
#include "model/JSON.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QUrlQuery>

using namespace corvane;
using namespace corvane::testing;

namespace {

const QString reportHost = QStringLiteral("reports.corvane.test");
// Used both as client_id in the redirect and as the aud claim of the ID token, so the two agree.
const QString issuedClient = QStringLiteral("revczz_eieu");

// Builds one element of a model list reply; display_name is left out when name is nullopt, and
// slug and name take any JSON so tests can feed non-string values to check that they are filtered.
JSON entry(const QString &visibility, const JSON &slug, const std::optional<JSON> &name = std::nullopt)
{
    JSON::Object o{{QStringLiteral("visibility"), JSON(visibility)}, {QStringLiteral("slug"), slug}};
    if (name)
        o.insert(QStringLiteral("display_name"), *name);
    return JSON(o);
}

// URL-safe alphabet with no trailing '=', the form of the segments of a dot-joined token; used for
// the claims segment of id_token.
QString base64url(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// The browser of a sign-in: it goes straight back to the app's loopback
// address with a code, as if the user had agreed at once.
struct Browser {
    QNetworkAccessManager loopback; // the redirect only ever goes to 127.0.0.1
    // Copied from the authorize URL by open() and put back into the token's claims, so open() must
    // run before tokens() for the nonces to match.
    QString nonce;
    QString error; // set: the user turned the request down with this error

    // Reads nonce, redirect_uri and state fully decoded, so percent escapes in the authorize URL
    // are undone before they are reused.
    void open(const QUrl &authorize)
    {
        const QUrlQuery query(authorize);
        nonce = query.queryItemValue(QStringLiteral("nonce"), QUrl::FullyDecoded);
        QUrl redirect(query.queryItemValue(QStringLiteral("redirect_uri"), QUrl::FullyDecoded));
        QUrlQuery back;
        if (error.isEmpty()) {
            back.addQueryItem(QStringLiteral("code"), QStringLiteral("auth-947"));
            back.addQueryItem(QStringLiteral("client_id"), issuedClient);
        } else {
            back.addQueryItem(QStringLiteral("error"), error);
        }
        // The state is echoed on both the success and the refusal branch, so the app can tie
        // either reply to its own request.
        back.addQueryItem(QStringLiteral("state"), query.queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded));
        redirect.setQuery(back);
        // The GET is queued with a zero timer, so it is sent from the event loop after open() has
        // returned; the lambda captures this, so the Browser must outlive that turn of the loop,
        // and each reply deletes itself when finished.
        QTimer::singleShot(0, &loopback, [this, redirect] {
            QNetworkReply *reply = loopback.get(QNetworkRequest(redirect));
            QObject::connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
        });
    }

    // The token endpoint's reply to the code, granting `scopes`.
    StubNetwork::Response tokens(const QString &scopes) const
    {
        // exp lies one hour past the mocked clock's now, so the token is unexpired for the whole
        // test.
        const JSON claims = JSON::object({
            {QStringLiteral("iss"), QStringLiteral("https://auth.openai.com")},
            {QStringLiteral("aud"), issuedClient},
            {QStringLiteral("sub"), QStringLiteral("xcfy-965")},
            {QStringLiteral("email"), QStringLiteral("ana@example.com")},
            {QStringLiteral("nonce"), nonce},
            {QStringLiteral("exp"), JSON(Clock::now().toSecsSinceEpoch() + 3600)},
        });
        // id_token is three dot-joined segments: a fixed header, the base64url claims and a
        // literal signature; scope echoes the granted scopes that the plan-use tests vary.
        return StubNetwork::Response::json(200, JSON::object({
            {QStringLiteral("access_token"), QStringLiteral("zq-9")},
            {QStringLiteral("refresh_token"), QStringLiteral("vw-8")},
            {QStringLiteral("id_token"), QStringLiteral("eyJhbGciOiJSUzI1NiJ9.") + base64url(claims.encode())
                                             + QStringLiteral(".sig")},
            {QStringLiteral("expires_in"), 3600},
            {QStringLiteral("scope"), scopes},
        }));
    }
};

struct ChatGPTFixture : AppFixture {
    ChatGPTFixture()
    {
        // The refusal callback is ignored; a refusal is acted out through browser.error instead.
        openBrowser = [this](const QUrl &url, const ChatGPTAuth::BrowserRefused &) { browser.open(url); };
        // Each lambda returns the member as it stands at request time, so a test can swap the
        // reply after the fixture is built.
        network.answer(QStringLiteral("api.openai.com"), [this](const StubNetwork::Request &) { return modelList; });
        network.answer(reportHost, [this](const StubNetwork::Request &) { return signup; });
        // Only the token path is answered; any other path on the auth host gets a 404 with an
        // empty object.
        network.answer(QStringLiteral("auth.openai.com"), [this](const StubNetwork::Request &r) {
            if (r.url.path() == QStringLiteral("/api/accounts/oauth/token"))
                return browser.tokens(scopes);
            return StubNetwork::Response::json(404, QByteArray("{}"));
        });
        // Set before makeModel, along with the answers above, so the model is made with them
        // already in place.
        defaults->setString(Settings::reportServerKey, QStringLiteral("https://") + reportHost);
        makeModel();
    }

    // Matches the host and the path exactly, so a query string on a request does not affect the
    // match.
    QList<StubNetwork::Request> requestsTo(const QString &host, const QString &path) const
    {
        QList<StubNetwork::Request> out;
        for (const StubNetwork::Request &r : network.requests()) {
            if (r.url.host() == host && r.url.path() == path)
                out.append(r);
        }
        return out;
    }
    QList<StubNetwork::Request> modelRequests() const
    {
        return requestsTo(QStringLiteral("api.openai.com"), QStringLiteral("/v1/models"));
    }
    QList<StubNetwork::Request> signups() const { return requestsTo(reportHost, QStringLiteral("/api/signup")); }

    Browser browser;
    // The default grants the plan-use scope; a test drops it to act out a user who refused plan
    // use.
    QString scopes = QStringLiteral("openid email chatgpt.tokens.use.direct");
    // The default list holds one listed entry, so a successful refresh leaves availableModels() at
    // size 1.
    StubNetwork::Response modelList = StubNetwork::Response::json(
        200, JSON::object({{QStringLiteral("models"),
                            JSON::array({entry(QStringLiteral("list"), QStringLiteral("gpt-6.1-sol"),
                                               QStringLiteral("GPT-6.1 Sol"))})}}));
    StubNetwork::Response signup = StubNetwork::Response::json(200, QByteArray("{}"));
};

} // namespace

class TestAppModelChatGPT : public QObject {
    Q_OBJECT

    ScopedMockClock m_clock;

private slots:
    // The account column is a code: 0 signs no one in, 1 signs in without plan use, 2 signs in
    // with it. A key of one space still yields the API-key path, and with plan use the plan comes
    // first even when a key is set.
    void billingPathFollowsThePlanThenTheKey_data()
    {
        QTest::addColumn<int>("account"); // 0 none, 1 without plan use, 2 with it
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("path"); // empty: none
        QTest::newRow("nothing") << 0 << "" << "";
        QTest::newRow("account without plan use") << 1 << "" << "";
        QTest::newRow("any key counts") << 1 << " " << "on your OpenAI API key";
        QTest::newRow("plan first") << 2 << "sk-1" << "on your ChatGPT plan";
    }
    // Uses a bare AppFixture, as billingPath needs no network; an empty path column means the
    // expected value is nullopt.
    void billingPathFollowsThePlanThenTheKey()
    {
        QFETCH(int, account);
        QFETCH(QString, key);
        QFETCH(QString, path);
        AppFixture f;
        AppModel &model = f.makeModel();
        if (account > 0)
            f.auth->setAccount(signedInAccount(account == 2));
        model.setOpenAIKey(key);
        QCOMPARE(model.billingPath(), path.isEmpty() ? std::nullopt : std::optional(path));
    }

    // Whether the plan can be used is the model's to say, once, and it tells each change of it
    // only: another account that allows it, or a renewed token, is no change.
    void planAvailabilityFollowsTheAccount()
    {
        AppFixture f;
        AppModel &model = f.makeModel();
        QVERIFY(!model.planAvailable());
        QSignalSpy changed(&model, &AppModel::planAvailableChanged);

        // An account without plan use leaves availability false, so no signal is sent.
        f.auth->setAccount(signedInAccount(false));
        QVERIFY(!model.planAvailable());
        QCOMPARE(changed.size(), 0);
        f.auth->setAccount(signedInAccount(true));
        QVERIFY(model.planAvailable());
        QCOMPARE(changed.size(), 1);
        // Same plan use with a new access token: availability does not change, so the count stays
        // at 1.
        ChatGPTAccount renewed = signedInAccount(true);
        renewed.accessToken = QStringLiteral("zq-10");
        f.auth->setAccount(renewed);
        QCOMPARE(changed.size(), 1);
        f.auth->setAccount(std::nullopt);
        QVERIFY(!model.planAvailable());
        QCOMPARE(changed.size(), 2);
    }

    // The first refresh loads the one listed model. Signing out, then clearing the recorded
    // requests, lets the second refresh be checked alone: the list is emptied with one change
    // signal and no request is sent.
    void withoutAnAccountTheListIsEmptiedAndNothingIsSent()
    {
        ChatGPTFixture f;
        AppModel &model = *f.model;
        f.auth->setAccount(signedInAccount());
        await(model.refreshModels());
        QCOMPARE(model.availableModels().size(), 1);

        f.auth->setAccount(std::nullopt);
        f.network.clearRequests();
        // The spy is made after the sign-out, so only the refresh's own emission is counted.
        QSignalSpy changes(&model, &AppModel::availableModelsChanged);
        await(model.refreshModels());

        QVERIFY(model.availableModels().isEmpty());
        QCOMPARE(changes.size(), 1);
        QVERIFY(f.network.requests().isEmpty());
    }

    // Trace of the reply: "hide" is dropped, a numeric slug is dropped, a bare string element is
    // dropped, "List" is dropped because the visibility match is case-sensitive, and a non-string
    // display_name falls back to the slug. That leaves three entries in reply order, and the extra
    // "object" member is ignored.
    void modelListKeepsTheListedEntries()
    {
        ChatGPTFixture f;
        AppModel &model = *f.model;
        f.auth->setAccount(signedInAccount());
        f.modelList = StubNetwork::Response::json(200, JSON::object({
            {QStringLiteral("models"), JSON::array({
                entry(QStringLiteral("hide"), QStringLiteral("gpt-7-sol"), QStringLiteral("Hidden")),
                entry(QStringLiteral("list"), JSON(61)),
                entry(QStringLiteral("list"), QStringLiteral("gpt-6.5-luna")),
                JSON(QStringLiteral("not an entry")),
                entry(QStringLiteral("List"), QStringLiteral("gpt-6-sol")),
                entry(QStringLiteral("list"), QStringLiteral("gpt-6.1-sol"), JSON(5)),
                entry(QStringLiteral("list"), QStringLiteral("gpt-6.2-sol"), QStringLiteral("GPT-6.2 Sol")),
            })},
            {QStringLiteral("object"), QStringLiteral("list")},
        }));

        await(model.refreshModels());

        const QList<ChatGPTModel> expected{{QStringLiteral("gpt-6.5-luna"), QStringLiteral("gpt-6.5-luna")},
                                           {QStringLiteral("gpt-6.1-sol"), QStringLiteral("gpt-6.1-sol")},
                                           {QStringLiteral("gpt-6.2-sol"), QStringLiteral("GPT-6.2 Sol")}};
        QCOMPARE(model.availableModels(), expected);
        // The chosen model is listed, so it stays.
        QCOMPARE(model.settings().chatGPTModel(), QStringLiteral("gpt-6.1-sol"));

        // The request is a GET with the account's access token as a Bearer header, a 60 s transfer
        // timeout and same-origin redirects only.
        const QList<StubNetwork::Request> sent = f.modelRequests();
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent[0].method, QByteArray("GET"));
        QCOMPARE(sent[0].url.toString(), QStringLiteral("https://api.openai.com/v1/models"));
        QCOMPARE(sent[0].header("Authorization"), QByteArray("Bearer zq-9"));
        QCOMPARE(sent[0].request.transferTimeout(), 60000);
        QCOMPARE(sent[0].request.attribute(QNetworkRequest::RedirectPolicyAttribute).toInt(),
                 int(QNetworkRequest::SameOriginRedirectPolicy));
    }

    // If the chosen model is missing from a non-empty list, it moves to the first listed slug. An
    // empty list after filtering, or a "models" member that is not an array, leaves the choice as
    // it was.
    void chosenModelMovesOnlyWhenAListLacksIt_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("chosen");
        QTest::newRow("not listed") << QByteArray(R"({"models":[{"visibility":"list","slug":"gpt-7-sol"},)"
                                                  R"({"visibility":"list","slug":"gpt-7-luna"}]})")
                                    << "gpt-7-sol";
        QTest::newRow("all hidden") << QByteArray(R"({"models":[{"visibility":"hidden","slug":"gpt-7-sol"}]})")
                                    << "gpt-6.1-sol";
        QTest::newRow("no models member") << QByteArray(R"({"models":{}})") << "gpt-6.1-sol";
    }
    void chosenModelMovesOnlyWhenAListLacksIt()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QString, chosen);
        ChatGPTFixture f;
        f.auth->setAccount(signedInAccount());
        f.modelList = StubNetwork::Response::json(200, reply);

        await(f.model->refreshModels());

        QCOMPARE(f.model->settings().chatGPTModel(), chosen);
        // The stored setting is absent when the choice equals the default, so only a choice that
        // differs from it is written.
        QCOMPARE(f.storedSettings().string(Settings::chatGPTModelKey),
                 chosen == Settings::defaultChatGPTModel ? std::nullopt : std::optional(chosen));
    }

    // Three failure kinds: an HTTP error status, a non-JSON body with status 200, and a transport
    // failure.
    void failedRefreshEmptiesTheListAndStillSignsUp_data()
    {
        QTest::addColumn<StubNetwork::Response>("reply");
        QTest::newRow("error status") << StubNetwork::Response::json(401, QByteArray(R"({"error":"no"})"));
        QTest::newRow("not JSON") << StubNetwork::Response::text(200, "<html>");
        QTest::newRow("transport") << StubNetwork::Response::transportFailure();
    }
    // The first refresh succeeds and signs up. Removing the per-address flag makes the sign-up due
    // again, so the second, failing refresh must still post it, empty the list, leave the default
    // model chosen and raise no notice.
    void failedRefreshEmptiesTheListAndStillSignsUp()
    {
        QFETCH(StubNetwork::Response, reply);
        ChatGPTFixture f;
        AppModel &model = *f.model;
        f.auth->setAccount(signedInAccount());
        await(model.refreshModels());
        QCOMPARE(model.availableModels().size(), 1);
        QCOMPARE(f.signups().size(), 1);
        // Taken back, so that the sign-up is due again.
        f.defaults->remove(Settings::signupSentKey + QStringLiteral("ana@example.com"));
        f.network.clearRequests();
        f.modelList = reply;

        await(model.refreshModels());

        QVERIFY(model.availableModels().isEmpty());
        QCOMPARE(model.settings().chatGPTModel(), Settings::defaultChatGPTModel);
        QVERIFY(!model.notice());
        QCOMPARE(f.signups().size(), 1);
    }

    // A 503 still counts as one post but stores no flag, so the next refresh posts again. A 200
    // stores the flag under the lower-cased address, so the same address in other letters posts
    // nothing, while a new address posts once more.
    void signUpGoesOncePerAddress()
    {
        ChatGPTFixture f;
        AppModel &model = *f.model;
        ChatGPTAccount account = signedInAccount();
        account.email = QStringLiteral("Ana@Example.COM");
        f.auth->setAccount(account);

        f.signup = StubNetwork::Response::json(503, QByteArray("{}"));
        await(model.refreshModels());
        QCOMPARE(f.signups().size(), 1);
        QVERIFY(!f.storedSettings().contains(QStringLiteral("signupSent-ana@example.com")));

        f.signup = StubNetwork::Response::json(200, QByteArray("{}"));
        await(model.refreshModels());
        QCOMPARE(f.signups().size(), 2);
        const StubNetwork::Request sent = f.signups().last();
        QCOMPARE(sent.method, QByteArray("POST"));
        QCOMPARE(sent.url.toString(), QStringLiteral("https://reports.corvane.test/api/signup"));
        QCOMPARE(sent.header("Content-Type"), QByteArray("application/json"));
        // Sign-up posts get a 20 s timeout, a third of the model list's 60 s.
        QCOMPARE(sent.request.transferTimeout(), 20000);
        QCOMPARE(sent.request.attribute(QNetworkRequest::RedirectPolicyAttribute).toInt(),
                 int(QNetworkRequest::SameOriginRedirectPolicy));
        // The body holds only the account's ID token and a fixed platform value.
        QCOMPARE(JSON::decode(sent.body), JSON::object({{QStringLiteral("idToken"), QStringLiteral("id.token.of-ana")},
                                                         {QStringLiteral("platform"), QStringLiteral("direct")}}));
        QCOMPARE(f.storedSettings().boolValue(QStringLiteral("signupSent-ana@example.com")), std::optional(true));

        // The same address in other letters is the same address.
        account.email = QStringLiteral("ana@example.com");
        f.auth->setAccount(account);
        await(model.refreshModels());
        QCOMPARE(f.signups().size(), 2);

        account.email = QStringLiteral("bo@example.com");
        f.auth->setAccount(account);
        await(model.refreshModels());
        QCOMPARE(f.signups().size(), 3);
    }

    // Each row lacks one thing a sign-up needs: an e-mail address, any report server, an https
    // scheme, or an address free of user credentials.
    void signUpNeedsAnAddressAndAReportServer_data()
    {
        QTest::addColumn<bool>("email");
        QTest::addColumn<QString>("server"); // empty: none set
        QTest::newRow("no e-mail address") << false << "https://reports.corvane.test";
        QTest::newRow("no report server") << true << "";
        QTest::newRow("not https") << true << "http://reports.corvane.test";
        QTest::newRow("credentials in the address") << true << "https://u:p@reports.corvane.test";
    }
    void signUpNeedsAnAddressAndAReportServer()
    {
        QFETCH(bool, email);
        QFETCH(QString, server);
        ChatGPTFixture f;
        if (server.isEmpty())
            f.defaults->remove(Settings::reportServerKey);
        else
            f.defaults->setString(Settings::reportServerKey, server);
        // The second argument of signedInAccount gives the account's e-mail address, or none.
        f.auth->setAccount(signedInAccount(true, email ? std::optional(QStringLiteral("ana@example.com"))
                                                       : std::nullopt));
        await(f.model->refreshModels());
        QCOMPARE(f.model->availableModels().size(), 1);
        // Only the model list request goes out: the models still load when the sign-up is skipped.
        QCOMPARE(f.network.requests().size(), 1); // the model list alone
    }

    void signInWithoutPlanUseWarnsAndStillLoadsTheModels_data()
    {
        QTest::addColumn<QString>("scopes");
        QTest::addColumn<QString>("notice"); // empty: none
        QTest::newRow("plan use allowed") << "openid email chatgpt.tokens.use.direct" << "";
        QTest::newRow("plan use refused")
            << "openid email"
            << "Signed in, but ChatGPT plan use wasn't allowed. Sign in again and allow it, or add an OpenAI API key.";
    }
    // An earlier notice is set first, so the test shows that sign-in clears it when plan use is
    // granted and replaces it with the warning when it is refused. Either way the models load and
    // the sign-up is sent once. With no API key set, billingPath has a value only when plan use is
    // granted.
    void signInWithoutPlanUseWarnsAndStillLoadsTheModels()
    {
        QFETCH(QString, scopes);
        QFETCH(QString, notice);
        ChatGPTFixture f;
        AppModel &model = *f.model;
        f.scopes = scopes;
        model.setNotice(QStringLiteral("an earlier notice"));

        await(model.signInWithChatGPT());

        QVERIFY(f.auth->account());
        QCOMPARE(model.notice(), notice.isEmpty() ? std::nullopt : std::optional(notice));
        QCOMPARE(model.availableModels().size(), 1);
        QCOMPARE(f.modelRequests().size(), 1);
        QCOMPARE(f.signups().size(), 1);
        QCOMPARE(model.billingPath().has_value(), notice.isEmpty());
    }

    void failedSignInIsShownAndLoadsNothing()
    {
        ChatGPTFixture f;
        AppModel &model = *f.model;
        // An access_denied error in the redirect ends sign-in as cancelled, with no account and no
        // requests to the model list or the report host.
        f.browser.error = QStringLiteral("access_denied");

        await(model.signInWithChatGPT());

        QVERIFY(!f.auth->account());
        QCOMPARE(model.notice(), std::optional(QStringLiteral("ChatGPT sign-in was cancelled.")));
        QVERIFY(f.modelRequests().isEmpty());
        QVERIFY(f.signups().isEmpty());
    }
};

// Runs the test object under a core application with no GUI.
QTEST_GUILESS_MAIN(TestAppModelChatGPT)
#include "TestAppModelChatGPT.moc"
