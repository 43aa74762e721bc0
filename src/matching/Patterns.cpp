#include "Patterns.h"

#include "NameScanner.h"
#include "base/AppError.h"

#include <QHash>
#include <QReadWriteLock>
#include <QVarLengthArray>
#include <numeric>

namespace corvane::Metrics {

namespace {

const QString separator = QStringLiteral("[\\s\\-]?");

// Compiling is the costly step of matching and every answer of every report
// is matched against every tracked name, so each name is compiled once.
struct PatternCache {
    QReadWriteLock lock;
    QHash<QString, QRegularExpression> patterns;
};

PatternCache &patternCache()
{
    static PatternCache cache;
    return cache;
}

// The text is valid UTF-16 here: the matcher would check it again on every
// call, and an answer is matched against every tracked name.
std::optional<Match> firstMatchInValid(const QRegularExpression &re, const QString &text, qsizetype from)
{
    const auto m = re.match(text, from, QRegularExpression::NormalMatch,
                            QRegularExpression::DontCheckSubjectStringMatchOption);
    if (!m.isValid())
        throw AppError(QStringLiteral("An answer is too complex to search for the tracked names."));
    if (!m.hasMatch())
        return std::nullopt;
    return Match{m.capturedStart(), m.capturedEnd()};
}

} // namespace

std::optional<QString> pattern(const QString &name)
{
    QString body;
    for (const NameScanner::Piece &piece : NameScanner::pieces(name))
        body += piece.separator ? separator : QRegularExpression::escape(piece.character);
    if (body.isEmpty())
        return std::nullopt;
    return QStringLiteral("(?<![\\p{L}\\p{N}])") + body + QStringLiteral("(?![\\p{L}\\p{N}])");
}

bool hasPattern(const QString &name)
{
    PatternCache &cache = patternCache();
    QReadLocker locker(&cache.lock);
    return cache.patterns.contains(name);
}

std::optional<QRegularExpression> regex(const QString &name)
{
    PatternCache &cache = patternCache();
    {
        QReadLocker locker(&cache.lock);
        const auto it = cache.patterns.constFind(name);
        if (it != cache.patterns.constEnd())
            return *it;
    }
    const auto source = pattern(name);
    if (!source)
        return std::nullopt;
    QRegularExpression re(*source, QRegularExpression::CaseInsensitiveOption
                                       | QRegularExpression::UseUnicodePropertiesOption);
    // Compiles now, so that the copies other threads take only ever read it.
    if (!re.isValid())
        return std::nullopt;
    QWriteLocker locker(&cache.lock);
    cache.patterns.insert(name, re);
    return re;
}

QString withoutLoneSurrogates(const QString &text)
{
    const char16_t *units = reinterpret_cast<const char16_t *>(text.constData());
    const qsizetype size = text.size();
    qsizetype i = 0;
    while (i < size && (units[i] & 0xF800) != 0xD800)
        ++i;
    if (i == size || text.isValidUtf16())
        return text;
    // The matcher refuses a text with a lone surrogate; one U+FFFD in its
    // place keeps every other character, and every offset, where it was.
    QString out = text;
    for (; i < out.size(); ++i) {
        if (out.at(i).isHighSurrogate() && i + 1 < out.size() && out.at(i + 1).isLowSurrogate())
            ++i;
        else if (out.at(i).isSurrogate())
            out[i] = QChar::ReplacementCharacter;
    }
    return out;
}

std::optional<qsizetype> firstMatch(const QRegularExpression &re, const QString &text, qsizetype from)
{
    if (const auto match = firstMatchRange(re, text, from))
        return match->start;
    return std::nullopt;
}

std::optional<Match> firstMatchRange(const QRegularExpression &re, const QString &text, qsizetype from)
{
    return firstMatchInValid(re, withoutLoneSurrogates(text), from);
}

std::optional<qsizetype> firstOffset(const QStringList &names, const QString &text)
{
    const NameScanner scanner(names);
    QVarLengthArray<int, 16> all(names.size());
    std::iota(all.begin(), all.end(), 0);
    QVarLengthArray<std::optional<qsizetype>, 16> offsets(names.size());
    scanner.firstMatches(text, all, offsets);
    std::optional<qsizetype> best;
    for (const auto &offset : offsets) {
        if (offset && (!best || *offset < *best))
            best = offset;
    }
    return best;
}

} // namespace corvane::Metrics
