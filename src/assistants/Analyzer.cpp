/*
 * Defines the schema the on-device model fills for one answer and reads its output into a Tone and
 * a brand list. read then checks both against the answer text itself. Also provides the
 * availability sentences and askOnDevice. Because hasPrivateCloudCompute is fixed false, the
 * one-argument onDeviceUnavailableReason always returns a reason and the one-argument askOnDevice
 * always throws.
 */
#include "Analyzer.h"

#include "ProviderError.h"
#include "matching/Patterns.h"
#include "model/Cleaning.h"
#include "base/Text.h"

namespace corvane {

namespace Analyzer {

namespace {

// Order matches the Tone enum, since indices convert both ways: "negative" at index 2 is
// Tone::negative.
const QStringList toneNames{QStringLiteral("positive"), QStringLiteral("neutral"), QStringLiteral("negative"),
                            QStringLiteral("notMentioned")};

const QString instructions = QStringLiteral(
    "You read answers that an AI assistant gave to shopping and research questions, and report how the answer "
    "treats one brand and which brands it names. Judge only what the text says.");

// Only the prompt is cut to this many graphemes; the mention check uses the whole answer.
constexpr qsizetype shownCharacters = 5000;

} // namespace

const GenerationSchema &Reading::schema()
{
    using Property = GenerationSchema::Property;
    static const GenerationSchema schema{
        QStringLiteral("Analyzer.Reading"),
        QString(),
        {Property::choice(QStringLiteral("tone"), QStringLiteral("Analyzer.Tone"), toneNames,
                          QStringLiteral("How the answer talks about the tracked brand: positive if it recommends or "
                                         "praises it, negative if it warns against or criticizes it, neutral if it "
                                         "only lists it, notMentioned if absent.")),
         Property::stringList(QStringLiteral("brands"),
                              QStringLiteral("Every company, brand or product the answer names, in the order they "
                                             "first appear, spelled as in the answer. No generic categories."))},
    };
    return schema;
}

Reading Reading::from(const JSON &content)
{
    Reading reading;
    const int tone = toneNames.indexOf(content.stringAt({QStringLiteral("tone")}).value_or(QString()));
    // A missing or unknown tone string gives index -1 and falls back to notMentioned.
    reading.tone = tone < 0 ? Tone::notMentioned : Tone(tone);
    // A missing or non-array brands value leaves the list empty; non-string entries are skipped.
    if (const auto brands = content[QStringLiteral("brands")]; brands && brands->arrayValue()) {
        for (const JSON &brand : *brands->arrayValue())
            if (const auto s = brand.stringValue())
                reading.brands.append(*s);
    }
    return reading;
}

std::optional<QString> sentiment(Tone tone)
{
    if (tone == Tone::notMentioned)
        return std::nullopt;
    // Relies on toneNames following the enum's order.
    return toneNames.at(int(tone));
}

std::optional<QString> unavailableReason()
{
    return unavailableReason(LanguageModel::onDevice()->availability());
}

std::optional<QString> unavailableReason(const LanguageModel::Availability &availability)
{
    using Reason = LanguageModel::Availability::Reason;
    switch (availability.reason) {
    case Reason::none:
        return std::nullopt;
    case Reason::notEnabled:
        return QStringLiteral("Turn on Apple Intelligence in System Settings to read sentiment.");
    case Reason::modelNotReady:
        return QStringLiteral("Apple's on-device model is still downloading.");
    // Every other reason gets the generic sentence.
    default:
        return QStringLiteral("No on-device model is available on this computer.");
    }
}

QCoro::Task<Result> read(QString answer, QString brand, QStringList aliases)
{
    return read(std::move(answer), std::move(brand), std::move(aliases), LanguageModel::onDevice());
}

QCoro::Task<Result> read(QString answer, QString brand, QStringList aliases, std::shared_ptr<LanguageModel> model)
{
    // A fresh session per call, so readings share no context.
    const auto session = model->session(instructions);
    const QString shown = text::graphemeCount(answer) > shownCharacters ? text::graphemePrefix(answer, shownCharacters)
                                                                         : answer;
    const QString prompt = QStringLiteral("Tracked brand: ") + brand + QStringLiteral("\n\nAnswer:\n") + shown;
    const JSON content = co_await session->respond(prompt, Reading::schema());
    const Reading reading = Reading::from(content);

    Result result;
    // The whole answer decides, not the model: it may call an absent brand "neutral".
    const bool mentioned = Metrics::firstOffset(QStringList{brand} + aliases, answer).has_value();
    if (mentioned)
        result.sentiment = sentiment(reading.tone);
    // Names the model invented, misspelled or took from the instructions are not in the answer.
    for (const QString &name : cleanNames(reading.brands)) {
        if (name.isEmpty())
            continue;
        const auto pattern = Metrics::regex(name);
        if (pattern && Metrics::firstMatch(*pattern, answer))
            result.brands.append(name);
    }
    co_return result;
}

} // namespace Analyzer

bool hasPrivateCloudCompute()
{
    // No cloud model of the kind exists on Linux, so the answer is fixed.
    static const bool entitled = false;
    return entitled;
}

std::optional<QString> onDeviceUnavailableReason()
{
    return onDeviceUnavailableReason(hasPrivateCloudCompute(), *LanguageModel::cloud());
}

std::optional<QString> onDeviceUnavailableReason(bool entitled, const LanguageModel &cloud)
{
    // Without the entitlement, the model is not consulted.
    if (!entitled)
        return QStringLiteral("No on-device model is available on this computer.");
    using Reason = LanguageModel::Availability::Reason;
    const auto availability = cloud.availability();
    switch (availability.reason) {
    case Reason::none:
        // Even with no reason given, a reached limit still makes the model unavailable.
        if (availability.limitReached)
            return QStringLiteral("Today's Apple Intelligence limit is used up. It resets daily.");
        return std::nullopt;
    case Reason::deviceNotEligible:
        return QStringLiteral("This Mac can't use Apple Intelligence.");
    case Reason::systemNotReady:
        return QStringLiteral("Apple Intelligence isn't ready yet. Check it's turned on in System Settings.");
    default:
        return QStringLiteral("Apple Intelligence isn't available right now.");
    }
}

QCoro::Task<ProviderAnswer> askOnDevice(QString prompt)
{
    return askOnDevice(std::move(prompt), hasPrivateCloudCompute(), LanguageModel::cloud());
}

QCoro::Task<ProviderAnswer> askOnDevice(QString prompt, bool entitled, std::shared_ptr<LanguageModel> cloud)
{
    // Checked before any session is opened.
    if (const auto reason = onDeviceUnavailableReason(entitled, *cloud))
        throw ProviderError::apple(*reason);
    const auto session = cloud->session(QString());
    QString text;
    try {
        text = co_await session->respond(prompt);
    } catch (const LanguageModelError &e) {
        // Other kinds of model error propagate unchanged.
        if (e.kind() != LanguageModelError::Kind::generation)
            throw;
        throw ProviderError::apple(QStringLiteral("Apple Intelligence couldn't answer: ") + e.description());
    }
    // Whitespace alone counts as blank; the text is returned untrimmed.
    if (text.trimmed().isEmpty())
        throw ProviderError::empty(QStringLiteral("Apple Intelligence"));
    // No sources and no token count come from this model.
    co_return ProviderAnswer{text, QStringLiteral("Apple Private Cloud Compute"), {}, std::nullopt};
}

} // namespace corvane
