// Building the daily report from the store's projects: the day's ChatGPT
// answers to active prompts against earlier check days.

#include "DailyReportBuilder.h"

#include "Catalogue.h"
#include "Metrics.h"
#include "matching/Detector.h"
#include "model/Assistant.h"
#include "base/Text.h"

#include <QSet>
#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace corvane {

namespace {

// A run counts as a ChatGPT run only when its host equals this raw value exactly.
const QString chatgpt = toRaw(Assistant::chatGPT);

// A check day this many calendar days back counts as "last week".
constexpr qint64 weekBackFrom = 5;
// Both ends are inclusive: a check day 7 days back qualifies, one 4 or 10 days back does not.
constexpr qint64 weekBackTo = 9;
// Two days' shares differ for sure at this many standard errors (95 %).
constexpr double sureAt = 1.96;
// Models are matched only when each day keeps at least so many answers.
constexpr qsizetype matchedAnswersAtLeast = 10;
// A prompt moves when both days asked it this often and its share changed this much.
constexpr qsizetype moverAnswersAtLeast = 3;
// A move of 10 points or more counts: 60 against 48 gives 12 and is kept, 60 against 52 gives 8
// and is not.
constexpr int moverPointsAtLeast = 10;

constexpr qsizetype rivalsShown = 6;
constexpr qsizetype moversShown = 5;
constexpr qsizetype gapsShown = 3;
constexpr qsizetype namesShownPerGap = 3;
constexpr qsizetype trendDays = 14;

qint64 countNaming(const QList<DailyReport::Seen> &seen, const QString &name)
{
    // Each answer counts once however often it mentions the name, and only when text::contains
    // finds the name in its mention order.
    return std::count_if(seen.cbegin(), seen.cend(),
                         [&](const DailyReport::Seen &s) { return text::contains(s.order, name); });
}

QSet<QString> modelsOf(const QList<DailyReport::Seen> &seen)
{
    // Answers of unknown model carry an empty string, which enters the set like any other model.
    QSet<QString> models;
    for (const DailyReport::Seen &s : seen)
        models.insert(s.model);
    return models;
}

QList<DailyReport::Seen> restricted(const QList<DailyReport::Seen> &seen, const QSet<QString> &models)
{
    QList<DailyReport::Seen> out;
    for (const DailyReport::Seen &s : seen) {
        if (models.contains(s.model))
            out.append(s);
    }
    return out;
}

DailyReport::RunsByDay chatGPTRunsByDay(const Project &project, const QTimeZone &zone)
{
    DailyReport::RunsByDay runsByDay;
    for (const Run &run : project.runs) {
        // Runs are grouped by their calendar date in the zone; QMap keeps the dates ascending, and
        // runs within a day keep the project's order.
        if (run.host == chatgpt)
            runsByDay[run.at.toTimeZone(zone).date()].append(run);
    }
    return runsByDay;
}

QList<QDate> daysBefore(const DailyReport::RunsByDay &runsByDay, QDate day)
{
    QList<QDate> earlier; // newest first
    // The map is ascending, so walking it up to the day and prepending each key gives newest
    // first: keys 3, 5 and 8 of a month with the day 8 give 5, then 3; the day itself and later
    // days are left out.
    for (auto it = runsByDay.constBegin(); it != runsByDay.constEnd() && it.key() < day; ++it)
        earlier.prepend(it.key());
    return earlier;
}

// On a repeated identifier the first prompt wins.
QHash<QUuid, QString> promptTexts(const Project &project)
{
    QHash<QUuid, QString> texts;
    for (const Prompt &prompt : project.prompts) {
        // Skipping identifiers already present keeps the first prompt's text, which insert would
        // otherwise replace.
        if (!texts.contains(prompt.id))
            texts.insert(prompt.id, prompt.text);
    }
    return texts;
}

} // namespace

std::optional<DailyReport> DailyReport::build(const QList<Project> &projects, const QDateTime &date,
                                              const QTimeZone &zone, const QLocale &locale)
{
    DailyReport report;
    for (const Project &project : projects) {
        // Each project is reduced to its active prompts first; a project without a ChatGPT answer
        // on the day adds nothing.
        if (auto brand = brandSummary(project.activeOnly(), date, zone, locale))
            report.brands.append(*brand);
    }
    // With no brand there is no report, and the day key is only computed when one exists.
    if (report.brands.isEmpty())
        return std::nullopt;
    report.day = dayKey(date, zone);
    return report;
}

std::optional<DailyReport::Brand> DailyReport::brandSummary(const Project &project, const QDateTime &date,
                                                            const QTimeZone &zone, const QLocale &locale)
{
    // The builder lives only for this call, so the reference it keeps to project is used only
    // while the argument exists.
    return DailyReportBuilder(project, date, zone, locale).brand();
}

DailyReportBuilder::ByPrompt::ByPrompt(const QList<Seen> &seen)
{
    for (const Seen &s : seen) {
        // A prompt joins order only on its first entry, while groups keep every entry in input
        // order.
        if (!groups.contains(s.prompt))
            order.append(s.prompt);
        groups[s.prompt].append(s);
    }
}

// Members are initialised in their declaration order, which is also their order of dependency: the
// earlier days need m_runsByDay and m_day, and m_todayByPrompt needs m_today, so reordering the
// class's fields would read them before they exist.
DailyReportBuilder::DailyReportBuilder(const Project &project, const QDateTime &date, const QTimeZone &zone,
                                       const QLocale &locale)
    : m_project(project),
      m_locale(locale),
      m_day(date.toTimeZone(zone).date()),
      m_runsByDay(chatGPTRunsByDay(project, zone)),
      m_earlierDays(daysBefore(m_runsByDay, m_day)),
      m_today(DailyReport::seen(m_runsByDay.value(m_day), project)),
      m_todayByPrompt(m_today),
      m_texts(promptTexts(project))
{
}

std::optional<DailyReport::Brand> DailyReportBuilder::brand() const
{
    if (m_today.isEmpty())
        return std::nullopt;

    DailyReport::Brand brand;
    brand.name = m_project.brand;
    // latest is over all of today's answers, not only models shared with an earlier day, so it can
    // differ from vsPrevious's previous plus points.
    brand.latest = DailyReport::share(m_today, m_project.brand);
    brand.answers = int(m_today.size());
    brand.prompts = int(m_todayByPrompt.order.size());
    // earlier stays empty when there is no earlier check day or its runs held no answers; rivals
    // then carry no change and movers find nothing.
    QList<Seen> earlier;
    if (auto previous = previousComparison()) {
        brand.vsPrevious = previous->first;
        earlier = previous->second;
    }
    brand.vsWeek = weekComparison();
    brand.models = models();
    brand.rivals = rivals(earlier);
    brand.movers = movers(earlier);
    brand.gaps = gaps();
    brand.position = position();
    brand.trend = trend();
    return brand;
}

std::optional<std::pair<DailyReport::Comparison, QList<DailyReport::Seen>>>
DailyReportBuilder::previousComparison() const
{
    if (m_earlierDays.isEmpty())
        return std::nullopt;
    const QDate previousDay = m_earlierDays.first();
    // Only a day exactly one calendar day back is yesterday; otherwise the short label follows "on
    // ".
    const QString label = previousDay.daysTo(m_day) == 1
        ? QStringLiteral("yesterday")
        : QStringLiteral("on ") + DailyReport::shortDayLabel(previousDay, m_locale);
    return DailyReport::comparison(label, previousDay, m_project, m_runsByDay, m_today);
}

std::optional<DailyReport::Comparison> DailyReportBuilder::weekComparison() const
{
    // The newest day in range decides, even when it is the day just compared.
    for (qsizetype i = 0; i < m_earlierDays.size(); ++i) {
        // With earlier days 2, 6 and 8 days back, the one 6 back is compared as last week and the
        // one 8 back is ignored.
        const qint64 days = m_earlierDays.at(i).daysTo(m_day);
        if (days < weekBackFrom || days > weekBackTo)
            continue;
        if (i == 0)
            return std::nullopt;
        const auto result =
            DailyReport::comparison(QStringLiteral("last week"), m_earlierDays.at(i), m_project, m_runsByDay, m_today);
        // A day in range whose runs held no answers ends the search rather than falling back to an
        // older day.
        if (!result)
            return std::nullopt;
        return result->first;
    }
    return std::nullopt;
}

std::optional<double> DailyReportBuilder::position() const
{
    QList<int> positions;
    for (const Seen &s : m_today) {
        if (s.brandPosition)
            positions.append(*s.brandPosition);
    }
    return Metrics::mean(positions);
}

// Per known model, the most answered first.
QList<DailyReport::Model> DailyReportBuilder::models() const
{
    QStringList names;
    QHash<QString, QList<Seen>> groups;
    for (const Seen &s : m_today) {
        // Answers of unknown model are left out of the per-model figures, though they still count
        // in the brand's totals.
        if (s.model.isEmpty())
            continue;
        if (!groups.contains(s.model))
            names.append(s.model);
        groups[s.model].append(s);
    }
    QList<DailyReport::Model> models;
    for (const QString &model : std::as_const(names)) {
        const QList<Seen> &group = groups[model];
        models.append({modelName(model), audience(model), DailyReport::share(group, m_project.brand),
                       int(group.size())});
    }
    // Most answers first, with ties ordered by the shown name so equal counts come out in a fixed
    // order.
    std::stable_sort(models.begin(), models.end(), [](const DailyReport::Model &a, const DailyReport::Model &b) {
        if (a.answers != b.answers)
            return a.answers > b.answers;
        return text::less(a.name, b.name);
    });
    return models;
}

// The brand and the competitors named today or moved since the earlier day, most named first.
QList<DailyReport::Rival> DailyReportBuilder::rivals(const QList<Seen> &earlier) const
{
    // Changes are measured over the model-matched lists, while latest uses all of today's answers.
    const DailyReport::Matched matched = DailyReport::matchModels(m_today, earlier);
    QList<DailyReport::Rival> rivals;
    for (const QString &name : QStringList{m_project.brand} + m_project.competitors) {
        DailyReport::Rival rival;
        rival.name = name;
        rival.isBrand = text::equal(name, m_project.brand);
        rival.latest = DailyReport::share(m_today, name);
        if (!earlier.isEmpty())
            rival.change = DailyReport::share(matched.latest, name) - DailyReport::share(matched.earlier, name);
        // The brand is always kept; a competitor joins only when named today or when its matched
        // share moved.
        if (rival.isBrand || rival.latest > 0 || (rival.change && *rival.change != 0))
            rivals.append(rival);
    }
    // The sort is stable, so equal shares keep the brand first and the competitors in the
    // project's order; with six rivals ahead of it the brand itself is cut by the cap.
    std::stable_sort(rivals.begin(), rivals.end(),
                     [](const DailyReport::Rival &a, const DailyReport::Rival &b) { return a.latest > b.latest; });
    return rivals.mid(0, rivalsShown);
}

// Prompts whose share moved since the earlier day, the largest move first.
QList<DailyReport::Mover> DailyReportBuilder::movers(const QList<Seen> &earlier) const
{
    const ByPrompt earlierByPrompt(earlier);
    QList<DailyReport::Mover> movers;
    for (const QUuid &prompt : m_todayByPrompt.order) {
        const QList<Seen> &now = m_todayByPrompt.groups[prompt];
        // Movers compare each prompt's answers with the earlier day's full answers, without model
        // matching, and need a known prompt text.
        if (!earlierByPrompt.groups.contains(prompt) || !m_texts.contains(prompt))
            continue;
        const QList<Seen> &before = earlierByPrompt.groups[prompt];
        // Both days need at least three answers to the prompt, so one or two answers never make a
        // mover.
        if (now.size() < moverAnswersAtLeast || before.size() < moverAnswersAtLeast)
            continue;
        const DailyReport::Mover mover{m_texts.value(prompt), DailyReport::share(now, m_project.brand),
                                       DailyReport::share(before, m_project.brand)};
        if (std::abs(mover.latest - mover.previous) >= moverPointsAtLeast)
            movers.append(mover);
    }
    // Ordered by the size of the move, up or down alike; ties keep today's prompt order.
    std::stable_sort(movers.begin(), movers.end(), [](const DailyReport::Mover &a, const DailyReport::Mover &b) {
        return std::abs(a.latest - a.previous) > std::abs(b.latest - b.previous);
    });
    return movers.mid(0, moversShown);
}

// Prompts answered today with competitors but never the brand, the most contested first.
QList<DailyReport::Gap> DailyReportBuilder::gaps() const
{
    QList<std::pair<DailyReport::Gap, int>> weighted;
    for (const QUuid &prompt : m_todayByPrompt.order) {
        if (auto g = DailyReport::gap(prompt, m_todayByPrompt.groups[prompt], m_texts, m_project))
            weighted.append(*g);
    }
    // The weight is the total of competitor mentions, so the most contested prompts come first;
    // ties keep today's prompt order.
    std::stable_sort(weighted.begin(), weighted.end(),
                     [](const auto &a, const auto &b) { return a.second > b.second; });
    QList<DailyReport::Gap> gaps;
    for (const auto &g : weighted.mid(0, gapsShown))
        gaps.append(g.first);
    return gaps;
}

// The day and the check days before it, oldest first.
QList<DailyReport::Point> DailyReportBuilder::trend() const
{
    // The day comes first and the earlier days follow newest first, so taking 14 keeps the day and
    // its 13 latest predecessors before the list is turned oldest first.
    QList<QDate> days = (QList<QDate>{m_day} + m_earlierDays).mid(0, trendDays);
    std::reverse(days.begin(), days.end());
    QList<DailyReport::Point> points;
    for (const QDate &d : std::as_const(days)) {
        points.append({DailyReport::shortDayLabel(d, m_locale),
                       DailyReport::share(DailyReport::seen(m_runsByDay.value(d), m_project), m_project.brand)});
    }
    return points;
}

std::optional<std::pair<DailyReport::Comparison, QList<DailyReport::Seen>>>
DailyReport::comparison(const QString &label, QDate day, const Project &project, const RunsByDay &runsByDay,
                        const QList<Seen> &latest)
{
    const QList<Seen> earlier = seen(runsByDay.value(day), project);
    // A day whose runs held no answers gives no comparison, just as a day without runs does.
    if (earlier.isEmpty())
        return std::nullopt;
    const Matched matched = matchModels(latest, earlier);

    Comparison c;
    c.label = label;
    c.previous = share(matched.earlier, project.brand);
    // Both shares come from the model-matched lists, so points is the change within the shared
    // models.
    c.points = share(matched.latest, project.brand) - c.previous;
    c.models = matched.models;

    // A two-proportion test on the pooled share.
    const double x1 = double(countNaming(matched.latest, project.brand));
    const double n1 = double(matched.latest.size());
    const double x2 = double(countNaming(matched.earlier, project.brand));
    const double n2 = double(matched.earlier.size());
    // E.g. 30 of 50 answers against 15 of 50 gives p = 0.45, v = 0.45 × 0.55 × 0.04 = 0.0099, and
    // 0.3 / 0.0995 ≈ 3.02, at least 1.96, so the change is sure.
    if (n1 > 0 && n2 > 0) {
        const double p = (x1 + x2) / (n1 + n2);
        const double v = p * (1 - p) * (1 / n1 + 1 / n2);
        // v is zero when the brand was named in none or in all of the answers of both days, and
        // then the change is never sure.
        c.sure = v > 0 && std::abs(x1 / n1 - x2 / n2) / std::sqrt(v) >= sureAt;
    }
    // The earlier day's answers are returned unrestricted, so rivals and movers can apply their
    // own handling.
    return std::pair{c, earlier};
}

DailyReport::Matched DailyReport::matchModels(const QList<Seen> &latest, const QList<Seen> &earlier)
{
    const QSet<QString> latestModels = modelsOf(latest);
    const QSet<QString> earlierModels = modelsOf(earlier);
    const QSet<QString> shared = QSet<QString>(latestModels).intersect(earlierModels);
    // No restriction when the days share no model, or when both used exactly the same models.
    if (shared.isEmpty() || (shared == latestModels && shared == earlierModels))
        return {latest, earlier, std::nullopt};

    Matched matched{restricted(latest, shared), restricted(earlier, shared), std::nullopt};
    // Restriction is dropped if either day would keep fewer than 10 answers: with models A and B
    // today and only A earlier, 12 answers from A on each day are compared, but with 9 on either
    // day all answers are.
    if (matched.latest.size() < matchedAnswersAtLeast || matched.earlier.size() < matchedAnswersAtLeast)
        return {latest, earlier, std::nullopt};

    QStringList models(shared.cbegin(), shared.cend());
    text::sort(models);
    QStringList shown;
    for (const QString &model : std::as_const(models))
        shown.append(model.isEmpty() ? QStringLiteral("the earlier model") : modelName(model));
    matched.models = shown.join(QStringLiteral(", "));
    return matched;
}

QList<DailyReport::Seen> DailyReport::seen(const QList<Run> &runs, const Project &project)
{
    QList<Seen> out;
    // One detector over the project's names is built per call and reused for every answer.
    const Metrics::Detector detector(project.nameSet());
    for (const Run &run : runs) {
        for (const Answer &answer : run.answers) {
            Seen s;
            s.prompt = answer.promptID;
            s.model = answer.model ? *answer.model : run.model.value_or(QString());
            const Metrics::Detection detection = detector.detect(answer.text);
            s.order = detection.order;
            s.brandPosition = detection.position();
            out.append(s);
        }
    }
    return out;
}

int DailyReport::share(const QList<Seen> &seen, const QString &name)
{
    return Metrics::percent(countNaming(seen, name), seen.size());
}

std::optional<std::pair<DailyReport::Gap, int>> DailyReport::gap(const QUuid &promptID, const QList<Seen> &seen,
                                                                 const QHash<QUuid, QString> &texts,
                                                                 const Project &project)
{
    const auto text = texts.constFind(promptID);
    if (text == texts.constEnd())
        return std::nullopt;
    // A prompt where any answer named the brand is no gap.
    if (countNaming(seen, project.brand) > 0)
        return std::nullopt;

    struct Counted {
        QString name;
        int count;
    };
    QList<Counted> counted;
    int weight = 0;
    for (const QString &name : project.competitors) {
        // A competitor entry equal to the brand is skipped so the brand never appears among the
        // names given instead of it.
        if (text::equal(name, project.brand))
            continue;
        const int count = int(countNaming(seen, name));
        if (count > 0) {
            counted.append({name, count});
            // The weight sums the counts of every named competitor, not just the three shown:
            // counts 4, 2, 1 and 1 give weight 8.
            weight += count;
        }
    }
    if (counted.isEmpty())
        return std::nullopt;
    // Equal counts are ordered by name, so the names shown do not depend on the project's order of
    // competitors.
    std::stable_sort(counted.begin(), counted.end(), [](const Counted &a, const Counted &b) {
        if (a.count != b.count)
            return a.count > b.count;
        return text::less(a.name, b.name);
    });
    Gap g;
    g.prompt = *text;
    for (const Counted &c : counted.mid(0, namesShownPerGap))
        g.namedInstead.append(c.name);
    return std::pair{g, weight};
}

} // namespace corvane
