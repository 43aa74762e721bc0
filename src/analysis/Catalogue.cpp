/*
 * Turns stored assistant identifiers and model slugs into display text. assistantName gives fixed
 * names for known assistants and "apple", and word-capitalizes any other identifier. modelName
 * splits a slug on hyphens, joins a leading "gpt" to the version that follows it, and capitalizes
 * the other pieces. audience reads a tier marker from the slug. Both name functions rely on
 * capitalFirst.
 */
#include "Catalogue.h"

#include "model/Assistant.h"
#include "base/Text.h"

#include <QStringList>

namespace corvane {

namespace {

// The first user-perceived character upper-cased, the rest kept.
QString capitalFirst(const QString &word)
{
    // Taking a grapheme rather than one QChar keeps a surrogate pair or a letter with its
    // combining marks together, and mid() then skips its whole length in code units.
    const QString first = text::graphemePrefix(word, 1);
    return first.toUpper() + word.mid(first.size());
}

} // namespace

QString assistantName(const QString &identifier)
{
    if (const std::optional<Assistant> known = assistantFromRaw(identifier)) {
        switch (*known) {
        case Assistant::chatGPT:
            return QStringLiteral("ChatGPT");
        case Assistant::claude:
            return QStringLiteral("Claude");
        }
    }
    if (identifier == QLatin1String("apple"))
        return QStringLiteral("Apple Intelligence");
    // Word capitalization: each word's first letter upper-case, the rest lower-case,
    // the blanks between words kept as they are.
    QString out;
    out.reserve(identifier.size());
    qsizetype i = 0;
    // Walks alternating runs of blanks and non-blanks, e.g. "my  bot" gives "my", "  ", "bot",
    // which becomes "My  Bot".
    while (i < identifier.size()) {
        qsizetype end = i;
        const bool blank = identifier.at(i).isSpace();
        while (end < identifier.size() && identifier.at(end).isSpace() == blank)
            ++end;
        const QString piece = identifier.mid(i, end - i);
        out += blank ? piece : capitalFirst(piece.toLower());
        i = end;
    }
    return out;
}

QString modelName(const QString &slug)
{
    const QStringList pieces = slug.split(u'-', Qt::SkipEmptyParts);
    if (pieces.isEmpty())
        return QString();
    QStringList words;
    qsizetype from = 0;
    // The "gpt" test ignores case and needs a second piece: "Gpt-4o-mini" becomes "GPT-4o Mini",
    // while a lone "gpt" becomes "Gpt".
    if (pieces.size() >= 2 && pieces.first().toLower() == QLatin1String("gpt")) {
        words.append(QStringLiteral("GPT-") + pieces.at(1));
        from = 2;
    }
    for (qsizetype i = from; i < pieces.size(); ++i)
        words.append(capitalFirst(pieces.at(i)));
    return words.join(u' ');
}

std::optional<QString> audience(const QString &slug)
{
    const QString lower = slug.toLower();
    // The marker must be a whole hyphen-separated piece, compared without case: "x-sol" and
    // "x-sol-2" match, "x-solar" does not.
    if (lower.endsWith(QLatin1String("-sol")) || lower.contains(QLatin1String("-sol-")))
        return QStringLiteral("Plus & Pro");
    if (lower.endsWith(QLatin1String("-luna")) || lower.contains(QLatin1String("-luna-")))
        return QStringLiteral("Free & Go");
    return std::nullopt;
}

} // namespace corvane
