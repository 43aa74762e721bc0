/*
 * Draws a one-colour theme pictogram at a point size, and asks for a box at least as wide as its
 * frame.
 */
#include "ui/intro/IntroSymbol.h"

#include "ui/theme/Symbols.h"

#include <cmath>

namespace corvane {

IntroSymbol::IntroSymbol(QString name, qreal size, DynamicColor colour, int frame, QWidget *parent)
    : SymbolIcon(std::move(name), Symbols::pointSize(size), colour, colour, parent), m_side(size), m_frame(frame)
{
}

QSize IntroSymbol::sizeHint() const
{
    const int side = int(std::ceil(m_side));
    // For example, size 19.2 in a frame of 32 hints 32×20.
    return QSize(std::max(m_frame, side), side);
}

} // namespace corvane
