#include "ui/theme/ClearLayout.h"

#include <QLayout>
#include <QWidget>

namespace corvane {

namespace {

// Gives `focusTo` the keyboard focus that `widget` or one of its children holds, or would hold
// once its window is active again, before hiding `widget` hands it on down the window.
void handOnFocus(QWidget *widget, QWidget *focusTo)
{
    if (!focusTo)
        return;
    QWidget *focus = widget->window()->focusWidget();
    if (focus && (focus == widget || widget->isAncestorOf(focus)))
        focusTo->setFocus(Qt::OtherFocusReason);
}

} // namespace

void retireWidget(QWidget *widget, QWidget *focusTo)
{
    if (!widget)
        return;
    handOnFocus(widget, focusTo);
    widget->hide();
    widget->setParent(nullptr);
    widget->deleteLater();
}

void clearLayout(QLayout *layout, QWidget *keep, QWidget *focusTo)
{
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            if (widget == keep) {
                handOnFocus(widget, focusTo);
                widget->hide();
            } else {
                retireWidget(widget, focusTo);
            }
        } else if (QLayout *inner = item->layout()) {
            clearLayout(inner, keep, focusTo);
        }
        delete item;
    }
}

} // namespace corvane
