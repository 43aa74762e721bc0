#pragma once

#include "ui/editors/ProjectEditor.h"

#include <QDialog>

namespace corvane {

class AppModel;

// The sheet that adds a brand (the new-brand flow) or edits one (the project editor). It closes
// when its content asks to be dismissed, and on Esc.
class EditorSheet : public QDialog {
    Q_OBJECT
public:
    EditorSheet(AppModel &model, ProjectEditor::Target target, QWidget *parent = nullptr);

    const ProjectEditor::Target &target() const { return m_target; }
    QWidget *content() const { return m_content; }

private:
    ProjectEditor::Target m_target;
    QWidget *m_content;
};

} // namespace corvane
