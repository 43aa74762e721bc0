#include "TabPage.h"

namespace corvane {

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
