#pragma once

#include "ui/report/EvidenceCheck.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QUuid>

#include <memory>
#include <optional>

namespace corvane {

// The checks of one prompt, newest first, each made (its answers read and their names detected)
// when it is first read and then kept: a prompt asked daily for years has thousands of checks,
// and the screen reads only the few it shows. Copies share what is made. For the GUI thread.
class EvidenceChecks {
public:
    // The checks of each prompt of a project, of one assistant when a host is given: found in one
    // pass over the runs' answers when it is made, without reading any text.
    class Index {
    public:
        Index() = default;
        Index(Project project, std::optional<QString> host);

        // The checks of `promptID`; none without a prompt.
        EvidenceChecks checks(const std::optional<QUuid> &promptID) const;
        // Whether it was made of these runs and names, for that host: an index made before still
        // holds after a copy of the same project.
        bool holds(const Project &project, const std::optional<QString> &host) const;

        struct Data;

    private:
        std::shared_ptr<const Data> m_data;
    };

    // What a check's row and bar show, read without copying its answers: its run's date and the
    // brand's place in each answer.
    struct Glance {
        std::optional<QDateTime> at; // none for an empty check
        QList<std::optional<int>> positions;

        int namedCount() const;
        // The answers naming the brand as a fraction of all; 0 without answers.
        double share() const;
    };

    EvidenceChecks() = default;
    // Checks made already.
    EvidenceChecks(QList<EvidenceCheck> checks);

    qsizetype size() const;
    bool isEmpty() const { return size() == 0; }
    // The check at `index`. A text the matcher gives up on names nothing here, and failure() says
    // why; never throws, as it is read while the rows are drawn.
    const EvidenceCheck &at(qsizetype index) const;
    const EvidenceCheck &operator[](qsizetype index) const { return at(index); }
    // The check at `index` at a glance, as failing to read as at() does.
    const Glance &glance(qsizetype index) const;
    // The check's identifier (its run's), without reading its answers.
    QUuid id(qsizetype index) const;
    // The index of the check of that run; none when no check is.
    std::optional<qsizetype> indexOf(const QUuid &run) const;
    // The same checks oldest first.
    EvidenceChecks reversed() const;
    // Why a check read names nothing, when the matcher gave up on one of its answers.
    std::optional<QString> failure() const;
    // Every check, made; throws AppError where the matcher gives up.
    QList<EvidenceCheck> toList() const;

private:
    struct Source;
    qsizetype sourceIndex(qsizetype index) const;

    std::shared_ptr<Source> m_source;
    bool m_reversed = false;
};

} // namespace corvane
