// The page of each step of the introduction, and the frame's page change.

#include "ui/intro/IntroFlow.h"

#include "analysis/Bidi.h"
#include "app/AppModel.h"
#include "assistants/Homepage.h"
#include "model/PromptLine.h"
#include "ui/intro/AnswerDemo.h"
#include "ui/intro/CoinFlips.h"
#include "ui/intro/DemoClock.h"
#include "ui/intro/Fact.h"
#include "ui/intro/FirstCheckProgress.h"
#include "ui/intro/IntroPage.h"
#include "ui/intro/IntroSymbol.h"
#include "ui/intro/RemovableChip.h"
#include "ui/intro/ResearchTicker.h"
#include "ui/intro/RevealCard.h"
#include "ui/theme/ClearLayout.h"
#include "ui/theme/FlowLayout.h"
#include "ui/theme/DisclosureButton.h"
#include "ui/theme/Focus.h"
#include "ui/theme/IntroPrimary.h"
#include "ui/theme/PictogramButton.h"
#include "ui/theme/RoundedPanel.h"
#include "ui/theme/Shapes.h"
#include "ui/theme/SignInButton.h"
#include "ui/theme/Switch.h"
#include "ui/theme/TextBlock.h"
#include "ui/theme/TextLinkStyle.h"
#include "ui/theme/Theme.h"

#include <QAbstractButton>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QVBoxLayout>

namespace corvane {

namespace {

QWidget *column(int spacing, QLayout **out = nullptr)
{
    auto *widget = new QWidget;
    auto *layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    if (out)
        *out = layout;
    return widget;
}

// Replaces what `holder` shows with one line of text (none when empty), and shows it only then.
void setLine(QWidget *holder, const QString &text, const QFont &font, DynamicColor colour)
{
    if (!holder)
        return;
    clearLayout(holder->layout());
    if (!text.isEmpty())
        holder->layout()->addWidget(new TextBlock(text, font, colour));
    holder->setVisible(!text.isEmpty());
}

// A text field on a rounded card.
QWidget *fieldCard(QLineEdit *field, qreal radius, int padding)
{
    auto *card = new RoundedPanel(Theme::card, radius, padding, 0);
    field->setFrame(false);
    QPalette palette = field->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    field->setPalette(palette);
    field->setAttribute(Qt::WA_MacShowFocusRect, false);
    card->stack()->addWidget(field);
    return card;
}

QFont sectionFont()
{
    QFont font = Theme::monoFont(11, true);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
    return font;
}

} // namespace

QWidget *IntroFlow::primaryAction(const QString &title, std::function<void()> action, QPushButton **out)
{
    auto *button = new QPushButton(title);
    IntroPrimary::apply(button);
    button->setAutoDefault(false);
    connect(button, &QPushButton::clicked, this, [action = std::move(action)] { action(); });
    m_primary = button;
    m_focusTarget = button;
    if (out)
        *out = button;
    return button;
}

IntroPage *IntroFlow::makePage()
{
    switch (m_step) {
    case Step::welcome:
        return welcomePage();
    case Step::connect:
        return connectPage();
    case Step::shift:
        return shiftPage();
    case Step::variance:
        return variancePage();
    case Step::sell:
        return sellPage();
    case Step::tracking:
        return trackingPage();
    case Step::worry:
        return worryPage();
    case Step::website:
        return websitePage();
    case Step::researching:
        return researchingPage();
    case Step::found:
        return foundPage();
    case Step::firstCheck:
        return firstCheckPage();
    case Step::reveal:
        return revealPage();
    case Step::email:
        return emailPage();
    }
    return welcomePage();
}

void IntroFlow::showPage(bool animate)
{
    QPointer<IntroPage> old = m_page;
    m_primary = nullptr;
    m_signInButton = nullptr;
    m_connectedLine = nullptr;
    m_noticeLine = nullptr;
    m_keyField = nullptr;
    m_choices = nullptr;
    m_progress = nullptr;
    m_focusTarget = nullptr;

    IntroPage *page = makePage();
    page->setParent(m_pageArea);
    page->setGeometry(m_pageArea->rect());
    page->show();
    m_page = page;
    if (old) {
        old->setEnabled(false);
        if (animate && DemoClock::instance().animates() && isVisible()) {
            // The new page comes in from the trailing edge while the old one leaves towards the
            // leading edge, both fading; they overlap while they move.
            const int shift = 48;
            auto *group = new QParallelAnimationGroup(page);
            for (auto [widget, from, to, fade] :
                 {std::tuple<QWidget *, int, int, bool>{page, shift, 0, true}, {old.data(), 0, -shift, false}}) {
                widget->setProperty("sliding", true);
                auto *effect = new QGraphicsOpacityEffect(widget);
                effect->setOpacity(fade ? 0.0 : 1.0);
                widget->setGraphicsEffect(effect);
                auto *move = new QPropertyAnimation(widget, "pos");
                move->setStartValue(QPoint(from, 0));
                move->setEndValue(QPoint(to, 0));
                auto *opacity = new QPropertyAnimation(effect, "opacity");
                opacity->setStartValue(fade ? 0.0 : 1.0);
                opacity->setEndValue(fade ? 1.0 : 0.0);
                for (QPropertyAnimation *animation : {move, opacity}) {
                    animation->setDuration(450);
                    animation->setEasingCurve(QEasingCurve::OutCubic);
                    group->addAnimation(animation);
                }
            }
            QPointer<IntroPage> incoming = page;
            connect(group, &QAbstractAnimation::finished, this, [this, incoming, old] {
                if (old)
                    old->deleteLater();
                if (incoming) {
                    incoming->setProperty("sliding", false);
                    incoming->setGraphicsEffect(nullptr);
                    incoming->setGeometry(m_pageArea->rect());
                }
            });
            group->start(QAbstractAnimation::DeleteWhenStopped);
        } else {
            old->hide();
            old->deleteLater();
        }
    }
    if (m_focusTarget)
        m_focusTarget->setFocus(Qt::OtherFocusReason);
    else
        page->setFocus(Qt::OtherFocusReason);
}

IntroPage *IntroFlow::welcomePage()
{
    QString eyebrow, title, text, action;
    if (!m_returning) {
        eyebrow = QStringLiteral("Corvane");
        title = QStringLiteral("Is your brand in the answer?");
        text = QStringLiteral("Your customers ask ChatGPT which product to choose. It answers with a few names. Corvane "
                              "tells you if yours is one of them, every day.");
        action = QStringLiteral("Get Started");
    } else {
        const QList<Project> &projects = m_model.projectList().projects();
        eyebrow = QStringLiteral("Welcome back");
        title = projects.size() == 1 ? isolated(projects.first().brand) + QStringLiteral(" is here.")
                                     : QStringLiteral("Your %1 brands are here.").arg(projects.size());
        text = QStringLiteral("Your prompts and every answer so far came over through your sync folder. Connect ChatGPT "
                              "on this computer and pick up where you left off.");
        action = QStringLiteral("Continue");
    }
    return new IntroPage(eyebrow, title, text, new AnswerDemo(), primaryAction(action, [this] { pressWelcome(); }));
}

IntroPage *IntroFlow::connectPage()
{
    QLayout *stack = nullptr;
    QWidget *content = column(12, &stack);

    auto *signIn = new SignInButton(SignInDress::wide, nullptr, IntroSymbol::paint);
    connect(signIn, &QAbstractButton::clicked, this, &IntroFlow::signIn);
    stack->addWidget(signIn);
    m_signInButton = signIn;

    auto *connectedLine = new QWidget;
    auto *connectedRow = new QHBoxLayout(connectedLine);
    connectedRow->setContentsMargins(0, 0, 0, 0);
    connectedRow->setSpacing(6);
    stack->addWidget(connectedLine);
    m_connectedLine = connectedLine;

    stack->addWidget(new TextBlock(QStringLiteral("Your daily report goes to your ChatGPT email. We'll also send a few emails "
                                                  "to help you get set up and say what's new; unsubscribe from any of them."),
                                   Theme::textFont(TextStyle::footnote), Theme::muted));

    auto *notice = column(0);
    stack->addWidget(notice);
    m_noticeLine = notice;

    auto *disclosure = new DisclosureButton(DisclosureDress::callout, QStringLiteral("Use an OpenAI API key instead"));
    disclosure->setChecked(m_showKey);
    connect(disclosure, &QAbstractButton::toggled, this, &IntroFlow::setShowKey);
    stack->addWidget(disclosure);

    auto *key = new QLineEdit;
    key->setEchoMode(QLineEdit::Password);
    key->setInputMethodHints(Qt::ImhSensitiveData | Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText);
    key->setPlaceholderText(QStringLiteral("OpenAI API key"));
    key->setAccessibleName(QStringLiteral("OpenAI API key"));
    key->setFont(Theme::textFont(TextStyle::body));
    key->setText(m_model.openAIKey());
    connect(key, &QLineEdit::textEdited, this, [this](const QString &text) { m_model.setOpenAIKey(text); });
    QWidget *keyCard = fieldCard(key, 12, 12);
    keyCard->setVisible(m_showKey);
    stack->addWidget(keyCard);
    m_keyField = keyCard;

    QPushButton *button = nullptr;
    QWidget *actions = primaryAction(QStringLiteral("Continue"), [this] { pressConnectContinue(); }, &button);
    auto *page = new IntroPage(QStringLiteral("Start with ChatGPT"), QStringLiteral("Connect the ChatGPT plan you already pay for."),
                               QStringLiteral("Corvane asks your prompts through your own account, as fresh chats that don't "
                                              "touch your history. Checks use the usage included in Plus or Pro, so there's "
                                              "no API bill and no cap from us."),
                               content, actions);
    m_focusTarget = signIn;
    m_primary = button;
    refreshConnect();
    return page;
}

void IntroFlow::refreshConnect()
{
    if (m_step != Step::connect)
        return;
    const ChatGPTConnection &auth = m_model.chatGPTConnection();
    if (m_signInButton) {
        m_signInButton->setText(auth.signingIn() ? QStringLiteral("Waiting for ChatGPT\u2026") : QStringLiteral("Continue with ChatGPT"));
        m_signInButton->setAccessibleName(m_signInButton->text());
        m_signInButton->setEnabled(!auth.signingIn());
        m_signInButton->update();
    }
    if (m_connectedLine) {
        for (QWidget *child : m_connectedLine->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            delete child;
        const std::optional<ChatGPTConnection::Account> &account = auth.account();
        const bool show = account && account->email && !account->email->isEmpty();
        if (show) {
            auto *row = static_cast<QHBoxLayout *>(m_connectedLine->layout());
            row->addWidget(new IntroSymbol(QStringLiteral("checkmark.circle.fill"), 14, Theme::ink));
            const QFont font = Theme::textFont(TextStyle::callout, QFont::DemiBold);
            row->addWidget(new TextBlock(QStringLiteral("Connected as ") + isolated(*account->email), font, Theme::ink,
                                         TextFit::elided), 1);
        }
        m_connectedLine->setVisible(show);
    }
    setLine(m_noticeLine, m_model.notice().value_or(QString()), Theme::textFont(TextStyle::footnote), Theme::amber);
    if (m_primary)
        m_primary->setEnabled(m_model.billingPath().has_value());
}

IntroPage *IntroFlow::shiftPage()
{
    QLayout *stack = nullptr;
    QWidget *content = column(10, &stack);
    stack->addWidget(new Fact(QStringLiteral("text.bubble"), QStringLiteral("People ask in full sentences"),
                              QStringLiteral("\u201Cmy dad keeps missing what people say at dinner. what could help?\u201D")));
    stack->addWidget(new Fact(QStringLiteral("list.number"), QStringLiteral("The answer names a few products"),
                              QStringLiteral("Usually two or three, with a reason for each.")));
    stack->addWidget(new Fact(QStringLiteral("cloud.fog"), QStringLiteral("Everyone else is in the fog"),
                              QStringLiteral("Not ranked lower. Just not there.")));
    return new IntroPage(QStringLiteral("What changed"), QStringLiteral("One answer. Two or three names."),
                         QStringLiteral("A search page shows ten links and ads. ChatGPT writes one answer and recommends a few "
                                        "products by name. If you're not one of them, that customer may never hear of you."),
                         content, primaryAction(QStringLiteral("Continue"), [this] { go(Step::variance); }));
}

IntroPage *IntroFlow::variancePage()
{
    const QList<CoinFlips::Mark> final{1, std::nullopt, 2, 1, std::nullopt, std::nullopt, 1, 3, std::nullopt, 1};
    return new IntroPage(QStringLiteral("Why one check isn't enough"), QStringLiteral("Ask twice. Get two different answers."),
                         QStringLiteral("ChatGPT words every answer fresh. Corvane asks each prompt several times, on the "
                                        "models paid and free users get, and tells you how reliably you're named."),
                         new CoinFlips(final), primaryAction(QStringLiteral("Continue"), [this] { go(Step::sell); }));
}

IntroPage *IntroFlow::sellPage()
{
    QSet<QString> selected;
    if (!sell().isEmpty())
        selected.insert(sell());
    auto *choices = new Choices(sellOptions(), selected, false, [this](const QString &key) { pickSell(key); });
    m_choices = choices;
    m_focusTarget = choices->button(sellOptions().first().key);
    return new IntroPage(QStringLiteral("About you \u00B7 1 of 3"), QStringLiteral("What do you sell?"), std::nullopt, choices);
}

IntroPage *IntroFlow::trackingPage()
{
    QSet<QString> selected;
    if (!tracking().isEmpty())
        selected.insert(tracking());
    auto *choices = new Choices(trackingOptions(), selected, false, [this](const QString &key) { pickTracking(key); });
    m_choices = choices;
    m_focusTarget = choices->button(trackingOptions().first().key);
    return new IntroPage(QStringLiteral("About you \u00B7 2 of 3"), QStringLiteral("Whose brand are you watching?"),
                         std::nullopt, choices);
}

IntroPage *IntroFlow::worryPage()
{
    auto *choices = new Choices(worryOptions(), chosenWorries(), true, [this](const QString &key) { toggleWorry(key); });
    QPushButton *button = nullptr;
    QWidget *actions = primaryAction(QStringLiteral("Continue"), [this] {
        if (!chosenWorries().isEmpty())
            go(Step::website);
    }, &button);
    button->setEnabled(!chosenWorries().isEmpty());
    m_choices = choices;
    m_focusTarget = choices->button(worryOptions().first().key);
    return new IntroPage(QStringLiteral("About you \u00B7 3 of 3"), QStringLiteral("What would you most like to know?"),
                         QStringLiteral("Pick any."), choices, actions);
}

IntroPage *IntroFlow::websitePage()
{
    auto *field = new QLineEdit(m_website);
    field->setPlaceholderText(websitePlaceholder);
    field->setAccessibleName(QStringLiteral("Website"));
    field->setFont(Theme::displayFont(22, 600));
    field->setInputMethodHints(Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText | Qt::ImhUrlCharactersOnly);
    connect(field, &QLineEdit::textChanged, this, &IntroFlow::setWebsite);
    connect(field, &QLineEdit::returnPressed, this, &IntroFlow::submitWebsite);
    QWidget *card = fieldCard(field, 16, 16);

    QPushButton *button = nullptr;
    QWidget *actions = primaryAction(QStringLiteral("Continue"), [this] { submitWebsite(); }, &button);
    button->setEnabled(BrandResearch::homepageURL(m_website).has_value());
    m_focusTarget = field;
    const QString title = tracking() == QStringLiteral("clients") ? QStringLiteral("Start with one client's website.")
                                                                  : QStringLiteral("What's your website?");
    return new IntroPage(QStringLiteral("Your brand"), title,
                         QStringLiteral("Corvane reads it to find your brand, your competitors and the prompts your "
                                        "customers type."),
                         card, actions);
}

IntroPage *IntroFlow::researchingPage()
{
    return new IntroPage(QStringLiteral("Reading ") + websiteHost(),
                         QStringLiteral("Finding your competitors and the prompts your customers type."),
                         QStringLiteral("This takes about a minute."), new ResearchTicker(websiteHost()));
}

IntroPage *IntroFlow::foundPage()
{
    QLayout *stack = nullptr;
    QWidget *content = column(18, &stack);

    QLayout *competitors = nullptr;
    QWidget *competitorSection = column(8, &competitors);
    competitors->addWidget(new TextBlock(QStringLiteral("Competitors \u00B7 %1").arg(m_draft.competitors.size()).toUpper(),
                                         sectionFont(), Theme::muted));
    auto *chips = new QWidget;
    auto *flow = new FlowLayout(8, chips);
    for (const QString &name : std::as_const(m_draft.competitors))
        flow->addWidget(new RemovableChip(name, [this, name] { removeCompetitor(name); }));
    competitors->addWidget(chips);
    stack->addWidget(competitorSection);

    QLayout *prompts = nullptr;
    QWidget *promptSection = column(8, &prompts);
    prompts->addWidget(new TextBlock(QStringLiteral("Prompts \u00B7 %1").arg(m_draft.promptLines.size()).toUpper(), sectionFont(),
                                     Theme::muted));
    for (qsizetype i = 0; i < std::min<qsizetype>(6, m_draft.promptLines.size()); ++i) {
        const QString line = m_draft.promptLines.at(i);
        auto *row = new QWidget;
        auto *layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(10);
        auto *text = new TextBlock(QStringLiteral("\u201C") + parsePromptLine(line).text + QStringLiteral("\u201D"),
                                   Theme::textFont(TextStyle::callout), Theme::ink);
        layout->addWidget(text, 1, Qt::AlignTop);
        layout->addSpacing(4);
        auto *remove = new PictogramButton(PictogramDress::ring, QStringLiteral("minus.circle"), 14, Theme::muted,
                                           QStringLiteral("Remove prompt"), nullptr, paintSymbol, 18);
        connect(remove, &QAbstractButton::clicked, this, [this, line] { removePromptLine(line); });
        layout->addWidget(remove, 0, Qt::AlignTop);
        prompts->addWidget(row);
    }
    if (m_draft.promptLines.size() > 6)
        prompts->addWidget(new TextBlock(QStringLiteral("and %1 more").arg(m_draft.promptLines.size() - 6),
                                         Theme::textFont(TextStyle::callout), Theme::muted));
    stack->addWidget(promptSection);
    if (!m_saveFailure.isEmpty()) {
        auto *failure = new TextBlock(m_saveFailure, Theme::textFont(TextStyle::footnote), Theme::amber);
        failure->setObjectName(QStringLiteral("saveFailure"));
        stack->addWidget(failure);
    }

    QPushButton *button = nullptr;
    QWidget *actions = primaryAction(m_model.billingPath() ? QStringLiteral("Run my first check") : QStringLiteral("Save brand"),
                                     [this] { saveBrand(); }, &button);
    button->setEnabled(!m_saving && !m_draft.brand.isEmpty() && !m_draft.promptLines.isEmpty());
    m_primary = button;
    if (!button->isEnabled())
        m_focusTarget = nullptr;
    return new IntroPage(QStringLiteral("Here's what Corvane found"), m_draft.brand.isEmpty() ? websiteHost() : m_draft.brand,
                         QStringLiteral("Remove anything that's wrong. You can change all of it later."), content, actions);
}

IntroPage *IntroFlow::firstCheckPage()
{
    QStringList texts;
    for (const QString &line : std::as_const(m_draft.promptLines))
        texts.append(parsePromptLine(line).text);
    auto *progress = new FirstCheckProgress(m_model.checks().checkProgress().value_or(0.0), texts);
    m_progress = progress;
    return new IntroPage(QStringLiteral("Your first check"), QStringLiteral("Asking ChatGPT your prompts now."),
                         QStringLiteral("Each prompt goes in as a brand-new chat, the way a new customer would ask it."),
                         progress);
}

IntroPage *IntroFlow::revealPage()
{
    const std::optional<Report> report = firstReport();
    // A card of a check that stored nothing would only show the brand at nothing.
    QWidget *content = report && report->totals.answers > 0 ? new RevealCard(*report) : nullptr;
    return new IntroPage(QStringLiteral("Your first reading"), revealHeadline(report), revealSummary(report, m_model.notice()),
                         content, primaryAction(QStringLiteral("Continue"), [this] { go(Step::email); }));
}

IntroPage *IntroFlow::emailPage()
{
    QLayout *stack = nullptr;
    QWidget *content = column(12, &stack);
    const std::optional<ChatGPTConnection::Account> &account = m_model.chatGPTConnection().account();
    const QString detail = account && account->email && !account->email->isEmpty()
                               ? QStringLiteral("To ") + isolated(*account->email)
                               : QStringLiteral("Sign in with ChatGPT to get it");
    auto *toggle = new Switch(SwitchDress::card, QStringLiteral("Email me a daily report"));
    toggle->setDetail(detail);
    Settings *settings = &m_model.settings();
    toggle->setChecked(settings->dailyEmail());
    connect(toggle, &QAbstractButton::toggled, this, [settings](bool on) { settings->setDailyEmail(on); });
    connect(settings, &Settings::dailyEmailChanged, toggle, [settings, toggle] { toggle->setChecked(settings->dailyEmail()); });
    stack->addWidget(toggle);

    auto *notifyRow = new QWidget;
    auto *row = new QHBoxLayout(notifyRow);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    row->addWidget(new IntroSymbol(QStringLiteral("bell.badge"), 14, Theme::ink));
    auto *notify = new QPushButton(QStringLiteral("Also notify me when it moves 10 points"));
    TextLinkStyle::apply(notify);
    notify->setFocusPolicy(Qt::StrongFocus);
    notify->setAutoDefault(false);
    connect(notify, &QPushButton::clicked, this, &IntroFlow::askForNotifications);
    row->addWidget(notify);
    row->addStretch(1);
    stack->addWidget(notifyRow);

    return new IntroPage(QStringLiteral("Every morning"), QStringLiteral("Get the change in your inbox."),
                         QStringLiteral("Your computer checks every day. When it's done, Corvane emails you today's number, "
                                        "the change since yesterday and last week, who was named instead, and where you're "
                                        "missing."),
                         content, primaryAction(QStringLiteral("Continue"), [this] { finish(); }));
}

} // namespace corvane
