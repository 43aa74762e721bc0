#pragma once

#include "app/ProjectDraft.h"

#include <QString>
#include <QUuid>
#include <QWidget>

#include <optional>

namespace corvane {

class AppModel;

// The sheet's content that creates a brand or edits one. It asks its host to close it through
// dismissRequested() (Cancel, or after a save).
class ProjectEditor : public QWidget {
    Q_OBJECT
public:
    // What the editor works on: a new project, or the stored project with this identifier.
    struct Target {
        std::optional<QUuid> project;

        static Target newProject() { return {}; }
        static Target edit(const QUuid &id) { return {id}; }
        bool isNew() const { return !project.has_value(); }
        // "new", or the project's identifier.
        QString identity() const { return project ? project->toString(QUuid::WithoutBraces) : QStringLiteral("new"); }
        bool operator==(const Target &) const = default;
    };

    ProjectEditor(AppModel &model, Target target, std::optional<ProjectDraft> draft = std::nullopt,
                  QString summary = {}, QString problem = {}, QWidget *parent = nullptr);

    Target target() const { return m_target; }

Q_SIGNALS:
    void dismissRequested();

private:
    AppModel &m_model;
    Target m_target;
};

} // namespace corvane
