#pragma once

// An app model over scratch files and in-memory doubles: a projects file and a
// settings file in a temporary folder, the keyring and the ChatGPT account in
// memory, the stub network, a notifier that keeps what it was given, and a
// scripted on-device model. Nothing reaches the user's own files or desktop.

#include "app/AppModel.h"
#include "app/MemoryNotifier.h"
#include "assistants/ChatGPTAuth.h"
#include "assistants/MemoryCredentialStore.h"
#include "assistants/MemorySecretStore.h"
#include "assistants/ScriptedLanguageModel.h"
#include "assistants/StubNetwork.h"
#include "model/Defaults.h"
#include "model/Store.h"
#include "model/Text.h"

#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace corvane::testing {

inline Answer answer(const QUuid &prompt, const QString &text)
{
    Answer a;
    a.promptID = prompt;
    a.text = text;
    return a;
}

inline Prompt prompt(const QString &text)
{
    Prompt p;
    p.text = text;
    return p;
}

// A ChatGPT run in which `named` of `count` answers to the prompt name the brand "Acme".
inline Run runNaming(const QUuid &prompt, int named, int count, const QString &host = QStringLiteral("chatgpt"))
{
    Run run;
    run.host = host;
    run.mode = QStringLiteral("api");
    for (int i = 0; i < count; ++i)
        run.answers.append(answer(prompt, i < named ? QStringLiteral("Acme is a fine choice.")
                                                    : QStringLiteral("Try Globex instead.")));
    return run;
}

// The brand "Acme" with the competitor "Globex" and the given prompts.
// A link written from `pattern`: %1 is the brand's UUID as stored (upper case), %2 the same in lower
// case, %3 a UUID no project has, %4 the brand's UUID cut short by one character.
inline QString brandLink(QString pattern, const QUuid &brand)
{
    const QString uuid = text::formatUuid(brand);
    return pattern.replace(QStringLiteral("%1"), uuid)
        .replace(QStringLiteral("%2"), uuid.toLower())
        .replace(QStringLiteral("%3"), text::formatUuid(QUuid::createUuid()))
        .replace(QStringLiteral("%4"), uuid.chopped(1));
}

inline Project acme(const QStringList &prompts = {QStringLiteral("best anvils")})
{
    Project p;
    p.name = QStringLiteral("Acme");
    p.brand = QStringLiteral("Acme");
    p.competitors = QStringList{QStringLiteral("Globex")};
    for (const QString &text : prompts)
        p.prompts.append(prompt(text));
    return p;
}

class AppFixture {
public:
    AppFixture()
    {
        QVERIFY(dir.isValid());
        defaults = std::make_unique<Defaults>(settingsPath());
    }

    QString settingsPath() const { return dir.filePath(QStringLiteral("defaults.json")); }
    QString storePath() const { return dir.filePath(QStringLiteral("projects.json")); }
    QString autostartFolder() const { return dir.filePath(QStringLiteral("autostart")); }

    // Opens the projects file, adding `projects` to it first.
    Store &openStore(const QList<Project> &projects = {})
    {
        model.reset();
        auth.reset();
        store = std::make_unique<Store>(storePath());
        for (const Project &p : projects)
            store->add(p);
        return *store;
    }

    // A new model (and sign-in) over the current store and files; a store is
    // opened when there is none.
    AppModel &makeModel()
    {
        model.reset();
        auth.reset();
        if (!store)
            openStore();
        auth = std::make_unique<ChatGPTAuth>(credentials, network, *defaults, [](const QUrl &) {}, [] {});
        model = std::make_unique<AppModel>(*store, *auth, services());
        return *model;
    }

    // What the model is made with; `settings` in place of the fixture's settings file.
    AppServices services(Defaults *settings = nullptr)
    {
        AppServices s{.defaults = settings ? *settings : *defaults, .secrets = *secretStore, .network = network, .notifier = notifier};
        s.onDevice = onDevice;
        s.autostartFolder = autostartFolder();
        s.autostartProgram = QStringLiteral("/usr/bin/corvane");
        s.timeZone = QTimeZone::utc();
        s.providers = providers;
        return s;
    }

    // Reads the settings file afresh, as the next launch would.
    Defaults storedSettings() const { return Defaults(settingsPath()); }

    QTemporaryDir dir;
    std::unique_ptr<Defaults> defaults;
    MemorySecretStore secrets;
    SecretStore *secretStore = &secrets;
    MemoryCredentialStore credentials;
    StubNetwork network;
    MemoryNotifier notifier;
    std::shared_ptr<ScriptedLanguageModel> onDevice =
        std::make_shared<ScriptedLanguageModel>(LanguageModel::Availability::unavailable(
            LanguageModel::Availability::Reason::other));
    ProviderFactory providers;
    std::unique_ptr<Store> store;
    std::unique_ptr<ChatGPTAuth> auth;
    std::unique_ptr<AppModel> model;
};

} // namespace corvane::testing
