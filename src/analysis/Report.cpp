/*
 * Builds the figures for how often a project's brand is named in its stored answers, under a
 * filter. A Selection walks the runs once. It keeps runs that pass the host and period tests and
 * have counted answers, then reads each counted answer that passes the tag test through the
 * detector into a Kept record holding the brand's position and the tracked names mentioned. The
 * helper functions each compute one part of the report from that one selection. The constructor
 * counts gaps from the finished prompt rows and calls Sources::recommendations last, because that
 * call reads the sources, prompt rows and discovered names already stored. glance builds its own
 * Selection and keeps only the trend and the gap rows.
 */
#include "Report.h"

#include "Counting.h"
#include "Metrics.h"
#include "matching/Detector.h"
#include "model/Cleaning.h"
#include "model/Clock.h"
#include "base/Text.h"

#include <QHash>
#include <QSet>
#include <QVarLengthArray>
#include <algorithm>

namespace corvane {

namespace {

// Turns filter.days into a cutoff before Clock::now(); for example, 7 days reach back 604800
// seconds.
constexpr qint64 secondsPerDay = 86400;

// How often a question names the brand, as a share of its latest answers.
constexpr double usuallyFrom = 0.7;
// Each bound is inclusive: a share of exactly 0.3 is a coin flip, and a share below 0.0001 (say 1
// answer in 20000) counts as never even though the brand was named.
constexpr double coinFlipFrom = 0.3;
constexpr double rarelyFrom = 0.0001;

// Up to so many kept answers, one brand list naming a name makes it discovered;
// above, it takes two.
constexpr int answersForOneMention = 5;
// discoveredOf returns at most this many names, after sorting.
constexpr int discoveredShown = 8;
// A trimmed name of a single grapheme is never shown as discovered.
constexpr int discoveredShortest = 2; // user-perceived characters

// Ascending by code point after canonical normalisation.
bool canonicalLess(const QString &a, const QString &b)
{
    return text::less(text::canonical(a), text::canonical(b));
}

void sortCanonical(QStringList &list)
{
    // Stable, so names whose canonical forms are equal keep their input order.
    std::stable_sort(list.begin(), list.end(), canonicalLess);
}

// One kept answer and what its detection says.
struct Kept {
    const Answer *answer;
    qsizetype run; // index into the kept runs
    // 1-based index of the brand's first mention among all of the detector's mentions, competitors
    // and repeats included; absent when the brand is not named.
    std::optional<int> position;
    Classes mentioned; // tracked names named, each once, in order of first mention
    Classes others;    // the same without the brand
};

// Each class is used directly as an index into tracked.names().
QStringList sortedNames(const Classes &classes, const TrackedNames &tracked)
{
    QStringList names;
    for (int cls : classes)
        names.append(tracked.names().at(cls));
    sortCanonical(names);
    return names;
}

} // namespace

// A total of zero gives never rather than dividing by zero. For example, 3 of 4 gives 0.75, which
// is usually; 4 of 4 gives always.
Report::Odds::Odds(qint64 named, qint64 total)
{
    if (total == 0) {
        value = never;
        return;
    }
    const double r = double(named) / double(total);
    if (r >= 1)
        value = always;
    else if (r >= usuallyFrom)
        value = usually;
    else if (r >= coinFlipFrom)
        value = coinFlip;
    else if (r >= rarelyFrom)
        value = rarely;
    else
        value = never;
}

QString Report::Odds::label() const
{
    switch (value) {
    case always:
        return QStringLiteral("always");
    case usually:
        return QStringLiteral("usually");
    case coinFlip:
        return QStringLiteral("coin flip");
    case rarely:
        return QStringLiteral("rarely");
    case never:
        return QStringLiteral("never");
    }
    // Reached only for a value outside the enum, which gets an empty label.
    return QString();
}

int Report::PromptRow::namedSamples() const
{
    // The samples are the latest check's answers, so this counts how many of them named the brand.
    return int(std::count(samples.cbegin(), samples.cend(), true));
}

std::optional<Report::Odds> Report::PromptRow::odds() const
{
    // A single answer gets no rating rather than reading as always or never.
    if (samples.size() < 2)
        return std::nullopt;
    return Odds(namedSamples(), samples.size());
}

std::optional<QString> Report::PromptRow::positionSpread() const
{
    if (positions.size() < 2)
        return std::nullopt;
    // For example, positions {4, 2, 5} give "#2–#5", while {3, 3} give nothing because the spread
    // is empty.
    const auto [low, high] = std::minmax_element(positions.cbegin(), positions.cend());
    if (*low == *high)
        return std::nullopt;
    return QStringLiteral("#%1\u2013#%2").arg(*low).arg(*high);
}

QList<Report::PromptRow> Report::sometimesNamed() const
{
    QList<PromptRow> rows;
    for (const PromptRow &row : prompts) {
        const int named = row.namedSamples();
        // Keeps rows that were named in some but not all of their latest answers, for example 2 of
        // 3; rows named in 0 of 3 or 3 of 3 drop out.
        if (row.samples.size() > 1 && named > 0 && named < row.samples.size())
            rows.append(row);
    }
    return rows;
}

int Report::maxSamples() const
{
    // Zero when there are no rows.
    qsizetype most = 0;
    for (const PromptRow &row : prompts)
        most = std::max(most, row.samples.size());
    return int(most);
}

std::optional<int> Report::visibilityChange() const
{
    if (trend.size() < 2)
        return std::nullopt;
    // Trend points exist only for runs with kept answers, so the two compared checks are the last
    // two such runs; for example, 40 then 55 gives 15.
    return trend.last().visibility - trend.at(trend.size() - 2).visibility;
}

// Uses the same host and cutoff tests as Selection, but without Selection's test for counted
// answers. A run exactly at the cutoff is kept, because only an earlier time is dropped.
QList<const Run *> Report::Filter::keptRuns(const Project &project) const
{
    std::optional<QDateTime> cutoff;
    if (days)
        cutoff = Clock::now().addSecs(-qint64(*days) * secondsPerDay);
    QList<const Run *> kept;
    for (const Run &run : project.runs) {
        if (host && !text::equal(run.host, *host))
            continue;
        if (cutoff && run.at < *cutoff)
            continue;
        kept.append(&run);
    }
    return kept;
}

// Each field feeds a has-value flag before its value, so an absent field and a present one always
// put different inputs into the seed.
size_t qHash(const Report::Filter &filter, size_t seed)
{
    auto add = [&](const auto &optional) {
        seed = ::qHash(optional.has_value(), seed);
        if (optional)
            seed = ::qHash(*optional, seed);
    };
    add(filter.host);
    add(filter.tag);
    add(filter.model);
    add(filter.days);
    return seed;
}

namespace {

// The checks and answers a filter keeps, each answer with what its detection
// says: what every figure of the report is computed from.
struct Selection {
    // Read by read() to turn detector indexes into classes, and by later steps to turn classes
    // into names.
    const TrackedNames tracked;
    // Decides, by way of the filter's model, which runs and which answers count.
    const CountedAnswers counted;
    QList<const Run *> runs; // in stored order
    QList<Kept> answers;     // in run order

    Selection(const Project &project, const Report::Filter &filter)
        : tracked(project), counted(project, filter.model)
    {
        std::optional<QDateTime> cutoff;
        if (filter.days)
            cutoff = Clock::now().addSecs(-qint64(*filter.days) * secondsPerDay);
        for (const Run &run : project.runs) {
            if (filter.host && !text::equal(run.host, *filter.host))
                continue;
            if (cutoff && run.at < *cutoff)
                continue;
            // A run is kept only if it has at least one counted answer, so every entry in runs can
            // show up in the trend.
            if (counted.anyOf(run))
                runs.append(&run);
        }
        // Stays empty when there is no tag filter, so every prompt passes. With a tag that no
        // prompt carries, the set is empty and no answer passes.
        std::optional<QSet<QUuid>> tagged;
        if (filter.tag) {
            tagged.emplace();
            for (const Prompt &prompt : project.prompts) {
                // Prompts without tags never match a tag filter.
                if (prompt.tags && text::contains(*prompt.tags, *filter.tag))
                    tagged->insert(prompt.id);
            }
        }
        // Reserves for the upper bound: every answer of every kept run.
        qsizetype count = 0;
        for (const Run *run : std::as_const(runs))
            count += run->answers.size();
        answers.reserve(count);
        // One detector is built from the project's name set and shared by every answer.
        const Metrics::Detector detector(project.nameSet());
        for (qsizetype r = 0; r < runs.size(); ++r) {
            const Run &run = *runs.at(r);
            for (const Answer &answer : run.answers) {
                // r is the index of the run within runs. It is stored in Kept.run so that the
                // trend, share of voice and history can group answers by run.
                if (counted(run, answer) && (!tagged || tagged->contains(answer.promptID)))
                    answers.append(read(answer, r, detector));
            }
        }
    }

private:
    // Walks the mentions in order. For example, if they map to A, brand, A, brand, the position is
    // 2, mentioned is [A, brand] and others is [A].
    Kept read(const Answer &answer, qsizetype run, const Metrics::Detector &detector) const
    {
        Kept k{&answer, run, std::nullopt, {}, {}};
        const Metrics::Detector::Mentions mentions = detector.mentions(answer.text);
        for (qsizetype i = 0; i < mentions.size(); ++i) {
            // The detector's indexes are those of the tracked names: the brand, then the competitors.
            const int cls = tracked.classOf(mentions[i]);
            // Only the first brand mention sets the position.
            if (cls == tracked.brandClass() && !k.position)
                k.position = int(i) + 1;
            if (holds(k.mentioned, cls))
                continue;
            k.mentioned.append(cls);
            if (cls != tracked.brandClass())
                k.others.append(cls);
        }
        return k;
    }
};

// Everything but the gaps, which the prompt rows give.
Report::Totals totalsOf(const Selection &selection)
{
    // Gaps stay zero here; the constructor sets them from the prompt rows.
    Report::Totals totals;
    totals.runs = int(selection.runs.size());
    totals.answers = int(selection.answers.size());
    int named = 0;
    int first = 0;
    QList<int> positions;
    Metrics::SentimentTally sentiments;
    // Sentiment and positions come only from answers that name the brand. Visibility and
    // first-mention rate divide by all kept answers: for example, with 10 answers, 4 named and 1
    // first, they are percent(4, 10) and percent(1, 10).
    for (const Kept &k : selection.answers) {
        if (!k.position)
            continue;
        ++named;
        if (*k.position == 1)
            ++first;
        positions.append(*k.position);
        sentiments.add(k.answer->sentiment);
    }
    totals.visibility = Metrics::percent(named, totals.answers);
    totals.avgPosition = Metrics::mean(positions);
    totals.firstMentionRate = Metrics::percent(first, totals.answers);
    totals.sentiment = sentiments.score();
    return totals;
}

// The brand first, then the competitors as listed, most named first.
QList<Report::Voice> shareOfVoiceOf(const Selection &selection)
{
    const TrackedNames &tracked = selection.tracked;
    // Index of the last kept run, or -1 with no runs, in which case no answer counts as latest.
    const qsizetype latestRun = selection.runs.size() - 1;
    const qsizetype count = tracked.names().size();
    // Indexed by class, so every class must lie below the number of tracked names.
    QList<int> answersOf(count, 0);
    QList<int> latestOf(count, 0);
    int latestTotal = 0;
    for (const Kept &k : selection.answers) {
        const bool latest = k.run == latestRun;
        // Counts the kept answers of the latest run; this is the denominator of each Voice.latest.
        latestTotal += latest;
        for (int cls : k.mentioned) {
            ++answersOf[cls];
            latestOf[cls] += latest;
        }
    }
    QList<Report::Voice> voices;
    for (qsizetype i = 0; i < count; ++i) {
        // i indexes the names list and cls indexes the counts.
        const int cls = tracked.classOf(i);
        Report::Voice voice;
        voice.name = tracked.names().at(i);
        voice.isBrand = cls == tracked.brandClass();
        voice.answers = answersOf.at(cls);
        voice.visibility = Metrics::percent(voice.answers, selection.answers.size());
        // With a single run, latest would only repeat visibility, so it is left absent.
        if (selection.runs.size() >= 2)
            voice.latest = Metrics::percent(latestOf.at(cls), latestTotal);
        voices.append(voice);
    }
    // Stable, so voices with equal counts keep the order of the tracked names.
    std::stable_sort(voices.begin(), voices.end(),
                     [](const Report::Voice &a, const Report::Voice &b) { return a.answers > b.answers; });
    return voices;
}

// The kept answers to one prompt, as indexes into the selection's answers.
struct PromptAnswers {
    QUuid id;
    QList<qsizetype> answers;
};

// In order of first appearance.
QList<PromptAnswers> byPrompt(const Selection &selection)
{
    QList<PromptAnswers> groups;
    QHash<QUuid, qsizetype> groupOf;
    for (qsizetype i = 0; i < selection.answers.size(); ++i) {
        const QUuid &id = selection.answers.at(i).answer->promptID;
        auto it = groupOf.find(id);
        if (it == groupOf.end()) {
            // The new group's index is stored before the group is appended, so *it points at the
            // group appended on the next line.
            it = groupOf.insert(id, groups.size());
            groups.append(PromptAnswers{id, {}});
        }
        // Indexes are added in ascending order, so each group's answers stay in run order;
        // addChecks relies on this.
        groups[*it].answers.append(i);
    }
    return groups;
}

// Consistency, position, sentiment, competitors and gap over all of a
// prompt's answers; gives the index of the last answer naming the brand, or -1.
qsizetype addAnswerFigures(Report::PromptRow &row, const Selection &selection, const QList<qsizetype> &mine)
{
    QList<int> positions;
    Metrics::SentimentTally sentiments;
    int named = 0;
    qsizetype lastNamed = -1;
    Classes competitorClasses;
    // Competitors are collected from every answer, including answers that do not name the brand,
    // because the continue comes after that step.
    for (qsizetype i : mine) {
        const Kept &k = selection.answers.at(i);
        for (int cls : k.others) {
            if (!holds(competitorClasses, cls))
                competitorClasses.append(cls);
        }
        if (!k.position)
            continue;
        ++named;
        // Because mine is ascending, this ends as the latest answer that names the brand.
        lastNamed = i;
        positions.append(*k.position);
        sentiments.add(k.answer->sentiment);
    }
    row.answers = int(mine.size());
    row.consistency = Metrics::percent(named, row.answers);
    row.avgPosition = Metrics::mean(positions);
    row.sentiment = sentiments.score();
    row.competitors = sortedNames(competitorClasses, selection.tracked);
    // A prompt whose answers name no tracked names at all is not a gap; it needs at least one
    // competitor.
    row.gap = named == 0 && !row.competitors.isEmpty();
    return lastNamed;
}

// History over every check that asked the prompt; samples, positions and
// flickering names of the latest of them.
void addChecks(Report::PromptRow &row, const Selection &selection, const QList<qsizetype> &mine)
{
    const auto &answers = selection.answers;
    // One group per kept run that asked this prompt, in run order.
    qsizetype groupStart = 0;
    qsizetype latestStart = 0;
    // Answers of one run are next to each other in mine, so each inner loop covers exactly one
    // run.
    while (groupStart < mine.size()) {
        const qsizetype run = answers.at(mine.at(groupStart)).run;
        qsizetype end = groupStart;
        int groupNamed = 0;
        while (end < mine.size() && answers.at(mine.at(end)).run == run) {
            if (answers.at(mine.at(end)).position)
                ++groupNamed;
            ++end;
        }
        // True when at least half of that run's answers name the brand: 1 of 2 gives true, 1 of 3
        // gives false.
        row.history.append(groupNamed >= 1 && groupNamed * 2 >= end - groupStart);
        // After the loop this is the start of the last run's group.
        latestStart = groupStart;
        groupStart = end;
    }

    const QList<qsizetype> latest = mine.mid(latestStart);
    for (qsizetype i : latest) {
        const Kept &k = answers.at(i);
        row.samples.append(k.position.has_value());
        if (k.position)
            row.positions.append(*k.position);
    }
    // Flickering needs at least two answers to compare.
    if (latest.size() < 2)
        return;
    Classes inSome;
    for (qsizetype i : latest) {
        for (int cls : answers.at(i).others) {
            if (!holds(inSome, cls))
                inSome.append(cls);
        }
    }
    // For example, with three answers where A appears in all three and B in one, only B flickers.
    Classes flickering;
    for (int cls : inSome) {
        const bool inAll = std::all_of(latest.cbegin(), latest.cend(),
                                       [&](qsizetype i) { return holds(answers.at(i).others, cls); });
        if (!inAll)
            flickering.append(cls);
    }
    row.flickering = sortedNames(flickering, selection.tracked);
}

// Gaps first, then the foggiest questions.
// With `complete` false, only what orders the rows: the figures over all of a
// prompt's answers, its text and tags; no history, samples or excerpt.
QList<Report::PromptRow> promptRowsOf(const Selection &selection, const Project &project, bool complete = true)
{
    QHash<QUuid, const Prompt *> promptById;
    // When ids repeat, the first prompt with that id wins.
    for (const Prompt &prompt : project.prompts) {
        if (!promptById.contains(prompt.id))
            promptById.insert(prompt.id, &prompt);
    }
    // Passed to the snippet only when the excerpt names the brand.
    const QStringList brandNames = QStringList{project.brand} + project.aliases;

    QList<Report::PromptRow> rows;
    for (const PromptAnswers &group : byPrompt(selection)) {
        Report::PromptRow row;
        row.id = group.id;
        const qsizetype lastNamed = addAnswerFigures(row, selection, group.answers);
        if (const Prompt *prompt = promptById.value(group.id, nullptr)) {
            row.prompt = prompt->text;
            row.tags = prompt->tags.value_or(QStringList());
        } else {
            row.prompt = QStringLiteral("(removed prompt)");
        }
        // Incomplete rows skip the work of the checks and the excerpt, but they are sorted the
        // same way, so glance lists gaps in the full report's order.
        if (!complete) {
            rows.append(std::move(row));
            continue;
        }
        addChecks(row, selection, group.answers);
        const bool named = lastNamed >= 0;
        // The excerpt is the latest answer naming the brand, or else the prompt's last answer.
        const Kept &excerpt = selection.answers.at(named ? lastNamed : group.answers.last());
        row.snippet = Metrics::snippet(excerpt.answer->text, named ? brandNames : QStringList());
        rows.append(std::move(row));
    }
    // Gap rows come first, then lower consistency, then prompt text. For example, a gap at 0%
    // comes before a non-gap at 0%.
    std::stable_sort(rows.begin(), rows.end(), [](const Report::PromptRow &a, const Report::PromptRow &b) {
        if (a.gap != b.gap)
            return a.gap;
        if (a.consistency != b.consistency)
            return a.consistency < b.consistency;
        return canonicalLess(a.prompt, b.prompt);
    });
    return rows;
}

// One point per kept run that kept answers.
QList<Report::RunPoint> trendOf(const Selection &selection)
{
    // Indexed by run position within selection.runs.
    QList<int> answersOfRun(selection.runs.size(), 0);
    QList<int> namedOfRun(selection.runs.size(), 0);
    for (const Kept &k : selection.answers) {
        ++answersOfRun[k.run];
        if (k.position)
            ++namedOfRun[k.run];
    }
    QList<Report::RunPoint> trend;
    for (qsizetype r = 0; r < selection.runs.size(); ++r) {
        // Skips kept runs that kept no answers, for example when the tag filter removes all of a
        // run's answers.
        if (answersOfRun.at(r) == 0)
            continue;
        const Run &run = *selection.runs.at(r);
        trend.append(Report::RunPoint{run.id, run.at, run.host, run.mode, run.model, answersOfRun.at(r),
                                      Metrics::percent(namedOfRun.at(r), answersOfRun.at(r))});
    }
    return trend;
}

// Of every check, whatever the filter's host and period.
QStringList hostsOf(const Selection &selection, const Project &project)
{
    // Goes over every run of the project, so the host and period filters do not narrow this list,
    // though the counted test still applies. Hosts are listed in order of first appearance,
    // without repeats.
    QStringList hosts;
    for (const Run &run : project.runs) {
        if (!text::contains(hosts, run.host) && selection.counted.anyOf(run))
            hosts.append(run.host);
    }
    return hosts;
}

// From the on-device brand lists, never from the texts.
QList<Report::Discovered> discoveredOf(const Selection &selection, const Project &project)
{
    // Keys of the brand, competitors and aliases: a name with any of these keys is never shown.
    QSet<QString> known{nameKey(project.brand)};
    for (const QString &name : project.competitors)
        known.insert(nameKey(name));
    for (const QString &name : project.aliases)
        known.insert(nameKey(name));
    // The cleaning of cleanNames(), with each written form's trimmed text,
    // key and length worked out once per report rather than once per answer,
    // and each key numbered so that an answer's names compare as numbers.
    struct Form {
        QString trimmed;
        int key;    // -1 for the empty key
        bool shown; // not tracked and long enough
    };
    // One entry per distinct name text; formOfText and formAt map to indexes into it.
    QList<Form> forms;
    QHash<QString, qsizetype> formOfText;
    // The same by the text's storage, which a year of checks shares between
    // the repeats of a name: no characters to hash.
    QHash<std::pair<const void *, qsizetype>, qsizetype> formAt;
    QHash<QString, int> keys;
    QList<qsizetype> foundOfKey; // index into found, or -1
    QList<Report::Discovered> found;
    QVarLengthArray<int, 16> seen;
    const auto formOf = [&](const QString &name) -> const Form & {
        const std::pair<const void *, qsizetype> at{name.constData(), name.size()};
        qsizetype index = formAt.value(at, -1);
        if (index < 0) {
            index = formOfText.value(name, -1);
            if (index < 0) {
                const QString trimmed = name.trimmed();
                const QString key = nameKey(trimmed);
                // Keys are numbered in the order first seen, and foundOfKey grows in step, so a
                // key number always indexes foundOfKey.
                int id = -1;
                if (!key.isEmpty()) {
                    // Returns the next free number for a key not seen before, which the following
                    // check then records.
                    id = keys.value(key, int(keys.size()));
                    if (id == keys.size()) {
                        keys.insert(key, id);
                        foundOfKey.append(-1);
                    }
                }
                index = forms.size();
                forms.append(Form{trimmed, id,
                                  !known.contains(key) && text::graphemeCount(trimmed) >= discoveredShortest});
                formOfText.insert(name, index);
            }
            formAt.insert(at, index);
        }
        return forms.at(index);
    };
    const auto namesOf = [](const Kept &later) -> const auto & { return later.answer->brandsNamed; };
    for (qsizetype i = 0; i < selection.answers.size(); ++i) {
        __builtin_prefetch(listAhead(selection.answers, i, namesOf));
        const Kept &k = selection.answers.at(i);
        if (!k.answer->brandsNamed)
            continue;
        // Reset for each answer, so a name counts once per answer even when it is written in
        // several forms that share a key.
        seen.clear();
        for (const QString &name : *k.answer->brandsNamed) {
            const Form &form = formOf(name);
            // Names with an empty key are skipped before they are marked as seen.
            if (form.key < 0 || seen.contains(form.key))
                continue;
            seen.append(form.key);
            if (!form.shown)
                continue;
            qsizetype &at = foundOfKey[form.key];
            if (at >= 0) {
                ++found[at].answers;
            } else {
                at = found.size();
                // The first written form met becomes the displayed name for its key.
                found.append(Report::Discovered{form.trimmed, 1});
            }
        }
    }
    // With more than five kept answers, names found in only one answer drop out: 5 answers keep
    // them, 6 do not.
    if (selection.answers.size() > answersForOneMention)
        found.removeIf([](const Report::Discovered &d) { return d.answers == 1; });
    // Most answers first; ties are broken by canonical name.
    std::stable_sort(found.begin(), found.end(), [](const Report::Discovered &a, const Report::Discovered &b) {
        if (a.answers != b.answers)
            return a.answers > b.answers;
        return canonicalLess(a.name, b.name);
    });
    return found.mid(0, discoveredShown);
}

Sources::Summary sourcesOf(const Selection &selection, const Project &project)
{
    QList<Sources::CitingAnswer> citing;
    citing.reserve(selection.answers.size());
    for (const Kept &k : selection.answers)
        citing.append(Sources::CitingAnswer{k.answer, k.position.has_value(), !k.others.isEmpty()});
    return Sources::summary(citing, project);
}

} // namespace

Report::Report(const Project &project, const Filter &filter)
{
    // Answers of archived or deleted prompts, and of other models, leave every figure.
    const Selection selection(project, filter);

    brand = project.brand;
    competitors = project.competitors;
    hosts = hostsOf(selection, project);
    // Counts the project's active prompts, whatever the filter.
    promptCount = int(project.activePrompts().size());
    totals = totalsOf(selection);
    shareOfVoice = shareOfVoiceOf(selection);
    prompts = promptRowsOf(selection, project);
    // Gaps are counted only after the prompt rows exist, because totalsOf leaves them out.
    totals.gaps = int(std::count_if(prompts.cbegin(), prompts.cend(), [](const PromptRow &row) { return row.gap; }));
    trend = trendOf(selection);
    discovered = discoveredOf(selection, project);
    sources = sourcesOf(selection, project);
    // Must come after sources, prompts and discovered are set, since it reads them from this
    // report.
    recommendations = Sources::recommendations(*this, project);
}

Report::Glance Report::glance(const Project &project, const Filter &filter)
{
    // Works from a fresh selection, so its "now" can differ slightly from a full report built
    // separately.
    const Selection selection(project, filter);
    Glance g;
    g.trend = trendOf(selection);
    // Incomplete rows: only the figures, text and tags that gap rows need.
    for (PromptRow &row : promptRowsOf(selection, project, false)) {
        if (row.gap)
            g.gaps.append(std::move(row));
    }
    return g;
}

} // namespace corvane
