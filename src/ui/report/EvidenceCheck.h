#pragma once

#include "analysis/Markdown.h"
#include "matching/Detector.h"
#include "model/Project.h"

#include <QSet>
#include <QUuid>

#include <optional>

namespace corvane {

// The records the Answers tab and its panes read: one stored answer to the selected prompt with its
// place among its run's answers to it, and the answers of one run to that prompt.

// One stored answer to the selected prompt, with its place among its run's answers to it.
struct EvidenceItem {
    Run run;
    Answer answer;
    int sample = 0; // 0-based, among the run's answers to the prompt
    int of = 0;     // how many answers to the prompt the run holds
    Metrics::Detection detection;

    // The brand's 1-based place among the tracked names the answer mentions; none when it is
    // not named.
    std::optional<int> position() const;
    bool namesBrand() const { return position().has_value(); }
    // " · " and the display name of the answer's model, else of its run's; empty without either.
    QString modelPart() const;
    // "Answer 2 · GPT-5: Acme named first", "…: Acme not named".
    QString toolTip(const QString &brand) const;
};

// A chip of an answer: a name it mentions, the brand not named, or its tone.
struct EvidenceChip {
    QString text;
    bool highlighted = false;
    friend bool operator==(const EvidenceChip &, const EvidenceChip &) = default;
};

// The chips of an answer: the names it mentions in order (the brand highlighted), the brand
// "not named" first when it is not, and its tone last when it has one.
QList<EvidenceChip> evidenceChips(const EvidenceItem &item, const Project &project);

// A line of an answer as inline Markdown, with the brand and its aliases highlighted and the
// competitors underlined where they stand as whole words in the rendered text.
Markdown::StyledText highlightMentions(const QString &text, const Project &project);

// The answers of one run to the selected prompt, in the run's order. Built never empty; the
// derived values hold up (as "nothing") when a check is empty all the same.
struct EvidenceCheck {
    QList<EvidenceItem> items;

    // Its run's identifier; null for an empty check.
    QUuid id() const;
    int namedCount() const;
    std::optional<int> bestPosition() const;
    // Every tracked name the answers mention other than the brand.
    QSet<QString> othersNamed() const;
    // The first answer naming the brand, else the first answer; none for an empty check.
    std::optional<EvidenceItem> representative() const;
    // The answers naming the brand as a fraction of all; 0 without answers.
    double share() const;
    QList<std::optional<int>> positions() const;
    // The check row's tooltip: the run's date and time, " · ", the stored model or the assistant.
    QString toolTip() const;
};

} // namespace corvane
