/*
 * Serves the screens a read-only view of the Store it holds by reference: reads are passed
 * straight to the store, and the store's projectsChanged and revisionChanged signals are relayed
 * as this object's own.
 */
#include "ProjectList.h"

#include "model/Store.h"

namespace corvane {

ProjectList::ProjectList(const Store &store, QObject *parent) : QObject(parent), m_store(store)
{
    connect(&store, &Store::projectsChanged, this, &ProjectList::projectsChanged);
    connect(&store, &Store::revisionChanged, this, &ProjectList::revisionChanged);
}

const QList<Project> &ProjectList::projects() const
{
    return m_store.projects();
}

std::optional<Project> ProjectList::project(const std::optional<QUuid> &id) const
{
    return m_store.project(id);
}

qint64 ProjectList::revisionOf(const QUuid &id) const
{
    return m_store.revisionOf(id);
}

} // namespace corvane
