#pragma once

// The answer opened as evidence on a project's Answers tab: a run, the prompt
// it answered and the answer's 0-based sample index among the run's answers to it.

#include <QUuid>

namespace corvane {

struct EvidenceAnswer {
    QUuid run;
    QUuid prompt;
    int sample = 0;

    friend bool operator==(const EvidenceAnswer &, const EvidenceAnswer &) = default;
};

} // namespace corvane
