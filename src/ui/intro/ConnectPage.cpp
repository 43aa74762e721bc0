#include "ui/intro/ConnectPage.h"

#include "analysis/Bidi.h"
#include "ui/intro/IntroSymbol.h"
#include "ui/theme/ClearLayout.h"
#include "ui/theme/DisclosureButton.h"
#include "ui/theme/Focus.h"
#include "ui/theme/KeyField.h"
#include "ui/theme/SignInButton.h"
#include "ui/theme/TextBlock.h"
#include "ui/theme/Theme.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace corvane {

namespace {

// Replaces what `holder` shows with one line of text (none when empty), and shows it only then.
void setLine(QWidget *holder, const QString &text, const QFont &font, DynamicColor colour)
{
    clearLayout(holder->layout());
    if (!text.isEmpty())
        holder->layout()->addWidget(new TextBlock(text, font, colour));
    holder->setVisible(!text.isEmpty());
}

} // namespace

ConnectPage::ConnectPage(const QString &openAIKey, bool showKey, QWidget *parent) : IntroPage(parent)
{
    QLayout *stack = nullptr;
    QWidget *content = columnWidget(12, &stack);

    auto *signIn = new SignInButton(SignInDress::wide);
    Focus::onPress(signIn, Focus::Press::acts, &QAbstractButton::clicked, this, &ConnectPage::signInPressed);
    stack->addWidget(signIn);
    m_signIn = signIn;

    auto *connectedLine = new QWidget;
    auto *connectedRow = new QHBoxLayout(connectedLine);
    connectedRow->setContentsMargins(0, 0, 0, 0);
    connectedRow->setSpacing(6);
    stack->addWidget(connectedLine);
    m_connectedLine = connectedLine;

    stack->addWidget(new TextBlock(QStringLiteral("Your daily report goes to your ChatGPT email. We'll also send a few emails "
                                                  "to help you get set up and say what's new; unsubscribe from any of them."),
                                   Theme::textFont(TextStyle::footnote), Theme::muted));

    auto *disclosure = new DisclosureButton(DisclosureDress::callout, QStringLiteral("Use an OpenAI API key instead"));
    disclosure->setChecked(showKey);
    Focus::onPress(disclosure, Focus::Press::shows, &QAbstractButton::toggled, this, &ConnectPage::showKeyToggled);
    stack->addWidget(disclosure);

    auto *key = new KeyField(QStringLiteral("OpenAI API key"));
    key->setFont(Theme::textFont(TextStyle::body));
    key->setText(openAIKey);
    connect(key, &KeyField::committed, this, &ConnectPage::keyCommitted);
    // Any character of a key is a way to check; the key itself is handed on when its editing
    // finishes, at the latest when the button is pressed.
    connect(key, &QLineEdit::textChanged, this, &ConnectPage::enablePrimary);
    m_key = key;
    m_keyField = fieldCard(key, 12, 12);
    m_keyField->setVisible(showKey);
    stack->addWidget(m_keyField);

    // The model's notice comes and goes while the key is typed (a keyring that refuses it): under
    // the field, it moves nothing the user is pointing at.
    m_noticeLine = columnWidget(0);
    stack->addWidget(m_noticeLine);

    QPushButton *button = makePrimary(QStringLiteral("Continue"));
    onPrimary(Focus::Press::acts, key, &KeyField::commit);
    compose(QStringLiteral("Start with ChatGPT"), QStringLiteral("Connect the ChatGPT plan you already pay for."),
            QStringLiteral("Corvane asks your prompts through your own account, as fresh chats that don't "
                           "touch your history. Checks use the usage included in Plus or Pro, so there's "
                           "no API bill and no cap from us."),
            content, button);
}

void ConnectPage::refresh(bool signingIn, const QString &email, const QString &notice, bool canCheck)
{
    m_signIn->setText(signingIn ? QStringLiteral("Waiting for ChatGPT\u2026") : QStringLiteral("Continue with ChatGPT"));
    m_signIn->setAccessibleName(m_signIn->text());
    // While the browser is awaited, the keyboard the button held waits in the page's quiet place.
    m_signIn->setEnabled(!signingIn);
    m_signIn->update();

    clearLayout(m_connectedLine->layout());
    if (!email.isEmpty()) {
        auto *row = static_cast<QHBoxLayout *>(m_connectedLine->layout());
        row->addWidget(new IntroSymbol(QStringLiteral("checkmark.circle.fill"), 14, Theme::ink));
        const QFont font = Theme::textFont(TextStyle::callout, QFont::DemiBold);
        row->addWidget(new TextBlock(QStringLiteral("Connected as ") + isolated(email), font, Theme::ink, TextFit::elided), 1);
    }
    m_connectedLine->setVisible(!email.isEmpty());

    setLine(m_noticeLine, notice, Theme::textFont(TextStyle::footnote), Theme::amber);
    m_canCheck = canCheck;
    enablePrimary();
}

void ConnectPage::enablePrimary()
{
    primary()->setEnabled(m_canCheck || !m_key->text().isEmpty());
}

void ConnectPage::setKeyShown(bool shown)
{
    m_keyField->setVisible(shown);
}

} // namespace corvane
