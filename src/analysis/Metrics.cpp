#include "Metrics.h"

#include "Markdown.h"
#include "model/AppError.h"
#include "model/Project.h"
#include "model/Text.h"

#include <QHash>
#include <QReadWriteLock>
#include <algorithm>
#include <cmath>

namespace corvane::Metrics {

namespace {

const QString separator = QStringLiteral("[\\s\\-]?");

// An excerpt shows so many words either side of the first mention, or the
// start of the answer up to so many user-perceived characters.
constexpr qsizetype wordsBefore = 12;
constexpr qsizetype wordsAfter = 24;
constexpr qsizetype charactersWithoutMention = 200;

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

// Every run of white space (the separator's own class) and every hyphen in a
// name is one separator, so no literal next to a separator can match what the
// separator matches: a name such as "a \t \t" cannot make the matcher try
// every way of sharing the blanks out.
bool isSeparator(const QString &character)
{
    static const QRegularExpression blanksOrHyphens(
        QRegularExpression::anchoredPattern(QStringLiteral("[\\s\\-]+")),
        QRegularExpression::UseUnicodePropertiesOption);
    return blanksOrHyphens.match(character).hasMatch();
}

// The matcher refuses a text with a lone surrogate; one U+FFFD in its place
// keeps every other character, and every offset, where it was.
QString validUtf16(const QString &text)
{
    if (text.isValidUtf16())
        return text;
    QString out = text;
    for (qsizetype i = 0; i < out.size(); ++i) {
        if (out.at(i).isHighSurrogate() && i + 1 < out.size() && out.at(i + 1).isLowSurrogate())
            ++i;
        else if (out.at(i).isSurrogate())
            out[i] = QChar::ReplacementCharacter;
    }
    return out;
}

// The text is valid UTF-16 here: the matcher would check it again on every
// call, and an answer is matched against every tracked name.
std::optional<qsizetype> firstMatchInValid(const QRegularExpression &re, const QString &text)
{
    const auto m = re.match(text, 0, QRegularExpression::NormalMatch,
                            QRegularExpression::DontCheckSubjectStringMatchOption);
    if (!m.isValid())
        throw AppError(QStringLiteral("An answer is too complex to search for the tracked names."));
    if (!m.hasMatch())
        return std::nullopt;
    return m.capturedStart();
}

} // namespace

bool Detection::namesBrand() const
{
    return position().has_value();
}

std::optional<int> Detection::position() const
{
    for (qsizetype i = 0; i < order.size(); ++i) {
        if (text::equal(order[i], brand))
            return int(i) + 1;
    }
    return std::nullopt;
}

std::optional<QString> pattern(const QString &name)
{
    QString body;
    bool endsWithSeparator = false;
    QString previous;
    for (const QString &character : text::graphemes(name)) {
        if (isSeparator(character)) {
            if (!body.isEmpty() && !endsWithSeparator) {
                body += separator;
                endsWithSeparator = true;
            }
        } else {
            if (!previous.isEmpty() && !endsWithSeparator && text::isLowercase(previous)
                && text::isUppercase(character)) {
                body += separator;
            }
            body += QRegularExpression::escape(character);
            endsWithSeparator = false;
        }
        previous = character;
    }
    if (endsWithSeparator)
        body.chop(separator.size());
    if (body.isEmpty())
        return std::nullopt;
    return QStringLiteral("(?<![\\p{L}\\p{N}])") + body + QStringLiteral("(?![\\p{L}\\p{N}])");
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

std::optional<qsizetype> firstMatch(const QRegularExpression &re, const QString &text)
{
    return firstMatchInValid(re, validUtf16(text));
}

namespace {
std::optional<qsizetype> firstOffsetInValid(const QStringList &names, const QString &text)
{
    std::optional<qsizetype> best;
    for (const QString &name : names) {
        if (name.isEmpty())
            continue;
        const auto re = regex(name);
        if (!re)
            continue;
        const auto offset = firstMatchInValid(*re, text);
        if (offset && (!best || *offset < *best))
            best = offset;
    }
    return best;
}
} // namespace

std::optional<qsizetype> firstOffset(const QStringList &names, const QString &text)
{
    return firstOffsetInValid(names, validUtf16(text));
}

Detection detect(const QString &original, const Project &project)
{
    struct Found {
        QString name;
        qsizetype offset;
    };
    QList<Found> found;
    const QString text = validUtf16(original);
    if (const auto offset = firstOffsetInValid(QStringList{project.brand} + project.aliases, text))
        found.append({project.brand, *offset});
    for (const QString &competitor : project.competitors) {
        if (const auto offset = firstOffsetInValid(QStringList{competitor}, text))
            found.append({competitor, *offset});
    }
    std::stable_sort(found.begin(), found.end(),
                     [](const Found &a, const Found &b) { return a.offset < b.offset; });
    Detection detection;
    detection.brand = project.brand;
    for (const Found &f : found)
        detection.order.append(f.name);
    return detection;
}

int percent(qint64 count, qint64 total)
{
    if (total == 0)
        return 0;
    return int(std::round(double(count) / double(total) * 100.0));
}

std::optional<double> mean(const QList<int> &values)
{
    if (values.isEmpty())
        return std::nullopt;
    qint64 sum = 0;
    for (int v : values)
        sum += v;
    return std::round(double(sum) / double(values.size()) * 10.0) / 10.0;
}

std::optional<int> sentimentScore(const QList<std::optional<QString>> &sentiments)
{
    qint64 sum = 0;
    qint64 count = 0;
    for (const auto &s : sentiments) {
        if (!s)
            continue;
        if (*s == u"positive")
            sum += 100;
        else if (*s == u"neutral")
            sum += 50;
        else if (*s != u"negative")
            continue;
        ++count;
    }
    if (count == 0)
        return std::nullopt;
    return int(std::round(double(sum) / double(count)));
}

QString snippet(const QString &text, const QStringList &names)
{
    const QString plain = Markdown::plainText(text);
    QStringList pieces;
    qsizetype start = -1;
    for (qsizetype i = 0; i <= plain.size(); ++i) {
        const bool space = i == plain.size() || plain[i].isSpace();
        if (space && start >= 0) {
            pieces.append(plain.mid(start, i - start));
            start = -1;
        } else if (!space && start < 0) {
            start = i;
        }
    }
    const QString normalised = pieces.join(u' ');

    const auto at = firstOffset(names, normalised);
    if (!at) {
        if (text::graphemeCount(normalised) <= charactersWithoutMention)
            return normalised;
        return text::graphemePrefix(normalised, charactersWithoutMention) + QChar(0x2026);
    }
    const QStringList before = normalised.left(*at).split(u' ', Qt::SkipEmptyParts);
    const QStringList after = normalised.mid(*at).split(u' ', Qt::SkipEmptyParts);
    QString excerpt;
    if (before.size() > wordsBefore)
        excerpt += QChar(0x2026);
    excerpt += (before.mid(std::max<qsizetype>(0, before.size() - wordsBefore)) + after.mid(0, wordsAfter)).join(u' ');
    if (after.size() > wordsAfter)
        excerpt += QChar(0x2026);
    return excerpt;
}

} // namespace corvane::Metrics
