#pragma once

// What the analyses count, read in place from a stored project: the tracked
// names as small numbers, so that an answer's mentions are compared as
// numbers instead of texts normalised again and again, and which stored
// answers count under a filter's model.

#include "model/Project.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QVarLengthArray>
#include <algorithm>
#include <optional>

namespace corvane {

namespace Metrics {
class Detector;
}

// The tracked names (the brand, then the competitors as listed), each mapped
// to the first of them it equals: its class. Two names share a class exactly
// when text::equal() holds between them.
class TrackedNames {
public:
    explicit TrackedNames(const Project &project);

    const QStringList &names() const { return m_names; }
    // The class of the tracked name at `index`, as a detector numbers them.
    int classOf(qsizetype index) const { return m_class.at(index); }
    int brandClass() const { return 0; }
    // The class of a name as detection spells it; -1 for a name not tracked.
    int classOf(const QString &name) const;

private:
    QStringList m_names;
    QList<int> m_class;
    QHash<QString, int> m_exact;
};

using Classes = QVarLengthArray<int, 8>;

inline bool holds(const Classes &classes, int cls)
{
    return std::find(classes.cbegin(), classes.cend(), cls) != classes.cend();
}

// The classes an answer names, each once, in order of first mention.
Classes namedClasses(const QString &text, const Metrics::Detector &detector, const TrackedNames &tracked);

// Which stored answers count at all: those to active prompts, of the model
// when one is given (an answer without a model of its own counts as its
// run's). This is the view activeOnly() and filtered(model) give, read in
// place, without copying the project.
class CountedAnswers {
public:
    CountedAnswers(const Project &project, const std::optional<QString> &model);

    bool operator()(const Run &run, const Answer &answer) const;
    // Whether any of the run's answers counts: a check left without any is no check.
    bool anyOf(const Run &run) const;

private:
    QSet<QUuid> m_active;
    std::optional<QString> m_model;
};

// An answer's lists (its names, its sources) lie apart from it in memory, and
// a year of checks holds far more than the processor's caches: a walk that
// reads one list per answer prefetches the list a few answers ahead, so
// those fetches overlap instead of each waiting for the last. Gives where
// that list's items are, or null; `listOf` gives an item's optional list.
// (The caller prefetches: GCC drops a call whose only effect is a prefetch.)
template <typename Items, typename ListOf> const void *listAhead(const Items &items, qsizetype i, ListOf listOf)
{
    constexpr qsizetype ahead = 8;
    if (i + ahead >= items.size())
        return nullptr;
    const auto &list = listOf(items.at(i + ahead));
    return list ? list->constData() : nullptr;
}

} // namespace corvane
