#include "ui/intro/ConnectPage.h"

#include "analysis/Bidi.h"
#include "ui/intro/IntroSymbol.h"
#include "ui/theme/Focus.h"
#include "ui/theme/Shapes.h"
#include "ui/theme/TextBlock.h"
#include "ui/theme/Theme.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>

namespace corvane {

namespace {

// Replaces what `holder` shows with one line of text (none when empty), and shows it only then.
void setLine(QWidget *holder, const QString &text, const QFont &font, DynamicColor colour)
{
    for (QWidget *child : holder->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        delete child;
    if (!text.isEmpty())
        holder->layout()->addWidget(new TextBlock(text, font, colour));
    holder->setVisible(!text.isEmpty());
}

// The ChatGPT sign-in button: a symbol and a white label on a black capsule at least 52 points
// high, as wide as its column.
class SignInButton : public QAbstractButton {
public:
    explicit SignInButton(QWidget *parent = nullptr) : QAbstractButton(parent)
    {
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
        setFont(Theme::textFont(TextStyle::body, QFont::DemiBold));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override { return QSize(QFontMetrics(font()).horizontalAdvance(text()) + 80, 52); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (!isEnabled())
            painter.setOpacity(0.6);
        else if (isDown())
            painter.setOpacity(0.8);
        painter.fillPath(capsule(QRectF(rect())), QColor(Qt::black));
        if (Focus::shown(this))
            Focus::drawCapsuleRing(painter, QRectF(rect()), Qt::white, 3);
        const QFontMetrics metrics(font());
        const qreal symbol = 18;
        const qreal total = symbol + 10 + metrics.horizontalAdvance(text());
        const qreal left = (width() - total) / 2;
        IntroSymbol::paint(painter, QStringLiteral("bubble.left.and.text.bubble.right.fill"),
                           QRectF(left, (height() - symbol) / 2, symbol, symbol), Qt::white);
        painter.setPen(Qt::white);
        painter.setFont(font());
        painter.drawText(QRectF(left + symbol + 10, 0, width(), height()), Qt::AlignVCenter | Qt::AlignLeft, text());
    }
};

// A disclosure: a chevron and a title in the callout style; checked while open.
class DisclosureButton : public QAbstractButton {
public:
    explicit DisclosureButton(const QString &title, QWidget *parent = nullptr) : QAbstractButton(parent)
    {
        setText(title);
        setCheckable(true);
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
        setFont(Theme::textFont(TextStyle::callout));
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override { return QSize(QFontMetrics(font()).horizontalAdvance(text()) + 24, 22); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (Focus::shown(this))
            paintFocusRing(painter, QRectF(rect()).adjusted(1, 1, -1, -1), 6);
        QPen pen(Theme::muted.color(), 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        painter.setPen(pen);
        const QPointF c(7, height() / 2.0);
        if (isChecked())
            painter.drawPolyline(QList<QPointF>{c + QPointF(-3.5, -2), c + QPointF(0, 2), c + QPointF(3.5, -2)});
        else
            painter.drawPolyline(QList<QPointF>{c + QPointF(-1.5, -4), c + QPointF(2, 0), c + QPointF(-1.5, 4)});
        painter.setPen(Theme::ink.color());
        painter.setFont(font());
        painter.drawText(QRectF(20, 0, width() - 20, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
    }
};

} // namespace

ConnectPage::ConnectPage(const QString &openAIKey, bool showKey, QWidget *parent) : IntroPage(parent)
{
    QLayout *stack = nullptr;
    QWidget *content = columnWidget(12, &stack);

    auto *signIn = new SignInButton;
    connect(signIn, &QAbstractButton::clicked, this, &ConnectPage::signInPressed);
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

    m_noticeLine = columnWidget(0);
    stack->addWidget(m_noticeLine);

    auto *disclosure = new DisclosureButton(QStringLiteral("Use an OpenAI API key instead"));
    disclosure->setChecked(showKey);
    connect(disclosure, &QAbstractButton::toggled, this, &ConnectPage::showKeyToggled);
    stack->addWidget(disclosure);

    auto *key = new QLineEdit;
    key->setEchoMode(QLineEdit::Password);
    key->setInputMethodHints(Qt::ImhSensitiveData | Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText);
    key->setPlaceholderText(QStringLiteral("OpenAI API key"));
    key->setAccessibleName(QStringLiteral("OpenAI API key"));
    key->setFont(Theme::textFont(TextStyle::body));
    key->setText(openAIKey);
    connect(key, &QLineEdit::textEdited, this, &ConnectPage::keyEdited);
    m_keyField = fieldCard(key, 12, 12);
    m_keyField->setVisible(showKey);
    stack->addWidget(m_keyField);

    QPushButton *button = makePrimary(QStringLiteral("Continue"));
    compose(QStringLiteral("Start with ChatGPT"), QStringLiteral("Connect the ChatGPT plan you already pay for."),
            QStringLiteral("Corvane asks your prompts through your own account, as fresh chats that don't "
                           "touch your history. Checks use the usage included in Plus or Pro, so there's "
                           "no API bill and no cap from us."),
            content, button);
    setFocusTarget(signIn);
}

void ConnectPage::refresh(bool signingIn, const QString &email, const QString &notice, bool canCheck)
{
    m_signIn->setText(signingIn ? QStringLiteral("Waiting for ChatGPT\u2026") : QStringLiteral("Continue with ChatGPT"));
    m_signIn->setAccessibleName(m_signIn->text());
    m_signIn->setEnabled(!signingIn);
    m_signIn->update();

    for (QWidget *child : m_connectedLine->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        delete child;
    if (!email.isEmpty()) {
        auto *row = static_cast<QHBoxLayout *>(m_connectedLine->layout());
        row->addWidget(new IntroSymbol(QStringLiteral("checkmark.circle.fill"), 14, Theme::ink));
        const QFont font = Theme::textFont(TextStyle::callout, QFont::DemiBold);
        row->addWidget(new TextBlock(QStringLiteral("Connected as ") + isolated(email), font, Theme::ink, TextFit::elided), 1);
    }
    m_connectedLine->setVisible(!email.isEmpty());

    setLine(m_noticeLine, notice, Theme::textFont(TextStyle::footnote), Theme::amber);
    primary()->setEnabled(canCheck);
}

void ConnectPage::setKeyShown(bool shown)
{
    m_keyField->setVisible(shown);
}

} // namespace corvane
