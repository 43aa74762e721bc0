#pragma once

#include "ui/theme/Theme.h"

#include <QDBusConnection>
#include <QObject>

#include <optional>

class QDBusVariant;

namespace corvane {

// Follows the desktop's light or dark preference: the freedesktop portal's colour-scheme setting
// over D-Bus when the portal states one, else the lightness of the application palette's window
// colour. An override set by the render tools wins over both.
class AppearanceWatcher : public QObject {
    Q_OBJECT
public:
    // Reads the portal on `bus` once and then follows its change signal; a bus without a portal
    // leaves the decision to the palette.
    explicit AppearanceWatcher(const QDBusConnection &bus, QObject *parent = nullptr);

    // The process's own watcher on the session bus, made on first use; it repaints every widget
    // when the appearance changes. Null before the application object exists.
    static AppearanceWatcher *instance();

    Appearance appearance() const { return m_current; }
    std::optional<Appearance> portalAppearance() const { return m_portal; }
    void setOverride(std::optional<Appearance> appearance);

    // The portal's colour-scheme value (1 dark, 2 light, 0 or anything else no preference).
    static std::optional<Appearance> fromColorScheme(const QVariant &value);

signals:
    void appearanceChanged(corvane::Appearance appearance);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private slots:
    void settingChanged(const QString &group, const QString &key, const QDBusVariant &value);

private:
    void refresh();

    std::optional<Appearance> m_override;
    std::optional<Appearance> m_portal;
    Appearance m_current = Appearance::light;
};

} // namespace corvane
