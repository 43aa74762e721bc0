#include "ui/intro/EmailPage.h"

#include "analysis/Bidi.h"
#include "ui/intro/IntroSymbol.h"
#include "ui/theme/Switch.h"
#include "ui/theme/TextLinkStyle.h"
#include "ui/theme/Theme.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace corvane {

EmailPage::EmailPage(const QString &email, bool dailyEmail, QWidget *parent) : IntroPage(parent)
{
    QLayout *stack = nullptr;
    QWidget *content = columnWidget(12, &stack);
    const QString detail = !email.isEmpty() ? QStringLiteral("To ") + isolated(email)
                                            : QStringLiteral("Sign in with ChatGPT to get it");
    auto *toggle = new Switch(SwitchDress::card, QStringLiteral("Email me a daily report"));
    toggle->setDetail(detail);
    toggle->setChecked(dailyEmail);
    connect(toggle, &QAbstractButton::toggled, this, &EmailPage::dailyEmailToggled);
    stack->addWidget(toggle);
    m_toggle = toggle;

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
