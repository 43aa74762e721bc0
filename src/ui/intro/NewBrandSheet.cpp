/*
 * Runs the new-brand sheet through four steps: the website, connecting ChatGPT, the research, and
 * review in a project editor. The three fixed pages share one column layout, and setStep() keeps
 * only the current one visible; the editor is built on entering review and deleted on leaving it.
 * Page signals drive the steps, and model signals about the connection, key, keyring or notice all
 * call refresh(), which pushes the current state into the pages. A research run holds a cancel
 * token in m_research, which stopResearch() cancels when the sheet hides, is destroyed or starts
 * over.
 */
#include "NewBrandSheet.h"

#include "app/AppModel.h"
#include "app/Detached.h"
#include "assistants/Homepage.h"
#include "ui/editors/ProjectEditor.h"
#include "ui/theme/Focus.h"

#include <QHideEvent>
#include <QLocale>
#include <QVBoxLayout>

namespace corvane {

NewBrandSheet::NewBrandSheet(AppModel &model, QWidget *parent) : QWidget(parent), m_model(&model)
{
    setObjectName(QStringLiteral("newBrandSheet"));
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);

    m_websitePage = new NewBrandWebsitePage(this);
    connect(m_websitePage, &NewBrandWebsitePage::edited, this, &NewBrandSheet::refresh);
    connect(m_websitePage, &NewBrandWebsitePage::submitted, this, &NewBrandSheet::submitWebsite);
    connect(m_websitePage, &NewBrandWebsitePage::byHandPressed, this, &NewBrandSheet::setUpByHand);
    connect(m_websitePage, &NewBrandWebsitePage::cancelPressed, this, &NewBrandSheet::dismissRequested);

    m_connectPage = new NewBrandConnectPage(this);
    connect(m_connectPage, &NewBrandConnectPage::signInPressed, this, &NewBrandSheet::signIn);
    connect(m_connectPage, &NewBrandConnectPage::keyCommitted, &model, &AppModel::setOpenAIKey);
    connect(m_connectPage, &NewBrandConnectPage::backPressed, this, [this] { setStep(Step::website); });
    connect(m_connectPage, &NewBrandConnectPage::skipPressed, this, &NewBrandSheet::startResearch);
    connect(m_connectPage, &NewBrandConnectPage::continuePressed, this, &NewBrandSheet::startResearch);

    m_researchingPage = new NewBrandResearchingPage(this);
    connect(m_researchingPage, &NewBrandResearchingPage::manageUsagePressed, this, [this] {
        if (m_model)
            m_model->openUsagePage();
    });
    connect(m_researchingPage, &NewBrandResearchingPage::cancelPressed, this, &NewBrandSheet::cancelResearch);

    for (QWidget *page : std::initializer_list<QWidget *>{m_websitePage, m_connectPage, m_researchingPage})
        m_layout->addWidget(page);

    connect(&model, &AppModel::planAvailableChanged, this, &NewBrandSheet::planAvailabilityChanged);
    connect(&model.chatGPTConnection(), &ChatGPTConnection::accountChanged, this, &NewBrandSheet::refresh);
    connect(&model.chatGPTConnection(), &ChatGPTConnection::signingInChanged, this, &NewBrandSheet::refresh);
    connect(&model, &AppModel::openAIKeyChanged, this, &NewBrandSheet::refresh);
    connect(&model, &AppModel::keyringUnavailableChanged, this, &NewBrandSheet::refresh);
    connect(&model, &AppModel::noticeChanged, this, &NewBrandSheet::refresh);
    setStep(Step::website);
}

NewBrandSheet::~NewBrandSheet()
{
    // Cancels the token of any research still under way, so the run is told to stop.
    stopResearch();
}

QString NewBrandSheet::website() const
{
    return m_websitePage->website();
}

void NewBrandSheet::setWebsite(const QString &website)
{
    m_websitePage->setWebsite(website);
}

QString NewBrandSheet::host() const
{
    return websiteHost(website());
}

std::optional<QString> NewBrandSheet::researchSummary(const std::optional<BrandProfile> &profile)
{
    // Without a profile, or a profile with no named source, there is nothing to sum up, and the
    // editor gets an empty summary.
    if (!profile || !profile->source)
        return std::nullopt;
    // For a source of "GPT" with 4 competitors and 10 prompts, this reads "GPT found 4 competitors
    // and wrote 10 prompts."; a summary, when there is one, goes on the line above.
    const QString sentence = *profile->source + QStringLiteral(" found ") + QString::number(profile->competitors.size())
        + QStringLiteral(" competitors and wrote ") + QString::number(profile->prompts.size())
        + QStringLiteral(" prompts.");
    if (profile->summary)
        return *profile->summary + u'\n' + sentence;
    return sentence;
}

void NewBrandSheet::submitWebsite()
{
    // An address that homepageURL() cannot read is ignored, as the page's Continue is disabled for
    // it too. With a way to bill already, the connect page is skipped.
    if (!m_model || !BrandResearch::homepageURL(website()))
        return;
    if (m_model->billingPath()) {
        startResearch();
        return;
    }
    m_model->setNotice(std::nullopt);
    setStep(Step::connect);
}

void NewBrandSheet::setUpByHand()
{
    // Builds the draft without research: the typed site, the system locale's region, a daily
    // schedule and 5 samples.
    ProjectDraft draft;
    draft.website = website();
    draft.country = regionCode(QLocale::system());
    draft.schedule = QStringLiteral("daily");
    draft.samples = 5;
    m_draft = draft;
    setStep(Step::review);
}

void NewBrandSheet::startResearch()
{
    // Skip, Continue and a plan becoming available can each call this; the guard keeps a second
    // call during the research from restarting it.
    if (m_step == Step::researching || !m_model)
        return;
    // A research cancelled earlier may still be on its way; its token stays cancelled.
    stopResearch();
    // The site is captured now, so the researching page and the draft keep this host even if the
    // field changes later.
    m_researched = website();
    setStep(Step::researching);
    m_research = CancelToken();
    m_model->startResearch(*this, m_researched, *m_research,
                           [this](BrandProfile profile) { finishResearch(std::move(profile)); });
}

void NewBrandSheet::finishResearch(BrandProfile profile)
{
    m_profile = std::move(profile);
    // The editor shows the models' choice itself: the draft leaves them empty.
    m_draft = draftFrom(*m_profile, m_researched, QLocale::system());
    setStep(Step::review);
}

void NewBrandSheet::cancelResearch()
{
    stopResearch();
    setStep(Step::website);
}

void NewBrandSheet::stopResearch()
{
    if (m_research)
        m_research->cancel();
    m_research.reset();
}

void NewBrandSheet::hideEvent(QHideEvent *event)
{
    // A sheet that went away takes its research with it; a page changing inside it does not.
    if (!event->spontaneous())
        stopResearch();
    QWidget::hideEvent(event);
}

void NewBrandSheet::planAvailabilityChanged()
{
    if (!m_model)
        return;
    if (m_model->planAvailable()) {
        // Once a plan is available, the plan welcome counts as shown. A user waiting on the
        // connect page, for example after signing in, goes straight on to research.
        m_model->settings().setShownPlanWelcome(true);
        if (m_step == Step::connect)
            startResearch();
    }
}

void NewBrandSheet::signIn()
{
    // The sign-in reports its failures in the model's notice.
    if (m_model)
        startForUser(*m_model, m_model->signInWithChatGPT());
}

void NewBrandSheet::setStep(Step step)
{
    const bool changed = step != m_step;
    // The keyboard on the page that goes waits in the quiet place of the one that comes.
    const QWidget *focus = window()->focusWidget();
    // Focus is handed over only when the step really changes and the keyboard was inside the
    // sheet; focus elsewhere in the window is left alone.
    const bool handOver = changed && focus && isAncestorOf(focus);
    if (handOver)
        Focus::rest(this);
    m_step = step;
    // The page leaving goes before the one coming shows: for a moment the layout would otherwise
    // hold both, and the sheet would grow to fit them.
    const std::pair<QWidget *, Step> pages[] = {
        {m_websitePage, Step::website}, {m_connectPage, Step::connect}, {m_researchingPage, Step::researching}};
    for (const auto &[page, shownAt] : pages) {
        if (shownAt != step)
            page->hide();
    }
    // Leaving review deletes the editor, so the next review builds a new one from the draft
    // current at that time.
    if (step != Step::review && m_editor)
        delete m_editor;
    QWidget *shown = nullptr;
    for (const auto &[page, shownAt] : pages) {
        if (shownAt == step) {
            page->show();
            shown = page;
        }
    }
    if (step == Step::review) {
        if (!m_editor && m_model) {
            // The profile's problem, if research left one, is shown in the editor; a draft made by
            // hand may have no profile and gets empty text.
            std::optional<QString> problem = m_profile ? m_profile->problem : std::nullopt;
            m_editor = new ProjectEditor(*m_model, ProjectEditor::Target::newProject(), m_draft,
                                         researchSummary().value_or(QString()), problem.value_or(QString()), this);
            connect(m_editor, &ProjectEditor::dismissRequested, this, &NewBrandSheet::dismissRequested);
            m_layout->addWidget(m_editor);
            m_editor->show();
        }
    }
    refresh();
    // Review hands the keyboard to the editor and other steps to their page. Without a hand-over,
    // only the website step takes focus, on its field.
    if (QWidget *comes = step == Step::review ? m_editor.data() : shown; handOver && comes)
        Focus::rest(comes);
    else if (step == Step::website)
        // The sheet opens on the field the site is typed in.
        m_websitePage->focusField();
    updateGeometry();
    if (changed)
        Q_EMIT stepChanged();
}

void NewBrandSheet::refresh()
{
    if (!m_model)
        return;
    // Continue on the website page follows whether homepageURL() can read the typed text.
    m_websitePage->setCanSubmit(BrandResearch::homepageURL(website()).has_value());

    const ChatGPTConnection &auth = m_model->chatGPTConnection();
    // The connect page is refreshed on every call, hidden or not, so it is current when it shows.
    m_connectPage->refresh(host(), auth.signingIn(), m_model->notice().value_or(QString()), m_model->openAIKey(),
                           m_model->billingPath().has_value(), m_model->keyringUnavailable());

    if (m_step == Step::researching) {
        const std::optional<QString> researcher = m_model->researcherName();
        // With a researcher named, say "GPT", the text reads "GPT is looking up your
        // competitors…". Without one, the name is read on this computer and the user adds the
        // rest.
        const QString text = researcher ? *researcher
                + QStringLiteral(" is looking up your competitors and writing the questions your buyers ask. This can "
                                 "take a minute.")
                                        : QStringLiteral("Corvane is reading your brand's name from your site on this "
                                                         "computer; you add its competitors and prompts next.");
        // Uses the host captured when the research started, not the field's current text.
        m_researchingPage->refresh(websiteHost(m_researched), text, m_model->planAvailable());
    }
}

} // namespace corvane
