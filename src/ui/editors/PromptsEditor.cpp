#include "PromptsEditor.h"

#include "app/AppModel.h"

#include <QLabel>
#include <QVBoxLayout>

namespace corvane {

PromptsEditor::PromptsEditor(AppModel &model, const QUuid &projectID, QWidget *parent)
    : QWidget(parent), m_model(model), m_projectID(projectID)
{
    // The prompt lines take this place once they exist.
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Prompts"), this));
}

} // namespace corvane
