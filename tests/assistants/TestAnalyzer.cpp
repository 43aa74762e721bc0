/*
 * Tests Analyzer::read and the on-device and cloud availability helpers against a
 * ScriptedLanguageModel. init installs a fresh model as the on-device one and cleanup removes it,
 * so the queued replies and recorded requests never carry over between tests. Each queued reply
 * answers one request, in order. The model records every request, so tests can check the
 * instructions, prompt, options and schema that were sent. Some tests install their own cloud
 * model and remove it again before they return.
 */
#include "assistants/Analyzer.h"
#include "assistants/ProviderError.h"
#include "assistants/ScriptedLanguageModel.h"
#include "base/Text.h"

#include "common/AnalyzerReplies.h"
#include "common/Await.h"

#include <QTest>

using namespace corvane;

namespace {

using testing::analyzerReading;

Analyzer::Result readNow(const QString &answer, const QString &brand, const QStringList &aliases = {})
{
    // Blocks until the read coroutine finishes. The tests that catch LanguageModelError rely on a
    // failure coming back out as an exception.
    return testing::await(Analyzer::read(answer, brand, aliases));
}

} // namespace

class TestAnalyzer : public QObject {
    Q_OBJECT

    std::shared_ptr<ScriptedLanguageModel> model;

private slots:
    void init()
    {
        model = std::make_shared<ScriptedLanguageModel>();
        LanguageModel::setOnDevice(model);
    }
    // Resetting to nullptr leaves no on-device model for any code that runs after the test.
    void cleanup() { LanguageModel::setOnDevice(nullptr); }

    void readSendsInstructionsAndPromptInOwnSession()
    {
        // Two replies are queued, one for each of the two reads below.
        model->reply(analyzerReading(QStringLiteral("positive"), {}));
        model->reply(analyzerReading(QStringLiteral("neutral"), {}));
        readNow(QStringLiteral("Acme is fine."), QStringLiteral("Acme"));
        readNow(QStringLiteral("Acme again."), QStringLiteral("Acme"));

        const auto requests = model->requests();
        QCOMPARE(requests.size(), 2);
        // Each read opens its own session, so the two requests carry sessions 1 and 2.
        QCOMPARE(model->sessionCount(), 2);
        QCOMPARE(requests[0].session, 1);
        QCOMPARE(requests[1].session, 2);
        QCOMPARE(requests[0].instructions,
                 QStringLiteral("You read answers that an AI assistant gave to shopping and research questions, and "
                                "report how the answer treats one brand and which brands it names. Judge only what the "
                                "text says."));
        QCOMPARE(requests[0].prompt, QStringLiteral("Tracked brand: Acme\n\nAnswer:\nAcme is fine."));
        QVERIFY(requests[0].options.isDefault());
        // The options are the defaults except that the schema is included in the prompt.
        QVERIFY(requests[0].options.includeSchemaInPrompt);

        const GenerationSchema &schema = *requests[0].schema;
        QCOMPARE(schema.properties.size(), size_t(2));
        QCOMPARE(schema.properties[0].name, QStringLiteral("tone"));
        QCOMPARE(schema.properties[0].choices,
                 QStringList({"positive", "neutral", "negative", "notMentioned"}));
        QVERIFY(schema.properties[0].description.startsWith(QStringLiteral("How the answer talks about the tracked brand: positive")));
        QCOMPARE(schema.properties[1].name, QStringLiteral("brands"));
        QCOMPARE(schema.properties[1].type, GenerationSchema::Type::stringList);
        QCOMPARE(schema.properties[1].description,
                 QStringLiteral("Every company, brand or product the answer names, in the order they first appear, "
                                "spelled as in the answer. No generic categories."));
    }

    void sentimentAndBrands_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QStringList>("aliases");
        QTest::addColumn<QString>("tone");
        QTest::addColumn<QStringList>("modelBrands");
        QTest::addColumn<QString>("sentiment"); // empty: none
        QTest::addColumn<QStringList>("brands");

        const QString praise = QStringLiteral("HubSpot is the best choice here: easy, free to start, and loved by "
                                              "small teams. Pipedrive is fine too.");
        // The tracked brand is HubSpot. Sentiment is kept only when the answer names HubSpot or an
        // alias and the tone is not notMentioned. The model's brands are kept only when they
        // appear in the answer; repeats differing by case, generic names and empty entries are
        // dropped, so "Salesforce" and "Zoho" go in the rows whose answers lack them. The lone
        // surrogate row checks that matching still works on such text.
        QTest::newRow("praised brand") << praise << QStringList() << "positive" << QStringList{"HubSpot", "Pipedrive"}
                                       << "positive" << QStringList{"HubSpot", "Pipedrive"};
        QTest::newRow("absent brand has no sentiment")
            << QStringLiteral("Pipedrive and Salesforce both work for small teams.") << QStringList() << "negative"
            << QStringList{"Pipedrive", "Salesforce"} << "" << QStringList{"Pipedrive", "Salesforce"};
        QTest::newRow("not mentioned tone for a named brand")
            << praise << QStringList() << "notMentioned" << QStringList() << "" << QStringList();
        QTest::newRow("alias counts as a mention")
            << QStringLiteral("Try Hub Spot, it is neutral ground.") << QStringList{"Hub Spot"} << "neutral"
            << QStringList() << "neutral" << QStringList();
        // The matcher refuses a text with a lone surrogate unless it is mapped first.
        QTest::newRow("lone surrogate in a stored answer")
            << QStringLiteral("HubSpot beats Pipedrive") + QChar(0xD800) + QStringLiteral(" and Zoho.") << QStringList()
            << "positive" << QStringList{"Pipedrive", "Zoho", "Salesforce"} << "positive"
            << QStringList{"Pipedrive", "Zoho"};
        QTest::newRow("repeats, generic and invented names dropped")
            << QStringLiteral("Pipedrive works.") << QStringList() << "neutral"
            << QStringList{"Pipedrive", "pipedrive", "CRM software", "Zoho", ""} << "" << QStringList{"Pipedrive"};
    }

    void sentimentAndBrands()
    {
        QFETCH(QString, answer);
        QFETCH(QStringList, aliases);
        QFETCH(QString, tone);
        QFETCH(QStringList, modelBrands);
        QFETCH(QString, sentiment);
        QFETCH(QStringList, brands);

        model->reply(analyzerReading(tone, modelBrands));
        const auto result = readNow(answer, QStringLiteral("HubSpot"), aliases);
        // Comparing both the value and has_value tells an absent sentiment apart from an empty
        // string.
        QCOMPARE(result.sentiment.value_or(QString()), sentiment);
        QCOMPARE(result.sentiment.has_value(), !sentiment.isEmpty());
        QCOMPARE(result.brands, brands);
    }

    void longAnswerIsCutForTheModelButSearchedWhole()
    {
        // 6,000 characters of filler (with a multi-unit character to count
        // characters, not code units), then both brands past the cut.
        QString answer;
        // e followed by a combining acute accent is one character but two UTF-16 units, so this
        // filler has fewer characters than code units.
        while (answer.size() < 6000)
            answer += QStringLiteral("word e\u0301 ");
        // The brands sit past 6,000 code units and so past the 5,000-character cut.
        answer += QStringLiteral("Then Acme and later Zoho.");
        while (answer.size() < 8000)
            answer += QStringLiteral("x ");

        model->reply(analyzerReading(QStringLiteral("positive"), {QStringLiteral("Zoho")}));
        const auto result = readNow(answer, QStringLiteral("Acme"));
        // The sentiment is kept and Zoho is found even though both brands lie beyond the text the
        // model saw, because they are searched for in the whole answer.
        QCOMPARE(result.sentiment, std::optional<QString>(QStringLiteral("positive")));
        QCOMPARE(result.brands, QStringList{QStringLiteral("Zoho")});

        const QString prompt = model->requests().at(0).prompt;
        const QString header = QStringLiteral("Tracked brand: Acme\n\nAnswer:\n");
        QVERIFY(prompt.startsWith(header));
        // The cut text is exactly 5,000 graphemes and is a prefix of the answer.
        QCOMPARE(text::graphemeCount(prompt.mid(header.size())), 5000);
        QVERIFY(answer.startsWith(prompt.mid(header.size())));
    }

    void unknownToneFailsNamingValueAndType()
    {
        // A tone outside the schema's choices must fail as a parsing error whose description names
        // the bad value and the type.
        model->reply(analyzerReading(QStringLiteral("great"), {}));
        try {
            readNow(QStringLiteral("Acme"), QStringLiteral("Acme"));
            QFAIL("an unknown tone was accepted");
        } catch (const LanguageModelError &e) {
            QCOMPARE(e.kind(), LanguageModelError::Kind::parsing);
            QVERIFY(e.description().contains(QStringLiteral("\"great\"")));
            QVERIFY(e.description().contains(QStringLiteral("Analyzer.Tone")));
        }
    }

    void modelFailurePassesThrough()
    {
        // A scripted error is thrown by the model and must reach the caller unchanged.
        model->reply(LanguageModelError(LanguageModelError::Kind::generation, QStringLiteral("Too busy.")));
        QVERIFY_THROWS_EXCEPTION(LanguageModelError, readNow(QStringLiteral("Acme"), QStringLiteral("Acme")));
    }

    void unavailableReason_data()
    {
        using Reason = LanguageModel::Availability::Reason;
        QTest::addColumn<int>("reason");
        QTest::addColumn<QString>("sentence");
        QTest::newRow("available") << int(Reason::none) << "";
        QTest::newRow("not enabled") << int(Reason::notEnabled)
                                     << "Turn on Apple Intelligence in System Settings to read sentiment.";
        QTest::newRow("downloading") << int(Reason::modelNotReady) << "Apple's on-device model is still downloading.";
        QTest::newRow("other") << int(Reason::deviceNotEligible)
                               << "No on-device model is available on this computer.";
    }

    void unavailableReason()
    {
        QFETCH(int, reason);
        QFETCH(QString, sentence);
        // The second field is false in every row, so only the reason decides the sentence.
        model->setAvailability({LanguageModel::Availability::Reason(reason), false});
        QCOMPARE(Analyzer::unavailableReason().value_or(QString()), sentence);
    }

    void linuxHasNoModel()
    {
        // With no on-device model, a reason is still given and read throws rather than returning
        // an empty result.
        LanguageModel::setOnDevice(nullptr);
        QCOMPARE(Analyzer::unavailableReason(),
                 std::optional<QString>(QStringLiteral("No on-device model is available on this computer.")));
        QVERIFY_THROWS_EXCEPTION(LanguageModelError, readNow(QStringLiteral("Acme"), QStringLiteral("Acme")));
    }

    void cloudUnavailableReason_data()
    {
        using Reason = LanguageModel::Availability::Reason;
        QTest::addColumn<bool>("entitled");
        QTest::addColumn<int>("reason");
        QTest::addColumn<bool>("limitReached");
        QTest::addColumn<QString>("sentence");
        // Without entitlement the "no model" sentence is given whatever the reason. With
        // entitlement, a reached limit or each reason has its own sentence, and an available model
        // gives none.
        QTest::newRow("no cloud model here") << false << int(Reason::none) << false
                                             << "No on-device model is available on this computer.";
        QTest::newRow("available") << true << int(Reason::none) << false << "";
        QTest::newRow("limit reached") << true << int(Reason::none) << true
                                       << "Today's Apple Intelligence limit is used up. It resets daily.";
        QTest::newRow("device") << true << int(Reason::deviceNotEligible) << false
                                << "This Mac can't use Apple Intelligence.";
        QTest::newRow("system") << true << int(Reason::systemNotReady) << false
                                << "Apple Intelligence isn't ready yet. Check it's turned on in System Settings.";
        QTest::newRow("other") << true << int(Reason::modelNotReady) << false
                               << "Apple Intelligence isn't available right now.";
    }

    void cloudUnavailableReason()
    {
        QFETCH(bool, entitled);
        QFETCH(int, reason);
        QFETCH(bool, limitReached);
        QFETCH(QString, sentence);
        const ScriptedLanguageModel cloud({LanguageModel::Availability::Reason(reason), limitReached});
        QCOMPARE(onDeviceUnavailableReason(entitled, cloud).value_or(QString()), sentence);
    }

    void linuxHasNoCloudModel()
    {
        // A cloud model is set, yet hasPrivateCloudCompute() is false and the default reason is
        // still "no model" in this build.
        LanguageModel::setCloud(model);
        QVERIFY(!hasPrivateCloudCompute());
        QCOMPARE(onDeviceUnavailableReason(),
                 std::optional<QString>(QStringLiteral("No on-device model is available on this computer.")));
        LanguageModel::setCloud(nullptr);
    }

    void cloudProbeAnswersOrFails_data()
    {
        QTest::addColumn<bool>("entitled");
        QTest::addColumn<bool>("limitReached");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("result"); // the answer's text, or the error's description
        // A non-blank reply is returned exactly as written, spaces included. A blank reply fails
        // with its own sentence, a generation error is wrapped, and an unavailable model fails
        // before being asked.
        QTest::newRow("answer kept untrimmed") << true << false << false << " Hello \n" << " Hello \n";
        QTest::newRow("blank answer") << true << false << false << " \n\t" << "Apple Intelligence returned no text.";
        QTest::newRow("generation error") << true << false << true << "Busy."
                                          << "Apple Intelligence couldn't answer: Busy.";
        QTest::newRow("limit reached") << true << true << false << "unused"
                                       << "Today's Apple Intelligence limit is used up. It resets daily.";
        QTest::newRow("no cloud model here") << false << false << false << "unused"
                                             << "No on-device model is available on this computer.";
    }

    void cloudProbeAnswersOrFails()
    {
        QFETCH(bool, entitled);
        QFETCH(bool, limitReached);
        QFETCH(bool, fails);
        QFETCH(QString, reply);
        QFETCH(QString, result);
        const auto cloud = std::make_shared<ScriptedLanguageModel>(LanguageModel::Availability::available(limitReached));
        if (fails)
            cloud->reply(LanguageModelError(LanguageModelError::Kind::generation, reply));
        else
            cloud->reply(reply);
        // On success the answer's fields are checked. On failure the description and kind are
        // checked along with the session count.
        try {
            const ProviderAnswer answer = testing::await(askOnDevice(QStringLiteral("Say hi"), entitled, cloud));
            QCOMPARE(answer.text, result);
            QCOMPARE(answer.model, QStringLiteral("Apple Private Cloud Compute"));
            QVERIFY(answer.sources.isEmpty());
            QCOMPARE(answer.tokens, std::nullopt);
        } catch (const ProviderError &e) {
            QCOMPARE(e.description(), result);
            const bool unavailable = !entitled || limitReached;
            // A blank reply fails as Case::empty, and every other failure here fails as
            // Case::apple.
            QCOMPARE(e.kind(), reply.trimmed().isEmpty() ? ProviderError::Case::empty : ProviderError::Case::apple);
            // An unavailable model is never asked.
            QCOMPARE(cloud->sessionCount(), unavailable ? 0 : 1);
        }
        // The request is inspected only when the model was actually asked.
        if (cloud->sessionCount() > 0) {
            const auto request = cloud->requests().at(0);
            QCOMPARE(request.instructions, QString());
            QCOMPARE(request.prompt, QStringLiteral("Say hi"));
            QVERIFY(!request.schema);
        }
    }

    void cloudProbeOnLinuxSaysNoModelIsAvailable()
    {
        // Called without an entitlement argument, askOnDevice fails even though a cloud model is
        // set, and it never opens a session.
        LanguageModel::setCloud(model);
        try {
            testing::await(askOnDevice(QStringLiteral("Hi")));
            QFAIL("the probe answered without a cloud model");
        } catch (const ProviderError &e) {
            QCOMPARE(e.kind(), ProviderError::Case::apple);
            QCOMPARE(e.description(), QStringLiteral("No on-device model is available on this computer."));
        }
        QCOMPARE(model->sessionCount(), 0);
        LanguageModel::setCloud(nullptr);
    }
};

// Runs without a GUI application, like the other test files.
QTEST_GUILESS_MAIN(TestAnalyzer)
#include "TestAnalyzer.moc"
