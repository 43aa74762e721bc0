/*
 * Empties layouts. clearLayout takes items one at a time from index 0, recurses into nested
 * layouts, deletes each item, and hands each widget to retireWidget except `keep`, which is only
 * hidden and stays alive with its parent.
 */
#include "ui/theme/ClearLayout.h"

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

} // namespace corvane
