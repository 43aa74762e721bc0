/*
 * Builds the three explaining pages. Each gathers an eyebrow, a title, a text, a demonstration
 * widget and a primary button and hands them to compose in that order. The welcome page picks its
 * wording by whether the user is returning, the shift page stacks three Fact cards, and the
 * variance page gives CoinFlips a fixed list of marks.
 */
#include "ui/intro/ExplainerPages.h"

#include "analysis/Bidi.h"
#include "ui/intro/AnswerDemo.h"
#include "ui/intro/CoinFlips.h"
#include "ui/intro/Fact.h"

#include <QLayout>
#include <QPushButton>

namespace corvane {

WelcomePage::WelcomePage(bool returning, const QList<Project> &projects, QWidget *parent) : IntroPage(parent)
{
    // Chosen by case below, then handed to compose together.
    QString eyebrow, title, text, action;
    if (!returning) {
        eyebrow = QStringLiteral("Corvane");
        title = QStringLiteral("Is your brand in the answer?");
        text = QStringLiteral("Your customers ask ChatGPT which product to choose. It answers with a few names. Corvane "
                              "tells you if yours is one of them, every day.");
        action = QStringLiteral("Get Started");
    } else {
        eyebrow = QStringLiteral("Welcome back");
        // first() is reached only when there is exactly one project; otherwise the count is
        // written in, e.g. 3 projects give "Your 3 brands are here." and an empty list reads as 0
        // brands.
        title = projects.size() == 1 ? isolated(projects.first().brand) + QStringLiteral(" is here.")
                                     : QStringLiteral("Your %1 brands are here.").arg(projects.size());
        text = QStringLiteral("Your prompts and every answer so far came over through your sync folder. Connect ChatGPT "
                              "on this computer and pick up where you left off.");
        action = QStringLiteral("Continue");
    }
    // The same demonstration shows for new and returning users.
    auto *demo = new AnswerDemo();
    compose(eyebrow, title, text, demo, makePrimary(action));
}

ShiftPage::ShiftPage(QWidget *parent) : IntroPage(parent)
{
    QLayout *stack = nullptr;
    // columnWidget gives the content widget and, through the out parameter, the layout the cards
    // are added to.
    QWidget *content = columnWidget(10, &stack);
    stack->addWidget(new Fact(QStringLiteral("text.bubble"), QStringLiteral("People ask in full sentences"),
                              QStringLiteral("\u201Cmy dad keeps missing what people say at dinner. what could help?\u201D")));
    stack->addWidget(new Fact(QStringLiteral("list.number"), QStringLiteral("The answer names a few products"),
                              QStringLiteral("Usually two or three, with a reason for each.")));
    stack->addWidget(new Fact(QStringLiteral("cloud.fog"), QStringLiteral("Everyone else is in the fog"),
                              QStringLiteral("Not ranked lower. Just not there.")));
    compose(QStringLiteral("What changed"), QStringLiteral("One answer. Two or three names."),
            QStringLiteral("A search page shows ten links and ads. ChatGPT writes one answer and recommends a few "
                           "products by name. If you're not one of them, that customer may never hear of you."),
            content, makePrimary(QStringLiteral("Continue")));
}

VariancePage::VariancePage(QWidget *parent) : IntroPage(parent)
{
    // The same ten CoinFlips::Mark values on every showing, some of them empty; CoinFlips gets
    // them at construction.
    const QList<CoinFlips::Mark> final{1, std::nullopt, 2, 1, std::nullopt, std::nullopt, 1, 3, std::nullopt, 1};
    auto *flips = new CoinFlips(final);
    compose(QStringLiteral("Why one check isn't enough"), QStringLiteral("Ask twice. Get two different answers."),
            QStringLiteral("ChatGPT words every answer fresh. Corvane asks each prompt several times, on the "
                           "models paid and free users get, and tells you how reliably you're named."),
            flips, makePrimary(QStringLiteral("Continue")));
}

} // namespace corvane
