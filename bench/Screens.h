#pragma once

// What every benchmark of the screens shares: an offscreen application on one
// core (unless told otherwise), with the theme's fonts registered, as the app
// draws with them.

#include "Figures.h"

#include "ui/theme/Theme.h"

#include <QApplication>
#include <memory>

namespace corvane::bench {

inline std::unique_ptr<QApplication> screenApplication(int &argc, char **argv, bool oneCore = true)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    auto app = std::make_unique<QApplication>(argc, argv);
    if (oneCore)
        pinToOneCore();
    Theme::registerFonts();
    return app;
}

} // namespace corvane::bench
