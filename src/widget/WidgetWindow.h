#pragma once

#include "ui/glance/ForecastTile.h"

#include <QPoint>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <optional>

namespace corvane {

class Defaults;
class WidgetTimeline;

// The desktop widget's own window: frameless, on the widget's tile, moved by dragging it
// anywhere. It stays out of the taskbar and the window switcher, like the rest of the desktop. It
// keeps its size family and its place in its settings, and a click on a linked part of the
// forecast asks for that brand's link to be opened. The context menu changes the size and closes
// it; the menu key (or Shift+F10) opens it from the keyboard.
class WidgetWindow : public QWidget {
    Q_OBJECT
public:
    // Whether the size and place chosen are kept for the next start, or only for this run (a
    // preview must not move the real widget).
    enum class Memory { kept, thisRunOnly };
    // `family` overrides (and, when kept, replaces) the remembered size; without either it is medium.
    WidgetWindow(Defaults &settings, std::optional<WidgetFamily> family, Memory memory = Memory::kept,
                 QWidget *parent = nullptr);

    void setSnapshot(const WidgetSnapshot &snapshot);
    // Shows each entry of `timeline` as it comes.
    void follow(WidgetTimeline *timeline);
    const WidgetSnapshot &snapshot() const { return m_snapshot; }

    WidgetFamily family() const { return m_family; }
    void setFamily(WidgetFamily family);

    ForecastTile *tile() const { return m_tile; }

    // Where the window stands by default: the top right corner of the primary screen.
    QPoint defaultPosition() const;
    // Stores the position now (otherwise a moment after the user's last move).
    void savePosition();

    static QString familyKey() { return QStringLiteral("widgetFamily"); }
    static QString xKey() { return QStringLiteral("widgetX"); }
    static QString yKey() { return QStringLiteral("widgetY"); }

signals:
    void linkActivated(const QUrl &url);
    // The widget was closed (a tool window's closing doesn't end the program by itself).
    void closed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    // Hands a drag that has begun to the window manager, which then moves the window with the
    // pointer; false where it can't (the window then follows the pointer itself).
    virtual bool handDragToWindowManager();

private:
    void rebuild();
    // Asks an X11 window manager to leave the window out of the taskbar and the pager.
    void stayOffTheTaskbar();
    // The part of the tile that has keyboard focus, as an index into its focus chain; none
    // when the focus is elsewhere.
    std::optional<int> focusedPart() const;
    std::optional<QPoint> rememberedPosition() const;
    // Runs a settings write; one that fails keeps the value for this session and says so on the
    // widget, since menus, timers and the mouse call in here and nothing may be thrown at Qt.
    void storeSettings(const std::function<void()> &write);
    void showSettingsProblem();

    Defaults &m_settings;
    Memory m_memory;
    WidgetFamily m_family;
    WidgetSnapshot m_snapshot;
    ForecastTile *m_tile = nullptr;
    QTimer m_saveTimer;
    // Why the settings weren't stored, until the widget is on screen to say so.
    std::optional<QString> m_settingsProblem;
    // While the context menu is open: its closing would take a tooltip shown meanwhile down.
    bool m_inMenu = false;

    // Dragging: where the press was, where the window was then, and whether it has moved since.
    std::optional<QPoint> m_pressGlobal;
    QPoint m_pressWindow;
    bool m_dragging = false;
    // Whether the user has moved the window since the last press or showing: only then is a move
    // the user's place to keep, not one the window manager or Qt report while placing the window.
    bool m_movedByUser = false;
};

} // namespace corvane
