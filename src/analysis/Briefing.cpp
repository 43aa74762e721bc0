// The briefing of changes: each brand's newest check per assistant against the
// check before it, prompt by prompt, plus the overall move and new names.

#include "Insights.h"

#include "Bidi.h"
#include "Catalogue.h"
#include "Metrics.h"
#include "base/Text.h"
#include "matching/Detector.h"
#include "model/Cleaning.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <cstdlib>

namespace corvane {

std::optional<Change::Kind> Change::kindFromRaw(int raw)
{
    if (raw < int(Kind::foggier) || raw > int(Kind::clearer))
        return std::nullopt;
    return Kind(raw);
}

bool Change::isBad() const
{
    switch (kind) {
    case Kind::foggier:
    case Kind::newName:
        return true;
    case Kind::moved:
        return to.value_or(0) < from.value_or(0);
    case Kind::clearer:
        return false;
    }
    return false;
}

namespace Insights {

namespace {

const QChar openQuote(0x201C);
const QChar closeQuote(0x201D);

// A prompt's share falling (rising) by so many points is foggier (clearer),
// as is one dropping to (rising from) nothing.
constexpr int promptSwing = 50;
// The brand's share of a whole check moving by more than so many points.
constexpr int checkSwingAbove = 9;
// New untracked names worth telling about per check.
constexpr qsizetype newNamesShown = 2;

// A name or a prompt in a title or a detail, as far as a tooltip shows one (300 characters, then
// "…"): the sentence is then read to its end, and laid out no longer than its words.
QString shownName(const QString &name)
{
    return isolated(text::truncated(name, 300));
}

// One answer with its detection against the project.
struct Read {
    const Answer *answer;
    Metrics::Detection detection;
};

QList<Read> readAnswers(const Run &run, const QUuid &promptID, const Metrics::Detector &detector)
{
    QList<Read> out;
    for (const Answer &answer : run.answers) {
        if (answer.promptID == promptID)
            out.append({&answer, detector.detect(answer.text)});
    }
    return out;
}

qint64 namedCount(const QList<Read> &answers)
{
    return std::count_if(answers.cbegin(), answers.cend(),
                         [](const Read &r) { return r.detection.namesBrand(); });
}

// The name most often named first instead of the brand; ties go to the one met first.
std::optional<QString> mostNamedFirst(const QList<Read> &answers, const QString &brand)
{
    QStringList names;
    QHash<QString, int> counts;
    for (const Read &r : answers) {
        if (r.detection.order.isEmpty())
            continue;
        const QString &first = r.detection.order.first();
        if (first == brand)
            continue;
        if (!counts.contains(first))
            names.append(first);
        ++counts[first];
    }
    std::optional<QString> best;
    for (const QString &name : std::as_const(names)) {
        if (!best || counts.value(name) > counts.value(*best))
            best = name;
    }
    return best;
}

// Prompt-level changes of one host: appends them and counts the steady prompts.
void comparePrompts(const Project &project, const Metrics::Detector &detector, const Run &previous,
                    const Run &latest, const QString &assistant, QList<Change> &changes, int &steady)
{
    QHash<QUuid, QString> texts;
    for (const Prompt &prompt : project.prompts) {
        if (!texts.contains(prompt.id))
            texts.insert(prompt.id, prompt.text);
    }

    for (const QUuid &promptID : promptIDs(latest)) {
        const QList<Read> L = readAnswers(latest, promptID, detector);
        const QList<Read> P = readAnswers(previous, promptID, detector);
        if (P.isEmpty())
            continue;
        const qint64 nL = namedCount(L);
        const qint64 nP = namedCount(P);
        const int vL = Metrics::percent(nL, L.size());
        const int vP = Metrics::percent(nP, P.size());

        Change change;
        if ((vP >= 1 && vL == 0) || vP - vL >= promptSwing)
            change.kind = Change::Kind::foggier;
        else if ((vP == 0 && vL >= 1) || vL - vP >= promptSwing)
            change.kind = Change::Kind::clearer;
        else {
            ++steady;
            continue;
        }

        const QString name = texts.value(promptID, QStringLiteral("a removed prompt"));
        change.promptID = promptID;
        if (std::max(L.size(), P.size()) >= 2) {
            change.from = vP;
            change.to = vL;
        }
        if (change.kind == Change::Kind::foggier) {
            change.title = shownName(project.brand)
                + (vL == 0 ? QStringLiteral(" dropped out of ") : QStringLiteral(" faded on ")) + openQuote
                + shownName(name) + closeQuote;
            QString tail;
            if (vL == 0) {
                const auto instead = mostNamedFirst(L, project.brand);
                tail = instead ? QStringLiteral(" ") + shownName(*instead) + QStringLiteral(" is named first instead.")
                               : QStringLiteral(" No tracked brand is named now.");
            }
            change.detail = QStringLiteral("In the previous ") + assistant + QStringLiteral(" check ")
                + phrase(nP, P.size()) + QStringLiteral("; now ") + phrase(nL, L.size()) + QStringLiteral(".")
                + tail;
        } else {
            change.title = shownName(project.brand) + QStringLiteral(" is now named for ") + openQuote + shownName(name)
                + closeQuote;
            if (L.size() == 1) {
                change.detail = QStringLiteral("Named ") + ordinal(L.first().detection.position().value_or(0))
                    + QStringLiteral(" in the latest ") + assistant
                    + QStringLiteral(" check, after missing the one before.");
            } else {
                change.detail = QStringLiteral("In the latest ") + assistant + QStringLiteral(" check ")
                    + phrase(nL, L.size()) + QStringLiteral("; before, ") + phrase(nP, P.size())
                    + QStringLiteral(".");
            }
        }
        changes.append(change);
    }
}

// A name's key, worked out once per written form: a year of checks repeats
// the same few names thousands of times.
class Keys {
public:
    // The key, and whether this written form is met for the first time.
    std::pair<const QString &, bool> of(const QString &name)
    {
        auto it = m_keys.constFind(name);
        const bool first = it == m_keys.cend();
        if (first)
            it = m_keys.insert(name, nameKey(name));
        return {*it, first};
    }

private:
    QHash<QString, QString> m_keys;
};

// Untracked names in the latest check's readings that no earlier check of the
// same assistant had: the two most frequent. `earlier` holds those checks;
// `counted` tells the answers that count. The earlier checks are read only
// until every such name has turned up in one, newest first: a name seen
// before is mostly seen recently, so the history is rarely read whole.
template <typename Counted>
void newNames(const Project &project, const QList<const Run *> &earlier, const Run &latest, const Counted &counted,
              const QString &assistant, QList<Change> &changes)
{
    QSet<QString> tracked;
    for (const QString &name : QStringList{project.brand} + project.aliases + project.competitors)
        tracked.insert(nameKey(name));

    QStringList candidates;
    QHash<QString, int> counts;
    QHash<QString, QString> keyOf;
    QSet<QString> unseen; // the candidates' keys no earlier check has had yet
    for (const Answer &answer : latest.answers) {
        for (const QString &name : cleanNames(answer.brandsNamed.value_or(QStringList()))) {
            auto key = keyOf.constFind(name);
            if (key == keyOf.cend())
                key = keyOf.insert(name, nameKey(name));
            if (tracked.contains(*key))
                continue;
            if (!counts.contains(name)) {
                candidates.append(name);
                unseen.insert(*key);
            }
            ++counts[name];
        }
    }

    Keys keys;
    for (auto run = earlier.crbegin(); run != earlier.crend() && !unseen.isEmpty(); ++run) {
        for (const Answer &answer : (*run)->answers) {
            if (!answer.brandsNamed || !counted(**run, answer))
                continue;
            for (const QString &name : *answer.brandsNamed) {
                const auto [key, first] = keys.of(name);
                if (first)
                    unseen.remove(key);
            }
        }
    }

    QStringList names;
    for (const QString &name : std::as_const(candidates)) {
        if (unseen.contains(keyOf.value(name)))
            names.append(name);
    }
    std::stable_sort(names.begin(), names.end(),
                     [&](const QString &a, const QString &b) { return counts.value(a) > counts.value(b); });

    for (const QString &name : names.mid(0, newNamesShown)) {
        const int count = counts.value(name);
        Change change;
        change.kind = Change::Kind::newName;
        change.newBrand = name;
        change.title = shownName(name) + QStringLiteral(" is showing up in ") + shownName(project.brand)
            + QStringLiteral("'s answers");
        change.detail = QStringLiteral("First seen in the latest ") + assistant + QStringLiteral(" check (")
            + QString::number(count) + QStringLiteral(" answer") + (count == 1 ? QString() : QStringLiteral("s"))
            + QStringLiteral("). It isn't on the competitor list.");
        changes.append(change);
    }
}

// The answers of a check that count, as a check of their own.
template <typename Counted> Run countedOnly(const Run &run, const Counted &counted)
{
    Run copy = run;
    copy.answers.clear();
    for (const Answer &answer : run.answers) {
        if (counted(run, answer))
            copy.answers.append(answer);
    }
    return copy;
}

} // namespace

Briefing briefingPart(const Project &project)
{
    Briefing result;
    // Only answers to active prompts count; a check without any is no
    // check here. Read in place, as activeOnly() would give them.
    QSet<QUuid> active;
    for (const Prompt &prompt : project.prompts) {
        if (!prompt.archived)
            active.insert(prompt.id);
    }
    const auto counted = [&](const Run &, const Answer &answer) { return active.contains(answer.promptID); };
    QList<const Run *> checks;
    for (const Run &run : project.runs) {
        if (std::any_of(run.answers.cbegin(), run.answers.cend(),
                        [&](const Answer &answer) { return counted(run, answer); }))
            checks.append(&run);
    }

    QStringList hosts;
    for (const Run *run : std::as_const(checks)) {
        if (!hosts.contains(run->host))
            hosts.append(run->host);
    }

    // One detector reads every answer of the project.
    const Metrics::Detector detector(project.nameSet());
    for (const QString &host : std::as_const(hosts)) {
        QList<const Run *> runs;
        for (const Run *run : std::as_const(checks)) {
            if (run->host == host)
                runs.append(run);
        }
        std::stable_sort(runs.begin(), runs.end(), [](const Run *a, const Run *b) { return a->at < b->at; });
        const Run latest = countedOnly(*runs.last(), counted);
        if (!result.lastCheck || *result.lastCheck < latest.at)
            result.lastCheck = latest.at;
        if (runs.size() < 2)
            continue;
        const Run previous = countedOnly(*runs.at(runs.size() - 2), counted);
        const QString assistant = assistantName(host);

        QList<Change> changes;
        comparePrompts(project, detector, previous, latest, assistant, changes, result.steady);

        const int sPrev = share(previous, detector);
        const int sLatest = share(latest, detector);
        if (std::abs(sLatest - sPrev) > checkSwingAbove) {
            Change moved;
            moved.kind = Change::Kind::moved;
            moved.from = sPrev;
            moved.to = sLatest;
            moved.title = shownName(project.brand) + u' '
                + (sPrev < sLatest ? QStringLiteral("clearer") : QStringLiteral("foggier")) + QStringLiteral(" in ")
                + assistant;
            moved.detail = QStringLiteral("Named in %1% of answers, from %2% the check before.")
                               .arg(sLatest)
                               .arg(sPrev);
            changes.append(moved);
        }

        newNames(project, runs.mid(0, runs.size() - 1), latest, counted, assistant, changes);

        for (Change &change : changes) {
            change.projectID = project.id;
            change.brand = project.brand;
            change.host = host;
            change.at = latest.at;
            result.changes.append(change);
        }
    }
    return result;
}

Briefing merged(const QList<Briefing> &parts)
{
    Briefing result;
    for (const Briefing &part : parts) {
        result.changes.append(part.changes);
        result.steady += part.steady;
        if (part.lastCheck && (!result.lastCheck || *result.lastCheck < *part.lastCheck))
            result.lastCheck = part.lastCheck;
    }
    std::stable_sort(result.changes.begin(), result.changes.end(), [](const Change &a, const Change &b) {
        if (a.kind != b.kind)
            return int(a.kind) < int(b.kind);
        return a.at > b.at;
    });
    return result;
}

Briefing briefing(const QList<Project> &projects)
{
    QList<Briefing> parts;
    parts.reserve(projects.size());
    for (const Project &project : projects)
        parts.append(briefingPart(project));
    return merged(parts);
}

} // namespace Insights

} // namespace corvane
