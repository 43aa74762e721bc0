/*
 * Reads version numbers from ChatGPT model slugs and picks default models from a list.
 * defaultModels calls newestModel once per tier word, and newestModel ranks the matching slugs by
 * the number lists that modelVersion returns.
 */
#include "ChatGPTModel.h"

#include <QHashFunctions>
#include <QRegularExpression>
#include <algorithm>

namespace corvane {

size_t qHash(const ChatGPTModel &model, size_t seed)
{
    return qHashMulti(seed, model.slug, model.name);
}

QList<qint64> modelVersion(const QString &slug)
{
    // Static, so the pattern is compiled once and reused across calls; match finds only the first
    // digit run in the slug.
    static const QRegularExpression version(QStringLiteral("\\d+(\\.\\d+)*"),
                                            QRegularExpression::UseUnicodePropertiesOption);
    const QRegularExpressionMatch match = version.match(slug);
    QList<qint64> numbers;
    if (!match.hasMatch())
        return numbers;
    for (const QString &piece : match.captured().split(u'.')) {
        bool ok = false;
        const qint64 number = piece.toLongLong(&ok, 10);
        if (ok)
            numbers.append(number);
    }
    return numbers;
}

std::optional<QString> newestModel(const QString &suffix, const QList<ChatGPTModel> &models)
{
    const QString ending = u'-' + suffix;
    std::optional<QString> newest;
    QList<qint64> newestVersion;
    for (const ChatGPTModel &model : models) {
        // Only the slug is lowercased, so the suffix must already be lowercase, as the tier words
        // passed by defaultModels are.
        if (!model.slug.toLower().endsWith(ending))
            continue;
        const QList<qint64> version = modelVersion(model.slug);
        // Number by number from the left; a version that goes on is the greater.
        if (!newest || std::lexicographical_compare(newestVersion.cbegin(), newestVersion.cend(), version.cbegin(),
                                                    version.cend())) {
            newest = model.slug;
            newestVersion = version;
        }
    }
    return newest;
}

QStringList defaultModels(const QList<ChatGPTModel> &models)
{
    QStringList slugs;
    // Slugs come out in this order, sol then luna; a tier with no matching model adds nothing.
    for (const QString &tier : {QStringLiteral("sol"), QStringLiteral("luna")}) {
        if (const std::optional<QString> slug = newestModel(tier, models))
            slugs.append(*slug);
    }
    return slugs;
}

} // namespace corvane
