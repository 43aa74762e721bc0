#include "IntroGate.h"

#include "app/AppModel.h"
#include "ui/intro/DemoClock.h"
#include "ui/intro/IntroFlow.h"
#include "ui/theme/Focus.h"

#include <QGraphicsOpacityEffect>
#include <QPropertyAnimation>
#include <QResizeEvent>

namespace corvane {

IntroGate::IntroGate(AppModel &model, QWidget *content, QWidget *parent)
    : QWidget(parent), m_model(model), m_content(content)
{
    m_content->setParent(this);
    m_content->setGeometry(rect());
    m_content->show();
    setFocusProxy(m_content);
    if (m_model.settings().introDone())
        return;
    // Returning users are those whose projects are already here when the introduction first shows,
    // so it waits for the projects to load.
    if (m_model.loadingProjects()) {
        connect(&m_model, &AppModel::loadingProjectsChanged, this, &IntroGate::showIntro, Qt::SingleShotConnection);
        return;
    }
    showIntro();
}

void IntroGate::showIntro()
{
    m_flow = new IntroFlow(m_model, !m_model.projectList().projects().isEmpty(), this);
    m_flow->setGeometry(rect());
    m_flow->raise();
    m_flow->show();
    m_shown = true;
    m_content->setEnabled(false);
    setFocusProxy(m_flow);
    connect(m_flow, &IntroFlow::finished, this, &IntroGate::dismiss);
    Q_EMIT introShownChanged(true);
}

IntroFlow *IntroGate::flow() const
{
    return m_flow;
}

void IntroGate::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_content->setGeometry(rect());
    if (m_flow)
        m_flow->setGeometry(rect());
}

void IntroGate::dismiss()
{
    if (!m_shown)
        return;
    m_shown = false;
    QPointer<IntroFlow> flow = m_flow;
    m_flow = nullptr;
    m_content->setEnabled(true);
    setFocusProxy(m_content);
    // The keyboard on the last page waits in the content's quiet place, so a key pressed again as
    // the page goes lands on nothing that checks or opens; Tab goes on into the content.
    Focus::rest(m_content);
    Q_EMIT introShownChanged(false);
    if (!flow)
        return;
    // The overlay is already out of the way of the mouse while it fades.
    flow->setAttribute(Qt::WA_TransparentForMouseEvents);
    flow->setEnabled(false);
    if (!DemoClock::instance().animates() || !isVisible()) {
        flow->hide();
        flow->deleteLater();
        return;
    }
    auto *effect = new QGraphicsOpacityEffect(flow);
    flow->setGraphicsEffect(effect);
    auto *fade = new QPropertyAnimation(effect, "opacity", flow);
    fade->setDuration(250);
    fade->setEasingCurve(QEasingCurve::InOutQuad);
    fade->setStartValue(1.0);
    fade->setEndValue(0.0);
    connect(fade, &QAbstractAnimation::finished, flow, &QObject::deleteLater);
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

} // namespace corvane
