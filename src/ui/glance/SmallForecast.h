#pragma once

#include "analysis/WidgetSnapshot.h"

#include <QWidget>

namespace corvane {

// The small widget: one brand's visibility, condition and change since the check before, from
// the top left corner down.
class SmallForecast : public QWidget {
    Q_OBJECT
public:
    explicit SmallForecast(const WidgetSnapshot::Brand &brand, QWidget *parent = nullptr);
};

} // namespace corvane
