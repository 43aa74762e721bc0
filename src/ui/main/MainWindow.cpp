#include "MainWindow.h"

#include "CheckSheet.h"
#include "BrandSidebar.h"
#include "ContentView.h"
#include "app/AppModel.h"
#include "ui/intro/IntroGate.h"
#include "ui/theme/Theme.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QShowEvent>
#include <QDialog>
#include <QMenuBar>
#include <QVBoxLayout>

namespace corvane {

MainWindow::MainWindow(AppModel &model, QWidget *parent) : QMainWindow(parent), m_model(model)
{
    setObjectName(QStringLiteral("main"));
    setWindowTitle(QStringLiteral("Corvane"));
    m_content = new ContentView(model);
    auto *gate = new IntroGate(model, m_content, this);
    setCentralWidget(gate);
    connect(m_content, &ContentView::settingsRequested, this, &MainWindow::settingsRequested);
    setMinimumSize(minimumContentSize);
    resize(defaultContentSize);
    Theme::applyPalette(this);

    QMenu *file = menuBar()->addMenu(QStringLiteral("&File"));
    QAction *import = file->addAction(QStringLiteral("Import Data from Earlier Corvane\u2026"), this,
                                      [this] { m_content->importEarlierData(); });
    // While the introduction is up, or the stored brands are still loading, the menu offers
    // nothing that acts on brands.
    const auto followGate = [import, gate, &model] { import->setEnabled(!gate->introShown() && !model.loadingProjects()); };
    followGate();
    connect(gate, &IntroGate::introShownChanged, import, followGate);
    connect(&model, &AppModel::loadingProjectsChanged, import, followGate);
    file->addSeparator();
    m_settingsAction = file->addAction(QStringLiteral("Settings\u2026"), this, &MainWindow::settingsRequested);
    m_settingsAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma));
    file->addSeparator();
    QAction *close = file->addAction(QStringLiteral("Close Window"), this, &QWidget::close);
    close->setShortcut(QKeySequence::Close);
    m_quitAction = file->addAction(QStringLiteral("Quit"), this, &MainWindow::quitRequested);
    m_quitAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    m_quitAction->setMenuRole(QAction::QuitRole);
    // A window-modal sheet blocks this window and its menu, and a window shortcut needs its own
    // window active: the two app-wide commands go with every window that can have the keyboard.
    for (QAction *action : {m_settingsAction, m_quitAction})
        action->setShortcutContext(Qt::ApplicationShortcut);
    shareAppShortcuts(this);

    connect(&model.checks(), &CheckSession::showCheckChanged, this, &MainWindow::followShowCheck);
}

bool MainWindow::event(QEvent *event)
{
    const bool handled = QMainWindow::event(event);
    // Once the window has drawn itself, the idle time after goes to the faces its pages use.
    if (event->type() == QEvent::UpdateRequest && isVisible())
        Theme::prepareFonts(this);
    return handled;
}

void MainWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (!event->spontaneous())
        m_content->appeared();
    followShowCheck();
    Q_EMIT shown();
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // The window may stay closed until the app quits from the tray: the edit in progress in a field
    // is handed on now, as a move of the focus would hand it on. The field keeps the focus for when
    // the window comes back.
    if (QWidget *field = focusWidget()) {
        QFocusEvent out(QEvent::FocusOut, Qt::OtherFocusReason);
        QCoreApplication::sendEvent(field, &out);
    }
    event->accept();
    Q_EMIT closed();
}

void MainWindow::shareAppShortcuts(QWidget *window)
{
    if (window->actions().contains(m_quitAction))
        return;
    window->addActions({m_settingsAction, m_quitAction});
    window->installEventFilter(this);
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    // A modal window just came up over one that has the commands: it takes them, and passes them
    // on to whatever comes up over it in turn.
    if (event->type() == QEvent::WindowBlocked) {
        if (QWidget *modal = QApplication::activeModalWidget())
            shareAppShortcuts(modal);
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::followShowCheck()
{
    if (m_model.checks().showCheck()) {
        if (!m_checkSheet && isVisible())
            openCheckSheet();
    } else if (m_checkSheet) {
        m_checkSheet->reject();
    }
}

void MainWindow::openCheckSheet()
{
    auto *sheet = new QDialog(this);
    sheet->setObjectName(QStringLiteral("checkSheet"));
    sheet->setWindowTitle(QStringLiteral("Check"));
    sheet->setWindowModality(Qt::WindowModal);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    // A window of its own takes no palette from its parent.
    Theme::applyPalette(sheet);
    auto *layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new CheckSheet(m_model, m_model.checks(), sheet));
    // However the sheet goes (its buttons, Esc, the window's close button), the check goes on
    // in the background.
    connect(sheet, &QDialog::finished, this, [this] { m_model.checks().runInBackground(); });
    m_checkSheet = sheet;
    sheet->open();
}

} // namespace corvane
