#pragma once

// The whole-word patterns by which a tracked name is found in a text, and the
// search for a name's first match.

#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <optional>

namespace corvane::Metrics {

// The whole-word, case-insensitive pattern of a name: any letter case, a
// camel-case boundary or a run of white space or hyphens in the name matching
// one optional blank or hyphen, never glued to a letter or number on either
// side. Compiled patterns are cached for the process (safe from any thread); a
// name that is empty, only blanks and hyphens, or does not compile has none.
std::optional<QRegularExpression> regex(const QString &name);

// Whether the process has compiled the pattern of `name`. For tests.
bool hasPattern(const QString &name);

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

// The earliest match offset of any of the names, in UTF-16 code units. Throws
// as firstMatch().
std::optional<qsizetype> firstOffset(const QStringList &names, const QString &text);

} // namespace corvane::Metrics
