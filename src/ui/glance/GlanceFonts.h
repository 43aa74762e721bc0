#pragma once

#include "ui/theme/Theme.h"

#include <QFont>

// The faces the widget's views name.
namespace corvane::GlanceFonts {

inline QFont caption()
{
    return Theme::textFont(TextStyle::caption);
}

inline QFont captionSemibold()
{
    return Theme::textFont(TextStyle::caption, QFont::DemiBold);
}

// The display face with `tracking` points between letters.
inline QFont display(qreal size, qreal weight, qreal tracking = 0)
{
    QFont font = Theme::displayFont(size, weight);
    if (tracking != 0)
        font.setLetterSpacing(QFont::AbsoluteSpacing, tracking);
    return font;
}

} // namespace corvane::GlanceFonts
