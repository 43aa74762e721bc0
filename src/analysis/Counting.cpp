/*
 * Builds the number-based view the analyses count with. TrackedNames gives equal tracked names one
 * shared class. namedClasses turns a detector's mention indexes into distinct classes.
 * CountedAnswers decides which stored answers count.
 */
#include "Counting.h"

#include "matching/Detector.h"
#include "base/Text.h"

#include <algorithm>

namespace corvane {

TrackedNames::TrackedNames(const Project &project)
{
    m_names.append(project.brand);
    m_names.append(project.competitors);
    // Each name takes the class of the first earlier name text::equal() holds with, else its own
    // index. For example, if equal holds for brand "Acme" and competitor "ACME", both get class 0.
    for (qsizetype i = 0; i < m_names.size(); ++i) {
        int cls = int(i);
        for (qsizetype j = 0; j < i; ++j) {
            if (text::equal(m_names.at(j), m_names.at(i))) {
                cls = m_class.at(j);
                break;
            }
        }
        m_class.append(cls);
        // A repeated exact spelling keeps the first entry, which already carries the same class.
        if (!m_exact.contains(m_names.at(i)))
            m_exact.insert(m_names.at(i), cls);
    }
}

int TrackedNames::classOf(const QString &name) const
{
    const auto it = m_exact.constFind(name);
    if (it != m_exact.cend())
        return *it;
    // Spellings that differ from the listed ones as written fall back to a linear text::equal()
    // scan.
    for (qsizetype i = 0; i < m_names.size(); ++i) {
        if (text::equal(m_names.at(i), name))
            return m_class.at(i);
    }
    return -1;
}

Classes namedClasses(const QString &text, const Metrics::Detector &detector, const TrackedNames &tracked)
{
    Classes named;
    // The detector's indexes are those of the tracked names: the brand, then the competitors.
    for (int index : detector.mentions(text)) {
        const int cls = tracked.classOf(index);
        if (!holds(named, cls))
            named.append(cls);
    }
    return named;
}

CountedAnswers::CountedAnswers(const Project &project, const std::optional<QString> &model) : m_model(model)
{
    for (const Prompt &prompt : project.prompts) {
        if (!prompt.archived)
            m_active.insert(prompt.id);
    }
}

bool CountedAnswers::operator()(const Run &run, const Answer &answer) const
{
    if (!m_active.contains(answer.promptID))
        return false;
    if (!m_model)
        return true;
    // An answer's own model wins over its run's. With neither, the answer does not count under a
    // model filter.
    const std::optional<QString> &own = answer.model ? answer.model : run.model;
    return own && text::equal(*own, *m_model);
}

bool CountedAnswers::anyOf(const Run &run) const
{
    return std::any_of(run.answers.cbegin(), run.answers.cend(),
                       [&](const Answer &answer) { return (*this)(run, answer); });
}

} // namespace corvane
