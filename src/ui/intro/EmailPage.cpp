/*
 * Builds the daily e-mail page: a card switch whose detail line names where the report goes, an
 * amber warning under it when there is no report server, and a link-styled button that asks to
 * notify on a move. Each press is wired through Focus::onPress to the page's own signal.
 * setDailyEmail sets the switch from stored state without emitting, both while the page is built
 * and later from outside.
 */
#include "ui/intro/EmailPage.h"

#include "analysis/Bidi.h"
#include "ui/intro/IntroSymbol.h"
#include "ui/theme/Focus.h"
#include "ui/theme/Switch.h"
#include "ui/theme/TextBlock.h"
#include "ui/theme/TextLinkStyle.h"
#include "ui/theme/Theme.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QSignalBlocker>

namespace corvane {

EmailPage::EmailPage(const QString &email, bool dailyEmail, bool hasReportServer, QWidget *parent) : IntroPage(parent)
{
    QLayout *stack = nullptr;
    QWidget *content = columnWidget(12, &stack);
    // Without a connected address the detail asks for sign-in instead; the address goes through
    // isolated before it joins the English text.
    const QString detail = !email.isEmpty() ? QStringLiteral("To ") + isolated(email)
                                            : QStringLiteral("Sign in with ChatGPT to get it");
    auto *toggle = new Switch(SwitchDress::card, QStringLiteral("Email me a daily report"));
    toggle->setDetail(detail);
    Focus::onPress(toggle, Focus::Press::acts, &QAbstractButton::toggled, this, &EmailPage::dailyEmailToggled);
    stack->addWidget(toggle);
    m_toggle = toggle;
    m_serverNeeded = new TextBlock(reportServerNeeded(), Theme::textFont(TextStyle::callout), Theme::amber, TextFit::wrapped);
    m_serverNeeded->setObjectName(QStringLiteral("reportServerNeeded"));
    stack->addWidget(m_serverNeeded);
    // Must come after both m_toggle and m_serverNeeded are set, since it touches both.
    setDailyEmail(dailyEmail, hasReportServer);

    auto *notifyRow = new QWidget;
    auto *row = new QHBoxLayout(notifyRow);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    row->addWidget(new IntroSymbol(QStringLiteral("bell.badge"), 14, Theme::ink));
    auto *notify = new QPushButton(QStringLiteral("Also notify me when it moves 10 points"));
    TextLinkStyle::apply(notify);
    // StrongFocus lets the keyboard reach the link-styled button; autoDefault off keeps it from
    // acting as a default button.
    notify->setFocusPolicy(Qt::StrongFocus);
    notify->setAutoDefault(false);
    Focus::onPress(notify, Focus::Press::acts, &QPushButton::clicked, this, &EmailPage::notifyPressed);
    row->addWidget(notify);
    row->addStretch(1);
    stack->addWidget(notifyRow);

    // compose takes the eyebrow, title, text, the column built above and the Continue button, in
    // that order.
    compose(QStringLiteral("Every morning"), QStringLiteral("Get the change in your inbox."),
            QStringLiteral("Your computer checks every day. When it's done, Corvane emails you today's number, "
                           "the change since yesterday and last week, who was named instead, and where you're "
                           "missing."),
            content, makePrimary(QStringLiteral("Continue")));
}

void EmailPage::setDailyEmail(bool on, bool hasReportServer)
{
    // Quietly: showing the stored state is no choice of the user's.
    const QSignalBlocker quiet(m_toggle);
    // Checked only when both hold: a stored "on" with no server shows off, disabled, with the
    // warning visible (on=true, hasReportServer=false gives unchecked). The stored choice itself
    // is not changed here.
    m_toggle->setChecked(on && hasReportServer);
    m_toggle->setEnabled(hasReportServer);
    m_serverNeeded->setVisible(!hasReportServer);
}

} // namespace corvane
