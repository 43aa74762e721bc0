// The load-time repair of every project loaded: competitors cleaned, brands
// named that the answer's text bears out, and a sentiment only where one of
// the brand's names is found.

#include "Project.h"

#include "base/AppError.h"
#include "Cleaning.h"
#include "base/Text.h"
#include "matching/NameScanner.h"
#include "matching/Patterns.h"

#include <QHash>
#include <QVarLengthArray>
#include <algorithm>
#include <vector>

namespace corvane {

namespace {

// The repair of one answer name by name, for an answer whose text a name's
// search gave up on: a search that fails is no evidence of absence, so the
// stored reading stays where it cannot be checked.
bool repairOneByOne(Answer &answer, const QStringList &brandNames)
{
    bool changed = false;
    const auto absent = [](const auto &search) {
        try {
            return !search();
        } catch (const AppError &) {
            return false;
        }
    };
    if (answer.brandsNamed) {
        QStringList kept;
        for (const QString &name : cleanNames(*answer.brandsNamed)) {
            const auto re = Metrics::regex(name);
            if (re && !absent([&] { return Metrics::firstMatch(*re, answer.text); }))
                kept.append(name);
        }
        if (!text::equal(kept, *answer.brandsNamed)) {
            answer.brandsNamed = kept;
            changed = true;
        }
    }
    if (answer.sentiment && absent([&] { return Metrics::firstOffset(brandNames, answer.text); })) {
        answer.sentiment.reset();
        changed = true;
    }
    return changed;
}

} // namespace

// The repair of a project's answers. One scanner holds the brand's names and
// every name the readings hold, each cleaned and prepared once however often
// it comes back.
class RunRepair::Answers {
public:
    explicit Answers(const QStringList &brandNames) : m_brandNames(brandNames)
    {
        for (const QString &brandName : brandNames)
            m_brandIndexes.append(m_scanner.add(brandName));
    }

    // Whether the answer changed.
    bool repair(Answer &answer)
    {
        if (!answer.brandsNamed && !answer.sentiment)
            return false;
        // The reading's names as cleanNames() leaves them, then the brand's.
        QVarLengthArray<int, 16> wanted;
        QVarLengthArray<int, 16> names; // places in m_cleaned
        if (answer.brandsNamed) {
            for (const QString &named : *answer.brandsNamed) {
                const int place = cleaned(named);
                const Cleaned &c = m_cleaned[size_t(place)];
                if (c.index < 0)
                    continue;
                const bool repeated = std::any_of(names.cbegin(), names.cend(),
                                                  [&](int seen) { return m_cleaned[size_t(seen)].key == c.key; });
                if (repeated)
                    continue;
                names.append(place);
                wanted.append(c.index);
            }
        }
        const qsizetype readingNames = wanted.size();
        if (answer.sentiment)
            wanted.append(m_brandIndexes.cbegin(), m_brandIndexes.size());
        QVarLengthArray<std::optional<qsizetype>, 16> offsets(wanted.size());
        try {
            // The sentiment needs only whether any of the brand's names is there.
            m_scanner.firstMatches(answer.text, wanted, offsets, readingNames);
        } catch (const AppError &) {
            return repairOneByOne(answer, m_brandNames);
        }
        bool changed = false;
        if (answer.brandsNamed) {
            // The names found, compared with the reading before any list is made.
            const QStringList &named = *answer.brandsNamed;
            qsizetype found = 0;
            bool same = true;
            for (qsizetype i = 0; i < readingNames && same; ++i) {
                if (offsets[i]) {
                    same = found < named.size() && text::equal(m_cleaned[size_t(names[i])].trimmed, named.at(found));
                    ++found;
                }
            }
            if (!same || found != named.size()) {
                QStringList kept;
                for (qsizetype i = 0; i < readingNames; ++i) {
                    if (offsets[i])
                        kept.append(m_cleaned[size_t(names[i])].trimmed);
                }
                answer.brandsNamed = kept;
                changed = true;
            }
        }
        if (answer.sentiment
            && std::none_of(offsets.cbegin() + readingNames, offsets.cend(), [](const auto &o) { return o.has_value(); })) {
            answer.sentiment.reset();
            changed = true;
        }
        return changed;
    }

private:
    struct Cleaned {
        QString trimmed;
        int key;   // one number per name key
        int index; // in the scanner, -1 for an empty key
    };

    // The place in m_cleaned of a name as a reading gives it.
    int cleaned(const QString &named)
    {
        // The reader keeps one copy of each short text, so a name that comes
        // back mostly has the same text: found by its address before any
        // hashing of characters. No other text can take that address while
        // the copy kept here holds it; raw and static text (no capacity) is
        // not owned by the string and is looked up by its characters.
        const bool owned = named.capacity() > 0;
        if (owned) {
            const auto at = m_byAddress.constFind(named.constData());
            if (at != m_byAddress.cend() && at->text.size() == named.size())
                return at->place;
        }
        const int place = cleanedByText(named);
        if (owned)
            m_byAddress.insert(named.constData(), Known{named, place});
        return place;
    }

    int cleanedByText(const QString &named)
    {
        const auto known = m_cleanedOf.constFind(named);
        if (known != m_cleanedOf.cend())
            return *known;
        Cleaned c{named.trimmed(), -1, -1};
        const QString key = nameKey(c.trimmed);
        if (!key.isEmpty()) {
            auto k = m_keys.constFind(key);
            if (k == m_keys.cend())
                k = m_keys.insert(key, int(m_keys.size()));
            c.key = *k;
            auto index = m_indexOfName.constFind(c.trimmed);
            if (index == m_indexOfName.cend())
                index = m_indexOfName.insert(c.trimmed, m_scanner.add(c.trimmed));
            c.index = *index;
        }
        m_cleaned.push_back(std::move(c));
        return *m_cleanedOf.insert(named, int(m_cleaned.size()) - 1);
    }

    const QStringList m_brandNames;
    NameScanner m_scanner;
    QVarLengthArray<int, 4> m_brandIndexes;
    // By place: the maps give places, which stay valid as the hashes grow,
    // where their values move.
    std::vector<Cleaned> m_cleaned;
    QHash<QString, int> m_cleanedOf;
    struct Known {
        QString text;
        int place;
    };
    QHash<const void *, Known> m_byAddress;
    QHash<QString, int> m_keys;
    QHash<QString, int> m_indexOfName;
};

namespace {

// Asks for the first kilobyte of a text to be brought near while the answer
// before it is repaired: the processor finds the rest of a text in order on
// its own, but not where the next one starts.
void prefetchStart(const QString &text)
{
    const char *bytes = reinterpret_cast<const char *>(text.constData());
    const qsizetype size = std::min<qsizetype>(text.size() * qsizetype(sizeof(QChar)), 1024);
    for (qsizetype at = 0; at < size; at += 64)
        __builtin_prefetch(bytes + at);
}

} // namespace

RunRepair::RunRepair(const QStringList &brandNames) : m_answers(std::make_unique<Answers>(brandNames)) {}

RunRepair::~RunRepair() = default;

bool RunRepair::repair(Run &run)
{
    bool changed = false;
    for (qsizetype i = 0; i < run.answers.size(); ++i) {
        if (i + 1 < run.answers.size())
            prefetchStart(run.answers.at(i + 1).text);
        changed |= m_answers->repair(run.answers[i]);
    }
    return changed;
}

bool Project::repairCompetitors()
{
    const QStringList cleanedCompetitors = cleanNames(competitors, QStringList{brand} + aliases);
    if (text::equal(cleanedCompetitors, competitors))
        return false;
    competitors = cleanedCompetitors;
    return true;
}

bool Project::repair()
{
    bool changed = repairCompetitors();
    RunRepair answers(QStringList{brand} + aliases);
    for (Run &run : runs)
        changed |= answers.repair(run);
    return changed;
}

} // namespace corvane
