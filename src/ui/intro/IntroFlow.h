#pragma once

// The first-run introduction: thirteen pages, one at a time, that explain what the app measures,
// connect ChatGPT, ask three questions about the user, research the website into a first brand,
// run a one-sample first check, show the first reading and offer the daily e-mail. The step
// changes only through go() and finish(); the only way back to an earlier page is from a research
// that went wrong to the website page.
//
// The flow holds the state and the step machine; each page is a class of its own, built from what
// it shows, that says back what the user did:
//   IntroFlow.cpp       the state, the step machine, the settings and the tasks
//   IntroFlowPages.cpp  the page of each step, what it is handed and what it says back, and the
//                       page change
//   ExplainerPages, ConnectPage, AboutYouPages, BrandPages, FirstCheckPages, EmailPage: the pages

#include "analysis/Report.h"
#include "app/ProjectDraft.h"
#include "assistants/BrandProfile.h"
#include "assistants/CancelToken.h"
#include "ui/intro/Choices.h"
#include "ui/intro/IntroPage.h"

#include <QCoroTask>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QUuid>
#include <QWidget>
#include <optional>

class QAbstractAnimation;

namespace corvane {

class AppModel;
class ConnectPage;
class IntroPage;
class ProgressDots;
class Settings;

class IntroFlow : public QWidget {
    Q_OBJECT
public:
    // The raw value is the page's position, which the step indicator shows.
    enum class Step { welcome, connect, shift, variance, sell, tracking, worry, website, researching, found, firstCheck, reveal, email };
    Q_ENUM(Step)
    static constexpr int stepCount = 13;

    static QList<Choices::Option> sellOptions();
    static QList<Choices::Option> trackingOptions();
    static QList<Choices::Option> worryOptions();
    // The placeholder of the website field: a made-up company's domain.
    static inline const QString websitePlaceholder = QStringLiteral("tidewell.com");

    // `returning`: the store already held projects when the introduction was first shown.
    IntroFlow(AppModel &model, bool returning, QWidget *parent = nullptr);
    ~IntroFlow() override;

    Step step() const { return m_step; }
    bool returning() const { return m_returning; }
    // The page on screen.
    IntroPage *page() const { return m_page; }
    const QString &website() const { return m_website; }
    const ProjectDraft &draft() const { return m_draft; }
    const std::optional<QUuid> &projectID() const { return m_projectID; }
    bool showKey() const { return m_showKey; }
    // Whether a research task runs.
    bool researching() const;

    // The stored answers, in the model's settings.
    bool introDone() const;
    QString sell() const;
    QString tracking() const;
    QString worries() const;
    // The worries as a set: "introWorries" split at "," without empty entries.
    QSet<QString> chosenWorries() const;

    // The typed website's lower-case host, or the text as typed when it is no website.
    QString websiteHost() const;

    // The only way a page changes the step. Entering `researching` (re)starts the research,
    // entering `firstCheck` starts the first check.
    void go(Step to);
    // Where the welcome page's button leads: connect without a way to bill ChatGPT, else the end
    // (none) for returning users and shift for new ones.
    std::optional<Step> stepAfterWelcome() const;
    // Ends the introduction: sets "introDone" and nothing else.
    void finish();

    // What the pages do.
    void pressWelcome();
    void pressConnectContinue();
    void signIn();
    void setShowKey(bool show);
    void pickSell(const QString &key);
    void pickTracking(const QString &key);
    void toggleWorry(const QString &key);
    void setWebsite(const QString &text);
    void submitWebsite();
    void removeCompetitor(const QString &name);
    void removePromptLine(const QString &line);
    // Stores the draft and awaits its write, then starts the first check (or asks for the e-mail
    // without a way to check). A refused write keeps the found page with the model's sentence.
    void saveBrand();
    void askForNotifications();

    // The first reading's headline and text; a first check that stored nothing says the brand is
    // saved, with the model's notice as the text.
    static QString revealHeadline(const std::optional<Report> &report);
    static std::optional<QString> revealSummary(const std::optional<Report> &report, const std::optional<QString> &notice);
    // The saved project's report under no filter; none when the project is gone.
    std::optional<Report> firstReport() const;

    // Puts a draft in place of the research's, as a user's edits would (the found page shows it).
    void setDraft(const ProjectDraft &draft);

Q_SIGNALS:
    void stepChanged(corvane::IntroFlow::Step step);
    // After "introDone" was set.
    void finished();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void showPage(bool animate);
    // Ends the page change under way at once: the page that left goes and the new one stands in
    // place, taking input.
    void endSlide();
    // The page of the step, connected to what the flow does.
    IntroPage *makePage();
    ConnectPage *makeConnectPage();
    IntroPage *makeAboutYouPage();
    IntroPage *makeBrandPage();
    IntroPage *makeEndPage();
    // Brings the connect page's live parts up to date with the sign-in and the key.
    void refreshConnect();
    void refreshConnectPage(ConnectPage *page);
    void followPlanAvailability();
    // The found page's button follows whether a check can run.
    void followBillingPath();
    void startResearch();
    void researchReturned(const BrandProfile &profile);
    // Removes every entry equal to `entry` from `list`, and shows the page without them.
    void removeEntry(QStringList &list, const QString &entry);
    void runFirstCheck();
    QCoro::Task<> storeBrand();
    Settings &settings() const;

    AppModel &m_model;
    const bool m_returning;
    Step m_step = Step::welcome;
    QString m_website;
    ProjectDraft m_draft;
    std::optional<QUuid> m_projectID;
    bool m_showKey = false;
    std::optional<CancelToken> m_research;
    // A brand's write is awaited; the sentence of the last one refused, as the found page shows
    // it, and as the notice holds it until a save succeeds.
    bool m_saving = false;
    QString m_saveFailure;
    QString m_refusedSave;
    // What went wrong in the research the draft came from; empty when nothing did.
    QString m_researchProblem;

    ProgressDots *m_dots = nullptr;
    QWidget *m_pageArea = nullptr;
    QPointer<IntroPage> m_page;
    // The page change under way, and the picture of the page that left, sliding out.
    QPointer<QAbstractAnimation> m_slide;
    QPointer<QWidget> m_leaving;
};

} // namespace corvane
