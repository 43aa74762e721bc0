#pragma once

// One brand's part of the daily report, worked out step by step:
// DailyReport::brandSummary() builds one and asks it for the brand.

#include "DailyReport.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QLocale>
#include <QString>
#include <QTimeZone>
#include <QUuid>
#include <optional>

namespace corvane {

// The day's ChatGPT answers of one project, read once, and one function per
// figure of the brand's summary over them.
class DailyReportBuilder {
public:
    // The project is already restricted to its active prompts, and must
    // outlive the builder.
    DailyReportBuilder(const Project &project, const QDateTime &date, const QTimeZone &zone, const QLocale &locale);

    // None when the project has no ChatGPT answer on the day.
    std::optional<DailyReport::Brand> brand() const;

private:
    using Seen = DailyReport::Seen;

    // Entries grouped by prompt, prompts in order of first entry.
    struct ByPrompt {
        QList<QUuid> order;
        QHash<QUuid, QList<Seen>> groups;

        explicit ByPrompt(const QList<Seen> &seen);
    };

    // Against the newest earlier check day, with that day's answers.
    std::optional<std::pair<DailyReport::Comparison, QList<Seen>>> previousComparison() const;
    // Against the check day about a week back, unless that is the previous one.
    std::optional<DailyReport::Comparison> weekComparison() const;
    std::optional<double> position() const;
    QList<DailyReport::Model> models() const;
    QList<DailyReport::Rival> rivals(const QList<Seen> &earlier) const;
    QList<DailyReport::Mover> movers(const QList<Seen> &earlier) const;
    QList<DailyReport::Gap> gaps() const;
    QList<DailyReport::Point> trend() const;

    const Project &m_project;
    QLocale m_locale;
    QDate m_day;
    DailyReport::RunsByDay m_runsByDay; // ChatGPT runs only
    QList<QDate> m_earlierDays;         // check days before the day, newest first
    QList<Seen> m_today;
    ByPrompt m_todayByPrompt;
    QHash<QUuid, QString> m_texts; // prompt texts, archived ones included
};

} // namespace corvane
