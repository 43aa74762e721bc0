#include "StoredPromptsEditor.h"

#include "app/AppModel.h"
#include "app/Detached.h"
#include "app/ProjectList.h"
#include "model/PromptLine.h"

#include <QScopeGuard>

namespace corvane {

StoredPromptsEditor::StoredPromptsEditor(AppModel &model, const QUuid &projectID, QWidget *parent)
    : PromptsEditor(parent, projectID, [model = &model, projectID] { return model->suggestPrompts(projectID); }),
      m_model(model)
{
    reloadFromStore();
    connect(&model.projectList(), &ProjectList::revisionChanged, this, &StoredPromptsEditor::reloadFromStore);
    // The statistics come with the project's report, which may be built after a save.
    connect(&model.reports(), &ReportCache::reportsChanged, this, [this](const QUuid &project) {
        if (project == this->projectID())
            reloadFromStore();
    });
}

void StoredPromptsEditor::keep(const QStringList &lines, const Taken &taken)
{
    // Before the write starts: a store that writes at once takes a refused edit back before the
    // write's outcome returns.
    awaitSettling(taken);
    startForUser(m_model,
                 awaitWrite(QPointer<StoredPromptsEditor>(this), m_model.updatePromptLines(projectID(), lines), taken));
}

QCoro::Task<> StoredPromptsEditor::awaitWrite(QPointer<StoredPromptsEditor> self, QCoro::Task<bool> write, Taken taken)
{
    const auto settled = qScopeGuard([self, taken] {
        if (self)
            self->settle(taken);
    });
    const bool written = co_await std::move(write);
    // The list follows what the store holds, and what the user typed or was offered waits for a
    // retry.
    if (!written && self) {
        self->reloadFromStore();
        self->giveBack(taken);
    }
}

void StoredPromptsEditor::reloadFromStore()
{
    const std::optional<Project> project = m_model.projectList().project(projectID());
    QStringList lines;
    Stats stats;
    if (project) {
        for (const Prompt &prompt : project->activePrompts())
            lines.append(promptLine(prompt));
        // Without a report (yet) the lines show no statistics; while one is built, the earlier one's.
        if (const auto report = m_model.reports().latestReport(project->id, Report::Filter{}); report.value) {
            for (const Report::PromptRow &row : report.value->prompts) {
                if (!stats.contains(row.prompt))
                    stats.insert(row.prompt, row);
            }
        }
    }
    showStored(std::move(lines), std::move(stats));
}

} // namespace corvane
