#include "Metrics.h"

#include "Markdown.h"
#include "model/Project.h"
#include "model/Text.h"

#include <QHash>
#include <QReadWriteLock>
#include <algorithm>
#include <cmath>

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

// The matcher checks the subject's UTF-16 on every call; an answer is matched
// against every tracked name, so a text checked once skips those repeats.
std::optional<qsizetype> firstMatch(const QRegularExpression &re, const QString &text, bool checked)
{
    const auto m = re.match(text, 0, QRegularExpression::NormalMatch,
                            checked ? QRegularExpression::DontCheckSubjectStringMatchOption
                                    : QRegularExpression::NoMatchOption);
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
        if (character == u" " || character == u"-") {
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

namespace {
std::optional<qsizetype> firstOffset(const QStringList &names, const QString &text, bool checked)
{
    std::optional<qsizetype> best;
    for (const QString &name : names) {
        if (name.isEmpty())
            continue;
        const auto re = regex(name);
        if (!re)
            continue;
        const auto offset = firstMatch(*re, text, checked);
        if (offset && (!best || *offset < *best))
            best = offset;
    }
    return best;
}
} // namespace

std::optional<qsizetype> firstOffset(const QStringList &names, const QString &text)
{
    return firstOffset(names, text, text.isValidUtf16());
}

Detection detect(const QString &text, const Project &project)
{
    struct Found {
        QString name;
        qsizetype offset;
    };
    QList<Found> found;
    const bool checked = text.isValidUtf16();
    if (const auto offset = firstOffset(QStringList{project.brand} + project.aliases, text, checked))
        found.append({project.brand, *offset});
    for (const QString &competitor : project.competitors) {
        if (const auto offset = firstOffset(QStringList{competitor}, text, checked))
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
        if (text::graphemeCount(normalised) <= 200)
            return normalised;
        return text::graphemePrefix(normalised, 200) + QChar(0x2026);
    }
    const QStringList before = normalised.left(*at).split(u' ', Qt::SkipEmptyParts);
    const QStringList after = normalised.mid(*at).split(u' ', Qt::SkipEmptyParts);
    QString excerpt;
    if (before.size() > 12)
        excerpt += QChar(0x2026);
    excerpt += (before.mid(std::max<qsizetype>(0, before.size() - 12)) + after.mid(0, 24)).join(u' ');
    if (after.size() > 24)
        excerpt += QChar(0x2026);
    return excerpt;
}

} // namespace corvane::Metrics
