// Building the daily report from the store's projects: the day's ChatGPT
// answers to active prompts against earlier check days.

#include "DailyReport.h"

#include "Catalogue.h"
#include "Metrics.h"
#include "model/Text.h"

#include <QSet>
#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace corvane {

namespace {

const QString chatgpt = QStringLiteral("chatgpt");

bool names(const DailyReport::Seen &s, const QString &name)
{
    return std::any_of(s.order.cbegin(), s.order.cend(), [&](const QString &n) { return text::equal(n, name); });
}

qint64 countNaming(const QList<DailyReport::Seen> &seen, const QString &name)
{
    return std::count_if(seen.cbegin(), seen.cend(), [&](const DailyReport::Seen &s) { return names(s, name); });
}

QSet<QString> modelsOf(const QList<DailyReport::Seen> &seen)
{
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

// Entries grouped by prompt, prompts in order of first entry.
struct ByPrompt {
    QList<QUuid> order;
    QHash<QUuid, QList<DailyReport::Seen>> groups;

    explicit ByPrompt(const QList<DailyReport::Seen> &seen)
    {
        for (const DailyReport::Seen &s : seen) {
            if (!groups.contains(s.prompt))
                order.append(s.prompt);
            groups[s.prompt].append(s);
        }
    }
};

} // namespace

std::optional<DailyReport> DailyReport::build(const QList<Project> &projects, const QDateTime &date,
                                              const QTimeZone &zone, const QLocale &locale)
{
    DailyReport report;
    for (const Project &project : projects) {
        if (auto brand = brandSummary(project.activeOnly(), date, zone, locale))
            report.brands.append(*brand);
    }
    if (report.brands.isEmpty())
        return std::nullopt;
    report.day = dayKey(date, zone);
    return report;
}

std::optional<DailyReport::Brand> DailyReport::brandSummary(const Project &project, const QDateTime &date,
                                                            const QTimeZone &zone, const QLocale &locale)
{
    RunsByDay runsByDay;
    for (const Run &run : project.runs) {
        if (run.host == chatgpt)
            runsByDay[run.at.toTimeZone(zone).date()].append(run);
    }
    const QDate day = date.toTimeZone(zone).date();
    if (!runsByDay.contains(day))
        return std::nullopt;

    QList<QDate> earlierDays; // newest first
    for (auto it = runsByDay.constBegin(); it != runsByDay.constEnd() && it.key() < day; ++it)
        earlierDays.prepend(it.key());

    const QList<Seen> today = seen(runsByDay.value(day), project);
    if (today.isEmpty())
        return std::nullopt;

    Brand brand;
    brand.name = project.brand;
    brand.latest = share(today, project.brand);
    brand.answers = int(today.size());
    QSet<QUuid> prompts;
    for (const Seen &s : today)
        prompts.insert(s.prompt);
    brand.prompts = int(prompts.size());

    // The newest earlier check day.
    QList<Seen> earlier;
    if (!earlierDays.isEmpty()) {
        const QDate previousDay = earlierDays.first();
        const qint64 days = previousDay.daysTo(day);
        const QString label =
            days == 1 ? QStringLiteral("yesterday") : QStringLiteral("on ") + shortDayLabel(previousDay, locale);
        if (auto result = comparison(label, previousDay, project, runsByDay, today)) {
            brand.vsPrevious = result->first;
            earlier = result->second;
        }
    }

    // About a week back, unless that is the day just compared.
    for (qsizetype i = 0; i < earlierDays.size(); ++i) {
        const qint64 days = earlierDays.at(i).daysTo(day);
        if (days < 5 || days > 9)
            continue;
        if (i > 0) {
            if (auto result = comparison(QStringLiteral("last week"), earlierDays.at(i), project, runsByDay, today))
                brand.vsWeek = result->first;
        }
        break;
    }

    // Shares per known model.
    {
        QStringList models;
        QHash<QString, QList<Seen>> groups;
        for (const Seen &s : today) {
            if (s.model.isEmpty())
                continue;
            if (!groups.contains(s.model))
                models.append(s.model);
            groups[s.model].append(s);
        }
        for (const QString &model : std::as_const(models)) {
            const QList<Seen> &group = groups[model];
            brand.models.append({modelName(model), audience(model), share(group, project.brand), int(group.size())});
        }
        std::stable_sort(brand.models.begin(), brand.models.end(), [](const Model &a, const Model &b) {
            if (a.answers != b.answers)
                return a.answers > b.answers;
            return text::less(a.name, b.name);
        });
    }

    // Rivals.
    {
        const Matched matched = matchModels(today, earlier);
        for (const QString &name : QStringList{project.brand} + project.competitors) {
            Rival rival;
            rival.name = name;
            rival.isBrand = text::equal(name, project.brand);
            rival.latest = share(today, name);
            if (!earlier.isEmpty())
                rival.change = share(matched.latest, name) - share(matched.earlier, name);
            if (rival.isBrand || rival.latest > 0 || (rival.change && *rival.change != 0))
                brand.rivals.append(rival);
        }
        std::stable_sort(brand.rivals.begin(), brand.rivals.end(),
                         [](const Rival &a, const Rival &b) { return a.latest > b.latest; });
        brand.rivals = brand.rivals.mid(0, 6);
    }

    QHash<QUuid, QString> texts;
    for (const Prompt &prompt : project.prompts) {
        if (!texts.contains(prompt.id))
            texts.insert(prompt.id, prompt.text);
    }
    const ByPrompt todayByPrompt(today);

    // Movers.
    {
        const ByPrompt earlierByPrompt(earlier);
        for (const QUuid &prompt : todayByPrompt.order) {
            const QList<Seen> &now = todayByPrompt.groups[prompt];
            if (!earlierByPrompt.groups.contains(prompt) || !texts.contains(prompt))
                continue;
            const QList<Seen> &before = earlierByPrompt.groups[prompt];
            if (now.size() < 3 || before.size() < 3)
                continue;
            const Mover mover{texts.value(prompt), share(now, project.brand), share(before, project.brand)};
            if (std::abs(mover.latest - mover.previous) >= 10)
                brand.movers.append(mover);
        }
        std::stable_sort(brand.movers.begin(), brand.movers.end(), [](const Mover &a, const Mover &b) {
            return std::abs(a.latest - a.previous) > std::abs(b.latest - b.previous);
        });
        brand.movers = brand.movers.mid(0, 5);
    }

    // Gaps.
    {
        QList<std::pair<Gap, int>> gaps;
        for (const QUuid &prompt : todayByPrompt.order) {
            if (auto g = gap(prompt, todayByPrompt.groups[prompt], texts, project))
                gaps.append(*g);
        }
        std::stable_sort(gaps.begin(), gaps.end(), [](const auto &a, const auto &b) { return a.second > b.second; });
        for (const auto &g : gaps.mid(0, 3))
            brand.gaps.append(g.first);
    }

    QList<int> positions;
    for (const Seen &s : today) {
        if (s.brandPosition)
            positions.append(*s.brandPosition);
    }
    brand.position = Metrics::mean(positions);

    QList<QDate> trendDays = QList<QDate>{day} + earlierDays;
    trendDays = trendDays.mid(0, 14);
    std::reverse(trendDays.begin(), trendDays.end());
    for (const QDate &d : std::as_const(trendDays))
        brand.trend.append({shortDayLabel(d, locale), share(seen(runsByDay.value(d), project), project.brand)});

    return brand;
}

std::optional<std::pair<DailyReport::Comparison, QList<DailyReport::Seen>>>
DailyReport::comparison(const QString &label, QDate day, const Project &project, const RunsByDay &runsByDay,
                        const QList<Seen> &latest)
{
    const QList<Seen> earlier = seen(runsByDay.value(day), project);
    if (earlier.isEmpty())
        return std::nullopt;
    const Matched matched = matchModels(latest, earlier);

    Comparison c;
    c.label = label;
    c.previous = share(matched.earlier, project.brand);
    c.points = share(matched.latest, project.brand) - c.previous;
    c.models = matched.models;

    const double x1 = double(countNaming(matched.latest, project.brand));
    const double n1 = double(matched.latest.size());
    const double x2 = double(countNaming(matched.earlier, project.brand));
    const double n2 = double(matched.earlier.size());
    if (n1 > 0 && n2 > 0) {
        const double p = (x1 + x2) / (n1 + n2);
        const double v = p * (1 - p) * (1 / n1 + 1 / n2);
        c.sure = v > 0 && std::abs(x1 / n1 - x2 / n2) / std::sqrt(v) >= 1.96;
    }
    return std::pair{c, earlier};
}

DailyReport::Matched DailyReport::matchModels(const QList<Seen> &latest, const QList<Seen> &earlier)
{
    const QSet<QString> latestModels = modelsOf(latest);
    const QSet<QString> earlierModels = modelsOf(earlier);
    const QSet<QString> shared = QSet<QString>(latestModels).intersect(earlierModels);
    if (shared.isEmpty() || (shared == latestModels && shared == earlierModels))
        return {latest, earlier, std::nullopt};

    Matched matched{restricted(latest, shared), restricted(earlier, shared), std::nullopt};
    if (matched.latest.size() < 10 || matched.earlier.size() < 10)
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
    for (const Run &run : runs) {
        for (const Answer &answer : run.answers) {
            Seen s;
            s.prompt = answer.promptID;
            s.model = answer.model ? *answer.model : run.model.value_or(QString());
            const Metrics::Detection detection = Metrics::detect(answer.text, project);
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
    if (countNaming(seen, project.brand) > 0)
        return std::nullopt;

    struct Counted {
        QString name;
        int count;
    };
    QList<Counted> counted;
    int weight = 0;
    for (const QString &name : project.competitors) {
        if (text::equal(name, project.brand))
            continue;
        const int count = int(countNaming(seen, name));
        if (count > 0) {
            counted.append({name, count});
            weight += count;
        }
    }
    if (counted.isEmpty())
        return std::nullopt;
    std::stable_sort(counted.begin(), counted.end(), [](const Counted &a, const Counted &b) {
        if (a.count != b.count)
            return a.count > b.count;
        return text::less(a.name, b.name);
    });
    Gap g;
    g.prompt = *text;
    for (const Counted &c : counted.mid(0, 3))
        g.namedInstead.append(c.name);
    return std::pair{g, weight};
}

} // namespace corvane
