// The page of each step, what it is handed and what it says back, and the frame's page change.

#include "ui/intro/IntroFlow.h"

#include "app/AppModel.h"
#include "assistants/Homepage.h"
#include "ui/intro/AboutYouPages.h"
#include "ui/intro/BrandPages.h"
#include "ui/intro/ConnectPage.h"
#include "ui/intro/DemoClock.h"
#include "ui/intro/EmailPage.h"
#include "ui/intro/ExplainerPages.h"
#include "ui/intro/FirstCheckPages.h"
#include "ui/theme/ClearLayout.h"
#include "ui/theme/Focus.h"
#include "ui/theme/OnScreen.h"

#include <QCoreApplication>
#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

namespace corvane {

namespace {

// The page that left, as it looked, sliding out: a picture, so nothing of it takes input or speaks
// to assistive tools any more.
class LeavingPage : public QWidget {
public:
    LeavingPage(QPixmap picture, QWidget *parent) : QWidget(parent), m_picture(std::move(picture))
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.drawPixmap(0, 0, m_picture);
    }

private:
    QPixmap m_picture;
};

} // namespace

IntroPage *IntroFlow::makePage()
{
    switch (m_step) {
    case Step::welcome:
        break;
    case Step::connect:
        return makeConnectPage();
    case Step::shift: {
        auto *page = new ShiftPage;
        page->onPrimary(Focus::Press::shows, this, [this] { go(Step::variance); });
        return page;
    }
    case Step::variance: {
        auto *page = new VariancePage;
        page->onPrimary(Focus::Press::shows, this, [this] { go(Step::sell); });
        return page;
    }
    case Step::sell:
    case Step::tracking:
    case Step::worry:
        return makeAboutYouPage();
    case Step::website:
    case Step::researching:
    case Step::found:
        return makeBrandPage();
    case Step::firstCheck:
    case Step::reveal:
    case Step::email:
        return makeEndPage();
    }
    auto *page = new WelcomePage(m_returning, m_returning ? m_model.projectList().projects() : QList<Project>());
    page->onPrimary(Focus::Press::shows, this, &IntroFlow::pressWelcome);
    return page;
}

ConnectPage *IntroFlow::makeConnectPage()
{
    auto *page = new ConnectPage(m_model.openAIKey(), m_showKey);
    connect(page, &ConnectPage::signInPressed, this, &IntroFlow::signIn);
    connect(page, &ConnectPage::showKeyToggled, this, &IntroFlow::setShowKey);
    connect(page, &ConnectPage::keyCommitted, &m_model, &AppModel::setOpenAIKey);
    page->onPrimary(Focus::Press::acts, this, &IntroFlow::pressConnectContinue);
    refreshConnectPage(page);
    // The page shows the notice under the key field: drawn, it has shown it to the user.
    whenDrawn(page, [this] { m_model.noticeSeen(); });
    return page;
}

void IntroFlow::refreshConnect()
{
    if (m_step == Step::connect)
        refreshConnectPage(qobject_cast<ConnectPage *>(m_page.data()));
}

void IntroFlow::refreshConnectPage(ConnectPage *page)
{
    if (!page)
        return;
    const ChatGPTConnection &auth = m_model.chatGPTConnection();
    const std::optional<ChatGPTConnection::Account> &account = auth.account();
    const QString email = account && account->email ? *account->email : QString();
    page->refresh(auth.signingIn(), email, m_model.notice().value_or(QString()), m_model.billingPath().has_value());
}

IntroPage *IntroFlow::makeAboutYouPage()
{
    if (m_step == Step::worry) {
        auto *page = new WorryPage(worryOptions(), chosenWorries());
        connect(page, &WorryPage::toggled, this, &IntroFlow::toggleWorry);
        page->onPrimary(Focus::Press::shows, this, [this] {
            if (!chosenWorries().isEmpty())
                go(Step::website);
        });
        return page;
    }
    ChoicePage *page = nullptr;
    if (m_step == Step::sell) {
        page = new ChoicePage(QStringLiteral("About you \u00B7 1 of 3"), QStringLiteral("What do you sell?"), sellOptions(), sell());
        connect(page, &ChoicePage::picked, this, &IntroFlow::pickSell);
    } else {
        page = new ChoicePage(QStringLiteral("About you \u00B7 2 of 3"), QStringLiteral("Whose brand are you watching?"),
                              trackingOptions(), tracking());
        connect(page, &ChoicePage::picked, this, &IntroFlow::pickTracking);
    }
    return page;
}

IntroPage *IntroFlow::makeBrandPage()
{
    if (m_step == Step::website) {
        auto *page = new WebsitePage(m_website, websitePlaceholder, tracking() == QStringLiteral("clients"),
                                     BrandResearch::homepageURL(m_website).has_value());
        connect(page, &WebsitePage::edited, this, &IntroFlow::setWebsite);
        connect(page, &WebsitePage::submitted, this, &IntroFlow::submitWebsite);
        page->onPrimary(Focus::Press::acts, this, &IntroFlow::submitWebsite);
        return page;
    }
    if (m_step == Step::researching)
        return new ResearchingPage(websiteHost());
    auto *page = new FoundPage(m_draft, websiteHost(), m_researchProblem, m_saveFailure, m_model.billingPath().has_value(),
                               m_saving);
    connect(page, &FoundPage::competitorRemoved, this, &IntroFlow::removeCompetitor);
    connect(page, &FoundPage::promptRemoved, this, &IntroFlow::removePromptLine);
    connect(page, &FoundPage::websiteAgainPressed, this, [this] { go(Step::website); });
    // The page says what its main button does as it names it (FoundPage::setCanCheck()).
    connect(page, &IntroPage::primaryPressed, this, &IntroFlow::saveBrand);
    return page;
}

IntroPage *IntroFlow::makeEndPage()
{
    if (m_step == Step::firstCheck)
        return new FirstCheckPage(m_model.checks().checkProgress().value_or(0.0), m_draft.promptLines);
    if (m_step == Step::reveal) {
        const std::optional<Report> report = firstReport();
        auto *page = new RevealPage(report, revealHeadline(report), revealSummary(report, m_model.notice()));
        page->onPrimary(Focus::Press::shows, this, [this] { go(Step::email); });
        return page;
    }
    const std::optional<ChatGPTConnection::Account> &account = m_model.chatGPTConnection().account();
    Settings *settings = &m_model.settings();
    auto *page = new EmailPage(account && account->email ? *account->email : QString(), settings->dailyEmail(),
                               settings->reportServer().has_value());
    connect(page, &EmailPage::dailyEmailToggled, settings, &Settings::setDailyEmail);
    const auto follow = [settings, page] { page->setDailyEmail(settings->dailyEmail(), settings->reportServer().has_value()); };
    connect(settings, &Settings::dailyEmailChanged, page, follow);
    connect(settings, &Settings::reportServerChanged, page, follow);
    connect(page, &EmailPage::notifyPressed, this, &IntroFlow::askForNotifications);
    page->onPrimary(Focus::Press::shows, this, &IntroFlow::finish);
    return page;
}

void IntroFlow::showPage(bool animate)
{
    // A change that comes while the last one still slides ends that one first.
    endSlide();
    QPointer<IntroPage> old = m_page;
    const bool slide = old && animate && DemoClock::instance().animates() && isVisible();
    // The same step drawn afresh (an entry removed, a refused save) keeps the place it was scrolled
    // to, so what took the place of a removed row stands under the pointer.
    const int scrolled = !animate && old && old->scrollArea() ? old->scrollArea()->verticalScrollBar()->value() : 0;
    QWidget *leaving = slide ? new LeavingPage(old->grab(), m_pageArea) : nullptr;
    // The keyboard on the page that goes waits in the area's quiet place: Tab goes on from where it
    // stood on the same step drawn afresh, from the start of a new one.
    QWidget *focus = window()->focusWidget();
    const bool handOver = old && focus && old->isAncestorOf(focus);
    if (old) {
        if (handOver)
            Focus::rest(focus);
        // The page leaves input and assistive tools at once.
        retireWidget(old);
    }

    IntroPage *page = makePage();
    page->setParent(m_pageArea);
    page->setGeometry(m_pageArea->rect());
    page->show();
    m_page = page;
    if (handOver && animate)
        Focus::rest(page);
    if (!leaving) {
        if (scrolled > 0 && page->scrollArea()) {
            // Once the page is laid out, so the scroll bar has its range.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            page->scrollArea()->verticalScrollBar()->setValue(scrolled);
        }
        return;
    }
    // The new page comes in from the trailing edge while the old one leaves towards the leading
    // edge, both fading; they overlap while they move. The new page takes input once it is in
    // place, so a second click or key meant for the page that left finds nothing on it.
    leaving->setGeometry(m_pageArea->rect());
    leaving->show();
    leaving->stackUnder(page);
    page->setAttribute(Qt::WA_TransparentForMouseEvents);
    const int shift = 48;
    auto *group = new QParallelAnimationGroup(this);
    for (auto [widget, from, to, fade] :
         {std::tuple<QWidget *, int, int, bool>{page, shift, 0, true}, {leaving, 0, -shift, false}}) {
        widget->setProperty("sliding", true);
        auto *effect = new QGraphicsOpacityEffect(widget);
        effect->setOpacity(fade ? 0.0 : 1.0);
        widget->setGraphicsEffect(effect);
        auto *move = new QPropertyAnimation(widget, "pos");
        move->setStartValue(QPoint(from, 0));
        move->setEndValue(QPoint(to, 0));
        auto *opacity = new QPropertyAnimation(effect, "opacity");
        opacity->setStartValue(fade ? 0.0 : 1.0);
        opacity->setEndValue(fade ? 1.0 : 0.0);
        for (QPropertyAnimation *animation : {move, opacity}) {
            animation->setDuration(450);
            animation->setEasingCurve(QEasingCurve::OutCubic);
            group->addAnimation(animation);
        }
    }
    m_slide = group;
    m_leaving = leaving;
    connect(group, &QAbstractAnimation::finished, this, [this] { endSlide(); });
    group->start(QAbstractAnimation::DeleteWhenStopped);
}

void IntroFlow::endSlide()
{
    if (!m_slide)
        return;
    QAbstractAnimation *slide = m_slide;
    m_slide = nullptr;
    slide->disconnect(this);
    // Stopped, it deletes itself.
    slide->stop();
    retireWidget(m_leaving);
    m_leaving = nullptr;
    if (m_page) {
        m_page->setProperty("sliding", false);
        m_page->setGraphicsEffect(nullptr);
        m_page->setGeometry(m_pageArea->rect());
        m_page->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    }
}

} // namespace corvane
