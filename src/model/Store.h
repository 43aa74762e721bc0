#pragma once

// The one list of projects the system knows, kept in the projects file. Every
// change goes through here: the list in memory changes first, then the whole
// file is written; each save raises the revision and announces which projects
// changed or were deleted.

#include "Project.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUuid>
#include <functional>
#include <optional>

namespace corvane {

class Store : public QObject {
    Q_OBJECT
    Q_PROPERTY(qint64 revision READ revision NOTIFY revisionChanged)

public:
    using ChangeHook = std::function<void(const QSet<QUuid> &changed, const QSet<QUuid> &deleted)>;

    // Loads and repairs the file, and saves it when anything was repaired. A
    // file that exists but does not read is moved aside, never written over.
    explicit Store(QString fileURL, QObject *parent = nullptr);
    // ~/.local/share/Corvane/projects.json, computed afresh each call.
    static QString defaultStoreURL();

    const QList<Project> &projects() const { return m_projects; }
    qint64 revision() const { return m_revision; }
    const QString &fileURL() const { return m_fileURL; }
    bool isDefaultStore() const;
    // One sentence about a projects file that could not be loaded and where it
    // was kept, or empty.
    QString loadProblem() const { return m_loadProblem; }

    void setOnChange(ChangeHook hook) { m_onChange = std::move(hook); }

    // Writes the whole list; throws AppError when the folder or the file cannot be written.
    void save(const QSet<QUuid> &changed = {}, const QSet<QUuid> &deleted = {});

    std::optional<Project> project(const std::optional<QUuid> &id) const;
    // Appends the project, marked as edited now; returns the stored copy.
    Project add(Project project);
    // Takes the edited copy over the stored one with the same id; unknown ids are ignored.
    void replace(Project project);
    // Edits the stored project in place; `touch` marks it as edited now.
    void update(const QUuid &id, const std::function<void(Project &)> &edit, bool touch = true);
    void deleteProject(const QUuid &id);
    // Appends a check's run without counting it as an edit; throws AppError
    // "That project no longer exists." when the project is gone.
    void record(const Run &run, const QUuid &projectId);
    // Adds the projects of an earlier projects file whose ids are new; returns how many.
    int importProjects(const QString &filePath);
    // Arrivals from the cloud: saved, but announced to nobody, so they are
    // never queued for upload again. Save failures are ignored.
    void applyRemote(const Project &project);
    void applyRemoteDelete(const QUuid &id);

signals:
    void projectsChanged();
    void revisionChanged();

private:
    void load();
    void setAsideUnreadable();
    qsizetype indexOf(const QUuid &id) const;
    void saveQuietly(const QSet<QUuid> &changed) noexcept;

    QList<Project> m_projects;
    qint64 m_revision = 0;
    QString m_fileURL;
    ChangeHook m_onChange;
    QString m_loadProblem;
    // A projects file that did not read and could not be moved aside: no save
    // may write over it.
    bool m_guardUnreadable = false;
};

} // namespace corvane
