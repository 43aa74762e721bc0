/*
 * Builds the two first-check pages. FirstCheckPage reduces each stored prompt line to its text and
 * keeps the progress widget so setProgress can move it; RevealPage shows the headline and summary,
 * with a card only when the report holds answers.
 */
#include "ui/intro/FirstCheckPages.h"

#include "model/PromptLine.h"
#include "ui/intro/FirstCheckProgress.h"
#include "ui/intro/RevealCard.h"

#include <QPushButton>

namespace corvane {

FirstCheckPage::FirstCheckPage(double progress, const QStringList &promptLines, QWidget *parent) : IntroPage(parent)
{
    QStringList texts;
    // Only the parsed text is shown; the rest of each parsed line is dropped.
    for (const QString &line : promptLines)
        texts.append(parsePromptLine(line).text);
    m_progress = new FirstCheckProgress(progress, texts);
    // No primary button: the flow itself goes to the reveal once the check ends.
    compose(QStringLiteral("Your first check"), QStringLiteral("Asking ChatGPT your prompts now."),
            QStringLiteral("Each prompt goes in as a brand-new chat, the way a new customer would ask it."), m_progress);
}

void FirstCheckPage::setProgress(double progress)
{
    m_progress->setProgress(progress);
}

RevealPage::RevealPage(const std::optional<Report> &report, const QString &headline, const std::optional<QString> &summary,
                       QWidget *parent)
    : IntroPage(parent)
{
    // A card of a check that stored nothing would only show the brand at nothing.
    QWidget *content = report && report->totals.answers > 0 ? new RevealCard(*report) : nullptr;
    // content is nullptr when there is no card, and the summary is passed on whether or not it is
    // set.
    compose(QStringLiteral("Your first reading"), headline, summary, content, makePrimary(QStringLiteral("Continue")));
}

} // namespace corvane
