#pragma once

// The app's icon: the pale sky with the logo mark over it. The window and tray icon, the picture of
// "--render-icon" and the installed icon files are all drawn from this one artwork. Its colours
// are fixed, so it looks the same in either appearance.

#include <QByteArray>
#include <QIcon>
#include <QImage>
#include <QWidget>

namespace corvane::AppIcon {

// The artwork's side, in points.
inline constexpr int side = 1024;

// The artwork as a widget `side` points square.
QWidget *artwork();
// The artwork drawn `pixels` square, the drawing itself scaled, for the icon sizes.
QImage image(int pixels);
// The window and tray icon: the artwork at the usual sizes.
QIcon icon();
// The artwork as a scalable SVG document titled "Corvane"; empty when none came out.
QByteArray svg();

} // namespace corvane::AppIcon
