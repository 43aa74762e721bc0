#include "Report.h"

#include "Metrics.h"
#include "model/Cleaning.h"
#include "model/Clock.h"
#include "model/Text.h"

#include <QHash>
#include <QSet>
#include <QVarLengthArray>
#include <algorithm>

namespace corvane {

namespace {

// Ascending by code point after canonical normalisation.
bool canonicalLess(const QString &a, const QString &b)
{
    return text::less(text::canonical(a), text::canonical(b));
}

void sortCanonical(QStringList &list)
{
    std::stable_sort(list.begin(), list.end(), canonicalLess);
}

// Appends `name` unless an equal one is there already.
void appendOnce(QStringList &list, const QString &name)
{
    for (const QString &have : std::as_const(list)) {
        if (text::equal(have, name))
            return;
    }
    list.append(name);
}

bool containsName(const QStringList &list, const QString &name)
{
    for (const QString &have : list) {
        if (text::equal(have, name))
            return true;
    }
    return false;
}

// The tracked names (the brand, then the competitors as listed), each mapped
// to the first of them it equals, so that an answer's mentions are small
// numbers instead of texts compared again and again.
class TrackedNames {
public:
    explicit TrackedNames(const Project &project)
    {
        m_names.append(project.brand);
        m_names.append(project.competitors);
        for (qsizetype i = 0; i < m_names.size(); ++i) {
            int cls = int(i);
            for (qsizetype j = 0; j < i; ++j) {
                if (text::equal(m_names.at(j), m_names.at(i))) {
                    cls = m_class.at(j);
                    break;
                }
            }
            m_class.append(cls);
            if (!m_exact.contains(m_names.at(i)))
                m_exact.insert(m_names.at(i), cls);
        }
    }

    const QStringList &names() const { return m_names; }
    int classOf(qsizetype index) const { return m_class.at(index); }
    int brandClass() const { return 0; }

    // The class of a name as detection spells it; -1 for a name not tracked.
    int classOf(const QString &name) const
    {
        const auto it = m_exact.constFind(name);
        if (it != m_exact.cend())
            return *it;
        for (qsizetype i = 0; i < m_names.size(); ++i) {
            if (text::equal(m_names.at(i), name))
                return m_class.at(i);
        }
        return -1;
    }

private:
    QStringList m_names;
    QList<int> m_class;
    QHash<QString, int> m_exact;
};

using Classes = QVarLengthArray<int, 8>;

// One kept answer and what its detection says.
struct Kept {
    const Answer *answer;
    qsizetype run; // index into the kept runs
    std::optional<int> position;
    Classes mentioned; // tracked names named, each once, in order of first mention
    Classes others;    // the same without the brand
};

bool holds(const Classes &classes, int cls)
{
    return std::find(classes.cbegin(), classes.cend(), cls) != classes.cend();
}

QStringList sortedNames(const Classes &classes, const TrackedNames &tracked)
{
    QStringList names;
    for (int cls : classes)
        names.append(tracked.names().at(cls));
    sortCanonical(names);
    return names;
}

} // namespace

Report::Odds::Odds(qint64 named, qint64 total)
{
    if (total == 0) {
        value = never;
        return;
    }
    const double r = double(named) / double(total);
    if (r >= 1)
        value = always;
    else if (r >= 0.7)
        value = usually;
    else if (r >= 0.3)
        value = coinFlip;
    else if (r >= 0.0001)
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
    return QString();
}

int Report::PromptRow::namedSamples() const
{
    return int(std::count(samples.cbegin(), samples.cend(), true));
}

std::optional<Report::Odds> Report::PromptRow::odds() const
{
    if (samples.size() < 2)
        return std::nullopt;
    return Odds(namedSamples(), samples.size());
}

std::optional<QString> Report::PromptRow::positionSpread() const
{
    if (positions.size() < 2)
        return std::nullopt;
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
        if (row.samples.size() > 1 && named > 0 && named < row.samples.size())
            rows.append(row);
    }
    return rows;
}

int Report::maxSamples() const
{
    qsizetype most = 0;
    for (const PromptRow &row : prompts)
        most = std::max(most, row.samples.size());
    return int(most);
}

std::optional<int> Report::visibilityChange() const
{
    if (trend.size() < 2)
        return std::nullopt;
    return trend.last().visibility - trend.at(trend.size() - 2).visibility;
}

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

Report::Report(const Project &original, const Filter &filter)
{
    // Answers of archived or deleted prompts, and of other models, leave every figure.
    const Project project = original.activeOnly().filtered(filter.model);
    brand = project.brand;
    competitors = project.competitors;

    std::optional<QDateTime> cutoff;
    if (filter.days)
        cutoff = Clock::now().addSecs(-qint64(*filter.days) * 86400);

    std::optional<QSet<QUuid>> tagged;
    if (filter.tag) {
        tagged.emplace();
        for (const Prompt &prompt : project.prompts) {
            if (prompt.tags && containsName(*prompt.tags, *filter.tag))
                tagged->insert(prompt.id);
        }
    }

    QList<const Run *> keptRuns;
    for (const Run &run : project.runs) {
        if (filter.host && !text::equal(run.host, *filter.host))
            continue;
        if (cutoff && run.at < *cutoff)
            continue;
        keptRuns.append(&run);
    }
    totals.runs = int(keptRuns.size());

    const TrackedNames tracked(project);
    QList<Kept> kept;
    qsizetype answerCount = 0;
    for (const Run *run : std::as_const(keptRuns))
        answerCount += run->answers.size();
    kept.reserve(answerCount);
    for (qsizetype r = 0; r < keptRuns.size(); ++r) {
        for (const Answer &answer : keptRuns.at(r)->answers) {
            if (tagged && !tagged->contains(answer.promptID))
                continue;
            const Metrics::Detection detection = Metrics::detect(answer.text, project);
            Kept k{&answer, r, detection.position(), {}, {}};
            for (const QString &name : detection.order) {
                const int cls = tracked.classOf(name);
                if (cls < 0 || holds(k.mentioned, cls))
                    continue;
                k.mentioned.append(cls);
                if (cls != tracked.brandClass())
                    k.others.append(cls);
            }
            kept.append(std::move(k));
        }
    }
    const int n = int(kept.size());
    totals.answers = n;

    // Totals.
    {
        int named = 0;
        int first = 0;
        QList<int> positions;
        QList<std::optional<QString>> sentiments;
        for (const Kept &k : std::as_const(kept)) {
            if (!k.position)
                continue;
            ++named;
            if (*k.position == 1)
                ++first;
            positions.append(*k.position);
            sentiments.append(k.answer->sentiment);
        }
        totals.visibility = Metrics::percent(named, n);
        totals.avgPosition = Metrics::mean(positions);
        totals.firstMentionRate = Metrics::percent(first, n);
        totals.sentiment = Metrics::sentimentScore(sentiments);
    }

    // Share of voice: the brand first, then the competitors as listed.
    {
        const qsizetype latestRun = keptRuns.size() - 1;
        const qsizetype count = tracked.names().size();
        QList<int> answersOf(count, 0);
        QList<int> latestOf(count, 0);
        int latestTotal = 0;
        for (const Kept &k : std::as_const(kept)) {
            const bool latest = k.run == latestRun;
            latestTotal += latest;
            for (int cls : k.mentioned) {
                ++answersOf[cls];
                latestOf[cls] += latest;
            }
        }
        for (qsizetype i = 0; i < count; ++i) {
            const int cls = tracked.classOf(i);
            Voice voice;
            voice.name = tracked.names().at(i);
            voice.isBrand = cls == tracked.brandClass();
            voice.answers = answersOf.at(cls);
            voice.visibility = Metrics::percent(voice.answers, n);
            if (keptRuns.size() >= 2)
                voice.latest = Metrics::percent(latestOf.at(cls), latestTotal);
            shareOfVoice.append(voice);
        }
        std::stable_sort(shareOfVoice.begin(), shareOfVoice.end(),
                         [](const Voice &a, const Voice &b) { return a.answers > b.answers; });
    }

    // Prompt rows, in order of first appearance before sorting.
    {
        QHash<QUuid, const Prompt *> promptById;
        for (const Prompt &prompt : project.prompts) {
            if (!promptById.contains(prompt.id))
                promptById.insert(prompt.id, &prompt);
        }
        QList<QUuid> order;
        QHash<QUuid, QList<qsizetype>> answersOf;
        for (qsizetype i = 0; i < kept.size(); ++i) {
            const QUuid &id = kept.at(i).answer->promptID;
            auto it = answersOf.find(id);
            if (it == answersOf.end()) {
                order.append(id);
                it = answersOf.insert(id, {});
            }
            it->append(i);
        }
        QStringList brandNames{brand};
        brandNames.append(project.aliases);

        for (const QUuid &id : std::as_const(order)) {
            const QList<qsizetype> &mine = answersOf.value(id);
            PromptRow row;
            row.id = id;
            row.answers = int(mine.size());
            QList<int> positions;
            QList<std::optional<QString>> sentiments;
            int named = 0;
            qsizetype lastNamed = -1;
            Classes competitorClasses;
            for (qsizetype i : mine) {
                const Kept &k = kept.at(i);
                for (int cls : k.others) {
                    if (!holds(competitorClasses, cls))
                        competitorClasses.append(cls);
                }
                if (!k.position)
                    continue;
                ++named;
                lastNamed = i;
                positions.append(*k.position);
                sentiments.append(k.answer->sentiment);
            }
            row.consistency = Metrics::percent(named, row.answers);
            row.avgPosition = Metrics::mean(positions);
            row.sentiment = Metrics::sentimentScore(sentiments);
            row.competitors = sortedNames(competitorClasses, tracked);
            row.gap = named == 0 && !row.competitors.isEmpty();

            // One group per kept run that asked this prompt, in run order.
            qsizetype groupStart = 0;
            qsizetype latestStart = 0;
            while (groupStart < mine.size()) {
                const qsizetype run = kept.at(mine.at(groupStart)).run;
                qsizetype end = groupStart;
                int groupNamed = 0;
                while (end < mine.size() && kept.at(mine.at(end)).run == run) {
                    if (kept.at(mine.at(end)).position)
                        ++groupNamed;
                    ++end;
                }
                row.history.append(groupNamed >= 1 && groupNamed * 2 >= end - groupStart);
                latestStart = groupStart;
                groupStart = end;
            }
            const QList<qsizetype> latest = mine.mid(latestStart);
            for (qsizetype i : latest) {
                const Kept &k = kept.at(i);
                row.samples.append(k.position.has_value());
                if (k.position)
                    row.positions.append(*k.position);
            }
            if (latest.size() >= 2) {
                Classes inSome;
                for (qsizetype i : latest) {
                    for (int cls : kept.at(i).others) {
                        if (!holds(inSome, cls))
                            inSome.append(cls);
                    }
                }
                Classes flickering;
                for (int cls : inSome) {
                    const bool inAll = std::all_of(latest.cbegin(), latest.cend(),
                                                   [&](qsizetype i) { return holds(kept.at(i).others, cls); });
                    if (!inAll)
                        flickering.append(cls);
                }
                row.flickering = sortedNames(flickering, tracked);
            }

            if (const Prompt *prompt = promptById.value(id, nullptr)) {
                row.prompt = prompt->text;
                row.tags = prompt->tags.value_or(QStringList());
            } else {
                row.prompt = QStringLiteral("(removed prompt)");
            }

            const Kept &excerpt = kept.at(lastNamed >= 0 ? lastNamed : mine.last());
            row.snippet = Metrics::snippet(excerpt.answer->text, named > 0 ? brandNames : QStringList());
            prompts.append(std::move(row));
        }
        std::stable_sort(prompts.begin(), prompts.end(), [](const PromptRow &a, const PromptRow &b) {
            if (a.gap != b.gap)
                return a.gap;
            if (a.consistency != b.consistency)
                return a.consistency < b.consistency;
            return canonicalLess(a.prompt, b.prompt);
        });
        totals.gaps = int(std::count_if(prompts.cbegin(), prompts.cend(),
                                        [](const PromptRow &row) { return row.gap; }));
    }

    // Trend: one point per kept run that kept answers.
    {
        QList<int> answersOfRun(keptRuns.size(), 0);
        QList<int> namedOfRun(keptRuns.size(), 0);
        for (const Kept &k : std::as_const(kept)) {
            ++answersOfRun[k.run];
            if (k.position)
                ++namedOfRun[k.run];
        }
        for (qsizetype r = 0; r < keptRuns.size(); ++r) {
            if (answersOfRun.at(r) == 0)
                continue;
            const Run &run = *keptRuns.at(r);
            trend.append(RunPoint{run.id, run.at, run.host, run.mode, run.model, answersOfRun.at(r),
                                  Metrics::percent(namedOfRun.at(r), answersOfRun.at(r))});
        }
    }

    for (const Run &run : project.runs)
        appendOnce(hosts, run.host);
    promptCount = int(project.activePrompts().size());

    // Discovered names come from the on-device brand lists, never from the texts.
    {
        QSet<QString> known{nameKey(brand)};
        for (const QString &name : project.competitors)
            known.insert(nameKey(name));
        for (const QString &name : project.aliases)
            known.insert(nameKey(name));
        // The cleaning of cleanNames(), with each written form's trimmed text,
        // key and length worked out once per report rather than once per answer.
        struct Form {
            QString trimmed;
            QString key;
            bool shown; // not tracked and at least 2 characters
        };
        QHash<QString, Form> forms;
        QHash<QString, qsizetype> indexOfKey;
        QList<Discovered> found;
        QVarLengthArray<QString, 16> seen;
        for (const Kept &k : std::as_const(kept)) {
            if (!k.answer->brandsNamed)
                continue;
            seen.clear();
            for (const QString &name : *k.answer->brandsNamed) {
                auto form = forms.constFind(name);
                if (form == forms.cend()) {
                    const QString trimmed = name.trimmed();
                    const QString key = nameKey(trimmed);
                    form = forms.insert(name, Form{trimmed, key,
                                                   !known.contains(key) && text::graphemeCount(trimmed) >= 2});
                }
                if (form->key.isEmpty() || std::find(seen.cbegin(), seen.cend(), form->key) != seen.cend())
                    continue;
                seen.append(form->key);
                if (!form->shown)
                    continue;
                const qsizetype at = indexOfKey.value(form->key, -1);
                if (at >= 0) {
                    ++found[at].answers;
                } else {
                    indexOfKey.insert(form->key, found.size());
                    found.append(Discovered{form->trimmed, 1});
                }
            }
        }
        if (n > 5)
            found.removeIf([](const Discovered &d) { return d.answers == 1; });
        std::stable_sort(found.begin(), found.end(), [](const Discovered &a, const Discovered &b) {
            if (a.answers != b.answers)
                return a.answers > b.answers;
            return canonicalLess(a.name, b.name);
        });
        discovered = found.mid(0, 8);
    }

    {
        QList<Sources::CitingAnswer> citing;
        citing.reserve(kept.size());
        for (const Kept &k : std::as_const(kept))
            citing.append(Sources::CitingAnswer{k.answer, k.position.has_value(), !k.others.isEmpty()});
        sources = Sources::summary(citing, project);
    }

    recommendations = Sources::recommendations(*this, project);
}

QStringList Sources::recommendations(const Report &report, const Project &project)
{
    const QString &brand = project.brand;
    QStringList texts;

    const QList<DomainRow> gaps = gapRows(report.sources.domains);
    for (qsizetype i = 0; i < gaps.size() && i < 6 && texts.size() < 3; ++i) {
        const DomainRow &row = gaps.at(i);
        const QString w = QString::number(row.withoutBrand);
        switch (row.kind) {
        case Kind::reviews:
            texts.append(QStringLiteral("Get listed and reviewed on ") + row.domain + QStringLiteral(". It's cited in ")
                         + w + QStringLiteral(" answers that name competitors but not ") + brand + u'.');
            break;
        case Kind::community:
            texts.append(QStringLiteral("Show up in discussions on ") + row.domain
                         + QStringLiteral(". Answers that skip ") + brand + QStringLiteral(" cite it ") + w
                         + QStringLiteral(" times."));
            break;
        case Kind::reference:
        case Kind::institutional:
        case Kind::editorial:
            texts.append(QStringLiteral("Earn a mention on ") + row.domain + QStringLiteral(". It's cited in ") + w
                         + QStringLiteral(" answers that name competitors but not ") + brand + u'.');
            break;
        case Kind::owned:
        case Kind::competitor:
            break;
        }
    }

    const bool ownCited = std::any_of(report.sources.domains.cbegin(), report.sources.domains.cend(),
                                      [](const DomainRow &row) { return row.kind == Kind::owned; });
    if (report.sources.answersWithSources >= 1 && !ownCited) {
        const std::optional<QString> own = project.website ? domain(*project.website) : std::nullopt;
        texts.append(QStringLiteral("No answer cites ") + own.value_or(QStringLiteral("your own site"))
                     + QStringLiteral(". Publish pages that answer your gap prompts directly."));
    }

    for (const Report::PromptRow &row : report.prompts) {
        if (row.gap) {
            texts.append(QStringLiteral("Nobody names ") + brand + QStringLiteral(" for \"") + row.prompt
                         + QStringLiteral("\". Write the page that answers it, and get listed where those "
                                          "answers' sources are."));
            break;
        }
    }

    if (!report.discovered.isEmpty()) {
        const Report::Discovered &first = report.discovered.first();
        texts.append(first.name + QStringLiteral(" comes up in ") + QString::number(first.answers)
                     + QStringLiteral(" answers but isn't on your competitor list. Track it to compare."));
    }

    return texts.mid(0, 5);
}

} // namespace corvane
