#include "StoredPromptsEditor.h"

#include "app/AppModel.h"
#include "app/Detached.h"
#include "app/ProjectList.h"
#include "base/AppError.h"
#include "model/PromptLine.h"

namespace corvane {

StoredPromptsEditor::StoredPromptsEditor(AppModel &model, const QUuid &projectID, QWidget *parent)
    : PromptsEditor(parent, projectID, [model = &model, projectID] { return model->suggestPrompts(projectID); }),
      m_model(model)
{
    reloadFromStore();
    connect(&model.projectList(), &ProjectList::revisionChanged, this, &StoredPromptsEditor::reloadFromStore);
}

void StoredPromptsEditor::keep(const QStringList &lines)
{
    startForUser(m_model, awaitWrite(QPointer<StoredPromptsEditor>(this), m_model.updatePromptLines(projectID(), lines)));
}

QCoro::Task<> StoredPromptsEditor::awaitWrite(QPointer<StoredPromptsEditor> self, QCoro::Task<bool> write)
{
    const bool written = co_await std::move(write);
    // The list follows what the store holds.
    if (!written && self)
        self->reloadFromStore();
}

void StoredPromptsEditor::reloadFromStore()
{
    const std::optional<Project> project = m_model.projectList().project(projectID());
    QStringList lines;
    Stats stats;
    if (project) {
        for (const Prompt &prompt : project->activePrompts())
            lines.append(promptLine(prompt));
        try {
            const Report report = m_model.reports().report(*project, Report::Filter{});
            for (const Report::PromptRow &row : report.prompts) {
                if (!stats.contains(row.prompt))
                    stats.insert(row.prompt, row);
            }
        } catch (const AppError &) {
            // Without a report the lines show no statistics.
        }
    }
    showStored(std::move(lines), std::move(stats));
}

} // namespace corvane
