#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>

#include <optional>

class QWidget;

namespace corvane {

enum class Appearance { light, dark };

// A palette colour with a light and a dark value. It is resolved each time it is drawn, so a
// change of appearance repaints with the other value; a fixed colour has the same value twice.
class DynamicColor {
public:
    constexpr DynamicColor(QRgb light, QRgb dark) : m_light(light), m_dark(dark) {}
    constexpr explicit DynamicColor(QRgb both) : m_light(both), m_dark(both) {}
    // Any plain colour, the same in both appearances (a caller's white line, say).
    DynamicColor(const QColor &both) : m_light(both.rgba()), m_dark(both.rgba()) {}

    QColor light() const { return QColor::fromRgba(m_light); }
    QColor dark() const { return QColor::fromRgba(m_dark); }
    QColor resolve(Appearance appearance) const { return appearance == Appearance::dark ? dark() : light(); }
    // The value for the appearance being drawn now, its alpha scaled by `opacity`.
    QColor color(qreal opacity = 1.0) const;

    friend constexpr bool operator==(const DynamicColor &, const DynamicColor &) = default;

private:
    QRgb m_light;
    QRgb m_dark;
};

// The platform's text styles for running text; they map onto the shipped text family (the system
// font when it is not registered) at fixed pixel sizes (body 13, callout 12, caption2 10, ...).
enum class TextStyle { largeTitle, title, title2, title3, headline, body, callout, subheadline, footnote, caption, caption2 };

// The single source of the system's look.
namespace Theme {

inline constexpr DynamicColor background{qRgb(234, 244, 251), qRgb(15, 26, 36)};
inline constexpr DynamicColor card{qRgb(255, 255, 255), qRgb(23, 38, 54)};
inline constexpr DynamicColor inset{qRgb(244, 249, 253), qRgb(29, 47, 66)};
inline constexpr DynamicColor ink{qRgb(27, 42, 56), qRgb(234, 242, 248)};
inline constexpr DynamicColor muted{qRgb(79, 101, 119), qRgb(159, 179, 196)};
inline constexpr DynamicColor line{qRgb(220, 229, 236), qRgb(42, 62, 82)};
inline constexpr DynamicColor night{qRgb(27, 42, 56), qRgb(30, 50, 70)};
inline constexpr DynamicColor cloud{qRgb(185, 201, 214)};
inline constexpr DynamicColor sun{qRgb(255, 194, 60)};
inline constexpr DynamicColor selection{qRgb(214, 234, 248), qRgb(39, 64, 88)};
inline constexpr DynamicColor fog{qRgb(201, 209, 216), qRgb(74, 93, 110)};
inline constexpr DynamicColor amber{qRgb(154, 91, 0), qRgb(255, 194, 60)};
// The light ink as a colour that ignores the appearance: the sun button's text, the outline of
// the widget's empty mark.
inline constexpr DynamicColor fixedInk{qRgb(27, 42, 56)};

// The display family at `size` points (device-independent pixels) and the static instance nearest
// `weight` (100..900); the bold system font of that size when the family is missing.
QFont displayFont(qreal size, qreal weight);

// Registers every .ttf compiled into the theme's resources for this process and makes the body
// text style the application's default font. Files that do not register are skipped; registering
// again is harmless.
void registerFonts();
// The same over the .ttf files at the top level of `folder` (a resource path or a directory).
void registerFonts(const QString &folder);

// A face selected by its PostScript name ("DMMono-Regular", "DMMono-Medium") at a fixed `size`
// that ignores the user's text size. An unknown name gets the platform's substitute.
QFont customFont(const QString &postScriptName, qreal size);
// The monospaced face, DM Mono, at a fixed `size`: regular, or medium when `medium`.
QFont monoFont(qreal size, bool medium = false);

// A platform text style at its usual weight (headline bold, the rest regular), or at `weight`.
QFont textFont(TextStyle style);
QFont textFont(TextStyle style, QFont::Weight weight);

// Makes the faces the screens draw in ready, one a turn of the event loop while `context` lives,
// once a process: a face's first use reads its file, its shaping tables and its glyphs, which
// would otherwise fall on the first click that shows it (the first brand opened). For the
// window's thread, once it has shown.
void prepareFonts(QObject *context);

// The appearance being drawn: the override when set, else the desktop's colour-scheme setting,
// else the lightness of the application palette's window colour.
Appearance appearance();
// Pins the appearance (the render tools' --dark); nullopt follows the desktop again.
void setAppearanceOverride(std::optional<Appearance> appearance);

// A widget palette from the theme for the current appearance: window background, ink text,
// card bases, selection highlight, muted placeholders.
QPalette palette();
// Gives `window` the theme palette now and again whenever the appearance changes, so views that
// take their colour from the surroundings follow it. From the first call on, every pop-up (menus,
// combo-box lists, tooltips) takes the theme palette too, menus the body text style.
void applyPalette(QWidget *window);

} // namespace Theme
} // namespace corvane
