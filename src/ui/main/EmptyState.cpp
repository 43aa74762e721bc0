/*
 * Builds the page shown before any brand exists: a vertically centred column of the mark, a
 * wrapped headline, a muted explanation and two buttons. Everything is laid out once in the
 * constructor. Button presses reach the owner only as startRequested and importRequested; the page
 * holds no state beyond the two button pointers.
 */
#include "EmptyState.h"

#include "ui/theme/CorvaneMark.h"
#include "ui/theme/Focus.h"
#include "ui/theme/SunButtonStyle.h"
#include "ui/theme/TextLinkStyle.h"
#include "ui/theme/Theme.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace corvane {

EmptyState::EmptyState(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("emptyState"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(40, 40, 40, 40);
    // Equal stretches above and below the column keep it vertically centred whatever the window
    // height, inside 40-pixel margins.
    outer->addStretch(1);
    auto *stack = new QVBoxLayout;
    stack->setSpacing(16);
    outer->addLayout(stack);
    outer->addStretch(1);

    stack->addWidget(new CorvaneMark(88, Theme::ink, this), 0, Qt::AlignHCenter);

    QFont titleFont = Theme::displayFont(34, 800);
    titleFont.setLetterSpacing(QFont::AbsoluteSpacing, -0.8);
    auto *title = new QLabel(QStringLiteral("Is your brand in the answer?"), this);
    title->setObjectName(QStringLiteral("emptyTitle"));
    // Plain text format keeps the label from reading its string as rich text.
    title->setTextFormat(Qt::PlainText);
    title->setFont(titleFont);
    title->setAlignment(Qt::AlignHCenter);
    title->setWordWrap(true);
    stack->addWidget(title);

    // One text with its own line break, centred line by line.
    auto *body = new QLabel(QStringLiteral("Start with your website. Corvane finds your competitors and the questions "
                                           "buyers ask ChatGPT,\nasks them every day, and forecasts how visible you are."),
                            this);
    body->setObjectName(QStringLiteral("emptyBody"));
    body->setTextFormat(Qt::PlainText);
    body->setFont(Theme::textFont(TextStyle::title3));
    // The body takes the palette's placeholder role rather than a fixed colour, so it changes
    // along with the palette.
    body->setForegroundRole(QPalette::PlaceholderText);
    body->setAlignment(Qt::AlignHCenter);
    body->setWordWrap(true);
    stack->addWidget(body);

    // Six pixels on top of the stack's 16-pixel spacing set the buttons further apart from the
    // text.
    stack->addSpacing(6);
    m_start = new QPushButton(QStringLiteral("Start a forecast"), this);
    m_start->setObjectName(QStringLiteral("startForecast"));
    SunButtonStyle::apply(m_start);
    // The button itself does nothing more: its press is passed on as startRequested for the owner
    // to handle.
    Focus::onPress(m_start, Focus::Press::shows, &QPushButton::clicked, this, &EmptyState::startRequested);
    stack->addWidget(m_start, 0, Qt::AlignHCenter);

    m_import = new QPushButton(QStringLiteral("Import from an earlier Corvane\u2026"), this);
    m_import->setObjectName(QStringLiteral("importEarlier"));
    TextLinkStyle::apply(m_import);
    // The import link is passed on the same way, as importRequested.
    Focus::onPress(m_import, Focus::Press::shows, &QPushButton::clicked, this, &EmptyState::importRequested);
    stack->addWidget(m_import, 0, Qt::AlignHCenter);
}

} // namespace corvane
