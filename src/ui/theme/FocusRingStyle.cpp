#include "ui/theme/FocusRingStyle.h"

#include "ui/theme/Focus.h"
#include "ui/theme/TextBlock.h"

#include <QStyleOption>

namespace corvane {

void FocusRingStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                                   const QWidget *widget) const
{
    if (element == PE_FrameFocusRect) {
        paintFocusRing(*painter, option->rect, 4);
        return;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
    if ((element == PE_PanelButtonCommand || element == PE_PanelButtonTool) && Focus::shown(*option))
        paintFocusRing(*painter, option->rect, 4);
}

} // namespace corvane
