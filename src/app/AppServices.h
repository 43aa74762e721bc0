#pragma once

// What the app model works with besides its store and sign-in. The process
// passes the real ones; tests, the self-test and the render tools pass
// scratch files and in-memory doubles, so they never reach the user's
// settings, keyring, autostart folder or desktop.

#include "Autostart.h"
#include "assistants/AnswerProvider.h"
#include "assistants/LanguageModel.h"

#include <QCoroTask>
#include <QCoroTimer>
#include <QString>
#include <QTimeZone>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;

namespace corvane {

class Defaults;
class Notifier;
class SecretStore;

// The back end the model chose for a check, with what it is to be made with.
struct ProviderChoice {
    enum class Kind { chatGPTPlan, openAIKey, anthropicKey };

    Kind kind = Kind::chatGPTPlan;
    QString model;
    bool webSearch = true;
    std::optional<QString> country;
    QString apiKey; // empty for the plan, which asks the sign-in for tokens
};

// Makes the back end of a choice; none refuses it.
using ProviderFactory = std::function<std::shared_ptr<const AnswerProvider>(const ProviderChoice &)>;

struct AppServices {
    Defaults &defaults;
    SecretStore &secrets;
    QNetworkAccessManager &network;
    Notifier &notifier;
    // Reads stored answers on the device; Linux has none, so it reports itself unavailable.
    std::shared_ptr<LanguageModel> onDevice = LanguageModel::onDevice();
    QString autostartFolder = Autostart::defaultFolder();
    // The command the autostart entry starts; empty means this program.
    QString autostartProgram = {};
    // Where the day of the plan usage begins and ends.
    QTimeZone timeZone = QTimeZone::systemTimeZone();
    // Makes the chosen back ends; empty means the real ones over `network`.
    ProviderFactory providers = {};
    // The check scheduler's wait between two passes. It must not rely on the
    // model, which may be gone by the time the wait ends.
    std::function<QCoro::Task<>(std::chrono::seconds)> sleep = [](std::chrono::seconds wait) {
        return QCoro::sleepFor(wait);
    };
};

} // namespace corvane
