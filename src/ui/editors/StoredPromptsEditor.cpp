#include "StoredPromptsEditor.h"

#include "PromptLineRow.h"
#include "app/AppModel.h"
#include "app/Detached.h"
#include "app/ProjectList.h"
#include "model/PromptLine.h"

#include <QHash>
#include <QScopeGuard>

#include <utility>

namespace corvane {

namespace {

// The `lines` in the order of the `stored` ones: each stored prompt still listed where it stands,
// the line that changed `was` into `now` where that one stands, and the lines new to the store
// after them, in their order. The store keeps its prompts in their places and knows a wording
// changed in place by its place in the list, while the list shows a line added on top: in the
// list's order a changed wording would read as one prompt gone (its answers with it) and a new one
// at the end.
QStringList inStoredOrder(const QStringList &lines, const QStringList &stored, const QString &was, const QString &now)
{
    QHash<QString, QList<qsizetype>> listedAt;
    for (qsizetype i = 0; i < lines.size(); ++i)
        listedAt[parsePromptLine(lines[i]).text].append(i);
    QList<bool> placed(lines.size(), false);
    QStringList ordered;
    const auto place = [&](const QString &text) {
        const auto found = listedAt.find(text);
        if (found == listedAt.end() || found->isEmpty())
            return false;
        const qsizetype i = found->takeFirst();
        placed[i] = true;
        ordered.append(lines[i]);
        return true;
    };
    const QString wasText = parsePromptLine(was).text;
    for (const QString &line : stored) {
        const QString text = parsePromptLine(line).text;
        if (!place(text) && !was.isEmpty() && text == wasText)
            place(parsePromptLine(now).text);
    }
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (!placed[i])
            ordered.append(lines[i]);
    }
    return ordered;
}

} // namespace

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
    QStringList stored;
    if (const std::optional<Project> project = m_model.projectList().project(projectID())) {
        for (const Prompt &prompt : project->activePrompts())
            stored.append(promptLine(prompt));
    }
    QCoro::Task<bool> write =
        m_model.updatePromptLines(projectID(), inStoredOrder(lines, stored, taken.rowLine, taken.rowEdit));
    startForUser(m_model, awaitWrite(QPointer<StoredPromptsEditor>(this), std::move(write), taken));
}

QCoro::Task<> StoredPromptsEditor::awaitWrite(QPointer<StoredPromptsEditor> self, QCoro::Task<bool> write, Taken taken)
{
    const auto settled = qScopeGuard([self, taken] {
        if (self)
            self->settle(taken);
    });
    const bool written = co_await std::move(write);
    if (!self)
        co_return;
    // The list follows what the store holds, and what the user typed or was offered waits for a
    // retry.
    if (!written) {
        self->reloadFromStore();
        self->giveBack(taken);
        if (taken.row != 0)
            self->m_keptWords.insert(taken.row);
    } else {
        self->handOnKeptWords();
    }
}

void StoredPromptsEditor::handOnKeptWords()
{
    // Taken first: a row's words refused again are kept for the next write.
    const QSet<quint64> kept = std::exchange(m_keptWords, {});
    if (kept.isEmpty())
        return;
    const QWidget *typedIn = window()->focusWidget();
    for (PromptLineRow *row : rows()) {
        if (kept.contains(row->id()) && row->field() != typedIn)
            row->commitText();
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
