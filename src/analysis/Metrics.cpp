/*
 * Computes whole percents, one-decimal means and the sentiment score, all rounded with std::round,
 * and builds the excerpt shown under a prompt. The excerpt flattens the answer to plain text,
 * collapses its white space to single blanks, and cuts it to words around the first mention that
 * firstOffset finds. sentimentScore passes each sentiment through a SentimentTally, so both give
 * the same score.
 */
#include "Metrics.h"

#include "Markdown.h"
#include "matching/Patterns.h"
#include "base/Text.h"

#include <algorithm>
#include <cmath>

namespace corvane::Metrics {

namespace {

// An excerpt shows so many words either side of the first mention, or the
// start of the answer up to so many user-perceived characters.
constexpr qsizetype wordsBefore = 12;
constexpr qsizetype wordsAfter = 24;
constexpr qsizetype charactersWithoutMention = 200;

} // namespace

int percent(qint64 count, qint64 total)
{
    if (total == 0)
        return 0;
    // std::round takes halves away from zero: 1 of 8 is 12.5, which gives 13.
    return int(std::round(double(count) / double(total) * 100.0));
}

std::optional<double> mean(const QList<int> &values)
{
    if (values.isEmpty())
        return std::nullopt;
    qint64 sum = 0;
    for (int v : values)
        sum += v;
    // Scaling by ten before rounding keeps one decimal: 1, 2, 2 gives 1.666…, then 16.67, then 17,
    // then 1.7.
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
    // One positive and two neutral give 200 / 3 = 66.67, which rounds to 67.
    return int(std::round(double(m_sum) / double(m_count)));
}

QString snippet(const QString &text, const QStringList &names)
{
    const QString plain = Markdown::plainText(text);
    QStringList pieces;
    qsizetype start = -1;
    // Running to size() inclusive closes a word that ends the text; leading and trailing white
    // space is dropped and each inner run becomes one blank.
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
    if (!at)
        return text::truncated(normalised, charactersWithoutMention);
    // From the mention on, the words fall in `after`, the mention's own word first, so it counts
    // among the 24.
    const QStringList before = normalised.left(*at).split(u' ', Qt::SkipEmptyParts);
    const QStringList after = normalised.mid(*at).split(u' ', Qt::SkipEmptyParts);
    QString excerpt;
    // An ellipsis marks dropped words: with 20 words before the mention, only the last 12 are
    // kept.
    if (before.size() > wordsBefore)
        excerpt += QChar(0x2026);
    excerpt += (before.mid(std::max<qsizetype>(0, before.size() - wordsBefore)) + after.mid(0, wordsAfter)).join(u' ');
    if (after.size() > wordsAfter)
        excerpt += QChar(0x2026);
    return excerpt;
}

} // namespace corvane::Metrics
