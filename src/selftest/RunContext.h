#pragma once

// What one self-test run keeps from its start to its end, and the four groups
// of checks that share it. Internal to the self-test.

#include "FakeBrowser.h"
#include "SelfTest.h"
#include "StubAPI.h"
#include "assistants/AnthropicProvider.h"
#include "assistants/ChatGPTAuth.h"
#include "assistants/ChatGPTPlanProvider.h"
#include "assistants/MemoryCredentialStore.h"
#include "assistants/SitePage.h"
#include "model/Defaults.h"
#include "model/Project.h"
#include "model/Store.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <memory>
#include <optional>

namespace corvane::SelfTest {

struct RunContext {
    explicit RunContext(Setup setup);
    ~RunContext();

    // Prints "ok   " and the label when the condition holds; otherwise throws
    // AppError with the label as its message and prints nothing.
    void check(bool condition, const QString &label) const;
    void print(const QString &line) const;

    // A sign-in object over the run's credential store, stub session, settings and fake browser.
    std::unique_ptr<ChatGPTAuth> makeSignIn();

    Setup setup;
    std::shared_ptr<LanguageModel> onDevice;
    StubAPI stub;
    Defaults defaults;
    // Only a path at the start: the first save into it makes the folder.
    QString scratch;
    QString temporaryFolder;
    MemoryCredentialStore credentials;
    FakeBrowser browser;

    std::unique_ptr<ChatGPTAuth> signInA;
    std::unique_ptr<ChatGPTAuth> signInB;
    std::shared_ptr<ChatGPTPlanProvider> planProvider;
    std::shared_ptr<AnthropicProvider> anthropicProvider;
    std::unique_ptr<Store> store;
    Project storedProject;

    // Carried from one check to later ones.
    Project twoQuestions;       // made for check 37, asked in 38, the coin flips of 39 to 43
    Project briefingFixture;    // checks 31 to 33, again 52 and 53
    QList<Project> oldProjects; // loaded in check 44, again in 50
    std::optional<SitePage> page; // read in check 55, researched in 56 to 58
};

// A new UUID in its upper-case, hyphenated form, as the scratch folders are named.
QString upperUUID();

// Checks 1 to 15, then the store and the providers of the store group.
QCoro::Task<> signInChecks(RunContext &run);
// Checks 16 to 37.
QCoro::Task<> storeChecks(RunContext &run);
// Checks 38 to 53.
QCoro::Task<> historyChecks(RunContext &run);
// Checks 54 to 58, then 59 and 60 or the line saying why the on-device model was skipped.
QCoro::Task<> researchChecks(RunContext &run);

} // namespace corvane::SelfTest
