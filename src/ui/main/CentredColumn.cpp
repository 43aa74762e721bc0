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
    setScreen(screen);
}

void CentredColumn::setScreen(QWidget *screen)
{
    if (m_screen == screen)
        return;
    // The focus the old screen held stays in the column, not handed to an unrelated control, and
    // goes on to the new screen.
    clearLayout(m_stack, nullptr, this);
    m_screen = screen;
    if (screen) {
        m_stack->addWidget(screen, m_fillHeight ? 1 : 0);
        if (!m_fillHeight)
            m_stack->addStretch(1);
        if (window()->focusWidget() == this) {
            // Shown now rather than on the next turn of the event loop, so it can take the focus.
            screen->show();
            Focus::handTo(screen, this);
        }
    }
}

} // namespace corvane
