/*
 * Builds three intro pages for the first brand: a website entry page, a waiting page with a
 * research ticker, and a review page for the research draft. Each page assembles its content
 * through the IntroPage helpers compose, makePrimary, columnWidget and fieldCard. Each page
 * reports the user's acts only as signals and never edits the draft itself. The review page lists
 * competitors as removable chips and the first shownPrompts prompts with remove buttons.
 * setCanCheck() sets its primary button's label and press behaviour.
 */
#include "ui/intro/BrandPages.h"

#include "model/PromptLine.h"
#include "ui/intro/RemovableChip.h"
#include "ui/intro/ResearchTicker.h"
#include "ui/theme/FlowLayout.h"
#include "ui/theme/Focus.h"
#include "ui/theme/PictogramButton.h"
#include "ui/theme/TextBlock.h"
#include "ui/theme/TextLinkStyle.h"
#include "ui/theme/Theme.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>

namespace corvane {

namespace {

QFont sectionFont()
{
    QFont font = Theme::monoFont(11, true);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
    return font;
}

} // namespace

WebsitePage::WebsitePage(const QString &website, const QString &placeholder, bool forClients, bool canSubmit,
                         QWidget *parent)
    : IntroPage(parent)
{
    auto *field = new QLineEdit(website);
    field->setPlaceholderText(placeholder);
    field->setAccessibleName(QStringLiteral("Website"));
    field->setFont(Theme::displayFont(22, 600));
    // These hints stop auto-capitalisation and prediction and restrict the input method to URL
    // characters.
    field->setInputMethodHints(Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText | Qt::ImhUrlCharactersOnly);
    connect(field, &QLineEdit::textChanged, this, &WebsitePage::edited);
    Focus::onPress(field, Focus::Press::acts, &QLineEdit::returnPressed, this, &WebsitePage::submitted);
    QWidget *card = fieldCard(field, 16, 16);

    QPushButton *button = makePrimary(QStringLiteral("Continue"));
    // The caller decides whether the current text can be handed in and updates it through
    // setCanSubmit() as edits arrive.
    button->setEnabled(canSubmit);
    const QString title = forClients ? QStringLiteral("Start with one client's website.") : QStringLiteral("What's your website?");
    compose(QStringLiteral("Your brand"), title,
            QStringLiteral("Corvane reads it to find your brand, your competitors and the prompts your customers type."),
            card, button);
}

void WebsitePage::setCanSubmit(bool can)
{
    primary()->setEnabled(can);
}

ResearchingPage::ResearchingPage(const QString &host, QWidget *parent) : IntroPage(parent)
{
    auto *ticker = new ResearchTicker(host);
    compose(QStringLiteral("Reading ") + host, QStringLiteral("Finding your competitors and the prompts your customers type."),
            QStringLiteral("This takes about a minute."), ticker);
}

FoundPage::FoundPage(const ProjectDraft &draft, const QString &host, const QString &researchProblem,
                     const QString &saveFailure, bool canCheck, bool saving, QWidget *parent)
    : IntroPage(parent)
{
    QLayout *stack = nullptr;
    QWidget *content = columnWidget(18, &stack);

    // The research problem sits above the sections, in amber, and only when research reported one.
    if (!researchProblem.isEmpty()) {
        auto *problem = new TextBlock(researchProblem, Theme::textFont(TextStyle::callout), Theme::amber);
        problem->setObjectName(QStringLiteral("researchProblem"));
        problem->setWordsMayBreak(true);
        stack->addWidget(problem);
    }

    QLayout *competitors = nullptr;
    QWidget *competitorSection = columnWidget(8, &competitors);
    // The heading counts every competitor, and it is uppercased after the number is filled in;
    // four competitors give "COMPETITORS · 4".
    competitors->addWidget(new TextBlock(QStringLiteral("Competitors \u00B7 %1").arg(draft.competitors.size()).toUpper(),
                                         sectionFont(), Theme::muted));
    auto *chips = new QWidget;
    auto *flow = new FlowLayout(8, chips);
    for (qsizetype i = 0; i < draft.competitors.size(); ++i) {
        const QString name = draft.competitors.at(i);
        // The name is captured by value, so each chip's removal emits its own name after the loop
        // has moved on.
        auto *chip = new RemovableChip(name, [this, name] { Q_EMIT competitorRemoved(name); });
        flow->addWidget(chip);
    }
    competitors->addWidget(chips);
    stack->addWidget(competitorSection);

    QLayout *prompts = nullptr;
    QWidget *promptSection = columnWidget(8, &prompts);
    prompts->addWidget(new TextBlock(QStringLiteral("Prompts \u00B7 %1").arg(draft.promptLines.size()).toUpper(), sectionFont(),
                                     Theme::muted));
    // Only the first shownPrompts lines get rows: with 9 prompts, rows 0 to 5 are built and the
    // tail line reads "and 3 more".
    for (qsizetype i = 0; i < std::min<qsizetype>(shownPrompts, draft.promptLines.size()); ++i) {
        const QString line = draft.promptLines.at(i);
        auto *row = new QWidget;
        auto *layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(10);
        // Only the parsed text of the line is shown, in curly quotes, while promptRemoved()
        // carries the raw line.
        auto *text = new TextBlock(QStringLiteral("\u201C") + parsePromptLine(line).text + QStringLiteral("\u201D"),
                                   Theme::textFont(TextStyle::callout), Theme::ink);
        text->setObjectName(QStringLiteral("promptText"));
        text->setWordsMayBreak(true);
        layout->addWidget(text, 1, Qt::AlignTop);
        layout->addSpacing(4);
        auto *remove = new PictogramButton(PictogramDress::ring, QStringLiteral("minus.circle"), 14, Theme::muted,
                                           QStringLiteral("Remove prompt"), nullptr, 18);
        Focus::onPress(remove, Focus::Press::acts, &QAbstractButton::clicked, this, [this, line] { Q_EMIT promptRemoved(line); });
        layout->addWidget(remove, 0, Qt::AlignTop);
        prompts->addWidget(row);
    }
    if (draft.promptLines.size() > shownPrompts)
        prompts->addWidget(new TextBlock(QStringLiteral("and %1 more").arg(draft.promptLines.size() - shownPrompts),
                                         Theme::textFont(TextStyle::callout), Theme::muted));
    stack->addWidget(promptSection);

    // The foot holds what answers the button: a refused save's sentence shows beside it, never
    // scrolled out of sight.
    QLayout *foot = nullptr;
    QWidget *actions = columnWidget(12, &foot);
    QPushButton *button = makePrimary(QString());
    // This runs after makePrimary() so that primary() exists; it sets the button's label and press
    // style.
    setCanCheck(canCheck);
    // Saving needs a brand and at least one prompt, and it is blocked while a save is under way.
    button->setEnabled(!saving && !draft.brand.isEmpty() && !draft.promptLines.isEmpty());
    if (!saveFailure.isEmpty()) {
        auto *failure = new TextBlock(saveFailure, Theme::textFont(TextStyle::footnote), Theme::amber);
        failure->setObjectName(QStringLiteral("saveFailure"));
        failure->setAlignment(Qt::AlignHCenter);
        foot->addWidget(failure);
    }
    foot->addWidget(button);
    QPushButton *again = nullptr;
    // The way back to the website page is offered only when research reported a problem.
    if (!researchProblem.isEmpty()) {
        again = new QPushButton(QStringLiteral("Try another website"), actions);
        again->setObjectName(QStringLiteral("websiteAgain"));
        TextLinkStyle::apply(again);
        // With autoDefault off, the link does not take over Return as the default button when it
        // gets focus.
        again->setAutoDefault(false);
        again->setFocusPolicy(Qt::StrongFocus);
        pressOnReturn(again);
        Focus::onPress(again, Focus::Press::shows, &QPushButton::clicked, this, &FoundPage::websiteAgainPressed);
        foot->addWidget(again);
        foot->setAlignment(again, Qt::AlignHCenter);
    }
    // The title falls back to the host while the draft has no brand name.
    compose(QStringLiteral("Here's what Corvane found"), draft.brand.isEmpty() ? host : draft.brand,
            QStringLiteral("Remove anything that's wrong. You can change all of it later."), content, actions);
}

void FoundPage::setCanCheck(bool canCheck)
{
    primary()->setText(canCheck ? QStringLiteral("Run my first check") : QStringLiteral("Save brand"));
    Focus::setPress(primary(), canCheck ? Focus::Press::acts : Focus::Press::shows);
}

} // namespace corvane
