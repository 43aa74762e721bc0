#pragma once

// The text rules every part of the system shares: equality by canonical
// equivalence, code-point order, grapheme-cluster lengths, and the strict date
// and identifier forms of stored and transmitted data.

#include <QByteArrayView>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <optional>

namespace corvane::text {

// The canonical (NFC) form; two texts are equal when their canonical forms are.
QString canonical(const QString &s);
bool equal(const QString &a, const QString &b);
bool equal(const QStringList &a, const QStringList &b);
// Whether the list holds an item equal to `s`.
bool contains(const QStringList &list, const QString &s);
size_t hash(const QString &s, size_t seed = 0);

// Order by Unicode code point (differs from UTF-16 order above U+FFFF).
int compare(const QString &a, const QString &b);
inline bool less(const QString &a, const QString &b) { return compare(a, b) < 0; }
void sort(QStringList &list);

// Diacritics dropped and case folded, independent of the locale.
QString folded(const QString &s);

// Lengths and cuts in user-perceived characters (grapheme clusters).
qsizetype graphemeCount(const QString &s);
QString graphemePrefix(const QString &s, qsizetype count);
QStringList graphemes(const QString &s);
// The first `count` user-perceived characters of `s` and "…" when `s` goes on; `s` when it does not.
QString truncated(const QString &s, qsizetype count);

// Case of one user-perceived character: a single code point by its Unicode
// Lowercase/Uppercase property; a cluster of several when lower-casing (or
// upper-casing) leaves it unchanged and the opposite mapping changes it.
// Digits, punctuation and caseless letters are neither.
bool isLowercase(QStringView character);
bool isUppercase(QStringView character);

// Unicode Alphabetic property, or any numeric type (digits, letter numbers, fractions...).
bool isAlphabeticOrNumeric(char32_t codePoint);

// Trims the blanks of a line: spaces (general category Zs) and tabs, never line breaks.
QString trimmedBlanks(QStringView s);
inline bool isBlank(QChar c) { return c == u'\t' || c.category() == QChar::Separator_Space; }

// A line feed, carriage return, vertical tab, form feed, next line, line or paragraph separator.
bool isLineBreak(QChar c);
// The text with each line break as `replacement`; a carriage return and the line feed after it
// are one break.
QString withLineBreaksAs(const QString &s, QChar replacement);

// ISO 8601 internet date-time: written in UTC at whole seconds with "Z";
// read with "Z" or a numeric offset, an optional fraction, nothing looser.
// The form written is read by a fixed-format reader; every other form by the
// general one, parseDateByPattern().
QString formatDate(const QDateTime &date);
std::optional<QDateTime> parseDate(const QString &s);
// The same from UTF-8 text, such as a value inside a JSON document.
std::optional<QDateTime> parseDate(QByteArrayView utf8);
std::optional<QDateTime> parseDateByPattern(const QString &s);
QDateTime wholeSeconds(const QDateTime &date);

// Identifiers in the 36-character hyphenated form, written upper-case and read
// in either case; braces or other forms do not read.
QString formatUuid(const QUuid &id);
std::optional<QUuid> parseUuid(const QString &s);
std::optional<QUuid> parseUuid(QByteArrayView utf8);

} // namespace corvane::text
