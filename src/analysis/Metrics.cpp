#include "Metrics.h"

#include "Markdown.h"
#include "NameScanner.h"
#include "model/AppError.h"
#include "model/Project.h"
#include "model/Text.h"

#include <QHash>
#include <QMutex>
#include <QReadWriteLock>
#include <algorithm>
#include <cmath>
#include <numeric>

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
    for (const NameScanner::Piece &piece : NameScanner::pieces(name))
        body += piece.separator ? separator : QRegularExpression::escape(piece.character);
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

Detection detect(const QString &text, const Project &project)
{
    return Detector(project).detect(text);
}

// The scanner of one project's names and what it found in the texts read so far.
struct Detector::Names {
    NameScanner scanner; // the brand, its aliases, then the competitors
    int brandNames = 0;
    int competitors = 0;

    QMutex mutex;
    // By the text's storage, which the copy kept here holds on to, so no other
    // text can take its place while the entry lives.
    struct Read {
        QString text;
        Mentions mentions;
    };
    QHash<std::pair<const void *, qsizetype>, Read> read;
    qsizetype keptAfterSweep = 0;

    Mentions scan(const QString &text) const
    {
        const qsizetype count = scanner.size();
        QVarLengthArray<int, 16> all(count);
        std::iota(all.begin(), all.end(), 0);
        QVarLengthArray<std::optional<qsizetype>, 16> offsets(count);
        scanner.firstMatches(text, all, offsets);
        struct Found {
            int name;
            qsizetype offset;
        };
        QVarLengthArray<Found, 8> found;
        std::optional<qsizetype> brand;
        for (int i = 0; i < brandNames; ++i) {
            if (offsets[i] && (!brand || *offsets[i] < *brand))
                brand = offsets[i];
        }
        if (brand)
            found.append({0, *brand});
        for (int c = 0; c < competitors; ++c) {
            if (const auto &offset = offsets[brandNames + c])
                found.append({1 + c, *offset});
        }
        std::stable_sort(found.begin(), found.end(), [](const Found &a, const Found &b) { return a.offset < b.offset; });
        Mentions mentions;
        for (const Found &f : found)
            mentions.append(f.name);
        return mentions;
    }

    // Texts no longer kept anywhere else are let go once the table has doubled.
    void sweepIfGrown()
    {
        constexpr qsizetype fewest = 4096;
        if (read.size() >= 2 * keptAfterSweep + fewest)
            sweep();
    }

    // Called with the mutex held.
    void sweep()
    {
        for (auto it = read.begin(); it != read.end();) {
            if (it->text.data_ptr().isShared())
                ++it;
            else
                it = read.erase(it);
        }
        keptAfterSweep = read.size();
    }
};

namespace {

// One scanner and its findings per set of tracked names, for the few
// projects in use; the least recently used set goes first.
class DetectorNames {
public:
    std::shared_ptr<Detector::Names> get(const Project &project)
    {
        QStringList key{QString::number(project.aliases.size()), project.brand};
        key += project.aliases;
        key += project.competitors;
        QMutexLocker locker(&m_mutex);
        const qsizetype at = m_keys.indexOf(key);
        if (at >= 0) {
            m_keys.move(at, m_keys.size() - 1);
            m_names.move(at, m_names.size() - 1);
            return m_names.last();
        }
        auto names = std::make_shared<Detector::Names>();
        names->scanner.add(project.brand);
        for (const QString &alias : project.aliases)
            names->scanner.add(alias);
        for (const QString &competitor : project.competitors)
            names->scanner.add(competitor);
        names->brandNames = 1 + int(project.aliases.size());
        names->competitors = int(project.competitors.size());
        constexpr qsizetype kept = 16;
        if (m_keys.size() == kept) {
            m_keys.removeFirst();
            m_names.removeFirst();
        }
        m_keys.append(key);
        m_names.append(names);
        return names;
    }

    QList<std::shared_ptr<Detector::Names>> all()
    {
        QMutexLocker locker(&m_mutex);
        return m_names;
    }

private:
    QMutex m_mutex;
    QList<QStringList> m_keys;
    QList<std::shared_ptr<Detector::Names>> m_names;
};

DetectorNames &detectorNames()
{
    static DetectorNames names;
    return names;
}

} // namespace

Detector::Detector(const Project &project)
    : m_names(detectorNames().get(project)), m_brand(project.brand), m_competitors(project.competitors)
{
}

Detector::~Detector() = default;

qsizetype Detector::textsRemembered()
{
    qsizetype count = 0;
    for (const std::shared_ptr<Names> &names : detectorNames().all()) {
        QMutexLocker locker(&names->mutex);
        count += names->read.size();
    }
    return count;
}

void Detector::forgetTextsLetGo()
{
    for (const std::shared_ptr<Names> &names : detectorNames().all()) {
        QMutexLocker locker(&names->mutex);
        names->sweep();
    }
}

Detector::Mentions Detector::mentions(const QString &text) const
{
    Names &names = *m_names;
    // Only a text with storage of its own is remembered: borrowed characters
    // could be followed by other characters at the same place.
    if (!text.data_ptr().isMutable())
        return names.scan(text);
    const std::pair<const void *, qsizetype> key{text.constData(), text.size()};
    {
        QMutexLocker locker(&names.mutex);
        const auto it = names.read.constFind(key);
        if (it != names.read.cend())
            return it->mentions;
    }
    const Mentions found = names.scan(text);
    QMutexLocker locker(&names.mutex);
    names.sweepIfGrown();
    names.read.insert(key, Names::Read{text, found});
    return found;
}

Detection Detector::detect(const QString &text) const
{
    Detection detection;
    detection.brand = m_brand;
    for (int name : mentions(text))
        detection.order.append(name == 0 ? m_brand : m_competitors.at(name - 1));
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
    SentimentTally tally;
    for (const auto &s : sentiments)
        tally.add(s);
    return tally.score();
}

void SentimentTally::add(const std::optional<QString> &s)
{
    if (!s)
        return;
    if (*s == u"positive")
        m_sum += 100;
    else if (*s == u"neutral")
        m_sum += 50;
    else if (*s != u"negative")
        return;
    ++m_count;
}

std::optional<int> SentimentTally::score() const
{
    if (m_count == 0)
        return std::nullopt;
    return int(std::round(double(m_sum) / double(m_count)));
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
