#pragma once

// An app model over scratch files and in-memory doubles: a projects file and a
// settings file in a temporary folder, the keyring and the ChatGPT account in
// memory, the stub network, a notifier that keeps what it was given, and a
// scripted on-device model. Nothing reaches the user's own files or desktop.
// The projects are Acme among anvils (see common/Fixtures.h).

#include "analysis/Briefing.h"
#include "analysis/Report.h"
#include "app/AppModel.h"
#include "app/AppModelInternals.h"
#include "app/MemoryNotifier.h"
#include "assistants/ChatGPTAuth.h"
#include "assistants/MemoryCredentialStore.h"
#include "assistants/MemorySecretStore.h"
#include "assistants/ScriptedLanguageModel.h"
#include "assistants/StubNetwork.h"
#include "model/Clock.h"
#include "model/Defaults.h"
#include "model/Store.h"
#include "base/Text.h"

#include "common/Files.h"
#include "common/Fixtures.h"

#include <QCoroTimer>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <array>
#include <chrono>
#include <functional>
#include <memory>

namespace corvane::testing {

// A report filter on one assistant.
inline Report::Filter on(const QString &host)
{
    Report::Filter filter;
    filter.host = host;
    return filter;
}

// The briefing's changes by id, in order.
inline QList<QUuid> changeIDs(const Briefing &briefing)
{
    QList<QUuid> ids;
    for (const Change &change : briefing.changes)
        ids.append(change.id);
    return ids;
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

// A back end named and billed like the real one of its choice; what it answers
// is the subclass's.
class ChoiceProvider : public AnswerProvider {
public:
    explicit ChoiceProvider(ProviderChoice choice) : m_choice(std::move(choice)) {}

    QString host() const override
    {
        return m_choice.kind == ProviderChoice::Kind::anthropicKey ? QStringLiteral("claude")
                                                                   : QStringLiteral("chatgpt");
    }
    QString mode() const override
    {
        return m_choice.kind == ProviderChoice::Kind::chatGPTPlan ? QStringLiteral("plan") : QStringLiteral("api");
    }
    QString name() const override
    {
        switch (m_choice.kind) {
        case ProviderChoice::Kind::chatGPTPlan:
            return QStringLiteral("ChatGPT");
        case ProviderChoice::Kind::openAIKey:
            return QStringLiteral("OpenAI API (") + m_choice.model + u')';
        case ProviderChoice::Kind::anthropicKey:
            return QStringLiteral("Claude (") + m_choice.model + u')';
        }
        return {};
    }

protected:
    ProviderChoice m_choice;
};

// Answers every prompt after a moment with what `reply` gives (a throw fails
// the request), keeping each prompt it was asked.
class ReplyingProvider : public ChoiceProvider {
public:
    ReplyingProvider(ProviderChoice choice, std::shared_ptr<QStringList> asked, std::function<QString()> reply)
        : ChoiceProvider(std::move(choice)), m_asked(std::move(asked)), m_reply(std::move(reply)) {}

    QCoro::Task<ProviderAnswer> answer(QString prompt, CancelToken) const override
    {
        const auto asked = m_asked;
        const auto reply = m_reply;
        const QString model = m_choice.model;
        asked->append(prompt);
        co_await QCoro::sleepFor(std::chrono::milliseconds(1));
        co_return ProviderAnswer{reply(), model, {}, 10};
    }

private:
    std::shared_ptr<QStringList> m_asked;
    std::function<QString()> m_reply;
};

// Back ends whose every answer offers `count` prompt ideas, "buyer idea 1 #best" on.
inline ProviderFactory offeringIdeas(int count)
{
    QStringList ideas;
    for (int i = 1; i <= count; ++i)
        ideas.append(QStringLiteral(R"({"kind": "best", "text": "buyer idea %1"})").arg(i));
    const QString reply = QStringLiteral(R"({"prompts": [)") + ideas.join(QStringLiteral(", ")) + QStringLiteral("]}");
    return [reply](const ProviderChoice &choice) {
        return std::make_shared<ReplyingProvider>(choice, std::make_shared<QStringList>(), [reply] { return reply; });
    };
}

// A signed-in ChatGPT account whose access token "zq-9" lasts another hour.
inline ChatGPTAccount signedInAccount(bool plan = true,
                                      std::optional<QString> email = QStringLiteral("ana@example.com"))
{
    ChatGPTAccount a;
    a.email = std::move(email);
    a.subject = QStringLiteral("xcfy-965");
    a.clientID = QStringLiteral("revczz_eieu");
    a.idToken = QStringLiteral("id.token.of-ana");
    a.accessToken = QStringLiteral("zq-9");
    a.refreshToken = QStringLiteral("vw-8");
    a.expiresAt = Clock::now().addSecs(3600);
    a.scopes = QStringList{QStringLiteral("openid"), QStringLiteral("email")};
    if (plan)
        a.scopes.append(ChatGPTAccount::planScope());
    return a;
}

// A keyring that counts its writes.
class CountingSecretStore : public MemorySecretStore {
public:
    QCoro::Task<KeychainStatus> write(QString value, QString account) override
    {
        ++writes;
        return MemorySecretStore::write(std::move(value), std::move(account));
    }

    int writes = 0;
};

// Points the home and XDG folders at a scratch folder while it lives, so the
// app's own projects file (and with it cloud sync and the widget snapshot)
// lies in a place the test owns; the earlier values come back afterwards.
class ScratchHome {
public:
    ScratchHome()
    {
        QVERIFY(m_home.isValid());
        for (const auto &[name, sub] : variables()) {
            m_saved.append(qgetenv(name));
            qputenv(name, (sub[0] ? m_home.filePath(QString::fromLatin1(sub)) : m_home.path()).toUtf8());
        }
    }
    ~ScratchHome()
    {
        qsizetype i = 0;
        for (const auto &[name, sub] : variables()) {
            const QByteArray &saved = m_saved.at(i++);
            if (saved.isEmpty())
                qunsetenv(name);
            else
                qputenv(name, saved);
        }
    }
    ScratchHome(const ScratchHome &) = delete;
    ScratchHome &operator=(const ScratchHome &) = delete;

    QString path() const { return m_home.path(); }

private:
    // Each variable with its folder under the scratch home ("": the home itself).
    static std::array<std::pair<const char *, const char *>, 4> variables()
    {
        return {{{"HOME", ""}, {"XDG_DATA_HOME", "share"}, {"XDG_CACHE_HOME", "cache"}, {"XDG_CONFIG_HOME", "config"}}};
    }

    QTemporaryDir m_home;
    QByteArrayList m_saved;
};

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

    // Opens the projects file (the fixture's own unless `file` names one),
    // adding `projects` to it first.
    Store &openStore(const QList<Project> &projects = {}, const QString &file = {})
    {
        model.reset();
        auth.reset();
        store = std::make_unique<Store>(file.isEmpty() ? storePath() : file);
        for (const Project &p : projects)
            store->add(p);
        return *store;
    }

    // Opens the fixture's projects file as the app does, loading it on a worker that first waits
    // for `held` to end.
    Store &openStoreLoading(QFuture<void> held = {})
    {
        model.reset();
        auth.reset();
        store = std::make_unique<Store>(storePath(), Store::Loading::onWorker, std::move(held));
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
        // The browser is looked up at each use, so a test may change it after the model is made.
        auth = std::make_unique<ChatGPTAuth>(
            *credentialStore, network, *defaults,
            [this](const QUrl &url, const ChatGPTAuth::BrowserRefused &refused) { openBrowser(url, refused); }, [] {});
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

    // Reads the settings file afresh, as the next launch would, once the
    // model's settings have written what they hold.
    Defaults storedSettings()
    {
        if (model)
            QCoro::waitFor(model->settings().flush());
        return Defaults(settingsPath());
    }

    // Makes every write of the projects file fail, and then work again.
    void blockSaves() const { blockWrites(storePath()); }
    void unblockSaves() const { QVERIFY(QDir(storePath()).removeRecursively()); }

    // Whether the projects file's writes came to an end; what their end posted has run by then,
    // so whatever a save sets off has started.
    bool savesSettled() const
    {
        const bool settled = QTest::qWaitFor([this] { return !store->isWriting(); });
        QCoreApplication::processEvents();
        return settled;
    }

    QTemporaryDir dir;
    std::unique_ptr<Defaults> defaults;
    CountingSecretStore secrets;
    SecretStore *secretStore = &secrets;
    MemoryCredentialStore credentials;
    CredentialStore *credentialStore = &credentials;
    StubNetwork network;
    MemoryNotifier notifier;
    std::shared_ptr<ScriptedLanguageModel> onDevice =
        std::make_shared<ScriptedLanguageModel>(LanguageModel::Availability::unavailable(
            LanguageModel::Availability::Reason::other));
    ProviderFactory providers;
    // What the sign-in's browser does with the address it is given.
    ChatGPTAuth::OpenBrowserOrRefuse openBrowser = [](const QUrl &, const ChatGPTAuth::BrowserRefused &) {};
    std::unique_ptr<Store> store;
    std::unique_ptr<ChatGPTAuth> auth;
    std::unique_ptr<AppModel> model;
};

} // namespace corvane::testing
