#pragma once

// The small arithmetic every analysis shares: whole percents, one-decimal
// means, the sentiment score, the excerpt shown under a prompt.

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace corvane::Metrics {

// Whole percent, halves away from zero; 0 when the total is 0.
int percent(qint64 count, qint64 total);

// The mean at one decimal, halves away from zero; none for no values.
std::optional<double> mean(const QList<int> &values);

// "positive" 100, "neutral" 50, "negative" 0, others skipped; the rounded mean
// of what scored, or none.
std::optional<int> sentimentScore(const QList<std::optional<QString>> &sentiments);

// The same score taken one sentiment at a time.
class SentimentTally {
public:
    void add(const std::optional<QString> &sentiment);
    std::optional<int> score() const;

private:
    qint64 m_sum = 0;
    qint64 m_count = 0;
};

// A one-line plain-text excerpt of a Markdown answer: up to 12 words before
// and 24 from the first mention of any of the names, or the first 200
// characters when none is found.
QString snippet(const QString &text, const QStringList &names);

} // namespace corvane::Metrics
