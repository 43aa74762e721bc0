#include "TabPage.h"

#include <QEvent>

namespace corvane {

CentredColumn::CentredColumn(QWidget *screen, QMargins margins, bool fillHeight, QWidget *parent)
    : QWidget(parent), m_margins(margins), m_fillHeight(fillHeight)
{
    QSizePolicy policy(QSizePolicy::Expanding, fillHeight ? QSizePolicy::Expanding : QSizePolicy::Preferred);
    policy.setHeightForWidth(!fillHeight);
    setSizePolicy(policy);
    setScreen(screen);
}

void CentredColumn::setScreen(QWidget *screen)
{
    if (m_screen == screen)
        return;
    if (m_screen)
        m_screen->deleteLater();
    m_screen = screen;
    if (screen) {
        screen->setParent(this);
        screen->show();
    }
    updateGeometry();
    resizeEvent(nullptr);
}

int CentredColumn::screenHeight(int screenWidth) const
{
    if (!m_screen)
        return 0;
    const int h = m_screen->hasHeightForWidth() ? m_screen->heightForWidth(screenWidth) : m_screen->sizeHint().height();
    return std::max(h, m_screen->minimumSizeHint().height());
}

QRect CentredColumn::columnRect() const
{
    const int outer = std::min(width(), TabPage::columnWidth + m_margins.left() + m_margins.right());
    const int left = (width() - outer) / 2;
    return QRect(left, 0, outer, height()).marginsRemoved(m_margins);
}

int CentredColumn::heightForWidth(int width) const
{
    const int outer = std::min(width, TabPage::columnWidth + m_margins.left() + m_margins.right());
    return screenHeight(outer - m_margins.left() - m_margins.right()) + m_margins.top() + m_margins.bottom();
}

QSize CentredColumn::sizeHint() const
{
    const QSize screen = m_screen ? m_screen->sizeHint() : QSize();
    const int width = std::min(std::max(screen.width(), 0), TabPage::columnWidth) + m_margins.left() + m_margins.right();
    return QSize(width, m_fillHeight ? screen.height() + m_margins.top() + m_margins.bottom() : heightForWidth(width));
}

QSize CentredColumn::minimumSizeHint() const
{
    const QSize screen = m_screen ? m_screen->minimumSizeHint() : QSize();
    return QSize(std::max(screen.width(), 0) + m_margins.left() + m_margins.right(),
                 m_fillHeight ? std::max(screen.height(), 0) + m_margins.top() + m_margins.bottom() : 0);
}

void CentredColumn::resizeEvent(QResizeEvent *)
{
    if (m_screen)
        m_screen->setGeometry(columnRect());
}

bool CentredColumn::event(QEvent *event)
{
    // The screen's own size changed (new content): ask the surroundings for room again.
    if (event->type() == QEvent::LayoutRequest) {
        updateGeometry();
        resizeEvent(nullptr);
    }
    return QWidget::event(event);
}

TabPage::TabPage(QWidget *screen, QWidget *parent) : QScrollArea(parent)
{
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    // A screen narrower than it can be scrolls sideways rather than being cut.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    viewport()->setAutoFillBackground(false);
    m_column = new CentredColumn(screen, QMargins(padding, padding, padding, padding), false);
    m_column->setAutoFillBackground(false);
    setWidget(m_column);
}

} // namespace corvane
