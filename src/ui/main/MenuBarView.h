#pragma once

#include <QWidget>

namespace corvane {

class AppModel;

// The tray icon's panel: every brand's latest forecast at a glance, the running check, and the
// app's commands.
class MenuBarView : public QWidget {
    Q_OBJECT
public:
    explicit MenuBarView(AppModel &model, QWidget *parent = nullptr);

Q_SIGNALS:
    // The panel asks its host to open the main window, or to quit.
    void openRequested();
    void quitRequested();

private:
    AppModel &m_model;
};

} // namespace corvane
