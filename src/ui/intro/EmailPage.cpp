#include "ui/intro/EmailPage.h"

#include "analysis/Bidi.h"
#include "ui/intro/IntroSymbol.h"
#include "ui/theme/Focus.h"
#include "ui/theme/Shapes.h"
#include "ui/theme/TextBlock.h"
#include "ui/theme/TextLinkStyle.h"
#include "ui/theme/Theme.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <cmath>

namespace corvane {

namespace {

// The daily e-mail's switch: two lines of text on a card with a switch at the end; Space or a
// click turns it.
class EmailToggle : public QAbstractButton {
public:
    EmailToggle(QString detail, QWidget *parent = nullptr) : QAbstractButton(parent), m_detail(std::move(detail))
    {
        setCheckable(true);
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
        setText(QStringLiteral("Email me a daily report"));
        setAccessibleName(text());
        setAccessibleDescription(m_detail);
        QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }
    const QString &detail() const { return m_detail; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        const qreal textWidth = width - 32 - switchWidth - 12;
        return int(std::ceil(TextBlock::wrappedHeight(text(), titleFont(), textWidth, 0) + 2
                             + TextBlock::wrappedHeight(m_detail, detailFont(), textWidth, 0))) + 32;
    }
    QSize sizeHint() const override { return QSize(400, heightForWidth(400)); }
    QSize minimumSizeHint() const override { return QSize(200, heightForWidth(200)); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(roundedRect(QRectF(rect()), 16), Theme::card.color());
        if (Focus::shown(this))
            paintFocusRing(painter, QRectF(rect()).adjusted(1, 1, -1, -1), 15);
        const qreal textWidth = width() - 32 - switchWidth - 12;
        const qreal titleHeight = TextBlock::wrappedHeight(text(), titleFont(), textWidth, 0);
        painter.setPen(Theme::ink.color());
        TextBlock::paintWrapped(painter, text(), titleFont(), QRectF(16, 16, textWidth, titleHeight + 1), 0);
        painter.setPen(Theme::muted.color());
        TextBlock::paintWrapped(painter, m_detail, detailFont(),
                                QRectF(16, 16 + titleHeight + 2, textWidth, height() - titleHeight - 34), 0);
        // The switch: a sun track when on, fog when off, with a white knob.
        const QRectF track(width() - 16 - switchWidth, (height() - 22) / 2.0, switchWidth, 22);
        painter.fillPath(capsule(track), isChecked() ? Theme::sun.color() : Theme::fog.color());
        const qreal knob = 18;
        const QRectF knobBox(isChecked() ? track.right() - knob - 2 : track.left() + 2, track.top() + 2, knob, knob);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::white);
        painter.drawEllipse(knobBox);
    }

private:
    static constexpr qreal switchWidth = 40;
    static QFont titleFont() { return Theme::textFont(TextStyle::body, QFont::DemiBold); }
    static QFont detailFont() { return Theme::textFont(TextStyle::callout); }

    QString m_detail;
};

} // namespace

EmailPage::EmailPage(const QString &email, bool dailyEmail, QWidget *parent) : IntroPage(parent)
{
    QLayout *stack = nullptr;
    QWidget *content = columnWidget(12, &stack);
    const QString detail = !email.isEmpty() ? QStringLiteral("To ") + isolated(email)
                                            : QStringLiteral("Sign in with ChatGPT to get it");
    m_toggle = new EmailToggle(detail);
    m_toggle->setChecked(dailyEmail);
    connect(m_toggle, &QAbstractButton::toggled, this, &EmailPage::dailyEmailToggled);
    stack->addWidget(m_toggle);

    auto *notifyRow = new QWidget;
    auto *row = new QHBoxLayout(notifyRow);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    row->addWidget(new IntroSymbol(QStringLiteral("bell.badge"), 14, Theme::ink));
    auto *notify = new QPushButton(QStringLiteral("Also notify me when it moves 10 points"));
    TextLinkStyle::apply(notify);
    notify->setFocusPolicy(Qt::StrongFocus);
    notify->setAutoDefault(false);
    connect(notify, &QPushButton::clicked, this, &EmailPage::notifyPressed);
    row->addWidget(notify);
    row->addStretch(1);
    stack->addWidget(notifyRow);

    compose(QStringLiteral("Every morning"), QStringLiteral("Get the change in your inbox."),
            QStringLiteral("Your computer checks every day. When it's done, Corvane emails you today's number, "
                           "the change since yesterday and last week, who was named instead, and where you're "
                           "missing."),
            content, makePrimary(QStringLiteral("Continue")));
}

void EmailPage::setDailyEmail(bool on)
{
    m_toggle->setChecked(on);
}

} // namespace corvane
