#include "ui/report/ReportParts.h"

#include "ui/theme/Theme.h"

#include <QLayout>
#include <QWidget>

namespace corvane {

QFont monoFont(qreal size, bool medium)
{
    return Theme::customFont(medium ? QStringLiteral("DMMono-Medium") : QStringLiteral("DMMono-Regular"), size);
}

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
