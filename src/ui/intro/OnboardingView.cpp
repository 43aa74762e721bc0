#include "OnboardingView.h"

#include "app/AppModel.h"
#include "ui/editors/ProjectEditor.h"

#include <QVBoxLayout>

namespace corvane {

OnboardingView::OnboardingView(AppModel &model, QWidget *parent) : QWidget(parent), m_model(model)
{
    // Until the website and research pages exist, the sheet goes straight to the editor.
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *editor = new ProjectEditor(model, ProjectEditor::Target::newProject(), std::nullopt, {}, {}, this);
    connect(editor, &ProjectEditor::dismissRequested, this, &OnboardingView::dismissRequested);
    layout->addWidget(editor);
}

} // namespace corvane
