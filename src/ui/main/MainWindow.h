#pragma once

#include <QAction>
#include <QMainWindow>
#include <QPointer>

#include <QDialog>

namespace corvane {

class AppModel;
class ContentView;

// The main window "Corvane", at least 900 by 620 points and 1100 by 740 when it opens: the main
// content behind the introduction, the check sheet that follows AppModel::showCheck, and the
// window's menu with Import Data from Earlier Corvane, Settings, Close Window and Quit.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    static constexpr QSize minimumContentSize{900, 620};
    // The size the window opens at.
    static constexpr QSize defaultContentSize{1100, 740};

    explicit MainWindow(AppModel &model, QWidget *parent = nullptr);

    ContentView *content() const { return m_content; }
    // The open check sheet, or null.
    QDialog *checkSheet() const { return m_checkSheet; }

    // Settings… (Ctrl+,) and Quit (Ctrl+Q) work wherever the app has the keyboard: in this
    // window, in `window` (the Settings window), and in every modal window that blocks one of
    // them (a sheet, a chooser) for as long as it is up.
    void shareAppShortcuts(QWidget *window);

Q_SIGNALS:
    // Each time the window's content is shown.
    void shown();
    // The window was closed (it is hidden, not destroyed).
    void closed();
    void settingsRequested();
    void quitRequested();

protected:
    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void followShowCheck();
    void openCheckSheet();

    AppModel &m_model;
    ContentView *m_content;
    QPointer<QDialog> m_checkSheet;
    QAction *m_settingsAction = nullptr;
    QAction *m_quitAction = nullptr;
};

} // namespace corvane
