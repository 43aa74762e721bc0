/*
 * Builds the two kinds of question page. The single-answer page forwards each press on its Choices
 * as picked(). The several-answer page forwards each press as toggled() and enables Continue only
 * while something is chosen. Neither page changes its own selection on a press; the owner answers
 * toggled() by calling setChosen().
 */
#include "ui/intro/AboutYouPages.h"

#include <QPushButton>

namespace corvane {

ChoicePage::ChoicePage(const QString &eyebrow, const QString &title, const QList<Choices::Option> &options,
                       const QString &chosen, QWidget *parent)
    : IntroPage(parent)
{
    QSet<QString> selected;
    // An empty answer leaves nothing selected rather than selecting an empty key.
    if (!chosen.isEmpty())
        selected.insert(chosen);
    auto *choices = new Choices(options, selected, false, [this](const QString &key) { Q_EMIT picked(key); });
    compose(eyebrow, title, std::nullopt, choices);
}

WorryPage::WorryPage(const QList<Choices::Option> &options, const QSet<QString> &chosen, QWidget *parent)
    : IntroPage(parent)
{
    m_choices = new Choices(options, chosen, true, [this](const QString &key) { Q_EMIT toggled(key); });
    QPushButton *button = makePrimary(QStringLiteral("Continue"));
    button->setEnabled(!chosen.isEmpty());
    compose(QStringLiteral("About you \u00B7 3 of 3"), QStringLiteral("What would you most like to know?"),
            QStringLiteral("Pick any."), m_choices, button);
}

void WorryPage::setChosen(const QSet<QString> &chosen)
{
    m_choices->setSelected(chosen);
    primary()->setEnabled(!chosen.isEmpty());
}

} // namespace corvane
