#pragma once

// The editable fields of a brand as plain values, which every screen that
// creates or edits one fills in and hands to AppModel::save(); the draft a
// brand's research makes; and the three edits the editors make to a stored
// project's prompts and competitors.

#include "model/Schedule.h"

#include <QLocale>
#include <QString>
#include <QStringList>
#include <optional>

namespace corvane {

struct BrandProfile;
struct Project;

struct ProjectDraft {
    QString brand;   // becomes both the project's name and its brand
    QString website; // empty: none
    QString country; // empty: none
    QStringList aliases;
    QStringList competitors;
    QStringList promptLines; // one prompt line each: "text #tag #tag"
    QString schedule = toRaw(Schedule::daily); // as stored: "off", "daily" or "weekly"
    int samples = 5;
    QStringList models; // ChatGPT model slugs; empty: the model chosen in Settings
};

// The host of the homepage a typed address names, in lower case; the text as
// typed when it names none.
QString websiteHost(const QString &typed);

// The region a new brand is checked from: the locale's, empty without one.
QString regionCode(const QLocale &locale);

// The ChatGPT models a drafted brand is checked on when it is saved as drafted:
// those offered, else the model chosen in Settings alone.
struct DraftModels {
    QStringList offered;
    QString chosen;
};

// The draft a research result makes: the profile's names, competitors and
// prompt lines, the typed address's host, the locale's region, daily, 5
// samples. Without `models` the models stay empty, for a screen that hands the
// draft to the editor, which offers the choice.
ProjectDraft draftFrom(const BrandProfile &profile, const QString &website, const QLocale &locale,
                       const std::optional<DraftModels> &models = std::nullopt);

// Makes the prompts follow the lines: lines without text are dropped, listed
// texts are active, the others archived when answered and removed otherwise,
// new texts appended; each listed prompt takes the line's tags (none: absent).
void setPromptLines(Project &project, const QStringList &lines);

// As setPromptLines, except that when exactly one line's wording changed (and
// the new wording is not another active prompt's), that prompt is renamed in
// place, so it keeps its identifier and with it its answers.
void updatePromptLines(Project &project, const QStringList &lines);

// Appends a competitor unless it names the brand, an alias or a tracked
// competitor (by letters and digits, ignoring case and accents).
void addCompetitor(Project &project, const QString &name);

} // namespace corvane
