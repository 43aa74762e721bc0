#include "CorvaneApp.h"

#include "DesktopTray.h"
#include "QuitSignals.h"
#include "SingleInstance.h"
#include "analysis/WidgetHost.h"
#include "app/AppModel.h"
#include "app/Detached.h"
#include "base/Text.h"
#include "ui/theme/AppIcon.h"
#include "ui/theme/Theme.h"
#include "ui/main/MainWindow.h"
#include "ui/main/SettingsWindow.h"

#include <QApplication>
#include <QCursor>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QUrl>

#include <utility>

namespace corvane {

namespace {
// The host of a link exactly as written: URLs read their host in lower case,
// but only "brand" in lower case is the app's.
QString writtenHost(const QString &link)
{
    const qsizetype start = link.indexOf(QStringLiteral("://"));
    if (start < 0)
        return {};
    const qsizetype from = start + 3;
    qsizetype end = from;
    while (end < link.size() && link[end] != u'/' && link[end] != u'?' && link[end] != u'#')
        ++end;
    return link.mid(from, end - from);
}

// Quits once the model has wound down. The app may go first (its test ends, say); then the
// loop it belonged to is left alone.
QCoro::Task<> quitOnceSettled(QPointer<CorvaneApp> app)
{
    try {
        co_await app->model().prepareToQuit(CorvaneApp::quitWait);
    } catch (...) {
        // Nothing that failed while winding down may keep the app from ending.
    }
    if (app)
        QCoreApplication::quit();
}

// The last path component, a trailing slash aside.
QString lastPathComponent(const QUrl &url)
{
    QStringList parts = url.path(QUrl::FullyDecoded).split(u'/', Qt::SkipEmptyParts);
    return parts.isEmpty() ? QString() : parts.last();
}
} // namespace

CorvaneApp::CorvaneApp(AppModel &model, Options options, QObject *parent)
    : QObject(parent)
    , m_model(model)
    , m_options(std::move(options))
{
    if (!m_options.refreshWidget)
        // Every brand's glance is built for the snapshot: off the window's thread, which a
        // few years of checks would hold for a good part of a second.
        m_options.refreshWidget = &WidgetHost::refreshInBackground;
    // Closing the main window decides for itself whether the app goes on.
    QApplication::setQuitOnLastWindowClosed(false);
    const QIcon icon = AppIcon::icon();
    QApplication::setWindowIcon(icon);

    m_mainWindow = new MainWindow(model);
    m_mainWindow->setAttribute(Qt::WA_QuitOnClose, false);
    // The desktop widget shows the brands once they are here; an empty list while they load would wipe it.
    connect(m_mainWindow, &MainWindow::shown, this, [this] {
        if (!m_model.loadingProjects())
            m_options.refreshWidget(m_model.projectList().projects());
    });
    connect(&model, &AppModel::loadingProjectsChanged, this, [this] {
        if (m_mainWindow && m_mainWindow->isVisible())
            m_options.refreshWidget(m_model.projectList().projects());
        // After the model has selected what the load found, so the link has the last word.
        const QList<QUuid> linked = std::exchange(m_linksAwaitingLoad, {});
        for (const QUuid &brand : linked)
            openLinkedBrand(brand);
    });
    connect(m_mainWindow, &MainWindow::closed, this, &CorvaneApp::mainWindowClosed);
    connect(m_mainWindow, &MainWindow::settingsRequested, this, &CorvaneApp::showSettings);
    connect(m_mainWindow, &MainWindow::quitRequested, this, &CorvaneApp::quit);

    m_settingsWindow = new SettingsWindow(model);
    m_settingsWindow->setAttribute(Qt::WA_QuitOnClose, false);
    m_mainWindow->shareAppShortcuts(m_settingsWindow);

    if (m_options.tray.value_or(true)) {
        m_panel = new TrayPanel(model);
        m_panel->setWindowFlags(Qt::Popup | Qt::FramelessWindowHint);
        m_panel->setAttribute(Qt::WA_QuitOnClose, false);
        m_panel->setWindowTitle(QStringLiteral("Corvane"));
        Theme::applyPalette(m_panel);
        m_panel->installEventFilter(this);
        connect(m_panel, &TrayPanel::openRequested, this, [this] {
            hideTrayPanel();
            showMainWindow();
        });
        connect(m_panel, &TrayPanel::quitRequested, this, &CorvaneApp::quit);
        m_trayIcon = new TrayIcon(model.projectList(), model.reports());
        connect(m_trayIcon, &TrayIcon::changed, this, &CorvaneApp::updateTray);

        // The menu stays for desktops whose tray shows only menus.
        m_trayMenu = new QMenu;
        m_trayMenu->addAction(QStringLiteral("Open Corvane"), this, &CorvaneApp::showMainWindow);
        m_checkAllAction = m_trayMenu->addAction(QStringLiteral("Check all now"), m_panel.data(), &TrayPanel::checkAllNow);
        m_trayMenu->addAction(QStringLiteral("Settings\u2026"), this, &CorvaneApp::showSettings);
        m_trayMenu->addSeparator();
        m_trayMenu->addAction(QStringLiteral("Quit"), this, &CorvaneApp::quit);
        connect(&model.checks(), &CheckSession::runningChanged, this, &CorvaneApp::updateTray);
        connect(&model, &AppModel::openAIKeyChanged, this, &CorvaneApp::updateTray);
        connect(&model.projectList(), &ProjectList::projectsChanged, this, &CorvaneApp::updateTray);
        connect(&model.chatGPTConnection(), &ChatGPTConnection::accountChanged, this, &CorvaneApp::updateTray);
        updateTray();
        if (m_options.tray) {
            showTrayIcon();
        } else {
            // At login the app may start before the desktop's panel: the icon waits for a tray.
            m_trayArrival = new DesktopTray(this);
            connect(m_trayArrival, &DesktopTray::cameUp, this, &CorvaneApp::showTrayIcon);
            if (DesktopTray::isUp())
                showTrayIcon();
        }
    }
}

void CorvaneApp::showTrayIcon()
{
    if (m_tray)
        return;
    // Made only now that a tray is up, as Qt settles at the first icon which kind of tray it
    // serves; a tray that goes and comes back later gets the icon again from Qt itself.
    if (m_trayArrival)
        m_trayArrival->deleteLater();
    m_tray = new QSystemTrayIcon(this);
    m_tray->setContextMenu(m_trayMenu);
    connect(m_tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger)
            toggleTrayPanel();
        else if (reason == QSystemTrayIcon::DoubleClick)
            showMainWindow();
    });
    updateTray();
    m_tray->show();
}

CorvaneApp::~CorvaneApp()
{
    delete m_tray;
    delete m_trayMenu;
    delete m_panel;
    delete m_trayIcon;
    delete m_settingsWindow;
    delete m_mainWindow;
}

void CorvaneApp::showMainWindow()
{
    m_mainWindow->show();
    m_mainWindow->setWindowState(m_mainWindow->windowState() & ~Qt::WindowMinimized);
    m_mainWindow->raise();
    // A sheet open over the window is where the user left the keyboard, and the window under it
    // takes none: the sheet is the one brought forward.
    QWidget *front = m_mainWindow;
    if (QWidget *modal = QApplication::activeModalWidget()) {
        for (QWidget *under = modal->parentWidget(); under; under = under->parentWidget()) {
            if (under == m_mainWindow) {
                front = modal;
                break;
            }
        }
    }
    front->raise();
    front->activateWindow();
}

void CorvaneApp::showSettings()
{
    m_settingsWindow->show();
    m_settingsWindow->raise();
    m_settingsWindow->activateWindow();
}

void CorvaneApp::quit()
{
    if (m_quitting)
        return;
    m_quitting = true;
    handOnEdits();
    startForUser(m_model, quitOnceSettled(this));
}

void CorvaneApp::handOnEdits()
{
    // A field hands on its edit when the focus leaves it; the quit leaves every field that has it
    // in a shown window, so the edit's write is under way before the wait for the writes starts.
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        QWidget *field = window->isVisible() ? window->focusWidget() : nullptr;
        if (!field || !field->isVisible())
            continue;
        if (field->hasFocus()) {
            field->clearFocus();
        } else {
            // The field of a window in the background keeps its focus for when the window comes
            // back and hears of no change; it is told as the focus moving elsewhere would tell it.
            QFocusEvent out(QEvent::FocusOut, Qt::OtherFocusReason);
            QCoreApplication::sendEvent(field, &out);
        }
    }
}

void CorvaneApp::updateTray()
{
    if (!m_trayIcon)
        return;
    m_checkAllAction->setEnabled(!m_model.checks().running() && !m_model.projectList().projects().isEmpty()
                                 && m_model.billingPath().has_value());
    if (!m_tray)
        return;
    const TrayIcon::Face face = m_trayIcon->current();
    m_tray->setIcon(TrayIcon::icon(face));
    m_tray->setToolTip(TrayIcon::toolTip(face));
}

namespace {
constexpr int panelGap = 4;
}

int CorvaneApp::panelRoom(QRect anchor, QRect screen)
{
    const bool upperHalf = anchor.center().y() < screen.center().y();
    const int room = upperHalf ? screen.bottom() - anchor.bottom() - panelGap : anchor.top() - panelGap - screen.top();
    // An anchor off the free area leaves the whole of it.
    return room > 0 && room <= screen.height() ? room : screen.height();
}

QPoint CorvaneApp::panelPosition(QSize panel, QRect anchor, QRect screen)
{
    constexpr int gap = panelGap;
    const bool upperHalf = anchor.center().y() < screen.center().y();
    int x = anchor.x() + anchor.width() / 2 - panel.width() / 2;
    int y = upperHalf ? anchor.bottom() + 1 + gap : anchor.top() - gap - panel.height();
    x = std::clamp(x, screen.left(), std::max(screen.left(), screen.right() + 1 - panel.width()));
    y = std::clamp(y, screen.top(), std::max(screen.top(), screen.bottom() + 1 - panel.height()));
    return {x, y};
}

void CorvaneApp::toggleTrayPanel()
{
    if (!m_panel)
        return;
    // A click on the icon while the panel is open first closes it as a click outside.
    if (m_panel->isVisible() || (m_panelClosed.isValid() && m_panelClosed.elapsed() < 250)) {
        hideTrayPanel();
        return;
    }
    showTrayPanel();
}

void CorvaneApp::showTrayPanel()
{
    if (!m_panel)
        return;
    m_panel->refresh();
    QRect anchor = m_tray ? m_tray->geometry() : QRect();
    if (!anchor.isValid() || anchor.isEmpty())
        anchor = QRect(QCursor::pos(), QSize(1, 1));
    QScreen *screen = QGuiApplication::screenAt(anchor.center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect();
    m_panelAnchor = anchor;
    m_panelArea = area;
    // The panel fits between the icon and the screen's edge; its rows scroll past that.
    m_panel->setRoom(area.isValid() ? panelRoom(anchor, area) : 0);
    m_panel->resize(m_panel->sizeHint());
    if (area.isValid())
        m_panel->move(panelPosition(m_panel->size(), anchor, area));
    m_panel->show();
    m_panel->raise();
    m_panel->activateWindow();
    m_panel->setFocus();
}

void CorvaneApp::hideTrayPanel()
{
    if (m_panel && m_panel->isVisible())
        m_panel->hide();
}

bool CorvaneApp::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_panel) {
        switch (event->type()) {
        case QEvent::KeyPress:
            if (static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
                hideTrayPanel();
                return true;
            }
            break;
        case QEvent::WindowDeactivate:
            // Another window took the focus: the panel goes, as a menu would.
            hideTrayPanel();
            break;
        case QEvent::Hide:
            m_panelClosed.start();
            break;
        case QEvent::Resize:
            // Rows came or went while it was open: it stays by its anchor, off the icon.
            if (m_panel->isVisible() && m_panelArea.isValid())
                m_panel->move(panelPosition(m_panel->size(), m_panelAnchor, m_panelArea));
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

void CorvaneApp::mainWindowClosed()
{
    // With a tray the app goes on there, its background work too; without one nothing would be
    // left to bring it back, so closing the window ends it. Asked at each close, as the desktop's
    // tray may have come up or gone since the start; Qt is asked only once the icon is made.
    if (!m_options.tray.value_or(m_tray && QSystemTrayIcon::isSystemTrayAvailable()))
        quit();
}

void CorvaneApp::handleOpenURL(const QString &link)
{
    const QUrl url(link, QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QLatin1String("corvane") || writtenHost(link) != QLatin1String("brand"))
        return;
    const auto id = text::parseUuid(lastPathComponent(url));
    if (!id)
        return;
    // A launch by a link starts the load and hands the link over at once: which brands there are
    // is known only once the load has ended.
    if (m_model.loadingProjects())
        m_linksAwaitingLoad.append(*id);
    else
        openLinkedBrand(*id);
}

void CorvaneApp::openLinkedBrand(const QUuid &brand)
{
    if (m_model.projectList().project(brand))
        m_model.openProject(brand, AppModel::ProjectTab::forecast);
}

void CorvaneApp::listen(QuitSignals &quitSignals)
{
    connect(&quitSignals, &QuitSignals::quitRequested, this, &CorvaneApp::quit);
    connect(&quitSignals, &QuitSignals::quitInsisted, this, [] { QCoreApplication::quit(); });
}

void CorvaneApp::listen(SingleInstance &instance)
{
    connect(&instance, &SingleInstance::activateRequested, this, &CorvaneApp::showMainWindow);
    connect(&instance, &SingleInstance::linkReceived, this, [this](const QString &link) {
        showMainWindow();
        handleOpenURL(link);
    });
}

} // namespace corvane
