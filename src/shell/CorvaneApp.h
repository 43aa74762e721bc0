#pragma once

// The running app: the one model's windows (the main window and Settings),
// the tray icon with its menu, and the links that reach the app. It is made
// over a model that lives as long as it does.

#include "model/Project.h"
#include "ui/main/MainWindow.h"
#include "ui/main/TrayIcon.h"
#include "ui/main/TrayPanel.h"
#include "ui/main/SettingsWindow.h"

#include <QElapsedTimer>
#include <QRect>

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <chrono>
#include <functional>
#include <optional>

class QAction;
class QMenu;
class QSystemTrayIcon;

namespace corvane {

class AppModel;
class DesktopTray;
class QuitSignals;
class SingleInstance;

class CorvaneApp : public QObject {
    Q_OBJECT
public:
    struct Options {
        // Whether the desktop shows tray icons; none asks it, and watches for a tray coming up.
        std::optional<bool> tray;
        // Brings the desktop widget up to date each time the main window is shown; none is the
        // app's own snapshot file, written in the background.
        std::function<void(const QList<Project> &)> refreshWidget;
    };

    explicit CorvaneApp(AppModel &model, Options options = {}, QObject *parent = nullptr);
    ~CorvaneApp() override;

    AppModel &model() const { return m_model; }
    MainWindow *mainWindow() const { return m_mainWindow; }
    SettingsWindow *settingsWindow() const { return m_settingsWindow; }
    // None until the desktop shows a tray.
    QSystemTrayIcon *tray() const { return m_tray; }
    // The tray's menu, panel and the label its icon follows; none where the desktop is told to
    // show no tray icons.
    QMenu *trayMenu() const { return m_trayMenu; }
    TrayPanel *trayPanel() const { return m_panel; }
    TrayIcon *trayIcon() const { return m_trayIcon; }

    // Opens the panel under or over the tray icon where the desktop tells its place, else by the
    // pointer; closes it when it is open.
    void toggleTrayPanel();
    void showTrayPanel();
    // Where a panel of `panel` size goes for an `anchor` (the icon, or the pointer as an empty
    // rectangle) on a screen whose free area is `screen`: under the anchor when it lies in the
    // upper half, else over it, centred on it, kept inside the screen.
    static QPoint panelPosition(QSize panel, QRect anchor, QRect screen);
    // The height a panel has there without covering the anchor: from the anchor to the far edge
    // of the free area, the gap left out.
    static int panelRoom(QRect anchor, QRect screen);

    // Shows the main window and brings it forward.
    void showMainWindow();
    void showSettings();
    // Ends the app: the edit in progress in a field is handed on as a move of the focus would
    // hand it on, a running check stops as Stop stops it and is stored, an import under way, the
    // store's last write and the keyring's writes of the keys (a key typed in a field included)
    // are waited for, then the event loop ends. The wait for the check is
    // bounded by quitWait; an import, local, is waited for to its end, the window saying so.
    // Asked again meanwhile, nothing more happens.
    void quit();
    static constexpr std::chrono::seconds quitWait{10};

    // A link "corvane://brand/<UUID>" of a stored project shows its Forecast;
    // anything else is ignored without a word. Links that come while the
    // projects still load are kept and followed once they are in.
    void handleOpenURL(const QString &link);
    // Takes what a later launch hands over: a link is delivered as the desktop
    // would deliver it (the main window comes forward, then the link is handled).
    void listen(SingleInstance &instance);
    // Quits on the first SIGTERM or SIGINT; a later one ends the event loop at once, leaving a
    // check that has not wound down yet unsaved.
    void listen(QuitSignals &quitSignals);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void mainWindowClosed();
    void handOnEdits();
    void openLinkedBrand(const QUuid &brand);
    void updateTray();
    void showTrayIcon();
    void hideTrayPanel();

    AppModel &m_model;
    Options m_options;
    QPointer<MainWindow> m_mainWindow;
    QPointer<SettingsWindow> m_settingsWindow;
    QSystemTrayIcon *m_tray = nullptr;
    QMenu *m_trayMenu = nullptr;
    QAction *m_checkAllAction = nullptr;
    QPointer<TrayPanel> m_panel;
    QPointer<TrayIcon> m_trayIcon;
    // Watches for a tray while the icon waits for one.
    QPointer<DesktopTray> m_trayArrival;
    // Since the panel last closed: a click on the icon that closed it must not open it again.
    QElapsedTimer m_panelClosed;
    // Where the open panel was placed from, so it stays by its anchor as its height changes.
    QRect m_panelAnchor;
    QRect m_panelArea;
    bool m_quitting = false;
    // The brands of the links that came before the projects were in, in the order they came.
    QList<QUuid> m_linksAwaitingLoad;
};

} // namespace corvane
