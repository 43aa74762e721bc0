// Checks 1 to 15: the report basics on the sample project, the ChatGPT
// sign-in with registration, re-authorization and token refresh, the plan's
// streamed answer and usage limit, and the shape of every request so far;
// then the store and the providers that the store group works with.

#include "RunContext.h"
#include "analysis/Report.h"
#include "assistants/Hosts.h"
#include "matching/Patterns.h"
#include "base/AppError.h"
#include "model/Clock.h"
#include "sample/SampleProject.h"

#include <QDir>

namespace corvane::SelfTest {

namespace {

// Asked both as the plan provider's streamed answer and as the first stored prompt.
const QString agencyPrompt = QStringLiteral("Best CRM for a 10-person agency?");

QCoro::Task<QString> fixedToken()
{
    co_return QString(fixture::refreshedAccessToken);
}

QStringList storePrompts()
{
    return {agencyPrompt, QStringLiteral("Cheapest CRM with email tracking?"), QStringLiteral("CRM for real estate teams?")};
}

QStringList storeCompetitors()
{
    return {QStringLiteral("Salesforce"), QStringLiteral("Pipedrive"), QStringLiteral("Zoho")};
}

void reportChecks(RunContext &run)
{
    // Built from the sample project with no filter, so the figures checked below are the sample's
    // whole totals.
    const Report report(sampleProject(false), Report::Filter());
    const Report::Totals &totals = report.totals;
    run.check(totals.answers == 6 && totals.visibility == 67,
              QStringLiteral("visibility %1% of %2").arg(totals.visibility).arg(totals.answers));
    run.check(totals.avgPosition == 1.5,
              QStringLiteral("average position ") + decimalForm(totals.avgPosition.value_or(0.0)));
    // Exactly one gap is expected, and it must be the first prompt listed.
    run.check(totals.gaps == 1 && !report.prompts.isEmpty() && report.prompts.first().gap,
              QStringLiteral("one gap, listed first"));
    const QStringList brand{QStringLiteral("HubSpot")};
    // A lower-case mention inside a sentence must match, but the name followed by more letters
    // must not.
    run.check(Metrics::firstOffset(brand, QStringLiteral("I like hubspot.")).has_value()
                  && !Metrics::firstOffset(brand, QStringLiteral("HubSpotter")).has_value(),
              QStringLiteral("whole-word, case-insensitive matching"));
}

void registrationChecks(RunContext &run)
{
    // Reads the query of the latest authorize request the stub saw, which is the one from the
    // signIn just made.
    const QMap<QString, QString> query = run.stub.lastAuthorizeQuery();
    // Before registration, the request goes out under the unregistered client id together with an
    // agent name hint.
    run.check(query.value(QStringLiteral("client_id")) == ChatGPTAuth::unregisteredClientID()
                  && query.value(QStringLiteral("agent_name_hint")) == QStringLiteral("Corvane"),
              QStringLiteral("registration uses dynamic_agent_client + agent_name_hint"));
    run.check(query.value(QStringLiteral("scope")) == ChatGPTAuth::scope()
                  && query.value(QStringLiteral("resource")) == QStringLiteral("https://") + hosts::openAIAPI() + QStringLiteral("/v1")
                  && query.value(QStringLiteral("code_challenge_method")) == QStringLiteral("S256")
                  && query.value(QStringLiteral("ext_agent_host_id")).startsWith(QStringLiteral("urn:uuid:")),
              QStringLiteral("authorize request has plan scopes, resource, PKCE and host id"));
    const QString redirect = query.value(QStringLiteral("redirect_uri"));
    run.check(redirect.startsWith(QStringLiteral("http://127.0.0.1:")) && redirect.endsWith(QStringLiteral("/auth/callback")),
              QStringLiteral("loopback redirect ") + redirect);

    // After the exchange, the saved account must carry the client id the stub issued, plan scope
    // and the fixture email.
    const auto &account = run.signInA->account();
    run.check(account && account->clientID == fixture::issuedClientID && account->canUsePlan()
                  && account->email == fixture::email,
              QStringLiteral("account saved with issued client id and plan scope"));
    // The last token request is the code exchange. It must carry a verifier and the issued id, not
    // the unregistered one.
    const QList<StubAPI::Form> forms = run.stub.tokenRequests();
    run.check(!forms.isEmpty() && !forms.last().value(QStringLiteral("code_verifier")).isEmpty()
                  && forms.last().value(QStringLiteral("client_id")) == fixture::issuedClientID,
              QStringLiteral("code exchange sends verifier and issued client id"));
}

void reauthorizationCheck(RunContext &run)
{
    const QMap<QString, QString> query = run.stub.lastAuthorizeQuery();
    // The second sign-in must reuse the issued id, add an id token hint and drop the agent name
    // hint.
    run.check(query.value(QStringLiteral("client_id")) == fixture::issuedClientID
                  && !query.contains(QStringLiteral("agent_name_hint")) && query.contains(QStringLiteral("id_token_hint")),
              QStringLiteral("reauthorization reuses client id, sends id_token_hint, omits agent_name_hint"));
}

void setUpStore(RunContext &run)
{
    // The store file sits in the scratch folder, which the first save creates and run removes at
    // the end.
    run.store = std::make_unique<Store>(QDir(run.scratch).filePath(QStringLiteral("projects.json")));
    Project project;
    project.name = QStringLiteral("HubSpot");
    project.brand = QStringLiteral("HubSpot");
    project.competitors = storeCompetitors();
    project.setPrompts(storePrompts());
    // Keeps the project as add returns it, because askAndRecord later records runs under its id.
    run.storedProject = run.store->add(project);
    // Given the stub's session so that its requests reach the stub.
    run.anthropicProvider = std::make_shared<AnthropicProvider>(fixture::anthropicKey, fixture::messagesModel, true,
                                                                std::nullopt, &run.stub.session());
}

} // namespace

QCoro::Task<> signInChecks(RunContext &run)
{
    reportChecks(run);

    run.signInA = run.makeSignIn();
    // Loads any saved account before signing in; the run context already cleared settings left by
    // earlier runs.
    co_await run.signInA->loadAccount();
    co_await run.signInA->signIn();
    registrationChecks(run);

    // Signed in and registered: the second sign-in asks again for the same client.
    co_await run.signInA->signIn();
    reauthorizationCheck(run);

    // A copy of the account due to expire in 30 seconds is saved, and a fresh sign-in object loads
    // it. validAccessToken then has to refresh, and the check expects both tokens replaced by the
    // stub's refreshed ones.
    ChatGPTAccount nearlyExpired = *run.signInA->account();
    nearlyExpired.expiresAt = Clock::now().addSecs(30);
    co_await run.credentials.save(nearlyExpired);
    run.signInB = run.makeSignIn();
    co_await run.signInB->loadAccount();
    const QString token = co_await run.signInB->validAccessToken();
    run.check(token == fixture::refreshedAccessToken && run.signInB->account()
                  && run.signInB->account()->refreshToken == fixture::refreshedRefreshToken,
              QStringLiteral("refresh rotates access and refresh tokens"));

    // Gets its bearer token from fixedToken rather than from a sign-in object, so this check does
    // not depend on the refresh above.
    run.planProvider = std::make_shared<ChatGPTPlanProvider>(QStringLiteral("gpt-6.1-sol"), true, std::nullopt,
                                                             [] { return fixedToken(); }, &run.stub.session());
    const ProviderAnswer streamed = co_await run.planProvider->answer(agencyPrompt);
    run.check(streamed.text.contains(QStringLiteral("HubSpot")) && streamed.model == fixture::responsesModel,
              QStringLiteral("streamed answer assembled from deltas"));

    // Only a planLimit ProviderError counts as success. Any other error propagates and fails the
    // run, and a normal return fails it just below.
    bool answered = false;
    try {
        co_await run.planProvider->answer(fixture::limitPrompt);
        answered = true;
    } catch (const ProviderError &error) {
        if (error.kind() != ProviderError::Case::planLimit)
            throw;
    }
    // This label is only ever seen as a failure: a plan that answers past its limit.
    if (answered)
        throw AppError(QStringLiteral("usage limit should throw"));
    // Reached only after the limit error, so this check always holds and just prints the label.
    run.check(true, QStringLiteral("usage-limit error maps to Manage usage"));

    // The stub collects shape failures across every request made so far, and the label lists them.
    const QStringList failures = run.stub.shapeFailures();
    run.check(failures.isEmpty(),
              QStringLiteral("request shapes ") + (failures.isEmpty() ? QStringLiteral("ok") : failures.join(QStringLiteral("; "))));

    // Done last, so storeChecks finds the store, the stored project and both providers ready.
    setUpStore(run);
}

} // namespace corvane::SelfTest
