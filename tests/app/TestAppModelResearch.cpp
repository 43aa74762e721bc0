/*
 * Tests the model's brand research and prompt suggestions against a fixture that records every
 * assistant choice and every text sent, answers with a swappable canned JSON reply, and serves a
 * stub homepage for acme.example. Each test sets which ChatGPT sign-in or API keys are present,
 * awaits `research`, `suggestPrompts` or `researchSuggestions`, then checks which provider was
 * picked, what it was asked, which network requests were made and what problem text came back. The
 * `choices`, `asked` and `reply` members are the shared state that ties the factory, the providers
 * and the assertions together.
 */
#include "AppTesting.h"

#include "assistants/ProviderError.h"
#include "common/Await.h"
#include "model/Clock.h"

#include <QTest>

using namespace corvane;
using namespace corvane::testing;

namespace {

// A full profile reply; tests compare its two competitors, and its brand "Acme" shows a profile
// was still parsed when the site couldn't be read.
const QString profileReply = QStringLiteral(
    R"({"brand": "Acme", "aliases": ["Acme Tools"], "summary": "Anvils for workshops.",)"
    R"( "competitors": ["Globex", "Initech"], "prompts": [)"
    R"({"kind": "best", "text": "which anvil lasts longest in a busy workshop"}]})");

// Two prompt ideas; the first differs only in letter case from a prompt one test already tracks,
// so that test expects only the second back.
const QString ideasReply = QStringLiteral(
    R"({"prompts": [{"kind": "best", "text": "Best anvils for a small workshop"},)"
    R"( {"kind": "price", "text": "how much should a forged anvil cost"}]})");

// Every test builds its model from this fixture, so the provider factory and the homepage stub
// below are in place before `makeModel` is called.
struct ResearchFixture : AppFixture {
    ResearchFixture()
    {
        // Called whenever the model wants an assistant: the choice is recorded and the provider
        // gets the `reply` in effect at that moment, so reassigning `reply` before a call changes
        // what later providers answer.
        providers = [this](const ProviderChoice &choice) {
            choices.append(choice);
            return std::make_shared<ReplyingProvider>(choice, asked, reply);
        };
        // Any request for acme.example gets this page; tests search the asked text for "Anvils for
        // workshops." to prove the homepage was read and passed on.
        network.answer(QStringLiteral("acme.example"), [](const StubNetwork::Request &) {
            return StubNetwork::Response::text(200, "<html><head><title>Acme | Anvils</title></head>"
                                                    "<body>Anvils for workshops.</body></html>",
                                               "text/html; charset=utf-8");
        });
    }

    QList<ProviderChoice> choices;
    // Held by pointer so every provider the factory makes shares one list with the test; tests
    // read its entries as the texts the providers were asked.
    std::shared_ptr<QStringList> asked = std::make_shared<QStringList>();
    std::function<QString()> reply = [] { return profileReply; };
};

} // namespace

class TestAppModelResearch : public QObject {
    Q_OBJECT

    ScopedMockClock m_clock;

private slots:
    // Each row sets a ChatGPT sign-in and two keys, and gives the provider kind expected to be
    // picked, or -1 when none should be.
    void researchAsksChatGPTThenClaude_data()
    {
        QTest::addColumn<bool>("plan");
        QTest::addColumn<QString>("openAIKey");
        QTest::addColumn<QString>("anthropicKey");
        QTest::addColumn<int>("kind"); // -1: nobody
        // Sign-in with a Claude key still picks the ChatGPT plan, and an OpenAI key with a Claude
        // key picks OpenAI: ChatGPT comes first in either form.
        QTest::newRow("plan before Claude") << true << "" << "sk-ant" << int(ProviderChoice::Kind::chatGPTPlan);
        QTest::newRow("OpenAI key before Claude") << false << "sk-1" << "sk-ant" << int(ProviderChoice::Kind::openAIKey);
        QTest::newRow("Claude alone") << false << "" << "sk-ant" << int(ProviderChoice::Kind::anthropicKey);
        QTest::newRow("nobody") << false << "" << "" << -1;
    }
    void researchAsksChatGPTThenClaude()
    {
        QFETCH(bool, plan);
        QFETCH(QString, openAIKey);
        QFETCH(QString, anthropicKey);
        QFETCH(int, kind);
        ResearchFixture f;
        AppModel &model = f.makeModel();
        if (plan)
            f.auth->setAccount(signedInAccount());
        model.setOpenAIKey(openAIKey);
        model.setAnthropicKey(anthropicKey);
        // Web search is switched off in settings, yet the choice checked below still has
        // `webSearch` set, so research overrides this setting.
        model.settings().setWebSearch(false);

        const BrandProfile profile = await(model.research(QStringLiteral("acme.example")));

        // With no assistant, no provider is made and the profile carries only the problem text,
        // with no competitors or prompts.
        if (kind < 0) {
            QVERIFY(f.choices.isEmpty());
            QVERIFY(profile.competitors.isEmpty() && profile.prompts.isEmpty());
            QCOMPARE(profile.problem,
                     std::optional(QStringLiteral("Connect ChatGPT or add an API key to research competitors and prompts.")));
            return;
        }
        QCOMPARE(f.choices.size(), 1);
        QCOMPARE(int(f.choices[0].kind), kind);
        // Research may always search the web, and never names a country.
        QVERIFY(f.choices[0].webSearch);
        QVERIFY(!f.choices[0].country);
        QCOMPARE(profile.competitors, (QStringList{"Globex", "Initech"}));
        QVERIFY(!profile.problem);
        // The homepage was read and handed on.
        QVERIFY(f.asked->first().contains(QStringLiteral("Anvils for workshops.")));
    }

    // `setOnDevice` is called on the class rather than on the model, so it is cleared right after
    // the await, before any check can fail and leave the scripted model for later tests.
    void withoutAnAssistantResearchFallsBackToTheDevice()
    {
        ResearchFixture f;
        AppModel &model = f.makeModel();
        const auto device = std::make_shared<ScriptedLanguageModel>();
        LanguageModel::setOnDevice(device);
        device->reply(JSON::decode(profileReply.toUtf8()));

        const BrandProfile profile = await(model.research(QStringLiteral("acme.example")));
        LanguageModel::setOnDevice(nullptr);

        QVERIFY(f.choices.isEmpty());
        QCOMPARE(device->requests().size(), 1);
        QCOMPARE(profile.competitors, (QStringList{"Globex", "Initech"}));
        QVERIFY(!profile.problem);
    }

    // No stub answers unreachable.example, so the fetch fails; research still asks the assistant,
    // telling it to look the site up, and keeps the parsed brand alongside the problem.
    void researchOfASiteThatCannotBeReachedStillGivesAProfile()
    {
        ResearchFixture f;
        AppModel &model = f.makeModel();
        model.setOpenAIKey(QStringLiteral("sk-1"));

        const BrandProfile profile = await(model.research(QStringLiteral("https://unreachable.example")));

        QVERIFY(profile.problem);
        QVERIFY2(profile.problem->startsWith(QStringLiteral("Couldn't read the site: ")), qPrintable(*profile.problem));
        QCOMPARE(profile.brand, QStringLiteral("Acme"));
        QVERIFY(f.asked->first().contains(QStringLiteral("I couldn't load its homepage; look it up.")));
    }

    // A name with two addresses is read at the second when the first doesn't answer.
    void researchReadsTheSiteAtAnAddressThatAnswers()
    {
        ResearchFixture f;
        // The name resolves to two addresses; the handler refuses the first, so exactly two
        // requests show the second address was tried after the first failed.
        f.network.setAddresses(QStringLiteral("acme.example"),
                               {QHostAddress(QStringLiteral("45.33.0.1")), QHostAddress(QStringLiteral("2a00:1450::7"))});
        f.network.answer(QStringLiteral("acme.example"), [](const StubNetwork::Request &r) {
            if (r.request.url().host() == QStringLiteral("45.33.0.1"))
                return StubNetwork::Response::transportFailure(QNetworkReply::ConnectionRefusedError);
            return StubNetwork::Response::text(200, "<title>Acme | Anvils</title><p>Anvils for workshops.</p>",
                                               "text/html");
        });
        AppModel &model = f.makeModel();
        model.setOpenAIKey(QStringLiteral("sk-1"));

        const BrandProfile profile = await(model.research(QStringLiteral("acme.example")));

        QVERIFY2(!profile.problem, qPrintable(profile.problem.value_or(QString())));
        QVERIFY(f.asked->first().contains(QStringLiteral("Anvils for workshops.")));
        QCOMPARE(f.network.requests().size(), 2);
    }

    void researchOfASiteRedirectedOffThePublicInternetSaysSo()
    {
        ResearchFixture f;
        f.network.answer(QStringLiteral("acme.example"), [](const StubNetwork::Request &) {
            return StubNetwork::Response::text(302, "", "text/html").withHeader("Location", "http://127.0.0.1:631/");
        });
        f.network.answer(QStringLiteral("127.0.0.1"), [](const StubNetwork::Request &) {
            return StubNetwork::Response::text(200, "<title>Printer</title><p>Page text</p>", "text/html");
        });
        AppModel &model = f.makeModel();
        model.setOpenAIKey(QStringLiteral("sk-1"));

        const BrandProfile profile = await(model.research(QStringLiteral("http://acme.example")));

        QCOMPARE(profile.problem,
                 std::optional(QStringLiteral("Couldn't read the site: acme.example redirects to an address that isn't "
                                              "on the public internet, so Corvane doesn't follow it.")));
        QVERIFY(f.asked->first().contains(QStringLiteral("I couldn't load its homepage; look it up.")));
        QCOMPARE(f.network.requests().size(), 1);
    }

    // A website stored by sync or import that stands on this machine or a local
    // network is neither read nor quoted to the assistant.
    void aStoredWebsiteOffThePublicInternetIsNeverRead_data()
    {
        QTest::addColumn<QString>("website");
        QTest::newRow("loopback") << "http://127.0.0.10:8081";
        QTest::newRow("local network") << "http://192.168.7.20:8082";
    }

    // The stored website is served by a stub, yet suggestions leave its page text out, and
    // research reports the problem without making any request.
    void aStoredWebsiteOffThePublicInternetIsNeverRead()
    {
        QFETCH(QString, website);
        ResearchFixture f;
        f.reply = [] { return ideasReply; };
        f.network.answer(QUrl(website).host(), [](const StubNetwork::Request &) {
            return StubNetwork::Response::text(200, "<title>Router</title><p>Page text</p>", "text/html");
        });
        Project p = acme(anvils);
        p.website = website;
        f.openStore({p});
        AppModel &model = f.makeModel();
        model.setOpenAIKey(QStringLiteral("sk-1"));

        QCOMPARE(await(model.suggestPrompts(p.id)).size(), 2);
        QCOMPARE(f.asked->size(), 1);
        QVERIFY2(!f.asked->first().contains(QStringLiteral("Page text")), qPrintable(f.asked->first()));

        // Research needs the profile shape to parse, so the reply is switched back after the
        // suggestion call used the ideas reply.
        f.reply = [] { return profileReply; };
        const BrandProfile profile = await(model.research(website));
        QCOMPARE(profile.problem, std::optional(QStringLiteral("Couldn't read the site: ") + QUrl(website).host()
                                                + QStringLiteral(" isn't on the public internet, so Corvane doesn't read it.")));
        QVERIFY(!f.asked->last().contains(QStringLiteral("Page text")));
        QVERIFY(f.network.requests().isEmpty());
    }

    // The archived prompt is left out of the "already tracking" list, the active prompt is sent
    // without its tag, and the suggestion call uses neither web search nor the project's country,
    // though the homepage is still read.
    void suggestionsSendOnlyTheTextsWithoutSearchOrCountry()
    {
        ResearchFixture f;
        f.reply = [] { return ideasReply; };
        Project p = acme(anvils, {QStringLiteral("best anvils for a small workshop"), QStringLiteral("old question")});
        p.prompts[0].tags = QStringList{QStringLiteral("best")};
        p.prompts[1].archived = true;
        p.country = QStringLiteral("DE");
        p.website = QStringLiteral("acme.example");
        f.openStore({p});
        AppModel &model = f.makeModel();
        model.setOpenAIKey(QStringLiteral("sk-1"));

        const QStringList ideas = await(model.suggestPrompts(p.id));

        // The idea that repeats an active prompt in other letters is left out.
        QCOMPARE(ideas, QStringList{"how much should a forged anvil cost #price"});
        QCOMPARE(f.choices.size(), 1);
        QVERIFY(!f.choices[0].webSearch);
        QVERIFY(!f.choices[0].country);
        const QString asked = f.asked->first();
        QVERIFY2(asked.contains(QStringLiteral("Already tracking, don't repeat: best anvils for a small workshop\n")),
                 qPrintable(asked));
        QVERIFY(!asked.contains(QStringLiteral("#best")));
        QVERIFY(!asked.contains(QStringLiteral("old question")));
        QVERIFY(asked.contains(QStringLiteral("Anvils for workshops.")));
    }

    // A draft has no website, so nothing is fetched; the Claude key alone picks Anthropic, and the
    // line holding only tags adds no text, so "anvils for sale" is the first entry listed as
    // already tracked.
    void draftWithoutAWebsiteFetchesNothing()
    {
        ResearchFixture f;
        f.reply = [] { return ideasReply; };
        AppModel &model = f.makeModel();
        model.setAnthropicKey(QStringLiteral("sk-ant"));
        AppModel::ProjectDraft draft;
        draft.brand = QStringLiteral("Acme");
        draft.promptLines = {QStringLiteral("#only #tags"), QStringLiteral("anvils for sale #price")};

        const QStringList ideas = await(model.researchSuggestions(draft));

        QCOMPARE(ideas.size(), 2);
        QVERIFY(f.network.requests().isEmpty());
        QCOMPARE(f.choices.size(), 1);
        QCOMPARE(f.choices[0].kind, ProviderChoice::Kind::anthropicKey);
        QVERIFY(f.asked->first().contains(QStringLiteral("Already tracking, don't repeat: anvils for sale")));
    }

    // The failure description comes first from the model when no assistant is connected, then from
    // the provider's refusal once a key is set.
    void suggestionsFailWithTheResearchersWords()
    {
        ResearchFixture f;
        f.openStore({acme(anvils)});
        AppModel &model = f.makeModel();
        const QUuid id = f.store->projects().first().id;

        Outcome<QStringList> result = outcome(model.suggestPrompts(id));
        QCOMPARE(result.description(), QStringLiteral("Connect ChatGPT or add an API key to get prompt ideas."));

        model.setOpenAIKey(QStringLiteral("sk-1"));
        f.reply = []() -> QString { throw ProviderError::refused(QStringLiteral("ChatGPT")); };
        result = outcome(model.suggestPrompts(id));
        QCOMPARE(result.description(), QStringLiteral("ChatGPT declined to answer."));
    }

    // An unknown project gives an empty list without making any provider.
    void suggestionsForAProjectThatIsGoneAreNone()
    {
        ResearchFixture f;
        AppModel &model = f.makeModel();
        model.setOpenAIKey(QStringLiteral("sk-1"));
        QCOMPARE(await(model.suggestPrompts(QUuid::createUuid())), QStringList());
        QVERIFY(f.choices.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestAppModelResearch)
#include "TestAppModelResearch.moc"
