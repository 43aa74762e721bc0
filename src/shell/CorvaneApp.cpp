#include "CorvaneApp.h"

#include "RenderTools.h"
#include "SingleInstance.h"
#include "analysis/WidgetHost.h"
#include "app/AppModel.h"
#include "model/Store.h"
#include "model/Text.h"
#include "ui/main/MainWindow.h"
#include "ui/main/SettingsWindow.h"

#include <QApplication>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QUrl>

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
        m_options.refreshWidget = &WidgetHost::refresh;
    m_hasTray = m_options.tray.value_or(QSystemTrayIcon::isSystemTrayAvailable());
    // Closing the main window decides for itself whether the app goes on.
    QApplication::setQuitOnLastWindowClosed(false);
    const QIcon icon = SelfTest::appIcon();
    QApplication::setWindowIcon(icon);

    m_mainWindow = new MainWindow(model);
    m_mainWindow->setAttribute(Qt::WA_QuitOnClose, false);
    connect(m_mainWindow, &MainWindow::shown, this, [this] { m_options.refreshWidget(m_model.store().projects()); });
    connect(m_mainWindow, &MainWindow::closed, this, &CorvaneApp::mainWindowClosed);
    connect(m_mainWindow, &MainWindow::settingsRequested, this, &CorvaneApp::showSettings);
    connect(m_mainWindow, &MainWindow::quitRequested, this, &CorvaneApp::quit);

    m_settingsWindow = new SettingsWindow(model);
    m_settingsWindow->setAttribute(Qt::WA_QuitOnClose, false);

    if (m_hasTray) {
        // The tray panel takes the menu's place once it exists.
        m_trayMenu = new QMenu;
        m_trayMenu->addAction(QStringLiteral("Open Corvane"), this, &CorvaneApp::showMainWindow);
        m_trayMenu->addAction(QStringLiteral("Settings\u2026"), this, &CorvaneApp::showSettings);
        m_trayMenu->addSeparator();
        m_trayMenu->addAction(QStringLiteral("Quit"), this, &CorvaneApp::quit);
        m_tray = new QSystemTrayIcon(icon, this);
        m_tray->setToolTip(QStringLiteral("Corvane"));
        m_tray->setContextMenu(m_trayMenu);
        connect(m_tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
            if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
                showMainWindow();
        });
        m_tray->show();
    }
}

CorvaneApp::~CorvaneApp()
{
    delete m_tray;
    delete m_trayMenu;
    delete m_settingsWindow;
    delete m_mainWindow;
}

void CorvaneApp::showMainWindow()
{
    m_mainWindow->show();
    m_mainWindow->setWindowState(m_mainWindow->windowState() & ~Qt::WindowMinimized);
    m_mainWindow->raise();
    m_mainWindow->activateWindow();
}

void CorvaneApp::showSettings()
{
    m_settingsWindow->show();
    m_settingsWindow->raise();
    m_settingsWindow->activateWindow();
}

void CorvaneApp::quit()
{
    QCoreApplication::quit();
}

void CorvaneApp::mainWindowClosed()
{
    // With a tray the app goes on there, its background work too; without one nothing would be
    // left to bring it back, so closing the window ends it.
    if (!m_hasTray)
        quit();
}

void CorvaneApp::handleOpenURL(const QString &link)
{
    const QUrl url(link, QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QLatin1String("corvane") || writtenHost(link) != QLatin1String("brand"))
        return;
    const auto id = text::parseUuid(lastPathComponent(url));
    if (!id || !m_model.store().project(*id))
        return;
    m_model.openProject(*id, AppModel::ProjectTab::forecast);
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
