#pragma once

// Reading a stored answer on the device: how it treats the tracked brand
// (tone) and which brands it names. The caller stores the result in the
// answer's sentiment and brands named, and skips the answer when reading fails.
//
// Also the probe of the cloud model that only the command-line probe uses.

#include "AnswerProvider.h"
#include "LanguageModel.h"

#include <QString>
#include <QStringList>
#include <optional>

#include <QCoroTask>

namespace corvane {

namespace Analyzer {

enum class Tone { positive, neutral, negative, notMentioned };

// What the model must produce for one answer.
struct Reading {
    Tone tone = Tone::notMentioned;
    QStringList brands;

    static const GenerationSchema &schema();
    // Generated content already read by the schema.
    static Reading from(const JSON &content);
};

// The stored sentiment word of a tone; none for notMentioned.
std::optional<QString> sentiment(Tone tone);

// None when the on-device model can be used now, else one sentence for Settings.
std::optional<QString> unavailableReason();
std::optional<QString> unavailableReason(const LanguageModel::Availability &availability);

struct Result {
    std::optional<QString> sentiment;
    QStringList brands;
};

// Asks the on-device model once, in its own session. Whether the brand is
// mentioned is decided by the whole-word match on the whole answer, not by the
// model; the model's brands are kept only when the answer names them.
// Fails only when the model fails. Without a model, the process's on-device one.
QCoro::Task<Result> read(QString answer, QString brand, QStringList aliases);
QCoro::Task<Result> read(QString answer, QString brand, QStringList aliases, std::shared_ptr<LanguageModel> model);

} // namespace Analyzer

// Whether this build may use the cloud model. Computed once.
bool hasPrivateCloudCompute();

// None when the model this computer offers can answer now, else the sentence saying why not; on
// Linux there is none: "No on-device model is available on this computer."
std::optional<QString> onDeviceUnavailableReason();
std::optional<QString> onDeviceUnavailableReason(bool entitled, const LanguageModel &cloud);

// One answer of the model this computer offers, in a session without instructions. Fails with
// ProviderError::apple when the model can't be used or fails to generate, and
// with ProviderError::empty for a blank answer.
QCoro::Task<ProviderAnswer> askOnDevice(QString prompt);
QCoro::Task<ProviderAnswer> askOnDevice(QString prompt, bool entitled, std::shared_ptr<LanguageModel> cloud);

} // namespace corvane
