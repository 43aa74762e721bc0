#pragma once

// The app's one model with everything it stands on, built over the user's own
// projects file, settings, keyring, network and desktop. Only the real app and
// the command line's research mode build it; tests, the self-test and the
// render tools build a model over scratch files and doubles instead.

#include "model/Store.h"

#include <QString>
#include <memory>
#include <optional>

class QNetworkAccessManager;

namespace corvane {

class AppModel;
class ChatGPTAuth;
class CredentialStore;
class Defaults;
class Notifier;
class SecretStore;

struct AppParts {
    std::unique_ptr<Store> store;
    std::unique_ptr<QNetworkAccessManager> network; // the shared session
    std::unique_ptr<SecretStore> secrets;
    std::unique_ptr<CredentialStore> credentials;
    std::unique_ptr<Notifier> notifier;
    std::unique_ptr<ChatGPTAuth> chatGPT;
    std::unique_ptr<AppModel> model; // made last, gone first

    AppParts();
    ~AppParts();
    AppParts(const AppParts &) = delete;
    AppParts &operator=(const AppParts &) = delete;
};

// The store on the default projects file, the sign-in, and the model over
// both with the user's settings. The keys and the ChatGPT account are read
// afterwards, by AppModel::loadSecrets(). A settings file that can't be
// written is told in the model's notice; nothing here fails.
// `loading` is how the store loads its file (the window loads it on a worker).
std::unique_ptr<AppParts> makeAppModel(Store::Loading loading = Store::Loading::atOnce);
// The same over a store the caller opened on the default projects file.
std::unique_ptr<AppParts> makeAppModel(std::unique_ptr<Store> store);

// The ChatGPT sign-in over `credentials`, `session` and `defaults`, opening
// sign-in pages in the user's browser. Its host identifier is the one stored
// under "extAgentHostID", else a new "urn:uuid:" with a lower-case UUID,
// stored at once. When that store fails the identifier still holds for this
// session, and `problem` (when given) receives the reason.
std::unique_ptr<ChatGPTAuth> makeChatGPTAuth(CredentialStore &credentials, QNetworkAccessManager &session,
                                             Defaults &defaults, std::optional<QString> *problem = nullptr);

} // namespace corvane
