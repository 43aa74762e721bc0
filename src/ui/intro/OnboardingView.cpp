/*
 * Walks a new brand through up to four steps on one sheet: typing a website, connecting ChatGPT or
 * an OpenAI key when no billing path exists, waiting while the model researches the site, and
 * reviewing the resulting ProjectDraft in a ProjectEditor. The three scaffold pages are built once
 * in the constructor and shown or hidden by setStep; the review page's editor is instead created
 * when the review step is entered and deleted when it is left. submitWebsite or the connect page
 * leads to startResearch, which runs runResearch with a fresh CancelToken; a profile that arrives
 * uncancelled goes to finishResearch, which builds the draft and moves to review. refresh rewrites
 * every label and enabled state from the model and the typed text, and runs on each model signal,
 * each keystroke in the website field and each step change.
 */
#include "OnboardingView.h"

#include "analysis/Bidi.h"
#include "app/AppModel.h"
#include "app/Detached.h"
#include "assistants/AnswerProvider.h"
#include "assistants/Homepage.h"
#include "ui/editors/ProjectEditor.h"
#include "ui/theme/CorvaneMark.h"
#include "ui/theme/DisclosureButton.h"
#include "ui/theme/Focus.h"
#include "ui/theme/LinkButton.h"
#include "ui/theme/ProgressRing.h"
#include "ui/theme/SignInButton.h"
#include "ui/theme/StyledTextLabel.h"
#include "ui/theme/SunButtonStyle.h"
#include "ui/theme/Symbols.h"
#include "ui/theme/TextBlock.h"
#include "ui/theme/TextLinkStyle.h"
#include "ui/theme/Theme.h"

#include <QCoroTask>
#include <QHideEvent>
#include <QKeyEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

namespace corvane {

namespace {

// A scaffold page: the window background, resolved each time it is drawn so it follows the appearance.
class PageBackground : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // The colour is looked up on every paint rather than stored, so a change of appearance shows
    // on the next repaint.
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), Theme::background.color());
    }
};

// Heavy display type (weight 800) with absolute letter spacing; callers pass negative tracking,
// such as -0.8 for 30-point titles, to tighten it.
TextBlock *title(const QString &text, qreal size, qreal tracking, QWidget *parent)
{
    QFont font = Theme::displayFont(size, 800);
    font.setLetterSpacing(QFont::AbsoluteSpacing, tracking);
    return new TextBlock(text, font, Theme::ink, TextFit::wrapped, parent);
}

TextBlock *lead(const QString &text, QWidget *parent)
{
    return new TextBlock(text, Theme::textFont(TextStyle::title3), Theme::muted, TextFit::wrapped, parent);
}

// All scaffold buttons go through here, so none becomes the dialog default and Return is left to
// the shortcuts that onReturn installs.
QPushButton *pushButton(const QString &text, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    // Return is the page's default action, whatever has focus; Space presses the focused button.
    button->setAutoDefault(false);
    button->setFocusPolicy(Qt::StrongFocus);
    return button;
}

QPushButton *sunButton(const QString &text, QWidget *parent)
{
    QPushButton *button = pushButton(text, parent);
    SunButtonStyle::apply(button);
    return button;
}

QPushButton *linkButton(const QString &text, QWidget *parent)
{
    QPushButton *button = pushButton(text, parent);
    TextLinkStyle::apply(button);
    return button;
}

// The model's sentence on the connect page, in orange: it can be selected and copied, to be quoted
// or looked up.
StyledTextLabel *noticeLabel(const QString &text, QWidget *parent)
{
    // A text-only label in a fixed orange that does not follow the theme, hidden when the text is
    // empty so it takes no room.
    auto *label = new StyledTextLabel(Markdown::StyledText::plain(text), parent);
    label->setObjectName(QStringLiteral("notice"));
    label->setFont(Theme::textFont(TextStyle::callout));
    QPalette orange = label->palette();
    orange.setColor(QPalette::WindowText, QColor(230, 110, 0));
    label->setPalette(orange);
    label->setSelectable(true);
    label->setVisible(!text.isEmpty());
    return label;
}

// Return and Enter anywhere on `page` run `action`.
void onReturn(QWidget *page, const std::function<void()> &action)
{
    // Both the main Return key and the keypad Enter are bound. WidgetWithChildrenShortcut limits
    // each shortcut to when focus is inside `page`, so only the page being shown responds.
    for (const int key : {Qt::Key_Return, Qt::Key_Enter}) {
        auto *shortcut = new QShortcut(QKeySequence(key), page);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        QObject::connect(shortcut, &QShortcut::activated, page, action);
    }
}

// The research of one website, on the GUI loop. The sheet, its model and the research itself may
// each be gone or cancelled by the time the profile comes; then nothing is touched.
QCoro::Task<> runResearch(QPointer<OnboardingView> view, QPointer<AppModel> model, QString website,
                          CancelToken cancel, std::function<void(BrandProfile)> finish)
{
    // The model is checked before the call because research is a member call on it.
    if (!model)
        co_return;
    BrandProfile profile = co_await model->research(website, cancel);
    // The same three conditions are checked again after the await, because any of them may have
    // changed while research ran. A cancelled token drops the profile even when the view is still
    // alive.
    if (!view || !model || cancel.isCancelled())
        co_return;
    finish(std::move(profile));
}

} // namespace

// The pages must exist before setStep and refresh run, because both use widgets such as
// m_websiteField and m_signIn that the page builders assign.
OnboardingView::OnboardingView(AppModel &model, QWidget *parent) : QWidget(parent), m_model(&model)
{
    setObjectName(QStringLiteral("onboarding"));
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_websitePage = websitePage();
    m_connectPage = connectPage();
    m_researchingPage = researchingPage();
    for (QWidget *page : {m_websitePage, m_connectPage, m_researchingPage})
        m_layout->addWidget(page);

    // Each model or connection change re-runs refresh; a change in plan availability may also
    // advance from the connect page on its own.
    connect(&model, &AppModel::planAvailableChanged, this, &OnboardingView::planAvailabilityChanged);
    connect(&model.chatGPTConnection(), &ChatGPTConnection::accountChanged, this, &OnboardingView::refresh);
    connect(&model.chatGPTConnection(), &ChatGPTConnection::signingInChanged, this, &OnboardingView::refresh);
    connect(&model, &AppModel::openAIKeyChanged, this, &OnboardingView::refresh);
    connect(&model, &AppModel::noticeChanged, this, &OnboardingView::refresh);
    setStep(Step::website);
}

OnboardingView::~OnboardingView()
{
    // Cancels any running research so that runResearch discards its profile instead of finishing
    // into a destroyed view.
    stopResearch();
}

QString OnboardingView::website() const
{
    return m_websiteField->text();
}

void OnboardingView::setWebsite(const QString &website)
{
    m_websiteField->setText(website);
}

QString OnboardingView::host() const
{
    // Falls back to the raw text when homepageURL gives nothing or gives a URL without a host, so
    // callers always have something to show.
    const QString typed = website();
    const std::optional<QUrl> url = BrandResearch::homepageURL(typed);
    if (!url || url->host().isEmpty())
        return typed;
    return url->host();
}

std::optional<QString> OnboardingView::researchSummary(const std::optional<BrandProfile> &profile)
{
    // Without a source there is no summary at all, even when the profile carries a summary text.
    if (!profile || !profile->source)
        return std::nullopt;
    // Example: source "ChatGPT", 4 competitors and 12 prompts give "ChatGPT found 4 competitors
    // and wrote 12 prompts.", with any summary placed above it on its own line.
    const QString sentence = *profile->source + QStringLiteral(" found ") + QString::number(profile->competitors.size())
        + QStringLiteral(" competitors and wrote ") + QString::number(profile->prompts.size()) + QStringLiteral(" prompts.");
    if (profile->summary)
        return *profile->summary + u'\n' + sentence;
    return sentence;
}

QString OnboardingView::regionCode()
{
    // An unknown territory gives an empty code; otherwise the code is the territory's two-letter
    // code, such as "DE" for Germany.
    const QLocale::Territory territory = QLocale::system().territory();
    return territory == QLocale::AnyTerritory ? QString() : QLocale::territoryToCode(territory);
}

void OnboardingView::submitWebsite()
{
    // This is the same homepageURL test that enables Continue in refresh, so Return on text that
    // cannot be read as a homepage does nothing.
    if (!m_model || !BrandResearch::homepageURL(website()))
        return;
    // With a billing path already set up, the connect page is skipped entirely.
    if (m_model->billingPath()) {
        startResearch();
        return;
    }
    // Clears any earlier notice so the connect page opens without a stale message.
    m_model->setNotice(std::nullopt);
    setStep(Step::connect);
}

void OnboardingView::setUpByHand()
{
    // No research happens here: the draft keeps the website exactly as typed, not its host, and
    // gets the same defaults as finishResearch.
    ProjectDraft draft;
    draft.website = website();
    draft.country = regionCode();
    draft.schedule = QStringLiteral("daily");
    draft.samples = 5;
    m_draft = draft;
    setStep(Step::review);
}

void OnboardingView::startResearch()
{
    // Being on the researching step counts as one research running, so a second Continue or Return
    // does nothing.
    if (m_step == Step::researching || !m_model)
        return;
    // A research cancelled earlier may still be on its way; its token stays cancelled.
    stopResearch();
    // The step changes before the token is created; setStep's refresh fills in the reading title
    // and the provider text for the host.
    setStep(Step::researching);
    // m_research keeps the token for stopResearch, and the coroutine receives the same token for
    // its isCancelled check.
    const CancelToken cancel;
    m_research = cancel;
    QPointer<OnboardingView> self(this);
    // The callback tests `self` again before calling finishResearch, so a view destroyed in the
    // meantime is never touched.
    startForUser(*m_model, runResearch(self, m_model, website(), cancel, [self](BrandProfile profile) {
        if (self)
            self->finishResearch(std::move(profile));
    }));
}

void OnboardingView::finishResearch(BrandProfile profile)
{
    // Unlike setUpByHand, the draft's website here is host(), not the raw text, and the brand,
    // aliases, competitors and prompts come from the profile.
    m_profile = std::move(profile);
    ProjectDraft draft;
    draft.brand = m_profile->brand;
    draft.website = host();
    draft.country = regionCode();
    draft.aliases = m_profile->aliases;
    draft.competitors = m_profile->competitors;
    draft.promptLines = m_profile->prompts;
    draft.schedule = QStringLiteral("daily");
    draft.samples = 5;
    m_draft = draft;
    setStep(Step::review);
}

void OnboardingView::cancelResearch()
{
    // Going back to the website page leaves the typed text in place, so Continue can start a new
    // research at once.
    stopResearch();
    setStep(Step::website);
}

void OnboardingView::stopResearch()
{
    // Safe to call when nothing runs: the token is cancelled only if present, then cleared either
    // way.
    if (m_research)
        m_research->cancel();
    m_research.reset();
}

void OnboardingView::hideEvent(QHideEvent *event)
{
    // A sheet that went away takes its research with it; a page changing inside it does not.
    if (!event->spontaneous())
        stopResearch();
    QWidget::hideEvent(event);
}

// Only a plan that has become available matters. It also records that the plan welcome was shown,
// and on the connect page it moves straight to research, since that page was waiting for this.
void OnboardingView::planAvailabilityChanged()
{
    if (!m_model)
        return;
    if (m_model->planAvailable()) {
        m_model->settings().setShownPlanWelcome(true);
        if (m_step == Step::connect)
            startResearch();
    }
}

void OnboardingView::signIn()
{
    // The sign-in reports its failures in the model's notice.
    if (m_model)
        startForUser(*m_model, m_model->signInWithChatGPT());
}

// `changed` is taken before assignment, so stepChanged fires only on a real change; the hiding,
// focusing and refresh below run on every call.
void OnboardingView::setStep(Step step)
{
    const bool changed = step != m_step;
    m_step = step;
    // The page leaving goes before the one coming shows: for a moment the layout would otherwise
    // hold both, and the sheet would grow to fit them.
    const std::pair<QWidget *, Step> pages[] = {
        {m_websitePage, Step::website}, {m_connectPage, Step::connect}, {m_researchingPage, Step::researching}};
    for (const auto &[page, shownAt] : pages) {
        if (shownAt != step)
            page->hide();
    }
    // Leaving review deletes the editor, and m_editor becomes null because it is a QPointer;
    // coming back to review builds a new editor from the current m_draft.
    if (step != Step::review && m_editor)
        delete m_editor;
    for (const auto &[page, shownAt] : pages) {
        if (shownAt == step)
            page->show();
    }
    if (step == Step::review) {
        // An editor that already exists is kept, so calling setStep(review) again keeps the user's
        // edits.
        if (!m_editor && m_model) {
            // The profile's problem text is passed to the editor along with the summary; both are
            // empty strings when there is no profile.
            std::optional<QString> problem = m_profile ? m_profile->problem : std::nullopt;
            m_editor = new ProjectEditor(*m_model, ProjectEditor::Target::newProject(), m_draft,
                                         researchSummary().value_or(QString()), problem.value_or(QString()), this);
            // The editor's close request goes out through this view's own dismissRequested, so the
            // host handles a single signal.
            connect(m_editor, &ProjectEditor::dismissRequested, this, &OnboardingView::dismissRequested);
            m_layout->addWidget(m_editor);
            m_editor->show();
            m_editor->setFocus();
        }
    }
    // refresh runs after m_step is set, because it fills the researching page only when that is
    // the current step.
    refresh();
    if (step == Step::website)
        m_websiteField->setFocus();
    else if (step == Step::connect)
        m_signIn->setFocus();
    // The sheet's size hint changes with the page, from the fixed pageSize to the editor's own
    // size, so the host must lay it out again.
    updateGeometry();
    if (changed)
        Q_EMIT stepChanged();
}

void OnboardingView::refresh()
{
    if (!m_model)
        return;
    // Continue is enabled exactly when submitWebsite would act on the text.
    m_websiteContinue->setEnabled(BrandResearch::homepageURL(website()).has_value());

    const ChatGPTConnection &auth = m_model->chatGPTConnection();
    m_connectText->setText(QStringLiteral("Corvane asks ChatGPT your buyers' questions every day and watches whether ")
                           + isolated(host())
                           + QStringLiteral(" is in the answer. It runs on the usage included in your ChatGPT Plus or "
                                            "Pro plan, instead of paying for API usage."));
    // While a browser sign-in is pending, the button shows that it is waiting and is disabled, and
    // Focus keeps the keyboard focus where it was.
    m_signIn->setText(auth.signingIn() ? QStringLiteral("Waiting for your browser\u2026")
                                       : QStringLiteral("Continue with ChatGPT"));
    Focus::setEnabledKeepingFocus(m_signIn, !auth.signingIn());
    m_signIn->updateGeometry();
    const std::optional<QString> &notice = m_model->notice();
    showNotice(notice.value_or(QString()));
    // The text is replaced only when it differs, so each refresh does not reset the cursor while
    // the user types. Since the field writes to the model on textEdited rather than textChanged,
    // this setText does not feed back into the model.
    if (m_keyField->text() != m_model->openAIKey())
        m_keyField->setText(m_model->openAIKey());
    // Continue on the connect page needs a billing path, which appears after a sign-in or a typed
    // key.
    m_connectContinue->setEnabled(m_model->billingPath().has_value());

    if (m_step == Step::researching) {
        m_readingTitle->setText(QStringLiteral("Reading ") + isolated(host()) + QStringLiteral("\u2026"));
        // A ChatGPT provider is tried first, then Claude. With neither, the text says the brand
        // name is read locally and the user adds competitors and prompts by hand.
        std::shared_ptr<const AnswerProvider> provider = m_model->makeProvider(QStringLiteral("chatgpt"), true);
        if (!provider)
            provider = m_model->makeProvider(QStringLiteral("claude"), true);
        // m_readingText is replaced by whatever retext returns, so the field always holds the
        // label currently shown.
        m_readingText = retext(m_readingText, provider ? provider->name()
                                              + QStringLiteral(" is looking up your competitors and writing the questions "
                                                               "your buyers ask. This can take a minute.")
                                        : QStringLiteral("Corvane is reading your brand's name from your site on this "
                                                         "computer; you add its competitors and prompts next."));
        // The plan row and its Manage usage link show only while the model reports a plan.
        m_planRow->setVisible(m_model->planAvailable());
    }
}

void OnboardingView::showNotice(const QString &text)
{
    // With unchanged text nothing is rebuilt. Otherwise a new label takes the old one's place in
    // the same layout slot, and both the layout item that replaceWidget returns and the old label
    // are deleted.
    if (m_notice->text() != text) {
        StyledTextLabel *fresh = noticeLabel(text, m_notice->parentWidget());
        delete m_notice->parentWidget()->layout()->replaceWidget(m_notice, fresh);
        delete m_notice;
        m_notice = fresh;
    }
    m_notice->setVisible(!text.isEmpty());
}

QWidget *OnboardingView::page(QWidget *content, QWidget *actions)
{
    // Each scaffold page is fixed at pageSize with the mark at the top; the stretch pushes the
    // action row to the bottom whatever the content's height.
    auto *page = new PageBackground(this);
    page->setFixedSize(pageSize);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(32, 32, 32, 32);
    layout->setSpacing(18);
    layout->addWidget(new CorvaneMark(44, Theme::ink, page), 0, Qt::AlignLeft);
    content->setParent(page);
    layout->addWidget(content);
    layout->addStretch(1);
    actions->setParent(page);
    layout->addWidget(actions);
    return page;
}

QWidget *OnboardingView::websitePage()
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(18);
    column->addWidget(title(QStringLiteral("What's your website?"), 30, -0.8, content));
    column->addWidget(lead(QStringLiteral("Corvane reads it to find your brand, your competitors and the questions your "
                                          "buyers ask ChatGPT."),
                           content));
    // website() and setWebsite() read and write this field, and host(), the drafts and the
    // research all start from its text.
    m_websiteField = new QLineEdit(content);
    m_websiteField->setObjectName(QStringLiteral("website"));
    m_websiteField->setAccessibleName(QStringLiteral("Website"));
    m_websiteField->setPlaceholderText(QStringLiteral("yourcompany.com"));
    m_websiteField->setFont(Theme::textFont(TextStyle::title3));
    m_websiteField->setMinimumHeight(34);
    column->addWidget(m_websiteField);
    // Each keystroke re-runs refresh, which keeps Continue's enabled state in step with the text.
    connect(m_websiteField, &QLineEdit::textChanged, this, &OnboardingView::refresh);

    auto *actions = new QWidget;
    auto *row = new QHBoxLayout(actions);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(14);
    QPushButton *cancel = pushButton(QStringLiteral("Cancel"), actions);
    cancel->setObjectName(QStringLiteral("cancel"));
    // Cancel closes the sheet straight away, since nothing has started on this page.
    connect(cancel, &QPushButton::clicked, this, &OnboardingView::dismissRequested);
    row->addWidget(cancel);
    row->addStretch(1);
    QPushButton *byHand = linkButton(QStringLiteral("Set up by hand"), actions);
    byHand->setObjectName(QStringLiteral("byHand"));
    connect(byHand, &QPushButton::clicked, this, &OnboardingView::setUpByHand);
    row->addWidget(byHand);
    m_websiteContinue = sunButton(QStringLiteral("Continue"), actions);
    m_websiteContinue->setObjectName(QStringLiteral("continue"));
    connect(m_websiteContinue, &QPushButton::clicked, this, &OnboardingView::submitWebsite);
    row->addWidget(m_websiteContinue);

    QWidget *result = page(content, actions);
    // Return works even while Continue is disabled, because submitWebsite checks the URL itself.
    onReturn(result, [this] { submitWebsite(); });
    return result;
}

QWidget *OnboardingView::connectPage()
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(18);
    column->addWidget(title(QStringLiteral("Connect ChatGPT"), 30, -0.8, content));
    m_connectText = lead(QString(), content);
    m_connectText->setObjectName(QStringLiteral("connectText"));
    // The site's host is one long word when its labels are long; it breaks rather than pushing the
    // rest of the sentence out of the page.
    m_connectText->setWordsMayBreak(true);
    column->addWidget(m_connectText);

    m_signIn = new SignInButton(SignInDress::sheet, content);
    m_signIn->setObjectName(QStringLiteral("signIn"));
    // A SignInButton is not made through pushButton, so the auto-default is turned off here in the
    // same way.
    m_signIn->setAutoDefault(false);
    connect(m_signIn, &QPushButton::clicked, this, &OnboardingView::signIn);
    column->addWidget(m_signIn, 0, Qt::AlignLeft);

    auto *keyGroup = new QWidget(content);
    auto *keyGroupColumn = new QVBoxLayout(keyGroup);
    keyGroupColumn->setContentsMargins(0, 0, 0, 0);
    keyGroupColumn->setSpacing(0);
    m_keyToggle = new DisclosureButton(DisclosureDress::body, QStringLiteral("Use an OpenAI API key instead"), keyGroup);
    m_keyToggle->setObjectName(QStringLiteral("keyToggle"));
    keyGroupColumn->addWidget(m_keyToggle, 0, Qt::AlignLeft);
    m_keyBox = new QWidget(keyGroup);
    auto *keyColumn = new QVBoxLayout(m_keyBox);
    keyColumn->setContentsMargins(0, 6, 0, 0);
    keyColumn->setSpacing(6);
    m_keyField = new QLineEdit(m_keyBox);
    m_keyField->setObjectName(QStringLiteral("openAIKey"));
    m_keyField->setAccessibleName(QStringLiteral("OpenAI API key"));
    m_keyField->setPlaceholderText(QStringLiteral("OpenAI API key"));
    // The key is masked, and input methods are told not to predict or remember it.
    m_keyField->setEchoMode(QLineEdit::Password);
    m_keyField->setInputMethodHints(Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
    keyColumn->addWidget(m_keyField);
    keyColumn->addWidget(new TextBlock(QStringLiteral("Stays in your keyring. API usage is billed by OpenAI."),
                                       Theme::textFont(TextStyle::caption), Theme::muted, TextFit::wrapped, m_keyBox));
    keyGroupColumn->addWidget(m_keyBox);
    column->addWidget(keyGroup);
    // The model's notice comes and goes while the key is typed (a keyring that refuses it): under
    // the key, it moves nothing the user is pointing at.
    m_notice = noticeLabel(QString(), content);
    column->addWidget(m_notice);
    // The key box starts hidden; only the disclosure toggle shows it, moving focus into the field.
    m_keyBox->setVisible(false);
    connect(m_keyToggle, &QAbstractButton::toggled, this, [this](bool open) {
        m_keyBox->setVisible(open);
        if (open)
            m_keyField->setFocus();
    });
    // Only user edits reach the model; text that refresh sets does not fire textEdited.
    connect(m_keyField, &QLineEdit::textEdited, this, [this](const QString &key) {
        if (m_model)
            m_model->setOpenAIKey(key);
    });

    auto *actions = new QWidget;
    auto *row = new QHBoxLayout(actions);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(14);
    QPushButton *back = pushButton(QStringLiteral("Back"), actions);
    back->setObjectName(QStringLiteral("back"));
    // Back cancels nothing, because no research runs while the connect page is shown.
    connect(back, &QPushButton::clicked, this, [this] { setStep(Step::website); });
    row->addWidget(back);
    row->addStretch(1);
    QPushButton *skip = linkButton(QStringLiteral("Skip for now"), actions);
    skip->setObjectName(QStringLiteral("skip"));
    skip->setToolTip(plainToolTip(QStringLiteral(
        "Reads your brand's name from your site on this computer. Checks need ChatGPT, which you can connect later "
        "in Settings.")));
    // Skip starts the research even without a billing path; refresh then describes the local
    // reading of the brand name.
    connect(skip, &QPushButton::clicked, this, &OnboardingView::startResearch);
    row->addWidget(skip);
    m_connectContinue = sunButton(QStringLiteral("Continue"), actions);
    m_connectContinue->setObjectName(QStringLiteral("connectContinue"));
    connect(m_connectContinue, &QPushButton::clicked, this, &OnboardingView::startResearch);
    row->addWidget(m_connectContinue);

    QWidget *result = page(content, actions);
    // Unlike the website page, Return here checks Continue's state, because startResearch does not
    // check for a billing path.
    onReturn(result, [this] {
        if (m_connectContinue->isEnabled())
            startResearch();
    });
    return result;
}

QWidget *OnboardingView::researchingPage()
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    // The large top margin lowers the spinner and title toward the middle of the page.
    column->setContentsMargins(0, 96, 0, 0);
    column->setSpacing(18);
    auto *reading = new QHBoxLayout;
    reading->setSpacing(14);
    reading->addWidget(new ProgressRing(RingStyle::spinner(32, Theme::ink), content), 0, Qt::AlignVCenter);
    // Left empty here; refresh writes "Reading <host>…" each time the researching step is entered.
    m_readingTitle = title(QString(), 26, -0.6, content);
    m_readingTitle->setObjectName(QStringLiteral("readingTitle"));
    // The site's host is one long word when its labels are long; it breaks rather than being cut.
    m_readingTitle->setWordsMayBreak(true);
    // Without an alignment of its own the title takes the height its wrapped lines need.
    reading->addWidget(m_readingTitle, 1);
    column->addLayout(reading);
    m_readingText = lead(QString(), content);
    m_readingText->setObjectName(QStringLiteral("readingText"));
    column->addWidget(m_readingText);
    m_planRow = new QWidget(content);
    m_planRow->setObjectName(QStringLiteral("planRow"));
    auto *plan = new QHBoxLayout(m_planRow);
    plan->setContentsMargins(0, 0, 0, 0);
    plan->setSpacing(4);
    plan->addWidget(new TextBlock(QStringLiteral("Using ChatGPT plan"), Theme::textFont(TextStyle::callout), Theme::muted,
                                  TextFit::line, m_planRow));
    auto *manage = new LinkButton(QStringLiteral("Manage usage"), m_planRow);
    manage->setObjectName(QStringLiteral("manageUsage"));
    // The link does not check m_model before using it.
    connect(manage, &LinkButton::clicked, this, [this] { m_model->openUsagePage(); });
    plan->addWidget(manage);
    plan->addStretch(1);
    column->addWidget(m_planRow);

    auto *actions = new QWidget;
    auto *row = new QHBoxLayout(actions);
    row->setContentsMargins(0, 0, 0, 0);
    QPushButton *cancel = pushButton(QStringLiteral("Cancel"), actions);
    cancel->setObjectName(QStringLiteral("cancelResearch"));
    // Cancel here returns to the website page instead of closing the sheet.
    connect(cancel, &QPushButton::clicked, this, &OnboardingView::cancelResearch);
    row->addWidget(cancel);
    row->addStretch(1);
    // This page gets no Return shortcut, so Return does nothing while research runs.
    return page(content, actions);
}

} // namespace corvane
