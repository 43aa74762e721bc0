#pragma once

// The cleaners that every entered, generated or stored list of brand names or
// prompt texts passes.

#include <QString>
#include <QStringList>

namespace corvane {

// The one test by which two brand names are the same name: case and
// diacritical marks folded away (independent of the locale), then only the
// letters and digits kept. A name of only punctuation or blanks has the empty key.
QString nameKey(const QString &name);

// Trimmed names without the empty ones and without repeats by key, first
// spelling kept; never a name whose key is that of an excluded name.
QStringList cleanNames(const QStringList &names, const QStringList &excluding = {});

// The text without its control characters, tabs and line breaks (a line
// feed, or a carriage return before one) apart. A web page or a reply may
// hold terminal commands; none reaches a stored name or a terminal.
QString withoutControlCharacters(const QString &text);

// Trimmed texts without the empty ones and without repeats ignoring case,
// first spelling kept.
QStringList cleanPromptTexts(const QStringList &texts);

} // namespace corvane
