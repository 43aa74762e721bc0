#include "CentredColumn.h"

#include "ui/theme/ClearLayout.h"
#include "ui/theme/Focus.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace corvane {

CentredColumn::CentredColumn(QWidget *screen, QMargins margins, bool fillHeight, QWidget *parent)
    : QWidget(parent), m_fillHeight(fillHeight)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_column = new QWidget(this);
    m_column->setMaximumWidth(columnWidth + margins.left() + margins.right());
    m_column->setSizePolicy(QSizePolicy::Expanding, fillHeight ? QSizePolicy::Expanding : QSizePolicy::Preferred);
    m_stack = new QVBoxLayout(m_column);
    m_stack->setContentsMargins(margins);
    m_stack->setSpacing(0);
    // The column takes the width up to its maximum; only what is left over goes to the sides.
    row->addStretch(1);
    row->addWidget(m_column, 100000);
    row->addStretch(1);
    Focus::addQuietPlace(this);
    setScreen(screen);
}

void CentredColumn::setScreen(QWidget *screen)
{
    if (m_screen == screen)
        return;
    // The focus the old screen held waits in the column's quiet place, and Tab goes on into the
    // new screen.
    const QWidget *focus = window()->focusWidget();
    const bool handOver = focus && isAncestorOf(focus);
    if (handOver)
        Focus::rest(this);
    clearLayout(m_stack);
    m_screen = screen;
    if (screen) {
        m_stack->addWidget(screen, m_fillHeight ? 1 : 0);
        if (!m_fillHeight)
            m_stack->addStretch(1);
    }
}

} // namespace corvane
