#include "ui/theme/Theme.h"

#include "ui/theme/AppearanceWatcher.h"

#include <QApplication>
#include <QDir>
#include <QFontDatabase>
#include <QHash>
#include <QImage>
#include <QMenu>
#include <QMutex>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QToolTip>
#include <QWidget>

#include <cmath>
#include <memory>
#include <optional>

namespace corvane {

QColor DynamicColor::color(qreal opacity) const
{
    QColor c = resolve(Theme::appearance());
    if (opacity < 1.0)
        c.setAlphaF(c.alphaF() * std::max(0.0, opacity));
    return c;
}

namespace Theme {

namespace {
const QString displayFamily = QStringLiteral("Bricolage Grotesque");
// The text styles' family, shipped with static faces at 400, 500, 600 and 700 (and an italic):
// desktop sans faces often stop at regular and bold, which would draw medium text regular and
// semibold text bold.
const QString textFamily = QStringLiteral("Inter");

// PostScript names looked up so far; registering fonts clears it.
QHash<QString, std::pair<QString, QString>> &customFaces()
{
    static QHash<QString, std::pair<QString, QString>> faces;
    return faces;
}

QString withoutSpaces(QString s)
{
    return s.remove(QLatin1Char(' '));
}

// The family and style whose PostScript name (family and style without spaces, joined by "-") is `name`.
std::optional<std::pair<QString, QString>> faceNamed(const QString &name)
{
    const qsizetype dash = name.indexOf(QLatin1Char('-'));
    const QString familyPart = dash < 0 ? name : name.left(dash);
    const QString stylePart = dash < 0 ? QStringLiteral("Regular") : name.mid(dash + 1);
    for (const QString &family : QFontDatabase::families()) {
        if (withoutSpaces(family).compare(familyPart, Qt::CaseInsensitive) != 0)
            continue;
        for (const QString &style : QFontDatabase::styles(family)) {
            if (withoutSpaces(style).compare(stylePart, Qt::CaseInsensitive) == 0)
                return std::pair{family, style};
        }
    }
    return std::nullopt;
}

// The pixel size for a length in points: a point is a device-independent pixel.
int pixels(qreal size)
{
    return std::max(1, int(std::lround(size)));
}

QList<QPointer<QWidget>> &themedWindows()
{
    static QList<QPointer<QWidget>> windows;
    return windows;
}

// Menus, combo-box lists and tooltips are windows of their own, which take the application's
// palette rather than that of the window they open from; these give them the theme's instead.
bool isPopup(const QWidget *widget)
{
    const Qt::WindowType type = widget->windowType();
    return type == Qt::Popup || type == Qt::ToolTip;
}

void themePopup(QWidget *popup)
{
    popup->setPalette(palette());
    if (qobject_cast<QMenu *>(popup) && !popup->testAttribute(Qt::WA_SetFont))
        popup->setFont(textFont(TextStyle::body));
}

void themePopups()
{
    QToolTip::setPalette(palette());
    if (!qobject_cast<QApplication *>(qApp))
        return;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (isPopup(widget))
            themePopup(widget);
    }
}

// Themes every pop-up as it is polished, just before it first shows.
class PopupTheming : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Polish && watched->isWidgetType()) {
            auto *widget = static_cast<QWidget *>(watched);
            if (widget->isWindow() && isPopup(widget))
                themePopup(widget);
        }
        return false;
    }
};

void followInPopups()
{
    static QPointer<PopupTheming> filter;
    if (filter || !qApp)
        return;
    filter = new PopupTheming(qApp);
    qApp->installEventFilter(filter);
    QToolTip::setFont(textFont(TextStyle::subheadline));
    themePopups();
}
} // namespace

namespace {

// The display font nearest a weight at a size, as the font database has it now.
QFont resolveDisplayFont(int pixelSize, qreal weight)
{
    // Without variation axes the static instance at the nearest weight stands in; a tie goes to
    // the heavier face, as headings err on the bold side.
    QString bestStyle;
    int bestWeight = 0;
    if (QFontDatabase::hasFamily(displayFamily)) {
        for (const QString &style : QFontDatabase::styles(displayFamily)) {
            if (QFontDatabase::italic(displayFamily, style))
                continue;
            const int w = QFontDatabase::weight(displayFamily, style);
            const qreal distance = std::abs(w - weight);
            const qreal bestDistance = std::abs(bestWeight - weight);
            if (bestStyle.isEmpty() || distance < bestDistance || (distance == bestDistance && w > bestWeight)) {
                bestStyle = style;
                bestWeight = w;
            }
        }
    }
    if (bestStyle.isEmpty()) {
        QFont fallback = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
        fallback.setPixelSize(pixelSize);
        fallback.setWeight(QFont::Bold);
        return fallback;
    }
    QFont font(displayFamily);
    font.setStyleName(bestStyle);
    font.setWeight(QFont::Weight(bestWeight));
    font.setPixelSize(pixelSize);
    return font;
}

// Display fonts by pixel size and weight, and the text face, resolved once: the screens ask for
// the same few on every layout pass and every painted row, and the font database's answer changes
// only when fonts are registered, which empties this. Guarded, as a worker may lay out text too.
struct DisplayFonts {
    QMutex mutex;
    QHash<std::pair<int, qreal>, QFont> fonts;
    std::optional<QFont> text;
};

DisplayFonts &displayFonts()
{
    static DisplayFonts fonts;
    return fonts;
}

} // namespace

QFont displayFont(qreal size, qreal weight)
{
    DisplayFonts &cache = displayFonts();
    const std::pair key{pixels(size), weight};
    const QMutexLocker lock(&cache.mutex);
    auto found = cache.fonts.constFind(key);
    if (found == cache.fonts.cend())
        found = cache.fonts.insert(key, resolveDisplayFont(key.first, weight));
    return *found;
}

void registerFonts()
{
    registerFonts(QStringLiteral(":/fonts"));
    // Menus, buttons and fields speak in the body text face too, not the platform's fallback.
    QGuiApplication::setFont(textFont(TextStyle::body));
}

namespace {

// The faces the screens draw in. One missing here is only made ready at its first use.
QList<QFont> screenFonts()
{
    QList<QFont> fonts;
    const std::pair<int, int> display[] = {{14, 700}, {15, 650}, {16, 700}, {17, 700}, {18, 650}, {18, 700}, {18, 800},
                                           {19, 700}, {19, 800}, {20, 700}, {20, 800}, {22, 600}, {22, 700}, {24, 650},
                                           {24, 700}, {24, 800}, {28, 800}, {30, 700}, {30, 800}, {32, 800}, {34, 800}};
    for (const auto &[size, weight] : display)
        fonts.append(displayFont(size, weight));
    for (int size = 9; size <= 13; ++size)
        fonts << monoFont(size) << monoFont(size, true);
    const std::pair<TextStyle, QFont::Weight> text[] = {
        {TextStyle::title3, QFont::Normal},      {TextStyle::title3, QFont::Bold},
        {TextStyle::headline, QFont::Bold},      {TextStyle::body, QFont::Normal},
        {TextStyle::body, QFont::Medium},        {TextStyle::body, QFont::DemiBold},
        {TextStyle::body, QFont::Bold},          {TextStyle::callout, QFont::Normal},
        {TextStyle::callout, QFont::Medium},     {TextStyle::callout, QFont::DemiBold},
        {TextStyle::subheadline, QFont::Normal}, {TextStyle::footnote, QFont::Normal},
        {TextStyle::caption, QFont::Normal},     {TextStyle::caption, QFont::Medium},
        {TextStyle::caption, QFont::DemiBold}};
    for (const auto &[style, weight] : text)
        fonts.append(textFont(style, weight));
    return fonts;
}

} // namespace

void prepareFonts(QObject *context)
{
    static bool started = false;
    if (started)
        return;
    started = true;
    // Drawn as the screens draw: shaped, every letter and figure, the signs the figures use and the
    // marks that isolate a name (which come from a fallback face).
    static const QString sample =
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ abcdefghijklmnopqrstuvwxyz 0123456789 %+-\u2013\u2014\u00B7\u2026"
                       "\u2192\u2191\u2193\u25B2\u25BC()/:;,.?!'\u2019\u201C\u2068Brand\u2069\u201D");
    auto fonts = std::make_shared<QList<QFont>>(screenFonts());
    auto image = std::make_shared<QImage>(2048, 48, QImage::Format_ARGB32_Premultiplied);
    auto *timer = new QTimer(context);
    timer->setInterval(0);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, fonts, image] {
        if (fonts->isEmpty()) {
            timer->deleteLater();
            return;
        }
        QPainter painter(image.get());
        painter.setFont(fonts->takeFirst());
        painter.drawText(QPointF(0, 36), sample);
    });
    timer->start();
}

void registerFonts(const QString &folder)
{
    const QDir dir(folder);
    for (const QString &file : dir.entryList({QStringLiteral("*.ttf")}, QDir::Files, QDir::Name))
        QFontDatabase::addApplicationFont(dir.filePath(file));
    customFaces().clear();
    {
        const QMutexLocker lock(&displayFonts().mutex);
        displayFonts().fonts.clear();
        displayFonts().text.reset();
    }
}

QFont customFont(const QString &postScriptName, qreal size)
{
    auto &faces = customFaces();
    auto found = faces.constFind(postScriptName);
    if (found == faces.constEnd()) {
        const auto face = faceNamed(postScriptName);
        found = faces.insert(postScriptName, face.value_or(std::pair{postScriptName, QString()}));
    }
    QFont font(found->first);
    if (!found->second.isEmpty()) {
        font.setStyleName(found->second);
        font.setWeight(QFont::Weight(QFontDatabase::weight(found->first, found->second)));
    }
    font.setPixelSize(pixels(size));
    return font;
}

QFont monoFont(qreal size, bool medium)
{
    return customFont(medium ? QStringLiteral("DMMono-Medium") : QStringLiteral("DMMono-Regular"), size);
}

QFont textFont(TextStyle style)
{
    return textFont(style, style == TextStyle::headline ? QFont::Bold : QFont::Normal);
}

QFont textFont(TextStyle style, QFont::Weight weight)
{
    int size = 13;
    switch (style) {
    case TextStyle::largeTitle: size = 26; break;
    case TextStyle::title: size = 22; break;
    case TextStyle::title2: size = 17; break;
    case TextStyle::title3: size = 15; break;
    case TextStyle::headline: size = 13; break;
    case TextStyle::body: size = 13; break;
    case TextStyle::callout: size = 12; break;
    case TextStyle::subheadline: size = 11; break;
    case TextStyle::footnote: size = 10; break;
    case TextStyle::caption: size = 10; break;
    case TextStyle::caption2: size = 10; break;
    }
    QFont font;
    {
        DisplayFonts &cache = displayFonts();
        const QMutexLocker lock(&cache.mutex);
        if (!cache.text)
            cache.text = QFontDatabase::hasFamily(textFamily) ? QFont(textFamily)
                                                              : QFontDatabase::systemFont(QFontDatabase::GeneralFont);
        font = *cache.text;
    }
    font.setPixelSize(size);
    font.setWeight(weight);
    return font;
}

Appearance appearance()
{
    const AppearanceWatcher *watcher = AppearanceWatcher::instance();
    return watcher ? watcher->appearance() : Appearance::light;
}

void setAppearanceOverride(std::optional<Appearance> appearance)
{
    if (AppearanceWatcher *watcher = AppearanceWatcher::instance())
        watcher->setOverride(appearance);
}

QPalette palette()
{
    QPalette p;
    const QColor text = ink.color();
    const QColor window = background.color();
    const QColor base = card.color();
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, inset.color());
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, base);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::BrightText, text);
    p.setColor(QPalette::ToolTipBase, base);
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::Highlight, selection.color());
    p.setColor(QPalette::HighlightedText, text);
    p.setColor(QPalette::Link, text);
    p.setColor(QPalette::LinkVisited, text);
    p.setColor(QPalette::PlaceholderText, muted.color());
    p.setColor(QPalette::Mid, line.color());
    p.setColor(QPalette::Midlight, line.color());
    p.setColor(QPalette::Light, base);
    p.setColor(QPalette::Dark, fog.color());
    p.setColor(QPalette::Shadow, fog.color());
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, muted.color());
    return p;
}

void applyPalette(QWidget *window)
{
    if (!window)
        return;
    window->setPalette(palette());
    auto &windows = themedWindows();
    windows.removeAll(nullptr);
    if (windows.contains(window))
        return;
    windows.append(window);
    followInPopups();
    static QPointer<AppearanceWatcher> followed;
    AppearanceWatcher *watcher = AppearanceWatcher::instance();
    if (watcher && followed != watcher) {
        followed = watcher;
        QObject::connect(watcher, &AppearanceWatcher::appearanceChanged, watcher, [] {
            themedWindows().removeAll(nullptr);
            for (const QPointer<QWidget> &w : themedWindows())
                w->setPalette(palette());
            themePopups();
        });
    }
}

} // namespace Theme
} // namespace corvane
