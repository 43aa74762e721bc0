#pragma once

#include "ui/theme/SymbolViews.h"

namespace corvane {

// A theme pictogram as the introduction's pages show it: `size` points square in one colour,
// centred in a frame `frame` points wide (0: as wide as the pictogram).
class IntroSymbol : public SymbolIcon {
    Q_OBJECT
public:
    IntroSymbol(QString name, qreal size, DynamicColor colour, int frame = 0, QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

private:
    qreal m_side;
    int m_frame;
};

} // namespace corvane
