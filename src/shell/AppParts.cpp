#include "AppParts.h"

#include "SystemBrowser.h"
#include "app/AppModel.h"
#include "app/DBusNotifier.h"
#include "assistants/ChatGPTAuth.h"
#include "assistants/KeychainCredentialStore.h"
#include "assistants/KeychainSecretStore.h"
#include "base/AppError.h"
#include "model/Defaults.h"
#include "model/Store.h"

#include <QNetworkAccessManager>

namespace corvane {

AppParts::AppParts() = default;

AppParts::~AppParts()
{
    // The model leans on everything else, and the sign-in on the session and the stores.
    model.reset();
    chatGPT.reset();
}

std::unique_ptr<ChatGPTAuth> makeChatGPTAuth(CredentialStore &credentials, QNetworkAccessManager &session,
                                             Defaults &defaults, std::optional<QString> *problem)
{
    const auto openBrowser = [](const QUrl &url, const ChatGPTAuth::BrowserRefused &refused) {
        SystemBrowser::open(url, refused);
    };
    const auto closeBrowser = [] {};
    try {
        return std::make_unique<ChatGPTAuth>(credentials, session, defaults, openBrowser, closeBrowser);
    } catch (const AppError &error) {
        // The new identifier could not be saved; the settings keep it in memory, so a second
        // attempt takes it from there and the sign-in works for this session.
        if (problem)
            *problem = error.description();
        return std::make_unique<ChatGPTAuth>(credentials, session, defaults, openBrowser, closeBrowser);
    }
}

std::unique_ptr<AppParts> makeAppModel(Store::Loading loading)
{
    return makeAppModel(std::make_unique<Store>(Store::defaultStoreURL(), loading));
}

std::unique_ptr<AppParts> makeAppModel(std::unique_ptr<Store> store)
{
    auto parts = std::make_unique<AppParts>();
    parts->store = std::move(store);
    parts->network = std::make_unique<QNetworkAccessManager>();
    parts->secrets = std::make_unique<KeychainSecretStore>();
    parts->credentials = std::make_unique<KeychainCredentialStore>();
    parts->notifier = std::make_unique<DBusNotifier>();
    Defaults &defaults = Defaults::standard();
    std::optional<QString> problem;
    parts->chatGPT = makeChatGPTAuth(*parts->credentials, *parts->network, defaults, &problem);
    parts->model = std::make_unique<AppModel>(
        *parts->store, *parts->chatGPT,
        AppServices{.defaults = defaults, .secrets = *parts->secrets, .network = *parts->network,
                    .notifier = *parts->notifier});
    // A projects or settings file that did not read is the model's notice already, and comes first.
    if (problem && !parts->model->notice())
        parts->model->setNotice(problem);
    return parts;
}

} // namespace corvane
