#pragma once

// The day's summary per brand that the daily report sends: visibility on
// ChatGPT, comparisons with earlier check days, shares per model, rivals,
// movers, gaps and a short trend. Days are calendar days in the time zone the
// caller passes; labels are written in the locale it passes.

#include "model/Project.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QLocale>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QTimeZone>
#include <QUuid>
#include <optional>
#include <utility>

namespace corvane {

struct DailyReport {
    // The day against one earlier check day.
    struct Comparison {
        QString label;   // "yesterday", "on Mar 7", "last week"
        int previous = 0;
        int points = 0;  // the day's share minus `previous`
        bool sure = false; // a two-proportion test at 1.96
        std::optional<QString> models; // the shared models when both days were restricted to them

        friend bool operator==(const Comparison &, const Comparison &);
    };

    struct Model {
        QString name;
        std::optional<QString> audience;
        int latest = 0;
        int answers = 0;

        friend bool operator==(const Model &, const Model &);
    };

    struct Rival {
        QString name;
        bool isBrand = false;
        int latest = 0;
        std::optional<int> change; // absent without an earlier check day

        friend bool operator==(const Rival &, const Rival &);
    };

    struct Mover {
        QString prompt;
        int latest = 0;
        int previous = 0;

        friend bool operator==(const Mover &, const Mover &);
    };

    struct Gap {
        QString prompt;
        QStringList namedInstead; // at most 3, the most often named first

        friend bool operator==(const Gap &, const Gap &);
    };

    struct Point {
        QString day; // short day label
        int visibility = 0;

        friend bool operator==(const Point &, const Point &);
    };

    struct Brand {
        QString name;
        int latest = 0;
        int answers = 0;
        int prompts = 0;
        std::optional<Comparison> vsPrevious;
        std::optional<Comparison> vsWeek;
        std::optional<double> position;
        QList<Model> models;
        QList<Rival> rivals;  // at most 6
        QList<Mover> movers;  // at most 5
        QList<Gap> gaps;      // at most 3
        QList<Point> trend;   // at most 14 check days, oldest first

        friend bool operator==(const Brand &, const Brand &);
    };

    // One answer reduced to what the builder needs.
    struct Seen {
        QUuid prompt;
        QString model;       // the answer's, else its run's, else empty (unknown)
        QStringList order;   // tracked names by first mention
        std::optional<int> brandPosition;
    };

    // The two lists to compare and, when they were restricted, the shared models.
    struct Matched {
        QList<Seen> latest;
        QList<Seen> earlier;
        std::optional<QString> models;
    };

    QString day; // dayKey of the reported day
    QList<Brand> brands;

    friend bool operator==(const DailyReport &, const DailyReport &);

    // "2026-03-07": the date's year, month and day in the time zone.
    static QString dayKey(const QDateTime &date, const QTimeZone &zone);
    // The abbreviated month and the day of the month in the locale's own
    // arrangement, e.g. "Mar 7" in US English.
    static QString shortDayLabel(QDate day, const QLocale &locale = QLocale());

    // Compact JSON with the members in declaration order; absent optionals left out.
    QByteArray encode() const;
    // Throws DecodingError naming the first fault found.
    static DailyReport decode(const QByteArray &json);

    // The report of the date's calendar day in the zone: every project with a
    // ChatGPT check that day, in the order given; none when there is none.
    static std::optional<DailyReport> build(const QList<Project> &projects, const QDateTime &date,
                                            const QTimeZone &zone, const QLocale &locale = QLocale());

    // The steps of the builder, each over a project already restricted to its active prompts.
    using RunsByDay = QMap<QDate, QList<Run>>;
    static std::optional<Brand> brandSummary(const Project &project, const QDateTime &date, const QTimeZone &zone,
                                             const QLocale &locale = QLocale());
    static std::optional<std::pair<Comparison, QList<Seen>>> comparison(const QString &label, QDate day,
                                                                        const Project &project,
                                                                        const RunsByDay &runsByDay,
                                                                        const QList<Seen> &latest);
    static Matched matchModels(const QList<Seen> &latest, const QList<Seen> &earlier);
    static QList<Seen> seen(const QList<Run> &runs, const Project &project);
    static int share(const QList<Seen> &seen, const QString &name);
    static std::optional<std::pair<Gap, int>> gap(const QUuid &promptID, const QList<Seen> &seen,
                                                  const QHash<QUuid, QString> &texts, const Project &project);
};

} // namespace corvane
