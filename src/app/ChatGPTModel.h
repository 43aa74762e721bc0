#pragma once

// One ChatGPT model the signed-in account may use, and the rules that read a
// model's version from its slug and pick the newest of a tier.

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace corvane {

struct ChatGPTModel {
    QString slug; // sent to the assistant and stored, e.g. "gpt-6.1-sol"
    QString name; // shown: the reply's display name, else the slug

    friend bool operator==(const ChatGPTModel &, const ChatGPTModel &) = default;
};

size_t qHash(const ChatGPTModel &model, size_t seed = 0);

// The first run of digits with dot-separated digit groups in the slug, as
// numbers: "gpt-6.1-sol" gives 6, 1. Empty without digits; a group too large
// for a number is left out.
QList<qint64> modelVersion(const QString &slug);

// The slug of the newest model whose slug ends in "-" and the tier word
// (ignoring case); the earlier one wins a tie. None without such a model.
std::optional<QString> newestModel(const QString &suffix, const QList<ChatGPTModel> &models);

// The models a new project is checked on: the newest paid-plan ("sol") model
// and the newest free-plan ("luna") one, those that exist.
QStringList defaultModels(const QList<ChatGPTModel> &models);

} // namespace corvane
