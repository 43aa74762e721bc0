#pragma once

// The stored projects as the screens read them: the list, one project by its id, and the signals
// that it changed. Nothing here changes a project: every change goes through one of the app
// model's calls, which reports its failure.

#include "model/Project.h"

#include <QList>
#include <QObject>
#include <QUuid>
#include <optional>

namespace corvane {

class Store;

class ProjectList : public QObject {
    Q_OBJECT

public:
    // Follows `store`, which must outlive it.
    explicit ProjectList(const Store &store, QObject *parent = nullptr);

    const QList<Project> &projects() const;
    // None without an id, or when no project has it.
    std::optional<Project> project(const std::optional<QUuid> &id) const;
    // Raised by every save that changes the project: equal, it is as it was.
    qint64 revisionOf(const QUuid &id) const;

Q_SIGNALS:
    // A project came, went or moved.
    void projectsChanged();
    // A save, written or failed, or an arrival: what is drawn from the projects is drawn again.
    void revisionChanged();

private:
    const Store &m_store;
};

} // namespace corvane
