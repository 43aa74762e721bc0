// Creating and editing projects from drafts, deleting them, and the two small
// edits of the project screens: tracking a competitor and editing prompt lines.

#include "AppModel.h"

#include "Notifier.h"
#include "base/AppError.h"
#include "model/Cleaning.h"
#include "model/Schedule.h"
#include "model/Store.h"
#include "base/Text.h"

#include <QPointer>
#include <qcoro/qcorofuture.h>

#include <algorithm>

namespace corvane {

namespace {

constexpr int fewestSamples = 1;
constexpr int mostSamples = 10;

std::optional<QString> unlessEmpty(const QString &value)
{
    return value.isEmpty() ? std::nullopt : std::optional(value);
}

// A draft's names may come from a web page or a reply, terminal commands included.
QStringList namesWithoutControls(QStringList names)
{
    for (QString &name : names)
        name = withoutControlCharacters(name);
    return names;
}

// The draft's values, cleaned, over the project as stored (or a new one).
void takeDraft(Project &project, const ProjectDraft &draft)
{
    const QString brand = text::trimmedBlanks(withoutControlCharacters(draft.brand));
    project.name = brand;
    project.brand = brand;
    project.website = unlessEmpty(text::trimmedBlanks(draft.website));
    project.country = unlessEmpty(text::trimmedBlanks(draft.country).toUpper());
    project.aliases = cleanNames(namesWithoutControls(draft.aliases), QStringList{brand});
    project.competitors = cleanNames(namesWithoutControls(draft.competitors), QStringList{brand} + project.aliases);
    project.schedule = draft.schedule;
    project.samples = std::clamp(draft.samples, fewestSamples, mostSamples);
    project.models = draft.models.isEmpty() ? std::nullopt : std::optional(draft.models);
    // The editor always replaces by lines; renaming in place is the prompts tab's rule.
    setPromptLines(project, draft.promptLines);
}

} // namespace

QCoro::Task<bool> AppModel::save(ProjectDraft draft, std::optional<QUuid> editing, QString *reason)
{
    QPointer<AppModel> self(this);
    Project project;
    if (editing) {
        const std::optional<Project> stored = m_store.project(editing);
        // Deleted here or through sync while the editor was open: storing the
        // edit as a new project would surprise, and dropping it silently would lose it.
        if (!stored) {
            const QString gone = QStringLiteral("That project no longer exists.");
            if (reason)
                *reason = gone;
            setNotice(gone);
            co_return false;
        }
        project = *stored;
    }
    takeDraft(project, draft);

    std::optional<QString> failure;
    try {
        if (editing)
            m_store.replace(project);
        else
            m_store.add(project);
        const QFuture<void> write = m_store.lastWrite();
        co_await write;
    } catch (const AppError &error) {
        failure = error.description();
    }
    if (!self)
        co_return false;
    if (failure) {
        if (!editing)
            dropUnsavedProject(project.id);
        if (reason)
            *reason = *failure;
        holdProjectsFailure(*failure);
        co_return false;
    }

    if (!editing)
        setNotice(std::nullopt);
    // A project that went while its write was awaited (through sync) is not selected.
    if (m_store.project(project.id)) {
        setSelectedProjectID(project.id);
        setSidebar(SidebarItem::project(project.id));
    }
    if (draft.schedule != toRaw(Schedule::off))
        m_services.notifier.requestPermission();
    co_return true;
}

void AppModel::dropUnsavedProject(const QUuid &id)
{
    // The store takes back the edits whose write failed, not what it adds;
    // a new project that was refused must not stay, or a retry would add a second copy.
    // It goes from memory without a deletion to tell anyone of: the file and the cloud
    // never held it (a deletion whose write fails keeps its project).
    m_store.applyRemoteDelete(id);
}

QCoro::Task<> AppModel::deleteProject(QUuid id)
{
    QPointer<AppModel> self(this);
    std::optional<QString> failure;
    try {
        co_await m_store.deleteProject(id);
    } catch (const AppError &error) {
        failure = error.description();
    }
    if (!self)
        co_return;
    if (failure) {
        // The store kept the project: the selection stays on it.
        holdProjectsFailure(*failure);
        co_return;
    }
    if (m_latestNoticeAbout.contains(id))
        setNotice(std::nullopt);
    const QList<Project> &projects = m_store.projects();
    if (m_selectedProjectID == id)
        setSelectedProjectID(projects.isEmpty() ? std::nullopt : std::optional(projects.first().id));
    if (m_sidebar == SidebarItem::project(id))
        setSidebar(projects.isEmpty() ? std::nullopt : std::optional(SidebarItem::briefing()));
}

QCoro::Task<bool> AppModel::addCompetitor(const QUuid &project, const QString &name)
{
    return updateProject(project, [name](Project &p) { corvane::addCompetitor(p, name); });
}

QCoro::Task<bool> AppModel::updatePromptLines(const QUuid &project, const QStringList &lines)
{
    return updateProject(project, [lines](Project &p) { corvane::updatePromptLines(p, lines); });
}

QCoro::Task<bool> AppModel::updateProject(QUuid project, std::function<void(Project &)> edit)
{
    QPointer<AppModel> self(this);
    std::optional<QString> failure;
    try {
        const qint64 revision = m_store.revision();
        m_store.update(project, edit, true);
        // An unknown project is not saved, so there is no write of this edit to await.
        if (m_store.revision() != revision) {
            const QFuture<void> write = m_store.lastWrite();
            co_await write;
        }
    } catch (const AppError &error) {
        failure = error.description();
    }
    if (!self)
        co_return false;
    if (failure) {
        holdProjectsFailure(*failure);
        co_return false;
    }
    co_return true;
}

} // namespace corvane
