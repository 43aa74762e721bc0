// The small shared phrases of the briefing, the prompt-by-brand matrix and
// the mention finder.

#include "Insights.h"

#include "Metrics.h"
#include "matching/Detector.h"
#include "matching/Patterns.h"
#include "model/Text.h"

#include <QRegularExpression>
#include <QSet>
#include <QTextBoundaryFinder>
#include <algorithm>

namespace corvane::Insights {

namespace {

int shareNaming(const QList<const Metrics::Detection *> &answers, const QString &name)
{
    const auto named = std::count_if(answers.cbegin(), answers.cend(), [&](const Metrics::Detection *d) {
        return text::contains(d->order, name);
    });
    return Metrics::percent(named, answers.size());
}

} // namespace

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
    qint64 named = 0;
    for (const Answer &answer : run.answers) {
        if (Metrics::detect(answer.text, project).namesBrand())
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

Matrix matrix(const Project &original, const Report::Filter &filter)
{
    const Project project = original.activeOnly().filtered(filter.model);

    struct Selected {
        QUuid promptID;
        Metrics::Detection detection;
    };
    QList<Selected> selected;
    for (const Run *run : filter.keptRuns(project)) {
        for (const Answer &answer : run->answers)
            selected.append({answer.promptID, Metrics::detect(answer.text, project)});
    }

    Matrix m;
    m.brands = QStringList{project.brand} + project.competitors;

    for (const Prompt &prompt : project.activePrompts()) {
        if (filter.tag && !text::contains(prompt.tags.value_or(QStringList()), *filter.tag))
            continue;
        QList<const Metrics::Detection *> answers;
        for (const Selected &s : std::as_const(selected)) {
            if (s.promptID == prompt.id)
                answers.append(&s.detection);
        }
        if (answers.isEmpty())
            continue;

        Matrix::Row row;
        row.id = prompt.id;
        row.prompt = prompt.text;
        for (const QString &name : std::as_const(m.brands))
            row.rates.append(shareNaming(answers, name));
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

    QList<const Metrics::Detection *> all;
    for (const Selected &s : std::as_const(selected))
        all.append(&s.detection);
    for (const QString &name : std::as_const(m.brands))
        m.totals.append(shareNaming(all, name));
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
        if (term.name.isEmpty())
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
