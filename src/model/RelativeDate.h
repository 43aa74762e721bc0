#pragma once

// A date told relative to now in English, the language of the sentences it sits in, naming the
// nearest days and spelling units out: "just now", "5 minutes ago", "yesterday", "last week",
// "in 2 hours". The largest whole unit wins; months count as 30 days and years as 365. ICU's
// relative date formatter writes the words.

#include <QDateTime>
#include <QString>

namespace corvane {

QString relativeDate(const QDateTime &date, const QDateTime &now);

} // namespace corvane
