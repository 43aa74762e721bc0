#pragma once

// Whether an answer names a brand, and where; and the small arithmetic every
// analysis shares (whole percents, one-decimal means, the sentiment score, the
// excerpt shown under a prompt).

#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QVarLengthArray>
#include <memory>
#include <optional>

namespace corvane {

struct Project;

namespace Metrics {

// The tracked names an answer mentions, each once, in order of first mention.
// The brand stands under `Project::brand` whichever of the brand or its
// aliases matched; a competitor as spelled in `Project::competitors`.
struct Detection {
    QStringList order;
    QString brand;

    bool namesBrand() const;
    // 1 when the brand is named first; none when it is not named.
    std::optional<int> position() const;

    friend bool operator==(const Detection &, const Detection &) = default;
};

// The whole-word, case-insensitive pattern of a name: any letter case, a
// camel-case boundary or a run of white space or hyphens in the name matching
// one optional blank or hyphen, never glued to a letter or number on either
// side. Compiled patterns are cached for the process (safe from any thread); a
// name that is empty, only blanks and hyphens, or does not compile has none.
std::optional<QRegularExpression> regex(const QString &name);

// The pattern's source text, built afresh (no cache); none as for regex().
std::optional<QString> pattern(const QString &name);

// The offset of the pattern's first match in the text at or after `from`, in
// UTF-16 code units (a lone surrogate counts as U+FFFD). Throws AppError when
// the matcher gives up past its limits, so that a failed search never reads as
// "not named".
std::optional<qsizetype> firstMatch(const QRegularExpression &re, const QString &text, qsizetype from = 0);

// The same match's start and end.
struct Match {
    qsizetype start = 0;
    qsizetype end = 0;
};
std::optional<Match> firstMatchRange(const QRegularExpression &re, const QString &text, qsizetype from = 0);

// The text with every lone surrogate replaced by U+FFFD, which keeps every
// offset where it was; the text itself when it has none.
QString withoutLoneSurrogates(const QString &text);

// Searches the text as stored (Markdown included). Throws as firstMatch().
Detection detect(const QString &text, const Project &project);

// Detection against one project's tracked names, for many answers. What an
// answer's text names is remembered for as long as that text is kept
// anywhere (the store holds it), so reports built again after a save, the
// briefing and the widget read each answer once; a text edited, or gone, is
// read afresh. Safe from any thread.
class Detector {
public:
    // The tracked names by index: 0 the brand (found by it or an alias), 1 + i the competitor i.
    using Mentions = QVarLengthArray<int, 8>;

    explicit Detector(const Project &project);
    ~Detector();

    // As Metrics::detect(text, project).
    Detection detect(const QString &text) const;
    // The same as indexes, in order of first mention.
    Mentions mentions(const QString &text) const;

    // Lets go of what was remembered of texts kept nowhere else any more: a
    // store that deletes a project or goes away calls it, so the project's
    // texts leave memory with it.
    static void forgetTextsLetGo();
    // How many texts are remembered, by every detector. For tests.
    static qsizetype textsRemembered();

    // The names' scanner and its findings, shared by every detector of the same names.
    struct Names;

private:
    std::shared_ptr<Names> m_names;
    QString m_brand;
    QStringList m_competitors;
};

// The earliest match offset of any of the names, in UTF-16 code units. Throws
// as firstMatch().
std::optional<qsizetype> firstOffset(const QStringList &names, const QString &text);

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

} // namespace Metrics

} // namespace corvane
