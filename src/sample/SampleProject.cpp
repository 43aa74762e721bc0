/*
 * Builds the fixed demo project: a brand with three prompts and two dated runs whose answers pair
 * each prompt with a canned text. With history, it adds one older and one newer run, then
 * annotates every run's answers with sources, sentiment and brand lists. sampleRun counts each run
 * back from one shared instant and uses sampleAnswers to pair ids with texts by position. annotate
 * depends on that positional pairing. cannedSources picks each answer's citations from
 * case-sensitive words in its prompt's text.
 */
#include "SampleProject.h"

#include "model/Assistant.h"
#include "model/Clock.h"

namespace corvane::SelfTest {

namespace {

// The order here fixes the order of prompts, ids and answer texts below. The first text contains
// "agency", the second "email" and the third neither, so cannedSources gives each prompt a
// different pair of URLs.
const QStringList promptTexts{
    QStringLiteral("Best CRM for a 10-person agency?"),
    QStringLiteral("Cheapest CRM with email tracking?"),
    QStringLiteral("CRM for real estate teams?"),
};

const QString agencyAnswer
    = QStringLiteral("For a small agency: 1. HubSpot CRM, free tier. 2. Pipedrive. 3. Salesforce Starter.");
const QString realEstateAnswer
    = QStringLiteral("Follow Up Boss leads here; Salesforce suits big brokerages, and hubspot can be adapted.");

// The run is dated secondsAgo before now; for example, 259200 puts it three days back. Its answers
// pair promptIDs[i] with texts[i], up to the shorter list.
Run sampleRun(const QDateTime &now, qint64 secondsAgo, const QString &host, const QString &mode,
              const QList<QUuid> &promptIDs, const QStringList &texts)
{
    Run run;
    run.at = now.addSecs(-secondsAgo);
    run.host = host;
    run.mode = mode;
    run.answers = sampleAnswers(promptIDs, texts);
    return run;
}

// Every run holds one answer per prompt in prompt order, so an answer's position is its prompt's.
void annotate(Project &project)
{
    // Overwrites the sources and brand lists of every run's answers. Answers past position 2 also
    // fall into the default case.
    for (Run &run : project.runs) {
        for (qsizetype position = 0; position < run.answers.size(); ++position) {
            Answer &answer = run.answers[position];
            QString promptText;
            // A linear search where a later duplicate id would win; if no prompt matches,
            // promptText stays empty and cannedSources falls through to its last pair.
            for (const Prompt &prompt : std::as_const(project.prompts)) {
                if (prompt.id == answer.promptID)
                    promptText = prompt.text;
            }
            QList<Source> sources;
            for (const QString &url : cannedSources(promptText))
                sources.append(Source{url, std::nullopt});
            answer.sources = sources;
            // Position 1 leaves sentiment as the Answer default, so only positions 0 and 2 onward
            // carry one.
            switch (position) {
            case 0:
                answer.sentiment = QStringLiteral("positive");
                answer.brandsNamed = QStringList{discoveredBrand};
                break;
            case 1:
                answer.brandsNamed = QStringList{discoveredBrand};
                break;
            default:
                answer.sentiment = QStringLiteral("neutral");
                answer.brandsNamed = QStringList{QStringLiteral("Follow Up Boss"), QStringLiteral("Salesforce")};
                break;
            }
        }
    }
}

} // namespace

// Without history there are two runs, three and two days old. With history there are four in time
// order: ten, three, two and one day old.
Project sampleProject(bool withHistory)
{
    // One instant is shared, so every run date counts back from the same point and createdAt is
    // later than each run.
    const QDateTime now = Clock::nowWholeSeconds();
    Project project;
    project.createdAt = now;
    project.name = QStringLiteral("HubSpot");
    project.brand = QStringLiteral("HubSpot");
    project.aliases = {QStringLiteral("HubSpot CRM")};
    project.competitors = {QStringLiteral("Salesforce"), QStringLiteral("Pipedrive"), QStringLiteral("Zoho")};
    project.setPrompts(promptTexts);
    // Ids are read back after setPrompts so the answers refer to the prompts the project actually
    // holds.
    QList<QUuid> ids;
    for (const Prompt &prompt : std::as_const(project.prompts))
        ids.append(prompt.id);
    project.website = FixtureDomain::brand;
    project.prompts[0].tags = QStringList{QStringLiteral("agency")};

    // In the same order as promptTexts, so each text lands on its matching prompt.
    const QStringList texts{agencyAnswer,
                            QStringLiteral("Zoho CRM and Pipedrive are the cheapest with email tracking."),
                            realEstateAnswer};
    project.runs = {sampleRun(now, 259200, toRaw(Assistant::chatGPT), QStringLiteral("plan"), ids, texts),
                    sampleRun(now, 172800, toRaw(Assistant::claude), QStringLiteral("api"), ids, texts)};
    // Returning here skips annotate, so the plain sample carries no sources, sentiment or brand
    // lists.
    if (!withHistory)
        return project;

    // Prepended so the oldest run comes first.
    project.runs.prepend(sampleRun(now, 864000, toRaw(Assistant::chatGPT), QStringLiteral("plan"), ids,
                                   {QStringLiteral("Pipedrive or Salesforce."), QStringLiteral("Zoho."),
                                    QStringLiteral("Follow Up Boss.")}));
    project.runs.append(sampleRun(now, 86400, toRaw(Assistant::chatGPT), QStringLiteral("plan"), ids,
                                  {agencyAnswer, QStringLiteral("Zoho, Pipedrive, or HubSpot's free CRM."),
                                   realEstateAnswer}));
    // Runs only after all four runs exist, so each of them is annotated.
    annotate(project);
    return project;
}

QList<Answer> sampleAnswers(const QList<QUuid> &promptIDs, const QStringList &texts)
{
    QList<Answer> result;
    // For example, three ids and two texts give two answers; if either list is empty, the result
    // is empty.
    const qsizetype n = std::min(promptIDs.size(), texts.size());
    for (qsizetype i = 0; i < n; ++i) {
        Answer answer;
        answer.promptID = promptIDs[i];
        answer.text = texts[i];
        result.append(std::move(answer));
    }
    return result;
}

QList<Answer> answers(const QStringList &texts, const QUuid &promptID)
{
    // texts.size() copies of one id, so every text becomes an answer for that prompt.
    return sampleAnswers(QList<QUuid>(texts.size(), promptID), texts);
}

// "agency" is tested before "email", so a prompt containing both gets the first pair; the matching
// is case-sensitive.
QStringList cannedSources(const QString &promptText)
{
    const QString reviewPage = QStringLiteral("https://www.") + FixtureDomain::reviews + QStringLiteral("/categories/crm");
    if (promptText.contains(QStringLiteral("agency")))
        return {QStringLiteral("https://www.") + FixtureDomain::brand + QStringLiteral("/products/crm"), reviewPage};
    if (promptText.contains(QStringLiteral("email")))
        return {reviewPage, QStringLiteral("https://old.") + FixtureDomain::forum + QStringLiteral("/r/CRM/comments/1")};
    return {QStringLiteral("https://en.") + FixtureDomain::encyclopedia
                + QStringLiteral("/wiki/Customer_relationship_management"),
            QStringLiteral("https://www.") + FixtureDomain::competitor + QStringLiteral("/crm/")};
}

} // namespace corvane::SelfTest
