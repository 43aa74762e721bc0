#include "PlanWelcome.h"

#include "ui/theme/CorvaneMark.h"
#include "ui/theme/Focus.h"
#include "ui/theme/LinkButton.h"
#include "ui/theme/SunButtonStyle.h"
#include "ui/theme/TextBlock.h"
#include "ui/theme/Theme.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace corvane {

PlanWelcome::PlanWelcome(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("planWelcome"));
    setWindowTitle(QStringLiteral("You're using your ChatGPT plan"));
    setWindowModality(Qt::WindowModal);
    setAttribute(Qt::WA_DeleteOnClose);
    // A window of its own takes no palette from its parent.
    Theme::applyPalette(this);
    setFixedWidth(sheetWidth);

    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(28, 28, 28, 28);
    stack->setSpacing(14);
    stack->addWidget(new CorvaneMark(64, Theme::ink, this), 0, Qt::AlignHCenter);

    auto *title = new TextBlock(QStringLiteral("You're using your ChatGPT plan"), Theme::displayFont(24, 800), Theme::ink,
                                TextFit::wrapped, this);
    title->setAlignment(Qt::AlignHCenter);
    stack->addWidget(title);

    auto *body = new TextBlock(QStringLiteral("Checks in Corvane now use the usage included in your ChatGPT plan. You can "
                                              "see that usage and set a limit for Corvane in ChatGPT settings."),
                               Theme::textFont(TextStyle::body), Theme::muted, TextFit::wrapped, this);
    body->setAlignment(Qt::AlignHCenter);
    stack->addWidget(body);

    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 6, 0, 0);
    auto *manage = new LinkButton(QStringLiteral("Manage usage"), this);
    manage->setObjectName(QStringLiteral("manageUsage"));
    Focus::onPress(manage, Focus::Press::shows, &QAbstractButton::clicked, this, &PlanWelcome::manageUsageRequested);
    buttons->addWidget(manage, 0, Qt::AlignVCenter);
    buttons->addStretch(1);
    auto *gotIt = new QPushButton(QStringLiteral("Got it"), this);
    gotIt->setObjectName(QStringLiteral("gotIt"));
    SunButtonStyle::apply(gotIt);
    gotIt->setDefault(true);
    Focus::onPress(gotIt, Focus::Press::shows, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(gotIt);
    stack->addLayout(buttons);
    // The link comes first in the chain, but Return is meant to close the sheet, not open a page.
    gotIt->setFocus();

    // A window is not given the height its text needs at its width: the sheet asks for it.
    setFixedHeight(stack->totalHeightForWidth(sheetWidth));
}

} // namespace corvane
