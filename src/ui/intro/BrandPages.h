#pragma once

// The first brand: the website typed, the research of it, and what the research found, to trim
// before it is saved.

#include "app/ProjectDraft.h"
#include "ui/intro/IntroPage.h"

class QAbstractButton;

namespace corvane {

// The website field; Return or the button hands it in once it is a website.
class WebsitePage : public IntroPage {
    Q_OBJECT
public:
    // `forClients`: the user watches their clients' brands.
    WebsitePage(const QString &website, const QString &placeholder, bool forClients, bool canSubmit,
                QWidget *parent = nullptr);

    void setCanSubmit(bool can);

Q_SIGNALS:
    void edited(const QString &text);
    // Return in the field; the button says so through primaryPressed().
    void submitted();
};

// The research of `host` under way.
class ResearchingPage : public IntroPage {
    Q_OBJECT
public:
    explicit ResearchingPage(const QString &host, QWidget *parent = nullptr);
};

// The draft the research made: its competitors and up to six prompts, each removable, and the
// button that saves the brand. When the research ran into trouble, the page says what it was and
// offers the website page again.
class FoundPage : public IntroPage {
    Q_OBJECT
public:
    // `host`: the title while the draft has no brand. `researchProblem`: what went wrong in the
    // research, empty when nothing did. `saveFailure`: why the last save was refused, empty when
    // none. `canCheck`: there is a way to check, so saving runs the first check. `saving`: a save
    // is under way.
    FoundPage(const ProjectDraft &draft, const QString &host, const QString &researchProblem, const QString &saveFailure,
              bool canCheck, bool saving, QWidget *parent = nullptr);

    // The prompts shown one by one; the rest are counted.
    static constexpr int shownPrompts = 6;

    // Whether saving runs the first check, as the credentials now allow: the button says so.
    void setCanCheck(bool canCheck);

Q_SIGNALS:
    void competitorRemoved(const QString &name);
    void promptRemoved(const QString &line);
    // The way back to the website page.
    void websiteAgainPressed();
};

} // namespace corvane
