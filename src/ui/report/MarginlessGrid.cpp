/*
 * Creates a grid layout set on `holder`, with zero content margins and the given spacings, and
 * returns it for the caller to fill.
 */
#include "ui/report/MarginlessGrid.h"

#include <QGridLayout>
#include <QWidget>

namespace corvane {

QGridLayout *marginlessGrid(QWidget *holder, int horizontalSpacing, int verticalSpacing)
{
    auto *layout = new QGridLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setHorizontalSpacing(horizontalSpacing);
    layout->setVerticalSpacing(verticalSpacing);
    return layout;
}

} // namespace corvane
