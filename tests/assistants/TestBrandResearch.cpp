#include "assistants/BrandResearch.h"
#include "assistants/PromptIdeas.h"
#include "assistants/PromptRules.h"
#include "assistants/ProviderError.h"
#include "assistants/ScriptedLanguageModel.h"

#include "base/AppError.h"
#include "matching/Patterns.h"
#include "model/Project.h"

#include "common/Await.h"
#include "common/Fixtures.h"

#include <QCoroSignal>
#include <QTest>

using namespace corvane;

Q_DECLARE_METATYPE(corvane::JSON)

namespace {

QString errorOf(const std::function<void()> &call)
{
    try {
        call();
    } catch (const Error &e) {
        return e.description();
    }
    return QStringLiteral("(no error)");
}

// A provider that answers what the test says and keeps every prompt it was asked.
class FakeProvider : public AnswerProvider {
public:
    std::function<QString()> respond = [] { return QString(); };
    mutable QStringList asked;

    QString host() const override { return QStringLiteral("chatgpt"); }
    QString mode() const override { return QStringLiteral("api"); }
    QString name() const override { return QStringLiteral("OpenAI API (gpt-test)"); }
    QCoro::Task<ProviderAnswer> answer(QString prompt, CancelToken) const override
    {
        asked.append(prompt);
        co_return ProviderAnswer{respond(), QStringLiteral("gpt-test"), {}, std::nullopt};
    }
};

std::shared_ptr<FakeProvider> replying(const QString &reply)
{
    auto provider = std::make_shared<FakeProvider>();
    provider->respond = [reply] { return reply; };
    return provider;
}

template<typename E>
std::shared_ptr<FakeProvider> failing(E error)
{
    auto provider = std::make_shared<FakeProvider>();
    provider->respond = [error]() -> QString { throw error; };
    return provider;
}

SitePage pebblePage()
{
    SitePage page{QUrl(QStringLiteral("https://www.soundpebble.com"))};
    page.title = QStringLiteral("Live captions for every call | Sound Pebble");
    page.description = QStringLiteral("Captions and notes for Zoom and Meet.");
    page.text = QStringLiteral("Start free");
    return page;
}

BrandProfile researchNow(const QString &website, std::optional<SitePage> page, std::optional<QString> fetchError,
                         std::shared_ptr<const AnswerProvider> provider, bool onDevice = false)
{
    return testing::await(BrandResearch::research(website, std::move(page), std::move(fetchError),
                                                  std::move(provider), onDevice));
}

QStringList ideasNow(const Project &project, std::optional<SitePage> page,
                     std::shared_ptr<const AnswerProvider> provider)
{
    return testing::await(BrandResearch::ideas(project, std::move(page), std::move(provider)));
}

Project crmProject()
{
    Project project = testing::brand(QStringLiteral("Acme"), {QStringLiteral("HubSpot"), QStringLiteral("Pipedrive")},
                                     {QStringLiteral("Acme CRM")});
    project.website = QStringLiteral("acme.io");
    project.prompts = {testing::prompt(QStringLiteral("Best CRM for agencies")),
                       testing::prompt(QStringLiteral("crm for plumbers"), true)};
    return project;
}

// An on-device model whose sessions answer only once the gate opens, and then
// use their model again, as a session may.
class GatedLanguageModel : public QObject, public LanguageModel {
    Q_OBJECT
public:
    bool waiting = false;

    Availability availability() const override { return Availability::available(); }
    std::unique_ptr<LanguageModelSession> session(const QString &) override;

    JSON profile() const
    {
        return JSON::object({{QStringLiteral("brand"), JSON(QStringLiteral("Gated"))},
                             {QStringLiteral("aliases"), JSON::array({})},
                             {QStringLiteral("summary"), JSON(QString())},
                             {QStringLiteral("competitors"), JSON::array({})},
                             {QStringLiteral("prompts"), JSON::array({})}});
    }

Q_SIGNALS:
    void opened();
};

class GatedSession : public LanguageModelSession {
public:
    explicit GatedSession(GatedLanguageModel *model) : m_model(model) {}

    QCoro::Task<QString> respond(QString, GenerationOptions) override
    {
        throw LanguageModelError(LanguageModelError::Kind::generation, QStringLiteral("Typed answers only."));
        co_return QString();
    }

    QCoro::Task<JSON> respond(QString, GenerationSchema schema, GenerationOptions) override
    {
        m_model->waiting = true;
        co_await qCoro(m_model, &GatedLanguageModel::opened);
        co_return schema.read(m_model->profile());
    }

private:
    GatedLanguageModel *m_model; // held by the caller while the session lives
};

std::unique_ptr<LanguageModelSession> GatedLanguageModel::session(const QString &)
{
    return std::make_unique<GatedSession>(this);
}

const QString ideasTemplate = QStringLiteral(
    R"(Reply with one JSON object and nothing else: {"prompts": [{"kind": "best|problem|usecase|price|alternatives|compare", "text": "..."}]})");

JSON entry(const QString &kind, const QString &text)
{
    return JSON::object({{QStringLiteral("kind"), JSON(kind)}, {QStringLiteral("text"), JSON(text)}});
}

} // namespace

class TestBrandResearch : public QObject {
    Q_OBJECT

private slots:
    // Rules and cleaning of generated prompts.

    void promptRulesAreExact()
    {
        QCOMPARE(BrandResearch::promptRules(12),
                 QStringLiteral(
                     "Write 12 prompts: things real people type into ChatGPT while looking for a product like this, "
                     "before they know the brand exists.\n"
                     "- Write the way people actually type: casual, lowercase is fine, often first person with a detail "
                     "about their situation (\"my dad\", \"for my 3 person team\", \"on iphone\", \"at work\").\n"
                     "- Every prompt must make sense on its own to someone who has never seen the website: name the "
                     "kind of product or describe the problem. Never write \"this tool\", \"this app\", \"this "
                     "technology\" or \"this service\".\n"
                     "- Keep most under 15 words. Two or three can be longer and tell a short story.\n"
                     "- Never name the brand. Competitor names are allowed only in alternatives and compare prompts.\n"
                     "- Use what the website says: who it's for, the platforms, the main features, the price.\n"
                     "- Mix the kinds: best (3), problem (3, describe the problem without naming the product type), "
                     "usecase (2), price (1), alternatives (2), compare (1). Scale the mix to 12 prompts.\n"
                     "Examples for a meal-kit company, a different market, for the style only:\n"
                     "best: best meal kit for a family of 4 with picky kids\n"
                     "problem: i get home at 8 and end up ordering takeout every night, how do i stop\n"
                     "usecase: healthy dinners i can make in 20 minutes after the gym\n"
                     "price: cheapest meal kit that isnt a subscription\n"
                     "alternatives: hellofresh alternatives with less packaging\n"
                     "compare: home chef vs blue apron for a couple"));
        const QString ten = BrandResearch::promptRules(10);
        QVERIFY(ten.startsWith(QStringLiteral("Write 10 prompts: ")));
        QVERIFY(ten.contains(QStringLiteral("Scale the mix to 10 prompts.\n")));
    }

    void extractJSON_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("brand"); // "!" for the error
        QTest::newRow("bare") << R"({"brand":"A"})" << "A";
        QTest::newRow("chatty fenced block") << "Here you go:\n```json\n{\"brand\": \"B\", \"x\": {}}\n```\nEnjoy!"
                                             << "B";
        QTest::newRow("close before open") << "} oops {" << "!";
        QTest::newRow("no braces") << "Sorry, I can't." << "!";
        QTest::newRow("not JSON between") << "{brand: B}" << "!";
        QTest::newRow("two objects") << R"({"a":1} and {"b":2})" << "!";
    }

    void extractJSON()
    {
        QFETCH(QString, reply);
        QFETCH(QString, brand);
        if (brand == QStringLiteral("!")) {
            QCOMPARE(errorOf([&] { BrandResearch::extractJSON(reply); }),
                     QStringLiteral("The reply wasn't the JSON Corvane asked for."));
        } else {
            QCOMPARE(BrandResearch::extractJSON(reply)[QStringLiteral("brand")], std::optional<JSON>(JSON(brand)));
        }
    }

    // Prompt ideas.

    void ideasFromAProvider()
    {
        const auto provider = replying(QStringLiteral(
            "Sure!\n{\"prompts\": [{\"kind\": \"compare\", \"text\": \"best crm for agencies\"},"
            " {\"kind\": \"best\", \"text\": \"crm for plumbers\"},"
            " {\"kind\": \"price\", \"text\": \"is acme crm cheap enough\"},"
            " {\"kind\": \"Use-case\", \"text\": \"crm that logs calls on iphone\"}]}"));
        SitePage page{QUrl(QStringLiteral("https://acme.io"))};
        page.text = QStringLiteral("CRM for small agencies");
        const QStringList lines = ideasNow(crmProject(), page, provider);
        QCOMPARE(lines, QStringList({"crm for plumbers #best", "crm that logs calls on iphone #usecase"}));
        QCOMPARE(provider->asked.size(), 1);
        QCOMPARE(provider->asked[0],
                 QStringLiteral("Brand: Acme (acme.io)\nCompetitors: HubSpot, Pipedrive\n") + page.digest(5000)
                     + QStringLiteral("\nAlready tracking, don't repeat: Best CRM for agencies\n\n")
                     + BrandResearch::promptRules(10) + QStringLiteral("\n\n") + ideasTemplate);
    }

    void ideasForAnEmptyProject()
    {
        const auto provider = replying(QStringLiteral("{\"ideas\": []}"));
        Project project;
        project.brand = QStringLiteral("Acme");
        QCOMPARE(ideasNow(project, std::nullopt, provider), QStringList());
        QVERIFY(provider->asked[0].startsWith(
            QStringLiteral("Brand: Acme\nCompetitors: unknown\n\nAlready tracking, don't repeat: nothing yet\n\n")));

        QCOMPARE(errorOf([&] { ideasNow(project, std::nullopt, replying(QStringLiteral("No."))); }),
                 QStringLiteral("The reply wasn't the JSON Corvane asked for."));
        QCOMPARE(errorOf([&] {
                     ideasNow(project, std::nullopt, failing(ProviderError::refused(QStringLiteral("Claude"))));
                 }),
                 QStringLiteral("Claude declined to answer."));
    }

    void loneSurrogateInAReplyDoesNotHideTheBrand()
    {
        // "\ud800" is half of a surrogate pair, alone: a model may write it.
        const auto provider = replying(QStringLiteral(
            R"({"prompts": ["is acme\ud800 worth it for agencies", "crm for plumbers\udc00 in ohio"]})"));
        QCOMPARE(ideasNow(crmProject(), std::nullopt, provider), QStringList{QStringLiteral("crm for plumbers\uFFFD in ohio")});
    }

    void ideasOnTheDevice()
    {
        const auto model = std::make_shared<ScriptedLanguageModel>();
        LanguageModel::setOnDevice(model);
        JSON::Array prompts{entry(QStringLiteral("alternatives"), QStringLiteral("hubspot alternatives for a 3 person team")),
                            entry(QStringLiteral("best"), QStringLiteral("Best crm for agencies"))};
        model->reply(JSON::object({{QStringLiteral("prompts"), JSON(prompts)}}));
        SitePage page{QUrl(QStringLiteral("https://acme.io"))};
        page.text = QString(3000, u'a');

        QCOMPARE(ideasNow(crmProject(), page, nullptr),
                 QStringList{QStringLiteral("hubspot alternatives for a 3 person team #alternatives")});
        const auto request = model->requests().at(0);
        QCOMPARE(request.instructions, BrandResearch::promptRules(10));
        QCOMPARE(request.prompt, QStringLiteral("Brand: Acme (acme.io)\nCompetitors: HubSpot, Pipedrive\n")
                                     + page.digest(2500)
                                     + QStringLiteral("\nAlready tracking, don't repeat: Best CRM for agencies"));
        QVERIFY(request.options.isDefault());
        const auto &property = request.schema->properties.at(0);
        QCOMPARE(property.exactCount, std::optional<int>(10));
        QCOMPARE(property.elementProperties.at(0).choices, BrandResearch::kindNames());

        // A kind outside the six is the model's parsing error, thrown on.
        model->reply(JSON::object({{QStringLiteral("prompts"),
                                    JSON::array({entry(QStringLiteral("review"), QStringLiteral("a b c d e f g"))})}}));
        QVERIFY_THROWS_EXCEPTION(LanguageModelError, ideasNow(crmProject(), std::nullopt, nullptr));

        // Without a provider or an available model nothing is asked.
        model->setAvailability(LanguageModel::Availability::unavailable(LanguageModel::Availability::Reason::notEnabled));
        QCOMPARE(errorOf([&] { ideasNow(crmProject(), std::nullopt, nullptr); }),
                 QStringLiteral("Connect ChatGPT or add an API key to get prompt ideas."));
        QCOMPARE(model->requests().size(), 2);
        LanguageModel::setOnDevice(nullptr);
    }

    // Research.

    void researchReadsAChattyReply()
    {
        const auto provider = replying(QStringLiteral(
            "Here you go:\n```json\n"
            R"({"brand": "Sound Pebble", "aliases": ["SoundPebble", "sound pebble"], "summary": "Live captions for calls.",)"
            R"( "competitors": ["Otter", "Fireflies", "Sound Pebble"], "prompts": [)"
            R"({"kind": "best", "text": "best live captions for zoom calls"},)"
            R"( {"kind": "problem", "text": "my dad cant hear on video calls, what helps"},)"
            R"( {"kind": "usecase", "text": "is sound pebble good for lectures"},)"
            R"( {"kind": "price", "text": "is this technology worth paying for"},)"
            R"( "2. free captioning app for zoom calls #price",)"
            R"( {"kind": "compare", "text": "otter vs fireflies for meetings"}]})"
            "\n```\nLet me know!"));
        const BrandProfile profile = researchNow(QStringLiteral("soundpebble.com"), pebblePage(), std::nullopt, provider);

        QCOMPARE(profile.brand, QStringLiteral("Sound Pebble"));
        QCOMPARE(profile.aliases, QStringList{QStringLiteral("SoundPebble")});
        QCOMPARE(profile.summary, std::optional<QString>(QStringLiteral("Live captions for calls.")));
        QCOMPARE(profile.competitors, QStringList({"Otter", "Fireflies"}));
        QCOMPARE(profile.prompts, QStringList({"best live captions for zoom calls #best",
                                               "my dad cant hear on video calls, what helps #problem",
                                               "free captioning app for zoom calls",
                                               "otter vs fireflies for meetings #compare"}));
        QCOMPARE(profile.source, std::optional<QString>(QStringLiteral("OpenAI API (gpt-test)")));
        QCOMPARE(profile.problem, std::nullopt);

        QCOMPARE(provider->asked.size(), 1);
        QCOMPARE(provider->asked[0],
                 QStringLiteral("I'm setting up AI-visibility tracking for the company at soundpebble.com.\n"
                                "Here is its homepage:\n")
                     + pebblePage().digest(5000)
                     + QStringLiteral(
                         "\nSearch the web if you need to, to learn what it sells and who its real competitors are.\n\n"
                         "Reply with one JSON object and nothing else, no markdown and no citations:\n"
                         "{\"brand\": \"name as customers write it\", \"aliases\": [\"other spellings, e.g. without "
                         "the space\"], \"summary\": \"one sentence: what it is and who it's for\", \"competitors\": "
                         "[\"5 to 8 products a buyer would consider instead, closest first, names only\"], \"prompts\": "
                         "[{\"kind\": \"best|problem|usecase|price|alternatives|compare\", \"text\": \"...\"}]}"
                         "\n\n")
                     + BrandResearch::promptRules(12));
    }

    void parseProfile_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("brand");
        QTest::addColumn<QStringList>("competitors");
        QTest::addColumn<bool>("summary");
        QTest::addColumn<QString>("error");
        QTest::newRow("nine competitors keep eight")
            << R"({"brand": "Pebble", "competitors": ["A","B","C","D","E","F","G","H","I"], "summary": ""})" << "Pebble"
            << QStringList({"A", "B", "C", "D", "E", "F", "G", "H"}) << false << "";
        QTest::newRow("blank brand falls back")
            << "{\"brand\": \" \t\", \"competitors\": [\"Otter\", 3, \" otter \"], \"summary\": \" x \"}" << "Guess"
            << QStringList{"Otter"} << true << "";
        QTest::newRow("prompts without competitors")
            << R"({"brand": "Pebble", "competitors": [], "prompts": ["captions for deaf users on zoom"]})" << "Pebble"
            << QStringList() << false << "";
        QTest::newRow("nothing usable")
            << R"({"brand": "Pebble", "competitors": ["pebble"], "prompts": ["pebble"]})" << "" << QStringList()
            << false << "The reply had no competitors or prompts.";
    }

    void parseProfile()
    {
        QFETCH(QString, reply);
        QFETCH(QString, brand);
        QFETCH(QStringList, competitors);
        QFETCH(bool, summary);
        QFETCH(QString, error);
        if (!error.isEmpty()) {
            QCOMPARE(errorOf([&] { BrandResearch::parseProfile(reply, QStringLiteral("Guess")); }), error);
            return;
        }
        const BrandProfile profile = BrandResearch::parseProfile(reply, QStringLiteral("Guess"));
        QCOMPARE(profile.brand, brand);
        QCOMPARE(profile.competitors, competitors);
        QCOMPARE(profile.summary.has_value(), summary);
        QCOMPARE(profile.source, std::nullopt);
    }

    void researchFallsBackToADraft_data()
    {
        QTest::addColumn<QString>("website");
        QTest::addColumn<bool>("withPage");
        QTest::addColumn<QString>("fetchError"); // empty: none
        QTest::addColumn<int>("provider");       // 0 none, 1 "Sorry, I can't.", 2 cancelled, 3 HTTP failure
        QTest::addColumn<QString>("brand");
        QTest::addColumn<QString>("problem");    // empty: none
        const QString connect = QStringLiteral("Connect ChatGPT or add an API key to research competitors and prompts.");
        QTest::newRow("refusal") << "soundpebble.com" << true << "" << 1 << "Sound Pebble"
                                 << "OpenAI API (gpt-test) couldn't research it: The reply wasn't the JSON Corvane asked for.";
        QTest::newRow("cancelled") << "soundpebble.com" << false << "Timed out." << 2 << "Soundpebble" << "";
        QTest::newRow("fetch failed, provider failed")
            << "www.soundpebble.com" << false << "Timed out." << 3 << "Soundpebble"
            << "Couldn't read the site: Timed out. OpenAI API (gpt-test) couldn't research it: OpenAI returned HTTP 500: busy";
        QTest::newRow("fetch failed, no way to research")
            << "soundpebble.com" << false << "Timed out." << 0 << "Soundpebble"
            << "Couldn't read the site: Timed out. " + connect;
        QTest::newRow("no page, no address") << "not a site" << false << "" << 0 << "" << connect;
    }

    void researchFallsBackToADraft()
    {
        QFETCH(QString, website);
        QFETCH(bool, withPage);
        QFETCH(QString, fetchError);
        QFETCH(int, provider);
        QFETCH(QString, brand);
        QFETCH(QString, problem);
        std::shared_ptr<FakeProvider> asked;
        if (provider == 1)
            asked = replying(QStringLiteral("Sorry, I can't."));
        else if (provider == 2)
            asked = failing(CancelledError());
        else if (provider == 3)
            asked = failing(ProviderError::http(QStringLiteral("OpenAI"), 500, QStringLiteral("busy")));

        // On-device research is allowed, but Linux has no model.
        const BrandProfile profile =
            researchNow(website, withPage ? std::optional<SitePage>(pebblePage()) : std::nullopt,
                        fetchError.isEmpty() ? std::nullopt : std::optional<QString>(fetchError), asked, true);
        BrandProfile expected = BrandProfile::draft(brand);
        if (!problem.isEmpty())
            expected.problem = problem;
        QCOMPARE(profile, expected);
        if (asked && !withPage)
            QVERIFY(asked->asked[0].contains(QStringLiteral("at ") + website
                                             + QStringLiteral(".\nI couldn't load its homepage; look it up.\nSearch")));
    }

    void researchOnTheDevice()
    {
        const auto model = std::make_shared<ScriptedLanguageModel>();
        LanguageModel::setOnDevice(model);
        JSON::Array prompts{entry(QStringLiteral("best"), QStringLiteral("best captions app for zoom calls")),
                            entry(QStringLiteral("usecase"), QStringLiteral("soundpebble for lectures at uni"))};
        model->reply(JSON::object({{QStringLiteral("brand"), JSON(QStringLiteral(" \t"))},
                                   {QStringLiteral("aliases"), JSON::array({"SoundPebble", "Sound-Pebble", "Pebble"})},
                                   {QStringLiteral("summary"), JSON(QString())},
                                   {QStringLiteral("competitors"), JSON::array({"Otter", "pebble", "Sound Pebble", "otter"})},
                                   {QStringLiteral("prompts"), JSON(prompts)}}));
        model->reply(LanguageModelError(LanguageModelError::Kind::generation, QStringLiteral("Too long.")));

        const auto provider = failing(ProviderError::empty(QStringLiteral("OpenAI")));
        const BrandProfile profile = researchNow(QStringLiteral("soundpebble.com"), pebblePage(), std::nullopt, provider, true);
        QCOMPARE(profile.brand, QStringLiteral("Sound Pebble"));
        QCOMPARE(profile.aliases, QStringList({"Pebble"}));
        QCOMPARE(profile.summary, std::nullopt);
        QCOMPARE(profile.competitors, QStringList{QStringLiteral("Otter")});
        QCOMPARE(profile.prompts, QStringList{QStringLiteral("best captions app for zoom calls #best")});
        QCOMPARE(profile.source, std::optional<QString>(QStringLiteral("Apple Intelligence")));
        QCOMPARE(profile.problem,
                 std::optional<QString>(QStringLiteral("OpenAI API (gpt-test) couldn't research it: OpenAI returned no text.")));

        const auto request = model->requests().at(0);
        QCOMPARE(request.instructions, QStringLiteral("You set up AI-visibility tracking for a company from its website.\n")
                                           + BrandResearch::promptRules(12));
        QCOMPARE(request.prompt, pebblePage().digest(2500));
        QVERIFY(request.options.isDefault());
        const auto &schema = *request.schema;
        QCOMPARE(schema.properties.size(), size_t(5));
        QCOMPARE(schema.properties[1].maximumCount, std::optional<int>(3));
        QCOMPARE(schema.properties[3].maximumCount, std::optional<int>(6));
        QCOMPARE(schema.properties[4].exactCount, std::optional<int>(12));

        // A failing model leaves a draft with its note; without a page it is
        // asked about the website as typed.
        const BrandProfile draft = researchNow(QStringLiteral("soundpebble.com"), std::nullopt, std::nullopt, nullptr, true);
        QCOMPARE(draft, BrandProfile::draft(QStringLiteral("Soundpebble"),
                                            QStringLiteral("Apple Intelligence couldn't research it: Too long.")));
        QCOMPARE(model->requests().at(1).prompt, QStringLiteral("Website: soundpebble.com"));

        // Not allowed: the model is never asked.
        researchNow(QStringLiteral("soundpebble.com"), std::nullopt, std::nullopt, nullptr, false);
        QCOMPARE(model->requests().size(), 2);
        LanguageModel::setOnDevice(nullptr);
    }

    void researchOnTheDeviceHoldsItsModel()
    {
        // The test gives up its own hold on the model while the session waits.
        auto model = std::make_shared<GatedLanguageModel>();
        const std::weak_ptr<GatedLanguageModel> watched = model;
        LanguageModel::setOnDevice(model);
        auto researching = testing::captured(BrandResearch::researchOnDevice(QStringLiteral("soundpebble.com"),
                                                                             std::nullopt, QStringLiteral("Guess")));
        QTRY_VERIFY(model->waiting);
        LanguageModel::setOnDevice(nullptr);
        GatedLanguageModel *gate = model.get();
        model.reset();
        QVERIFY(!watched.expired());
        Q_EMIT gate->opened();
        QTRY_VERIFY(researching.isReady());
        const auto ended = QCoro::waitFor(std::move(researching));
        QVERIFY2(ended.value, qPrintable(ended.description()));
        QCOMPARE(ended.value->brand, QStringLiteral("Gated"));
        QVERIFY(watched.expired());
    }

    void cleanPrompts_data()
    {
        QTest::addColumn<JSON>("entries");
        QTest::addColumn<QStringList>("lines");
        const auto list = [](std::initializer_list<JSON> items) { return JSON::array(items); };

        QTest::newRow("list markers and quotes")
            << list({"1) best crm for a 3 person agency", "- best crm for a 3 person agency", "• crm for my dad's shop",
                     "12. \"best crm for plumbers\"", "\u201Ccrm with whatsapp\u201D", "'crm for a bakery' "})
            << QStringList{"best crm for a 3 person agency", "crm for my dad's shop", "best crm for plumbers",
                           "crm with whatsapp", "crm for a bakery"};
        QTest::newRow("too short or one word") << list({"cheap crm", "best crm", "customerrelationshipmanagement"})
                                               << QStringList{"cheap crm"};
        QTest::newRow("brand and aliases dropped, competitors kept")
            << list({"is ACME worth it for agencies", "acmecrm alternatives for teams", "hubspot vs pipedrive for me"})
            << QStringList{"hubspot vs pipedrive for me"};
        QTest::newRow("brand beside a lone surrogate dropped")
            << list({JSON(QStringLiteral("is acme ") + QChar(0xD800) + QStringLiteral(" worth it for agencies")),
                     JSON(QStringLiteral("crm for plumbers ") + QChar(0xDC00) + QStringLiteral(" in ohio"))})
            << QStringList{QStringLiteral("crm for plumbers ") + QChar(0xDC00) + QStringLiteral(" in ohio")};
        QTest::newRow("vague references")
            << list({"is this tool worth it for agencies", "These Apps for small teams",
                     "what is THIS TYPE OF software called", "what kind of software do agencies use"})
            << QStringList{"what kind of software do agencies use"};
        QTest::newRow("kinds")
            << list({entry("Use Case", "crm for tracking deals on iphone"), entry("pricing", "crm under 10 a month"),
                     JSON("free crm for two people #price"), entry("best", "best crm for agencies #compare")})
            << QStringList{"crm for tracking deals on iphone #usecase", "crm under 10 a month",
                           "free crm for two people", "best crm for agencies #best"};
        QTest::newRow("repeats by letter case, kinds apart")
            << list({entry("best", "Best CRM for agencies"), entry("best", "best crm for agencies"),
                     entry("compare", "best crm for agencies")})
            << QStringList{"Best CRM for agencies #best", "best crm for agencies #compare"};
        QTest::newRow("entries that are not prompts")
            << list({JSON(42), JSON::object({{"kind", JSON("best")}}), JSON::object({{"text", JSON(5)}}), JSON(),
                     list({"best crm for agencies"})})
            << QStringList();
    }

    void cleanPrompts()
    {
        QFETCH(JSON, entries);
        QFETCH(QStringList, lines);
        QCOMPARE(BrandResearch::cleanPrompts(*entries.arrayValue(), {QStringLiteral("Acme"), QStringLiteral("Acme CRM"),
                                                                       QString()}),
                 lines);
    }

    // An alias comes from sync or import in any length, and its pattern takes time in proportion:
    // one of a million letters held the window for half a second for each suggested prompt. A
    // prompt too short to hold an alias is cleaned without its pattern; one that holds it is dropped.
    void anAliasLongerThanAPromptCostsItsCleaningNoPattern()
    {
        const QString alias = QString(5000, u'a');
        const QString million = QString(1000000, u'b');
        const JSON entries = JSON::array({"crm for plumbers in ohio", "is acme worth it for agencies",
                                          JSON(QStringLiteral("is ") + alias.toUpper() + QStringLiteral(" worth it"))});
        QCOMPARE(BrandResearch::cleanPrompts(*entries.arrayValue(), {QStringLiteral("Acme"), alias, million}),
                 QStringList{"crm for plumbers in ohio"});
        const JSON shortOnes = JSON::array({"crm for bakers in utah", "crm for a bike shop"});
        const QString other = QString(5000, u'c');
        QCOMPARE(BrandResearch::cleanPrompts(*shortOnes.arrayValue(), {QStringLiteral("Acme"), other, million}),
                 (QStringList{"crm for bakers in utah", "crm for a bike shop"}));
        QVERIFY(!Metrics::hasPattern(other));
    }
};

QTEST_GUILESS_MAIN(TestBrandResearch)
#include "TestBrandResearch.moc"
