/*
 * Helpers for tearing down and laying out report widgets; clearLayout hands each widget it removes
 * to retireWidget.
 */
#include "ui/report/ReportParts.h"

#include <QGridLayout>
#include <QLayout>
#include <QWidget>

namespace corvane {

void retireWidget(QWidget *widget)
{
    if (!widget)
        return;
    widget->hide();
    widget->setParent(nullptr);
    widget->deleteLater();
}

void clearLayout(QLayout *layout, QWidget *keep)
{
    // takeAt(0) empties the layout from the front until it returns null; deleting the item frees
    // the layout entry, or a nested layout itself, but not a retired widget.
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            if (widget == keep)
                widget->hide();
            else
                retireWidget(widget);
        } else if (QLayout *inner = item->layout()) {
            clearLayout(inner, keep);
        }
        delete item;
    }
}

QGridLayout *marginlessGrid(QWidget *holder, int horizontalSpacing, int verticalSpacing)
{
    auto *layout = new QGridLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setHorizontalSpacing(horizontalSpacing);
    layout->setVerticalSpacing(verticalSpacing);
    return layout;
}

} // namespace corvane
