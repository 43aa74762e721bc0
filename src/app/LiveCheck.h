#pragma once

// The progress of the running check, and of the finished one while the check
// sheet still shows it.

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <optional>

namespace corvane {

struct LiveCheck {
    // One finished request: an answer (named says whether it names the brand)
    // or a failure (named is none).
    struct Line {
        QUuid id = QUuid::createUuid();
        QString prompt;
        std::optional<bool> named;
        QString model; // display name of the model asked
        std::optional<QString> failure;

        friend bool operator==(const Line &, const Line &) = default;
    };

    // The lines kept in `recent`, newest first.
    static constexpr qsizetype recentLines = 8;

    QUuid projectID;
    QString brand;
    QString assistant; // display name of the back end, e.g. "ChatGPT"
    bool usesPlan = false;
    QStringList models; // display names, in asking order
    int modelIndex = 0;
    int total = 0;
    std::optional<int> previous; // visibility of the assistant's last check before this one
    QDateTime startedAt;
    int done = 0;
    int answers = 0;
    int named = 0;
    int failed = 0;
    qint64 tokens = 0;
    QList<Line> recent;
    bool stopping = false;
    std::optional<QDateTime> finishedAt;
    std::optional<int> saved; // answers stored as the run

    // The share of answers naming the brand, in whole percent; none before the first answer.
    std::optional<int> share() const;
    // Seconds still to go at `now`, from the pace so far; none until three
    // requests are back, and once all are or the check has ended.
    std::optional<double> remaining(const QDateTime &now) const;
    // Puts a line in front of `recent`, dropping the oldest beyond the limit.
    void addRecent(Line line);

    friend bool operator==(const LiveCheck &, const LiveCheck &) = default;
};

} // namespace corvane
