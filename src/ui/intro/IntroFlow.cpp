/*
 * Runs the introduction as a sequence of steps. go sets m_step, moves the dots, rebuilds the page
 * and starts the step's work, the research or the first check. Answers to the questions go
 * straight into Settings; the website, the brand draft and the save state live in the flow. The
 * model's signals update the connect, found and first-check pages while shown, found by casting
 * m_page. The research reply and the first check call back into go; the check is guarded by
 * QPointer and the research is cancelled in the destructor.
 */
#include "ui/intro/IntroFlow.h"

#include "app/AppModel.h"
#include "app/Detached.h"
#include "app/ChatGPTModel.h"
#include "analysis/Bidi.h"
#include "app/Notifier.h"
#include "assistants/Homepage.h"
#include "base/AppError.h"
#include "ui/intro/AboutYouPages.h"
#include "ui/intro/BrandPages.h"
#include "ui/intro/ConnectPage.h"
#include "ui/intro/FirstCheckPages.h"
#include "ui/intro/IntroPage.h"
#include "ui/intro/ProgressDots.h"
#include "ui/theme/Focus.h"
#include "ui/theme/Theme.h"

#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QVBoxLayout>
#include <algorithm>

namespace corvane {

namespace {

// Holds the pages and gives each its whole area; children outside it are clipped, so a sliding
// page never draws over the header.
class PageArea : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        // Only direct children; a page marked "sliding" keeps its geometry, so a resize does not
        // undo its move.
        for (QWidget *child : findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            if (!child->property("sliding").toBool())
                child->setGeometry(QRect(QPoint(0, 0), event->size()));
        }
    }
};

// The first check; the flow moves on to the reveal whatever its outcome, when it is still there.
// The check tells its own failures in the notice, which the reveal shows; what it throws is
// thrown on once the flow has moved on, for whoever started it to show.
QCoro::Task<> firstCheck(QPointer<IntroFlow> flow, QPointer<AppModel> model, std::optional<QUuid> project)
{
    // The failure is held so the flow still reaches the reveal before it is thrown on; without
    // this a throwing check would leave the flow on the first-check page.
    std::exception_ptr failure;
    if (model) {
        try {
            co_await model->startCheck(QStringLiteral("chatgpt"), project, false, true);
        } catch (...) {
            failure = std::current_exception();
        }
    }
    // Skipped when the flow is gone; the failure is still rethrown.
    if (flow)
        flow->go(IntroFlow::Step::reveal);
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace

QList<Choices::Option> IntroFlow::sellOptions()
{
    // Each option is a key, a symbol name and a label; pickSell stores the key.
    return {{QStringLiteral("app"), QStringLiteral("iphone"), QStringLiteral("An app")},
            {QStringLiteral("software"), QStringLiteral("macwindow"), QStringLiteral("Software or SaaS")},
            {QStringLiteral("shop"), QStringLiteral("bag"), QStringLiteral("An online shop")},
            {QStringLiteral("services"), QStringLiteral("person.2"), QStringLiteral("Services or an agency")},
            {QStringLiteral("local"), QStringLiteral("mappin.and.ellipse"), QStringLiteral("A local business")},
            {QStringLiteral("other"), QStringLiteral("ellipsis"), QStringLiteral("Something else")}};
}

QList<Choices::Option> IntroFlow::trackingOptions()
{
    return {{QStringLiteral("mine"), QStringLiteral("star"), QStringLiteral("My own")},
            {QStringLiteral("clients"), QStringLiteral("briefcase"), QStringLiteral("My clients'")},
            {QStringLiteral("both"), QStringLiteral("square.stack"), QStringLiteral("Both")}};
}

QList<Choices::Option> IntroFlow::worryOptions()
{
    // Keys chosen here are stored comma-joined by toggleWorry.
    return {{QStringLiteral("rivals"), QStringLiteral("person.2.wave.2"), QStringLiteral("Whether ChatGPT recommends my competitors")},
            {QStringLiteral("unknown"), QStringLiteral("questionmark.bubble"), QStringLiteral("What ChatGPT says about me at all")},
            {QStringLiteral("wrong"), QStringLiteral("exclamationmark.bubble"), QStringLiteral("Whether it gets the facts about me wrong")},
            {QStringLiteral("sources"), QStringLiteral("link"), QStringLiteral("Which websites it trusts in my category")}};
}

IntroFlow::IntroFlow(AppModel &model, bool returning, QWidget *parent)
    : QWidget(parent), m_model(model), m_returning(returning)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // A returning user gets no dots header.
    if (!m_returning) {
        m_dots = new ProgressDots(int(m_step), stepCount);
        auto *header = new QHBoxLayout;
        // Room below the dots for the ring of the pages' quiet place.
        header->setContentsMargins(24, 18, 24, 6);
        header->addWidget(m_dots);
        layout->addLayout(header);
    }
    m_pageArea = new PageArea(this);
    layout->addWidget(m_pageArea, 1);
    // Where the keyboard waits as a page it was on goes.
    Focus::addQuietPlace(m_pageArea);

    // followPlanAvailability and followBillingPath check the step or the shown page themselves, so
    // these signals may come at any step.
    connect(&m_model, &AppModel::planAvailableChanged, this, &IntroFlow::followPlanAvailability);
    connect(&m_model.chatGPTConnection(), &ChatGPTConnection::accountChanged, this, &IntroFlow::refreshConnect);
    connect(&m_model.chatGPTConnection(), &ChatGPTConnection::signingInChanged, this, &IntroFlow::refreshConnect);
    connect(&m_model, &AppModel::openAIKeyChanged, this, &IntroFlow::refreshConnect);
    connect(&m_model, &AppModel::planAvailableChanged, this, &IntroFlow::followBillingPath);
    connect(&m_model, &AppModel::openAIKeyChanged, this, &IntroFlow::followBillingPath);
    connect(&m_model, &AppModel::noticeChanged, this, &IntroFlow::refreshConnect);
    // Progress reaches only a shown FirstCheckPage; no progress reads as 0.
    connect(&m_model.checks(), &CheckSession::checkProgressChanged, this, [this] {
        if (auto *page = qobject_cast<FirstCheckPage *>(m_page.data()))
            page->setProgress(m_model.checks().checkProgress().value_or(0.0));
    });
    // false here and wherever the same step is rebuilt; go passes true.
    showPage(false);
}

IntroFlow::~IntroFlow()
{
    // The research belongs to the view; the first check does not.
    if (m_research)
        m_research->cancel();
}

Settings &IntroFlow::settings() const
{
    return m_model.settings();
}

bool IntroFlow::researching() const
{
    // All three must hold: a token, not cancelled, and the step still researching.
    return m_research && !m_research->isCancelled() && m_step == Step::researching;
}

bool IntroFlow::introDone() const
{
    return settings().introDone();
}

QString IntroFlow::sell() const
{
    return settings().introSell();
}

QString IntroFlow::tracking() const
{
    return settings().introTracking();
}

QString IntroFlow::worries() const
{
    return settings().introWorries();
}

QSet<QString> IntroFlow::chosenWorries() const
{
    // Empty parts are skipped, so an empty stored string gives an empty set.
    const QStringList keys = worries().split(u',', Qt::SkipEmptyParts);
    return QSet<QString>(keys.begin(), keys.end());
}

QString IntroFlow::websiteHost() const
{
    return corvane::websiteHost(m_website);
}

void IntroFlow::go(Step to)
{
    // A save's failure survives only on the found step; any other step clears it.
    if (to != Step::found)
        m_saveFailure.clear();
    m_step = to;
    if (m_dots)
        m_dots->setStep(int(m_step));
    // The page is rebuilt before stepChanged and before the research or check starts.
    showPage(true);
    Q_EMIT stepChanged(m_step);
    if (to == Step::researching)
        startResearch();
    else if (to == Step::firstCheck)
        runFirstCheck();
}

std::optional<IntroFlow::Step> IntroFlow::stepAfterWelcome() const
{
    // No billing path goes to connect first; a returning user with one is done, a new one goes on.
    if (!m_model.billingPath())
        return Step::connect;
    if (m_returning)
        return std::nullopt;
    return Step::shift;
}

void IntroFlow::finish()
{
    settings().setIntroDone(true);
    Q_EMIT finished();
}

void IntroFlow::pressWelcome()
{
    if (const std::optional<Step> next = stepAfterWelcome())
        go(*next);
    else
        finish();
}

void IntroFlow::pressConnectContinue()
{
    // A press does nothing until there is a billing path.
    if (!m_model.billingPath())
        return;
    if (m_returning)
        finish();
    else
        go(Step::shift);
}

void IntroFlow::followPlanAvailability()
{
    // A plan becoming available on the connect step moves on without a press.
    if (!m_model.planAvailable() || m_step != Step::connect)
        return;
    if (m_returning)
        finish();
    else
        go(Step::shift);
}

void IntroFlow::followBillingPath()
{
    if (auto *page = qobject_cast<FoundPage *>(m_page.data()))
        page->setCanCheck(m_model.billingPath().has_value());
}

void IntroFlow::signIn()
{
    // The watch on the connection moves the flow on.
    startForUser(m_model, m_model.signInWithChatGPT());
}

void IntroFlow::setShowKey(bool show)
{
    m_showKey = show;
    if (auto *page = qobject_cast<ConnectPage *>(m_page.data()))
        page->setKeyShown(show);
}

void IntroFlow::pickSell(const QString &key)
{
    settings().setIntroSell(key);
    go(Step::tracking);
}

void IntroFlow::pickTracking(const QString &key)
{
    settings().setIntroTracking(key);
    go(Step::worry);
}

void IntroFlow::toggleWorry(const QString &key)
{
    // Toggled, then sorted so one set always stores one string: {wrong, rivals} stores
    // "rivals,wrong".
    QSet<QString> chosen = chosenWorries();
    if (chosen.contains(key))
        chosen.remove(key);
    else
        chosen.insert(key);
    QStringList sorted(chosen.begin(), chosen.end());
    std::sort(sorted.begin(), sorted.end());
    settings().setIntroWorries(sorted.join(u','));
    // The page is given the set as read back from Settings.
    if (auto *page = qobject_cast<WorryPage *>(m_page.data()))
        page->setChosen(chosenWorries());
}

void IntroFlow::setWebsite(const QString &text)
{
    m_website = text;
    // Only while the website page is up on its own step.
    if (auto *page = qobject_cast<WebsitePage *>(m_page.data()); page && m_step == Step::website)
        page->setCanSubmit(BrandResearch::homepageURL(m_website).has_value());
}

void IntroFlow::submitWebsite()
{
    // Checked again so a press without a valid address, or outside the step, does nothing.
    if (m_step != Step::website || !BrandResearch::homepageURL(m_website))
        return;
    go(Step::researching);
}

void IntroFlow::startResearch()
{
    // Any earlier research is cancelled before a new token replaces it.
    if (m_research)
        m_research->cancel();
    m_research = CancelToken();
    // The research gives its problems in the profile.
    m_model.startResearch(*this, m_website, *m_research,
                          [this](const BrandProfile &profile) { researchReturned(profile); });
}

void IntroFlow::researchReturned(const BrandProfile &profile)
{
    // Empty when the profile has no problem.
    m_researchProblem = profile.problem.value_or(QString());
    // The introduction saves the brand as drafted, so the draft names the models it is checked on.
    m_draft = draftFrom(profile, m_website, QLocale::system(),
                        DraftModels{defaultModels(m_model.availableModels()), m_model.settings().chatGPTModel()});
    go(Step::found);
}

void IntroFlow::setDraft(const ProjectDraft &draft)
{
    m_draft = draft;
    // Rebuilt only when the found page is the one shown.
    if (m_step == Step::found)
        showPage(false);
}

void IntroFlow::paintEvent(QPaintEvent *)
{
    // The background of the whole introduction, under the header and every page.
    QPainter painter(this);
    painter.fillRect(rect(), Theme::background.color());
}

void IntroFlow::removeCompetitor(const QString &name)
{
    removeEntry(m_draft.competitors, name);
}

void IntroFlow::removePromptLine(const QString &line)
{
    removeEntry(m_draft.promptLines, line);
}

void IntroFlow::removeEntry(QStringList &list, const QString &entry)
{
    // Every equal entry is removed.
    list.removeAll(entry);
    // The button that asked is still handling its click; the page is rebuilt once that is over.
    QMetaObject::invokeMethod(this, [this] { if (m_step == Step::found) showPage(false); }, Qt::QueuedConnection);
}

void IntroFlow::saveBrand()
{
    // Nothing happens while a save runs, or with no brand or no prompt lines.
    if (m_saving || m_draft.brand.isEmpty() || m_draft.promptLines.isEmpty())
        return;
    m_saving = true;
    // The button is turned off as well; m_saving is cleared only when the save returns.
    if (m_page && m_page->primary())
        m_page->primary()->setEnabled(false);
    startForUser(m_model, storeBrand());
}

QCoro::Task<> IntroFlow::storeBrand()
{
    // Checked after the await, since the flow or the model may be gone by then.
    QPointer<IntroFlow> self(this);
    QPointer<AppModel> model(&m_model);
    // The save's own reason: the notice may tell of other things as well.
    QString reason;
    const bool stored = co_await m_model.save(m_draft, std::nullopt, &reason);
    if (!self || !model)
        co_return;
    m_saving = false;
    if (!stored) {
        // The page says why and its button tries again; nothing is checked.
        m_saveFailure = reason;
        // m_saveFailure is cleared by going to other steps; m_refusedSave stays until a save
        // succeeds, so the failure withdrawn is the one refused.
        m_refusedSave = reason;
        if (m_step == Step::found)
            showPage(false);
        co_return;
    }
    // The failure the page showed was seen there, and the retry stored the brand.
    if (!m_refusedSave.isEmpty())
        m_model.withdrawFailure(m_refusedSave);
    m_saveFailure.clear();
    m_refusedSave.clear();
    m_projectID = m_model.selectedProjectID();
    // With a billing path the first check runs; without one the flow skips to e-mail.
    go(m_model.billingPath() ? Step::firstCheck : Step::email);
}

void IntroFlow::runFirstCheck()
{
    // The project selected when the save succeeded.
    startForUser(m_model, firstCheck(QPointer<IntroFlow>(this), QPointer<AppModel>(&m_model), m_projectID));
}

void IntroFlow::askForNotifications()
{
    // Freedesktop notifications need no leave, so nothing visible follows.
    m_model.requestNotificationPermission();
}

std::optional<Report> IntroFlow::firstReport() const
{
    // No project, or an AppError from the reports, gives no report, and the reveal says only that
    // the brand is saved.
    const std::optional<Project> project = m_model.projectList().project(m_projectID);
    if (!project)
        return std::nullopt;
    try {
        return m_model.reports().report(*project, Report::Filter());
    } catch (const AppError &) {
        return std::nullopt;
    }
}

QString IntroFlow::revealHeadline(const std::optional<Report> &report)
{
    // Without answers no check was stored, but the brand was.
    if (!report || report->totals.answers < 1)
        return QStringLiteral("Your brand is saved.");
    // Answers but no mention of the brand.
    if (report->totals.visibility == 0)
        return QStringLiteral("ChatGPT didn't name you yet.");
    // E.g. visibility 40 reads "ChatGPT named you in 40% of answers."
    return QStringLiteral("ChatGPT named you in %1% of answers.").arg(report->totals.visibility);
}

std::optional<QString> IntroFlow::revealSummary(const std::optional<Report> &report, const std::optional<QString> &notice)
{
    // Without answers the notice stands as the summary, unset when there is none.
    if (!report || report->totals.answers < 1)
        return notice;
    QStringList sentences;
    // Only the first rival in list order with visibility of at least 1 is named.
    const auto rival = std::find_if(report->shareOfVoice.cbegin(), report->shareOfVoice.cend(),
                                    [](const Report::Voice &voice) { return !voice.isBrand && voice.visibility >= 1; });
    if (rival != report->shareOfVoice.cend())
        sentences.append(isolated(rival->name) + QStringLiteral(" was named in %1%.").arg(rival->visibility));
    const int gaps = report->totals.gaps;
    // Plural by count: 1 gives "1 prompt named…", 3 gives "3 prompts named…".
    if (gaps > 0)
        sentences.append(QStringLiteral("%1 prompt%2 named a competitor and not you.").arg(gaps).arg(gaps == 1 ? QString() : QStringLiteral("s")));
    // Always the last sentence, whatever came before.
    sentences.append(QStringLiteral("This was one answer per prompt. Daily checks ask each several times, on several models."));
    return sentences.join(u' ');
}

} // namespace corvane
