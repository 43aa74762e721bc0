#include "ProjectEditor.h"

#include "app/AppModel.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace corvane {

ProjectEditor::ProjectEditor(AppModel &model, Target target, std::optional<ProjectDraft> draft, QString summary,
                             QString problem, QWidget *parent)
    : QWidget(parent), m_model(model), m_target(std::move(target))
{
    Q_UNUSED(draft);
    Q_UNUSED(summary);
    Q_UNUSED(problem);
    // The form takes this place once it exists.
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(m_target.isNew() ? QStringLiteral("New Project") : QStringLiteral("Edit Project"), this));
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), this);
    connect(cancel, &QPushButton::clicked, this, &ProjectEditor::dismissRequested);
    layout->addWidget(cancel);
}

} // namespace corvane
