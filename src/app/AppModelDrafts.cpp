// Creating and editing projects from drafts, deleting them, and the two small
// edits of the project screens: tracking a competitor and editing prompt lines.

#include "AppModel.h"

#include "Notifier.h"
#include "model/AppError.h"
#include "model/Cleaning.h"
#include "model/Schedule.h"
#include "model/Store.h"
#include "model/Text.h"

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

bool AppModel::save(const ProjectDraft &draft, const std::optional<QUuid> &editing)
{
    Project project;
    if (editing) {
        const std::optional<Project> stored = m_store.project(editing);
        // Deleted here or through sync while the editor was open: storing the
        // edit as a new project would surprise, and dropping it silently would lose it.
        if (!stored) {
            setNotice(QStringLiteral("That project no longer exists."));
            return false;
        }
        project = *stored;
    }
    takeDraft(project, draft);

    try {
        if (editing)
            m_store.replace(project);
        else
            m_store.add(project);
    } catch (const AppError &error) {
        if (!editing)
            dropUnsavedProject(project.id);
        setNotice(error.description());
        return false;
    }

    setSelectedProjectID(project.id);
    setSidebar(SidebarItem::project(project.id));
    if (draft.schedule != toRaw(Schedule::off))
        m_services.notifier.requestPermission();
    return true;
}

void AppModel::dropUnsavedProject(const QUuid &id)
{
    // The store keeps a change whose write failed, for the next save to write;
    // a new project that was refused must not stay, or a retry would add a second copy.
    // It goes from memory without a deletion to tell anyone of: the file and the cloud
    // never held it (a deletion whose write fails keeps its project).
    m_store.applyRemoteDelete(id);
}

void AppModel::deleteProject(const QUuid &id)
{
    try {
        m_store.deleteProject(id);
    } catch (const AppError &error) {
        // The store kept the project: the selection stays on it.
        setNotice(error.description());
        return;
    }
    const QList<Project> &projects = m_store.projects();
    if (m_selectedProjectID == id)
        setSelectedProjectID(projects.isEmpty() ? std::nullopt : std::optional(projects.first().id));
    if (m_sidebar == SidebarItem::project(id))
        setSidebar(projects.isEmpty() ? std::nullopt : std::optional(SidebarItem::briefing()));
}

bool AppModel::addCompetitor(const QUuid &project, const QString &name)
{
    return updateProject(project, [&name](Project &p) { corvane::addCompetitor(p, name); });
}

bool AppModel::updatePromptLines(const QUuid &project, const QStringList &lines)
{
    return updateProject(project, [&lines](Project &p) { corvane::updatePromptLines(p, lines); });
}

bool AppModel::updateProject(const QUuid &project, const std::function<void(Project &)> &edit)
{
    try {
        m_store.update(project, edit, true);
    } catch (const AppError &error) {
        setNotice(error.description());
        return false;
    }
    return true;
}

} // namespace corvane
