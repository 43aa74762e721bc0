#include "ui/intro/NewBrandPages.h"

#include "analysis/Bidi.h"
#include "ui/theme/CorvaneMark.h"
#include "ui/theme/DisclosureButton.h"
#include "ui/theme/Focus.h"
#include "ui/theme/KeyField.h"
#include "ui/theme/LinkButton.h"
#include "ui/theme/ProgressRing.h"
#include "ui/theme/SignInButton.h"
#include "ui/theme/StyledTextLabel.h"
#include "ui/theme/SunButtonStyle.h"
#include "ui/theme/TextBlock.h"
#include "ui/theme/TextLinkStyle.h"
#include "ui/theme/Theme.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace corvane {

namespace {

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

QPushButton *pushButton(const QString &text, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    // Return is the page's action, unless a button has the focus: it presses that one as Space does.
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

// A column of a page's content, without margins.
QVBoxLayout *column(QWidget *content, int top = 0)
{
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, top, 0, 0);
    layout->setSpacing(18);
    return layout;
}

// The row of a page's actions, without margins.
QHBoxLayout *actionRow(QWidget *actions)
{
    auto *row = new QHBoxLayout(actions);
    row->setContentsMargins(0, 0, 0, 0);
    return row;
}

} // namespace

NewBrandPage::NewBrandPage(QWidget *parent) : QWidget(parent)
{
    setFixedSize(pageSize);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(32, 32, 32, 32);
    layout->setSpacing(18);
    layout->addWidget(new CorvaneMark(44, Theme::ink, this), 0, Qt::AlignLeft);
    // Where the keyboard waits when the page comes in place of the one it was on.
    Focus::addQuietPlace(this);
}

void NewBrandPage::compose(QWidget *content, QWidget *actions)
{
    auto *layout = static_cast<QVBoxLayout *>(this->layout());
    layout->addWidget(content);
    layout->addStretch(1);
    layout->addWidget(actions);
}

void NewBrandPage::onReturn(std::function<void()> action)
{
    m_onReturn = std::move(action);
}

void NewBrandPage::keyPressEvent(QKeyEvent *event)
{
    // What reaches the page was left by the control with the focus (a field's Return); a focused
    // button takes Return and Enter itself, as everywhere in the app, which a shortcut would not let.
    const bool isReturn = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (m_onReturn && isReturn && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        m_onReturn();
        return;
    }
    QWidget::keyPressEvent(event);
}

void NewBrandPage::paintEvent(QPaintEvent *)
{
    // The window background, resolved each time it is drawn so it follows the appearance.
    QPainter p(this);
    p.fillRect(rect(), Theme::background.color());
}

NewBrandWebsitePage::NewBrandWebsitePage(QWidget *parent) : NewBrandPage(parent)
{
    auto *content = new QWidget(this);
    QVBoxLayout *stack = column(content);
    stack->addWidget(title(QStringLiteral("What's your website?"), 30, -0.8, content));
    stack->addWidget(lead(QStringLiteral("Corvane reads it to find your brand, your competitors and the questions your "
                                         "buyers ask ChatGPT."),
                          content));
    m_field = new QLineEdit(content);
    m_field->setObjectName(QStringLiteral("website"));
    m_field->setAccessibleName(QStringLiteral("Website"));
    m_field->setPlaceholderText(QStringLiteral("yourcompany.com"));
    m_field->setFont(Theme::textFont(TextStyle::title3));
    m_field->setMinimumHeight(34);
    stack->addWidget(m_field);
    connect(m_field, &QLineEdit::textChanged, this, &NewBrandWebsitePage::edited);
    // Its Return, which the page takes, starts the research.
    Focus::setPress(m_field, Focus::Press::acts);

    auto *actions = new QWidget(this);
    QHBoxLayout *row = actionRow(actions);
    row->setSpacing(14);
    QPushButton *cancel = pushButton(QStringLiteral("Cancel"), actions);
    cancel->setObjectName(QStringLiteral("cancel"));
    Focus::onPress(cancel, Focus::Press::shows, &QPushButton::clicked, this, &NewBrandWebsitePage::cancelPressed);
    row->addWidget(cancel);
    row->addStretch(1);
    QPushButton *byHand = linkButton(QStringLiteral("Set up by hand"), actions);
    byHand->setObjectName(QStringLiteral("byHand"));
    Focus::onPress(byHand, Focus::Press::shows, &QPushButton::clicked, this, &NewBrandWebsitePage::byHandPressed);
    row->addWidget(byHand);
    m_continue = sunButton(QStringLiteral("Continue"), actions);
    m_continue->setObjectName(QStringLiteral("continue"));
    Focus::onPress(m_continue, Focus::Press::acts, &QPushButton::clicked, this, &NewBrandWebsitePage::submitted);
    row->addWidget(m_continue);

    compose(content, actions);
    onReturn([this] { Q_EMIT submitted(); });
}

QString NewBrandWebsitePage::website() const
{
    return m_field->text();
}

void NewBrandWebsitePage::setWebsite(const QString &website)
{
    m_field->setText(website);
}

void NewBrandWebsitePage::setCanSubmit(bool can)
{
    m_continue->setEnabled(can);
}

void NewBrandWebsitePage::focusField()
{
    m_field->setFocus(Qt::OtherFocusReason);
}

NewBrandConnectPage::NewBrandConnectPage(QWidget *parent) : NewBrandPage(parent)
{
    auto *content = new QWidget(this);
    QVBoxLayout *stack = column(content);
    stack->addWidget(title(QStringLiteral("Connect ChatGPT"), 30, -0.8, content));
    m_text = lead(QString(), content);
    m_text->setObjectName(QStringLiteral("connectText"));
    // The site's host is one long word when its labels are long; it breaks rather than pushing the
    // rest of the sentence out of the page.
    m_text->setWordsMayBreak(true);
    stack->addWidget(m_text);

    m_signIn = new SignInButton(SignInDress::sheet, content);
    m_signIn->setObjectName(QStringLiteral("signIn"));
    m_signIn->setAutoDefault(false);
    Focus::onPress(m_signIn, Focus::Press::acts, &QPushButton::clicked, this, &NewBrandConnectPage::signInPressed);
    stack->addWidget(m_signIn, 0, Qt::AlignLeft);

    auto *keyGroup = new QWidget(content);
    auto *keyGroupColumn = new QVBoxLayout(keyGroup);
    keyGroupColumn->setContentsMargins(0, 0, 0, 0);
    keyGroupColumn->setSpacing(0);
    m_keyToggle =
        new DisclosureButton(DisclosureDress::body, QStringLiteral("Use an OpenAI API key instead"), keyGroup);
    m_keyToggle->setObjectName(QStringLiteral("keyToggle"));
    keyGroupColumn->addWidget(m_keyToggle, 0, Qt::AlignLeft);
    m_keyBox = new QWidget(keyGroup);
    auto *keyColumn = new QVBoxLayout(m_keyBox);
    keyColumn->setContentsMargins(0, 6, 0, 0);
    keyColumn->setSpacing(6);
    m_key = new KeyField(QStringLiteral("OpenAI API key"), m_keyBox);
    m_key->setObjectName(QStringLiteral("openAIKey"));
    keyColumn->addWidget(m_key);
    keyColumn->addWidget(new TextBlock(QStringLiteral("Stays in your keyring. API usage is billed by OpenAI."),
                                       Theme::textFont(TextStyle::caption), Theme::muted, TextFit::wrapped, m_keyBox));
    // As under the Settings window's key fields.
    m_keyring = new TextBlock(KeyField::keyringSentence(), Theme::textFont(TextStyle::callout), Theme::amber,
                              TextFit::wrapped, m_keyBox);
    m_keyring->setObjectName(QStringLiteral("keyring"));
    m_keyring->setVisible(false);
    keyColumn->addWidget(m_keyring);
    keyGroupColumn->addWidget(m_keyBox);
    stack->addWidget(keyGroup);
    // The model's notice comes and goes while the key is typed (a keyring that refuses it): under
    // the key, it moves nothing the user is pointing at.
    m_notice = noticeLabel(QString(), content);
    stack->addWidget(m_notice);
    m_keyBox->setVisible(false);
    Focus::onPress(m_keyToggle, Focus::Press::shows, &QAbstractButton::toggled, this, [this](bool open) {
        // The field stores a key: the keyboard reaches it by the user's own Tab or click only.
        m_keyBox->setVisible(open);
    });
    connect(m_key, &KeyField::committed, this, &NewBrandConnectPage::keyCommitted);
    // Any character of a key is a way to bill; the key itself is handed on when its editing
    // finishes, at the latest when Continue is pressed.
    connect(m_key, &QLineEdit::textChanged, this, &NewBrandConnectPage::enableContinue);

    auto *actions = new QWidget(this);
    QHBoxLayout *row = actionRow(actions);
    row->setSpacing(14);
    QPushButton *back = pushButton(QStringLiteral("Back"), actions);
    back->setObjectName(QStringLiteral("back"));
    Focus::onPress(back, Focus::Press::shows, &QPushButton::clicked, this, &NewBrandConnectPage::backPressed);
    row->addWidget(back);
    row->addStretch(1);
    QPushButton *skip = linkButton(QStringLiteral("Skip for now"), actions);
    skip->setObjectName(QStringLiteral("skip"));
    skip->setToolTip(plainToolTip(QStringLiteral(
        "Reads your brand's name from your site on this computer. Checks need ChatGPT, which you can connect later "
        "in Settings.")));
    Focus::onPress(skip, Focus::Press::shows, &QPushButton::clicked, this, &NewBrandConnectPage::skipPressed);
    row->addWidget(skip);
    m_continue = sunButton(QStringLiteral("Continue"), actions);
    m_continue->setObjectName(QStringLiteral("connectContinue"));
    Focus::onPress(m_continue, Focus::Press::acts, &QPushButton::clicked, this, &NewBrandConnectPage::pressContinue);
    row->addWidget(m_continue);

    compose(content, actions);
    onReturn([this] {
        if (m_continue->isEnabled())
            pressContinue();
    });
}

void NewBrandConnectPage::refresh(const QString &host, bool signingIn, const QString &notice, const QString &openAIKey,
                                  bool canBill, bool noKeyring)
{
    m_text->setText(QStringLiteral("Corvane asks ChatGPT your buyers' questions every day and watches whether ")
                    + isolated(host)
                    + QStringLiteral(" is in the answer. It runs on the usage included in your ChatGPT Plus or "
                                     "Pro plan, instead of paying for API usage."));
    m_signIn->setText(signingIn ? QStringLiteral("Waiting for your browser\u2026")
                                : QStringLiteral("Continue with ChatGPT"));
    // While the browser is awaited, the keyboard the button held waits in the page's quiet place.
    m_signIn->setEnabled(!signingIn);
    m_signIn->updateGeometry();
    showNotice(notice);
    m_key->showKey(openAIKey);
    m_keyring->setVisible(noKeyring);
    m_canBill = canBill;
    enableContinue();
}

void NewBrandConnectPage::enableContinue()
{
    m_continue->setEnabled(m_canBill || !m_key->text().isEmpty());
}

void NewBrandConnectPage::pressContinue()
{
    m_key->commit();
    Q_EMIT continuePressed();
}

void NewBrandConnectPage::showNotice(const QString &text)
{
    if (m_notice->text() != text) {
        StyledTextLabel *fresh = noticeLabel(text, m_notice->parentWidget());
        delete m_notice->parentWidget()->layout()->replaceWidget(m_notice, fresh);
        delete m_notice;
        m_notice = fresh;
    }
    m_notice->setVisible(!text.isEmpty());
}

NewBrandResearchingPage::NewBrandResearchingPage(QWidget *parent) : NewBrandPage(parent)
{
    auto *content = new QWidget(this);
    QVBoxLayout *stack = column(content, 96);
    auto *reading = new QHBoxLayout;
    reading->setSpacing(14);
    reading->addWidget(new ProgressRing(RingStyle::spinner(32, Theme::ink), content), 0, Qt::AlignVCenter);
    m_title = title(QString(), 26, -0.6, content);
    m_title->setObjectName(QStringLiteral("readingTitle"));
    // The site's host is one long word when its labels are long; it breaks rather than being cut.
    m_title->setWordsMayBreak(true);
    // Without an alignment of its own the title takes the height its wrapped lines need.
    reading->addWidget(m_title, 1);
    stack->addLayout(reading);
    m_text = lead(QString(), content);
    m_text->setObjectName(QStringLiteral("readingText"));
    stack->addWidget(m_text);
    m_planRow = new QWidget(content);
    m_planRow->setObjectName(QStringLiteral("planRow"));
    auto *plan = new QHBoxLayout(m_planRow);
    plan->setContentsMargins(0, 0, 0, 0);
    plan->setSpacing(4);
    plan->addWidget(new TextBlock(QStringLiteral("Using ChatGPT plan"), Theme::textFont(TextStyle::callout),
                                  Theme::muted, TextFit::line, m_planRow));
    auto *manage = new LinkButton(QStringLiteral("Manage usage"), m_planRow);
    manage->setObjectName(QStringLiteral("manageUsage"));
    Focus::onPress(manage, Focus::Press::shows, &LinkButton::clicked, this, &NewBrandResearchingPage::manageUsagePressed);
    plan->addWidget(manage);
    plan->addStretch(1);
    stack->addWidget(m_planRow);

    auto *actions = new QWidget(this);
    QHBoxLayout *row = actionRow(actions);
    QPushButton *cancel = pushButton(QStringLiteral("Cancel"), actions);
    cancel->setObjectName(QStringLiteral("cancelResearch"));
    Focus::onPress(cancel, Focus::Press::acts, &QPushButton::clicked, this, &NewBrandResearchingPage::cancelPressed);
    row->addWidget(cancel);
    row->addStretch(1);
    compose(content, actions);
}

void NewBrandResearchingPage::refresh(const QString &host, const QString &text, bool onPlan)
{
    m_title->setText(QStringLiteral("Reading ") + isolated(host) + QStringLiteral("\u2026"));
    m_text = retext(m_text, text);
    m_planRow->setVisible(onPlan);
}

} // namespace corvane
