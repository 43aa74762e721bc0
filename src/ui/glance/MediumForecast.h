#pragma once

#include "analysis/WidgetSnapshot.h"

#include <QWidget>

namespace corvane {

// The medium widget: the small one's reading of a brand beside its first three fog warnings.
class MediumForecast : public QWidget {
    Q_OBJECT
public:
    explicit MediumForecast(const WidgetSnapshot::Brand &brand, QWidget *parent = nullptr);

    static constexpr int readingWidth = 130;
};

} // namespace corvane
