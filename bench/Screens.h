#pragma once

// What every benchmark of the screens shares: an offscreen application on one
// core, with the theme's fonts registered, as the app draws with them.

#include "Figures.h"

#include "ui/theme/Theme.h"

#include <QApplication>
#include <memory>

namespace corvane::bench {

inline std::unique_ptr<QApplication> screenApplication(int &argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    auto app = std::make_unique<QApplication>(argc, argv);
    pinToOneCore();
    Theme::registerFonts();
    return app;
}

} // namespace corvane::bench
