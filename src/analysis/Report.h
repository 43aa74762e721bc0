#pragma once

// Everything the screens, the tray panel and the widget show about one project
// under one filter, computed in one pass from the stored runs.

#include "Sources.h"
#include "model/Project.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <optional>

namespace corvane {

struct Report {
    // All fields absent keeps everything.
    struct Filter {
        std::optional<QString> host; // "chatgpt", "claude"
        std::optional<QString> tag;  // prompts carrying this tag
        std::optional<QString> model;
        std::optional<int> days;     // checks of the last so many days

        // The project's checks on the host and within the period, in stored
        // order; "now" comes from the Clock. The tag is left to the caller.
        QList<const Run *> keptRuns(const Project &project) const;

        friend bool operator==(const Filter &, const Filter &) = default;
    };

    struct Totals {
        int runs = 0;
        int answers = 0;
        int visibility = 0;
        std::optional<double> avgPosition;
        int firstMentionRate = 0;
        int gaps = 0;
        std::optional<int> sentiment;

        friend bool operator==(const Totals &, const Totals &) = default;
    };

    // Share of voice of the brand or one competitor.
    struct Voice {
        QString name;
        bool isBrand = false;
        int answers = 0;
        int visibility = 0;
        std::optional<int> latest; // the latest check's share; absent with fewer than 2 checks

        friend bool operator==(const Voice &, const Voice &) = default;
    };

    // One check of the trend.
    struct RunPoint {
        QUuid id;
        QDateTime at;
        QString host;
        QString mode;
        std::optional<QString> model;
        int answers = 0;
        int visibility = 0;

        friend bool operator==(const RunPoint &, const RunPoint &) = default;
    };

    // How reliably a question names the brand.
    struct Odds {
        enum Value { always, usually, coinFlip, rarely, never };
        Value value = never;

        Odds(Value v) : value(v) {}
        Odds(qint64 named, qint64 total);
        QString label() const;

        friend bool operator==(const Odds &, const Odds &) = default;
    };

    struct PromptRow {
        QUuid id;
        QString prompt;
        QStringList tags;
        int answers = 0;
        int consistency = 0;
        std::optional<double> avgPosition;
        std::optional<int> sentiment;
        QStringList competitors; // other tracked names these answers name, sorted
        bool gap = false;        // competitors named, the brand never
        QString snippet;
        QList<bool> history;     // per check that asked it: named in at least half
        QList<bool> samples;     // the latest such check's answers
        QList<int> positions;    // the brand's positions there, where named
        QStringList flickering;  // names in some but not all of those answers

        int namedSamples() const;
        std::optional<Odds> odds() const;
        std::optional<QString> positionSpread() const;

        friend bool operator==(const PromptRow &, const PromptRow &) = default;
    };

    // An untracked brand that on-device readings found in the answers.
    struct Discovered {
        QString name;
        int answers = 0;

        friend bool operator==(const Discovered &, const Discovered &) = default;
    };

    QString brand;
    QStringList competitors;
    QStringList hosts;
    int promptCount = 0;
    Totals totals;
    QList<Voice> shareOfVoice;
    QList<PromptRow> prompts;  // gaps first, then the foggiest
    QList<RunPoint> trend;
    Sources::Summary sources;
    QList<Discovered> discovered;
    QStringList recommendations;

    Report() = default;
    // "Now" for the period filter comes from the Clock. Throws AppError only
    // when the name matcher gives up on an answer (Metrics::firstMatch()).
    explicit Report(const Project &project, const Filter &filter = {});

    // Only what the desktop widget shows, as the full report gives it: the
    // trend, and the gap rows in the report's order, each with its figures
    // over all its answers, prompt and tags (no history, samples or excerpt).
    // Sources, discovered names and suggestions are not worked out.
    struct Glance {
        QList<RunPoint> trend;
        QList<PromptRow> gaps;
    };
    static Glance glance(const Project &project, const Filter &filter = {});

    // Rows asked more than once in their latest check that named the brand some of the time.
    QList<PromptRow> sometimesNamed() const;
    int maxSamples() const;
    // The last check's visibility minus the one before; none with fewer than 2 checks.
    std::optional<int> visibilityChange() const;

    friend bool operator==(const Report &, const Report &) = default;
};

size_t qHash(const Report::Filter &filter, size_t seed = 0);

} // namespace corvane
