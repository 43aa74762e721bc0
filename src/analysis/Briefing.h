#pragma once

// What changed for the tracked brands between their two newest checks per
// assistant, ready to read: Insights::briefing() computes it (Insights.h).

#include <QDateTime>
#include <QList>
#include <QString>
#include <QUuid>
#include <optional>

namespace corvane {

// One finding about one brand on one assistant.
struct Change {
    // The raw values set the order of the briefing: bad news first.
    enum class Kind { foggier = 0, newName = 1, moved = 2, clearer = 3 };

    // None outside 0...3.
    static std::optional<Kind> kindFromRaw(int raw);

    QUuid id = QUuid::createUuid(); // fresh on every computation
    Kind kind = Kind::foggier;
    QUuid projectID;
    QString brand;
    QString host;                   // "chatgpt", "claude"
    std::optional<QUuid> promptID;  // foggier and clearer only
    QString title;
    QString detail;
    std::optional<int> from;        // shares in percent
    std::optional<int> to;
    QDateTime at;                   // the latest compared check
    std::optional<QString> newBrand; // newName only

    // Foggier and new names always; a move when the share fell.
    bool isBad() const;

    friend bool operator==(const Change &, const Change &) = default;
};

struct Briefing {
    QList<Change> changes;
    int steady = 0;                    // prompts compared that neither faded nor cleared
    std::optional<QDateTime> lastCheck; // the newest latest check of any brand and assistant

    friend bool operator==(const Briefing &, const Briefing &) = default;
};

} // namespace corvane
