#pragma once

// The analyses behind the briefing, matrix and answers screens: what changed
// since the previous checks, who owns which question, and where an answer
// mentions the tracked names.

#include "Briefing.h"
#include "Report.h"
#include "model/Project.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <optional>

namespace corvane::Metrics {
class Detector;
}

namespace corvane::Insights {

// Every project's newest check per assistant against the one before,
// considering only answers to active prompts. Pure.
Briefing briefing(const QList<Project> &projects);
// One project's part of it, its changes in the order found; the briefing is
// its projects' parts merged in their order, so a part stays valid for as
// long as its project is unchanged.
Briefing briefingPart(const Project &project);
Briefing merged(const QList<Briefing> &parts);

// "named"/"missing" for a single answer, else "named in 2 of 5 answers".
QString phrase(qint64 named, qint64 total);
// "first", "second", "third", then "#4", "#5"...
QString ordinal(int n);
// The share of the run's answers naming the project's brand (or an alias).
int share(const Run &run, const Project &project);
// The same through the project's detector, made once for many runs.
int share(const Run &run, const Metrics::Detector &detector);
// The run's distinct prompts in order of first answer.
QList<QUuid> promptIDs(const Run &run);

// One project's active prompts against its brand and competitors.
struct Matrix {
    struct Row {
        QUuid id; // the prompt's
        QString prompt;
        QList<int> rates;             // per column: share of the prompt's answers naming it
        std::optional<QString> owner; // the leftmost column with the highest rate above 0
        bool neverNamed = false;      // the brand's own rate is 0

        friend bool operator==(const Row &, const Row &) = default;
    };

    QStringList brands; // the brand, then the competitors as listed
    QList<Row> rows;    // the brand's own prompts first, each group by the brand's rate
    QList<int> totals;  // per column: share of every selected answer, whatever the tag

    // Rows the brand owns.
    int ledCount() const;

    friend bool operator==(const Matrix &, const Matrix &) = default;
};

// Under the forecast report's filter; "now" for the period comes from the Clock.
Matrix matrix(const Project &project, const Report::Filter &filter = {});

// A whole-word occurrence of a tracked name in an answer text.
struct Mention {
    // Half-open, in positions (UTF-16 code units) of the text.
    struct Range {
        qsizetype start = 0;
        qsizetype end = 0;

        qsizetype length() const { return end - start; }
        friend bool operator==(const Range &, const Range &) = default;
    };

    Range range;
    bool isBrand = false; // the brand or an alias; false for a competitor

    friend bool operator==(const Mention &, const Mention &) = default;
};

// Every match of the brand, its aliases and competitors, as written apart from
// letter case, sorted by start (the brand, aliases, then competitors among
// equal starts). Overlapping matches of different names are all kept. Throws
// as Metrics::firstMatch().
QList<Mention> mentions(const QString &text, const Project &project);

} // namespace corvane::Insights
