// The small shared phrases of the briefing, the prompt-by-brand matrix and
// the mention finder.

#include "Insights.h"

#include "Counting.h"
#include "Metrics.h"
#include "matching/Detector.h"
#include "matching/Patterns.h"
#include "base/Text.h"

#include <QRegularExpression>
#include <QSet>
#include <QTextBoundaryFinder>
#include <algorithm>

namespace corvane::Insights {

QString phrase(qint64 named, qint64 total)
{
    if (total == 1)
        return named == 1 ? QStringLiteral("named") : QStringLiteral("missing");
    return QStringLiteral("named in %1 of %2 answers").arg(named).arg(total);
}

QString ordinal(int n)
{
    switch (n) {
    case 1:
        return QStringLiteral("first");
    case 2:
        return QStringLiteral("second");
    case 3:
        return QStringLiteral("third");
    default:
        return u'#' + QString::number(n);
    }
}

int share(const Run &run, const Project &project)
{
    return share(run, Metrics::Detector(project.nameSet()));
}

int share(const Run &run, const Metrics::Detector &detector)
{
    qint64 named = 0;
    for (const Answer &answer : run.answers) {
        if (detector.detect(answer.text).namesBrand())
            ++named;
    }
    return Metrics::percent(named, run.answers.size());
}

QList<QUuid> promptIDs(const Run &run)
{
    QList<QUuid> ids;
    QSet<QUuid> seen;
    for (const Answer &answer : run.answers) {
        if (!seen.contains(answer.promptID)) {
            seen.insert(answer.promptID);
            ids.append(answer.promptID);
        }
    }
    return ids;
}

int Matrix::ledCount() const
{
    if (brands.isEmpty())
        return 0;
    return int(std::count_if(rows.cbegin(), rows.cend(),
                             [&](const Row &row) { return row.owner && text::equal(*row.owner, brands.first()); }));
}

namespace {

// How many answers name each class of tracked name, of how many.
struct Tally {
    qint64 answers = 0;
    QList<qint64> naming; // by class

    explicit Tally(qsizetype classes) : naming(classes, 0) {}

    void add(const Classes &named)
    {
        ++answers;
        for (int cls : named)
            ++naming[cls];
    }
    // The share naming the tracked name at `index`, or any name equal to it.
    int share(const TrackedNames &tracked, qsizetype index) const
    {
        return Metrics::percent(naming.at(tracked.classOf(index)), answers);
    }
};

} // namespace

Matrix matrix(const Project &project, const Report::Filter &filter)
{
    // The answers activeOnly().filtered(model) would keep, read in place; the
    // names compared as their classes, worked out once.
    const CountedAnswers counted(project, filter.model);
    const TrackedNames tracked(project);
    const Metrics::Detector detector(project.nameSet());
    const qsizetype classes = tracked.names().size();

    Tally all(classes);
    QHash<QUuid, Tally> byPrompt;
    for (const Run *run : filter.keptRuns(project)) {
        for (const Answer &answer : run->answers) {
            if (!counted(*run, answer))
                continue;
            const Classes named = namedClasses(answer.text, detector, tracked);
            all.add(named);
            auto tally = byPrompt.find(answer.promptID);
            if (tally == byPrompt.end())
                tally = byPrompt.emplace(answer.promptID, classes);
            tally->add(named);
        }
    }

    Matrix m;
    m.brands = tracked.names();

    for (const Prompt &prompt : project.activePrompts()) {
        if (filter.tag && !text::contains(prompt.tags.value_or(QStringList()), *filter.tag))
            continue;
        const auto tally = byPrompt.constFind(prompt.id);
        if (tally == byPrompt.cend())
            continue;

        Matrix::Row row;
        row.id = prompt.id;
        row.prompt = prompt.text;
        for (qsizetype i = 0; i < m.brands.size(); ++i)
            row.rates.append(tally->share(tracked, i));
        const int highest = *std::max_element(row.rates.cbegin(), row.rates.cend());
        if (highest > 0)
            row.owner = m.brands.at(row.rates.indexOf(highest));
        row.neverNamed = row.rates.first() == 0;
        m.rows.append(row);
    }

    const auto ownedByBrand = [&](const Matrix::Row &row) { return row.owner && text::equal(*row.owner, project.brand); };
    std::stable_sort(m.rows.begin(), m.rows.end(), [&](const Matrix::Row &a, const Matrix::Row &b) {
        const bool ownA = ownedByBrand(a);
        const bool ownB = ownedByBrand(b);
        if (ownA != ownB)
            return ownA;
        return a.rates.first() > b.rates.first();
    });

    for (qsizetype i = 0; i < m.brands.size(); ++i)
        m.totals.append(all.share(tracked, i));
    return m;
}

QList<Mention> mentions(const QString &text, const Project &project)
{
    struct Term {
        QString name;
        bool isBrand;
    };
    QList<Term> terms;
    for (const QString &name : QStringList{project.brand} + project.aliases)
        terms.append({name, true});
    for (const QString &name : project.competitors)
        terms.append({name, false});

    // A match must start and end between user-perceived characters: a brand
    // ending in "e" is no mention inside an accented "é" written decomposed.
    QTextBoundaryFinder boundaries(QTextBoundaryFinder::Grapheme, text);
    const auto onBoundary = [&](qsizetype offset) {
        boundaries.setPosition(offset);
        return boundaries.isAtBoundary();
    };

    QList<Mention> found;
    for (const Term &term : std::as_const(terms)) {
        // A match takes one of the text's code points for each of the name's, of one or two units
        // each: a name more than twice as long as the text is not in it, and a name of any length
        // costs no pattern for the line of an answer.
        if (term.name.isEmpty() || term.name.size() > 2 * text.size())
            continue;
        const QRegularExpression re(QStringLiteral("(?<![\\p{L}\\p{N}])") + QRegularExpression::escape(term.name)
                                        + QStringLiteral("(?![\\p{L}\\p{N}])"),
                                    QRegularExpression::CaseInsensitiveOption
                                        | QRegularExpression::UseUnicodePropertiesOption);
        if (!re.isValid())
            continue;
        // Through the one matcher: the engine alone finds nothing in a text with a lone surrogate.
        for (auto match = Metrics::firstMatchRange(re, text); match;
             match = Metrics::firstMatchRange(re, text, match->end)) {
            if (onBoundary(match->start) && onBoundary(match->end))
                found.append({{match->start, match->end}, term.isBrand});
        }
    }
    std::stable_sort(found.begin(), found.end(),
                     [](const Mention &a, const Mention &b) { return a.range.start < b.range.start; });
    return found;
}

} // namespace corvane::Insights
